/*
 * Declares the records for chests, currencies, items, missions, purchases and other progress
 * outside a match, each generated from its field list by TELVARN_EVENT_FIELDS. The constructors
 * pass only a key and a field table to the base class, so a required field holds a value only if
 * the sender sets it. Bits belong to one class: RefId is bit 4 in Chest and bit 6 in CurrencyFlow,
 * so a position from one record must not be used with another. The last row of each list ends
 * without a backslash, which would otherwise draw the next line into the macro.
 */
#pragma once

#include "client/analytics/publisher/events/EventFields.h"

namespace client::telvarn {

// The meta-game events: one record per kind, fields in bit order (ascending names); none takes
// defaults.

// "chest": one chest opened.
#define TELVARN_CHEST_FIELDS(F) \
  F(ChestId, "chest_id", Text, true, 50) \
  F(ChestName, "chest_name", Text, true, 50) \
  F(ChestType, "chest_type", Text, true, 50) \
  F(NextChest, "next_chest", Text, false, 50) \
  F(RefId, "ref_id", Text, true, 256)
// NextChest may stay unset, but RefId is required here, unlike in the currency, item, popup,
// trophy and experience records, where it is optional.
class Chest : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_CHEST_FIELDS)
  Chest() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "chest";
};

// "currency_flow": one movement of a currency.
#define TELVARN_CURRENCY_FLOW_FIELDS(F) \
  F(Context, "context", Text, true, 50) \
  F(CurrencyAmount, "currency_amount", Int32, true, 0) \
  F(CurrencyFlowId, "currency_flow_id", Text, true, 256) \
  F(CurrencyMovement, "currency_movement", Text, true, 50) \
  F(CurrencyName, "currency_name", Text, true, 50) \
  F(CurrencyWallet, "currency_wallet", Int32, true, 0) \
  F(RefId, "ref_id", Text, false, 256) \
  F(WalletCoin, "wallet_coin", Int32, true, 0) \
  F(WalletGem, "wallet_gem", Int32, true, 0)
// CurrencyWallet and the pair WalletCoin and WalletGem are separate inputs: TelvarnService fills
// the first from its wallet argument and the other two from the balances. All three are required
// whichever currency moved, and only RefId is optional.
class CurrencyFlow : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_CURRENCY_FLOW_FIELDS)
  CurrencyFlow() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "currency_flow";
};

// "in_app_purchase": one store purchase.
#define TELVARN_IN_APP_PURCHASE_FIELDS(F) \
  F(InAppPurchaseEventId, "in_app_purchase_event_id", Text, false, 256) \
  F(LocalCurrency, "local_currency", Text, true, 10) \
  F(LocalPrice, "local_price", Text, true, 50) \
  F(Placement, "placement", Text, true, 50) \
  F(ProductContent, "product_content", Text, true, 256) \
  F(ProductFamily, "product_family", Text, true, 256) \
  F(ProductId, "product_id", Text, true, 256) \
  F(ProductName, "product_name", Text, true, 256) \
  F(ProductSubFamily, "product_sub_family", Text, true, 256) \
  F(PurchaseValue, "purchase_value", Real, false, 0) \
  F(Receipt, "receipt", Text, true, 5000) \
  F(SignedReceipt, "signed_receipt", Text, false, 2000) \
  F(StoreId, "store_id", Text, true, 256) \
  F(TransactionId, "transaction_id", Text, false, 5000)
// The price appears in two forms: LocalPrice is required text that goes with LocalCurrency, and
// PurchaseValue is an optional number. The length limits differ widely between rows, from 10 for
// the currency to 5000 for TransactionId, so check the row before putting longer text in a field.
class InAppPurchase : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_IN_APP_PURCHASE_FIELDS)
  InAppPurchase() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "in_app_purchase";
};

// "item_flow": one movement of an item.
#define TELVARN_ITEM_FLOW_FIELDS(F) \
  F(Context, "context", Text, true, 50) \
  F(ItemAmount, "item_amount", Int32, true, 0) \
  F(ItemFamily, "item_family", Text, true, 50) \
  F(ItemFlowId, "item_flow_id", Text, true, 256) \
  F(ItemMovement, "item_movement", Text, true, 50) \
  F(ItemName, "item_name", Text, true, 50) \
  F(ItemSubFamily, "item_sub_family", Text, true, 50) \
  F(RefId, "ref_id", Text, false, 256) \
  F(WalletCoin, "wallet_coin", Int32, true, 0) \
  F(WalletGem, "wallet_gem", Int32, true, 0)
// Has the same shape as CurrencyFlow, with the item described by family, sub-family and name. It
// has no counterpart to CurrencyWallet, so the amount held of the item itself is not part of the
// record.
class ItemFlow : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_ITEM_FLOW_FIELDS)
  ItemFlow() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "item_flow";
};

// "item_upgrade": one item upgrade.
#define TELVARN_ITEM_UPGRADE_FIELDS(F) \
  F(ItemFamily, "item_family", Text, true, 50) \
  F(ItemName, "item_name", Text, true, 50) \
  F(LevelPostUpgrade, "level_post_upgrade", Int32, true, 0) \
  F(PlayerLevel, "player_level", Int32, true, 0) \
  F(Trophies, "trophies", Int32, true, 0) \
  F(UpgradeId, "upgrade_id", Text, true, 256)
// Every field is required. LevelPostUpgrade is the level after the upgrade: going from 4 to 5 is
// reported as 5. UpgradeId identifies the single record, and TelvarnService generates a new one
// for each.
class ItemUpgrade : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_ITEM_UPGRADE_FIELDS)
  ItemUpgrade() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "item_upgrade";
};

// "leaderboard": the player's standing in a league.
#define TELVARN_LEADERBOARD_FIELDS(F) \
  F(LeagueId, "league_id", Text, true, 256) \
  F(RefId, "ref_id", Text, true, 256) \
  F(TotalPoints, "total_points", Int32, true, 0) \
  F(UserPoints, "user_points", Int32, true, 0) \
  F(UserRank, "user_rank", Int32, true, 0)
// Every field is required, RefId included. UserPoints and TotalPoints are separate inputs; neither
// is worked out from the other.
class Leaderboard : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_LEADERBOARD_FIELDS)
  Leaderboard() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "leaderboard";
};

// "metagame_tutorial": one step of a meta-game tutorial.
#define TELVARN_METAGAME_TUTORIAL_EVENT_FIELDS(F) \
  F(MatchesPlayed, "matches_played", Int32, true, 0) \
  F(MatchesWon, "matches_won", Int32, true, 0) \
  F(Step, "step", Text, true, 50) \
  F(Type, "type", Text, true, 50)
// Every field is required. Step alone does not tell tutorials apart, since Type is sent beside it;
// this differs from TutorialFunnel, which has a step and no type.
class TelvarnMetagameTutorialEvent : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_METAGAME_TUTORIAL_EVENT_FIELDS)
  TelvarnMetagameTutorialEvent() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "metagame_tutorial";
};

// "missions": one mission.
#define TELVARN_MISSIONS_FIELDS(F) \
  F(MissionDay, "mission_day", Int32, true, 0) \
  F(MissionId, "mission_id", Text, true, 50) \
  F(MissionType, "mission_type", Text, true, 50) \
  F(NumberOfMatches, "number_of_matches", Int32, false, 0) \
  F(RefId, "ref_id", Text, true, 256)
// MissionDay, MissionId and MissionType recur in MissionsClaimed with the same keys and limits,
// which lets the two be compared. Only NumberOfMatches is optional.
class Missions : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_MISSIONS_FIELDS)
  Missions() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "missions";
};

// "missions_claimed": one mission claimed.
#define TELVARN_MISSIONS_CLAIMED_FIELDS(F) \
  F(MissionDay, "mission_day", Int32, true, 0) \
  F(MissionId, "mission_id", Text, true, 50) \
  F(MissionType, "mission_type", Text, true, 50) \
  F(PointsEarned, "points_earned", Int32, true, 0) \
  F(PointsToNextReward, "points_to_next_reward", Int32, false, 0) \
  F(PointsTotal, "points_total", Int32, true, 0) \
  F(RefId, "ref_id", Text, true, 256)
// PointsEarned is what this claim brought and PointsTotal the sum reported with it.
// PointsToNextReward is optional, so a sender can leave it out when it has no such figure.
class MissionsClaimed : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_MISSIONS_CLAIMED_FIELDS)
  MissionsClaimed() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "missions_claimed";
};

// "missions_rewards_claimed": one mission reward claimed.
#define TELVARN_MISSIONS_REWARDS_CLAIMED_FIELDS(F) \
  F(MissionDay, "mission_day", Int32, true, 0) \
  F(MissionType, "mission_type", Text, true, 50) \
  F(PointsToNextReward, "points_to_next_reward", Int32, false, 0) \
  F(PointsTotal, "points_total", Int32, true, 0) \
  F(RefId, "ref_id", Text, true, 256)
// Carries neither MissionId nor PointsEarned: a reward is described by day, type and points total,
// not by a single mission.
class MissionsRewardsClaimed : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_MISSIONS_REWARDS_CLAIMED_FIELDS)
  MissionsRewardsClaimed() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "missions_rewards_claimed";
};

// "popup": one pop-up action.
#define TELVARN_POPUP_FIELDS(F) \
  F(Action, "action", Text, true, 50) \
  F(Placement, "placement", Text, true, 50) \
  F(PopupId, "popup_id", Text, true, 50) \
  F(PopupName, "popup_name", Text, true, 50) \
  F(RefId, "ref_id", Text, false, 256)
// PopupId is limited to 50 characters, while RefId and the flow ids in this header allow 256, so a
// long generated id belongs in RefId.
class Popup : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_POPUP_FIELDS)
  Popup() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "popup";
};

// "trophy_progression": one trophy-road progression.
#define TELVARN_TROPHY_PROGRESSION_FIELDS(F) \
  F(CurrentStage, "current_stage", Int32, true, 0) \
  F(PlayerLevel, "player_level", Int32, true, 0) \
  F(RefId, "ref_id", Text, false, 256) \
  F(Reward, "reward", Text, false, 50) \
  F(RewardAmount, "reward_amount", Int32, false, 0) \
  F(TotalTrophies, "total_trophies", Int32, true, 0) \
  F(TrophiesEarned, "trophies_earned", Int32, true, 0) \
  F(TrophyId, "trophy_id", Text, true, 256) \
  F(WalletCoin, "wallet_coin", Int32, true, 0) \
  F(WalletGem, "wallet_gem", Int32, true, 0)
// Reward and RewardAmount are both optional, so a step without a reward can leave the pair unset.
// TrophiesEarned is the change and TotalTrophies the count reported with it.
class TrophyProgression : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_TROPHY_PROGRESSION_FIELDS)
  TrophyProgression() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "trophy_progression";
};

// "xp_points_flow": experience points earned.
#define TELVARN_XP_POINTS_FLOW_FIELDS(F) \
  F(Context, "context", Text, true, 50) \
  F(LevelPostMovement, "level_post_movement", Int32, true, 0) \
  F(PointsEarned, "points_earned", Int32, true, 0) \
  F(PointsToLevelUp, "points_to_level_up", Int32, true, 0) \
  F(PointsTotal, "points_total", Int32, true, 0) \
  F(RefId, "ref_id", Text, false, 256) \
  F(WalletCoin, "wallet_coin", Int32, true, 0) \
  F(WalletGem, "wallet_gem", Int32, true, 0) \
  F(XpFlowId, "xp_flow_id", Text, true, 256)
// LevelPostMovement is the level after the points were added, so it already includes a level
// gained by this movement. XpFlowId names the movement itself and is required, while RefId, a link
// to something else, is optional.
class XpPointsFlow : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_XP_POINTS_FLOW_FIELDS)
  XpPointsFlow() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "xp_points_flow";
};

}  // namespace client::telvarn
