/*
 * Declares one record class per event kind by passing a field list to TELVARN_EVENT_FIELDS, which
 * turns each row into a bit position, a table entry and typed accessors. A caller creates a
 * record, fills it through the setters and sends it, while the constructor has given the base
 * class the kind's key and field table. A row's place in its list is its bit, so enum and table
 * stay in step, and inserting a row renumbers those below it. Init, ClientInit and UaTracker are
 * constructed in MatchEvents.cpp because they also pass defaults.
 */
#pragma once

#include "client/analytics/publisher/events/EventFields.h"

namespace client::telvarn {

// The events of play, the application session and the install: one record per kind, fields in
// bit order (ascending names). Records with late defaults (ClientInit, UaTracker) must be owned by
// a std::shared_ptr while they are sent.

// "match": one record per finished match.
#define TELVARN_MATCH_EVENT_FIELDS(F) \
  F(Arena, "arena", Text, true, 50) \
  F(AttacksUsed, "attacks_used", Int32, true, 0) \
  F(AvgDeckLevel, "avg_deck_level", Real, true, 0) \
  F(BossDefeated, "boss_defeated", Boolean, true, 0) \
  F(BotDifficulty, "bot_difficulty", Text, false, 50) \
  F(CardsAvailable, "cards_available", List, false, 0) \
  F(Coins, "coins", Int64, true, 0) \
  F(Duration, "duration", Int64, true, 0) \
  F(EndReason, "end_reason", Text, true, 50) \
  F(EndWave, "end_wave", Int64, true, 0) \
  F(EventName, "event_name", Text, false, 50) \
  F(GoldRemaining, "gold_remaining", Int32, true, 0) \
  F(GoldSpentAttack, "gold_spent_attack", Int32, true, 0) \
  F(GoldSpentTowers, "gold_spent_towers", Int32, true, 0) \
  F(HeartsWave6, "hearts_wave6", Int32, false, 0) \
  F(Hero, "hero", Text, true, 50) \
  F(HeroLevel, "hero_level", Int64, true, 0) \
  F(IsBot, "is_bot", Boolean, true, 0) \
  F(IsEvent, "is_event", Boolean, false, 0) \
  F(IsPrivate, "is_private", Boolean, false, 0) \
  F(Lives, "lives", Real, true, 0) \
  F(MatchId, "match_id", Text, true, 256) \
  F(Modifiers, "modifiers", List, true, 0) \
  F(PlayerLevel, "player_level", Int32, true, 0) \
  F(Result, "result", Boolean, true, 0) \
  F(Spell1, "spell1", Text, true, 50) \
  F(Spell1Level, "spell1_level", Int64, true, 0) \
  F(Spell1Uses, "spell1_uses", Int64, true, 0) \
  F(Spell2, "spell2", Text, true, 50) \
  F(Spell2Level, "spell2_level", Int64, true, 0) \
  F(Spell2Uses, "spell2_uses", Int64, true, 0) \
  F(Spell3, "spell3", Text, true, 50) \
  F(Spell3Level, "spell3_level", Int64, true, 0) \
  F(Spell3Uses, "spell3_uses", Int64, true, 0) \
  F(Stage, "stage", Text, true, 50) \
  F(Stars, "stars", Int32, false, 0) \
  F(StreakZone, "streak_zone", Text, false, 50) \
  F(Terrain, "terrain", Text, true, 50) \
  F(Tower1, "tower1", Text, true, 50) \
  F(Tower1Level, "tower1_level", Int64, true, 0) \
  F(Tower1Uses, "tower1_uses", Int64, true, 0) \
  F(Tower2, "tower2", Text, true, 50) \
  F(Tower2Level, "tower2_level", Int64, true, 0) \
  F(Tower2Uses, "tower2_uses", Int64, true, 0) \
  F(Tower3, "tower3", Text, true, 50) \
  F(Tower3Level, "tower3_level", Int64, true, 0) \
  F(Tower3Uses, "tower3_uses", Int64, true, 0) \
  F(Tower4, "tower4", Text, true, 50) \
  F(Tower4Level, "tower4_level", Int64, true, 0) \
  F(Tower4Uses, "tower4_uses", Int64, true, 0) \
  F(TowerUpgrades, "tower_upgrades", Int32, true, 0) \
  F(WaveBalance, "wave_balance", Text, true, 50)
// The longest list here: Arena is bit 0 and WaveBalance bit 51, so a set of these bits does not
// fit in 32. Each of the three spell and four tower slots takes three neighbouring rows, name,
// level and uses. A slot left empty in play still needs all three values, because the rows are
// required; TelvarnService sends "None", 1 and 0 for it.
class TelvarnMatchEvent : public TelvarnEvent {
 public:
  // Expanded under public so that callers reach the setters. A field must not be called Text,
  // Integer, Real, Boolean or List: its getter would hide the base function of that name, which
  // the generated accessors call.
  TELVARN_EVENT_FIELDS(TELVARN_MATCH_EVENT_FIELDS)
  TelvarnMatchEvent() : TelvarnEvent(kEventKey, kFields) {}
  // The constructor above can use this name before its declaration because member function bodies
  // and initializers are compiled as if they followed the whole class.
  static constexpr const char* kEventKey = "match";
};

// "wave": one record per finished wave.
#define TELVARN_WAVE_EVENT_FIELDS(F) \
  F(BoosterLevel, "booster_level", Int32, false, 0) \
  F(BoosterName, "booster_name", Text, false, 50) \
  F(CreepsEscaped, "creeps_escaped", List, false, 0) \
  F(GoldSpent, "gold_spent", Int32, true, 0) \
  F(MatchId, "match_id", Text, true, 256) \
  F(WaveNumber, "wave_number", Int32, true, 0)
// MatchId has the same key and length limit as in the match record, so a wave can be matched to
// its game. The booster fields and the list of escaped creeps are optional.
class TelvarnWaveEvent : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_WAVE_EVENT_FIELDS)
  TelvarnWaveEvent() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "wave";
};

// "tutorial_funnel": one step of the first-time play funnel.
#define TELVARN_TUTORIAL_FUNNEL_FIELDS(F) \
  F(Complementary, "complementary", Boolean, true, 0) \
  F(Step, "step", Text, true, 50)
// Both fields are required, and Complementary has no default, so a sender must set it even when it
// is false.
class TutorialFunnel : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_TUTORIAL_FUNNEL_FIELDS)
  TutorialFunnel() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "tutorial_funnel";
};

// "session": the summary sent when a stretch of use in the foreground ends, built by the publisher provider.
#define TELVARN_SESSION_FIELDS(F) \
  F(ChestsOpened, "chests_opened", Int32, true, 0) \
  F(GamesPlayed, "games_played", Int64, true, 0) \
  F(NextChest, "next_chest", Text, false, 50) \
  F(SessionLength, "session_length", Int64, true, 0) \
  F(WinRate, "win_rate", Real, true, 0) \
  F(Wins, "wins", Int64, true, 0)
// WinRate is a fraction from 0 to 1 as TelvarnService fills it, not a percentage. NextChest is the
// one optional field.
class Session : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_SESSION_FIELDS)
  Session() : TelvarnEvent(kEventKey, kFields) {}
  static constexpr const char* kEventKey = "session";
};

// "init": the first event of a session.
#define TELVARN_INIT_FIELDS(F) \
  F(Country, "country", Text, false, 10) \
  F(Platform, "platform", Text, true, 0) \
  F(WalletCoin, "wallet_coin", Int32, true, 0) \
  F(WalletGem, "wallet_gem", Int32, true, 0)
// Only Platform is filled by the constructor. Both wallet amounts are required and come from the
// caller, while Country may stay unset.
class Init : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_INIT_FIELDS)
  Init();
  static constexpr const char* kEventKey = "init";
};

// "client_init": the device and notification description sent at the start of a session.
#define TELVARN_CLIENT_INIT_FIELDS(F) \
  F(AdvertisingTrackingEnabled, "advertising_tracking_enabled", Boolean, false, 0) \
  F(BundleId, "bundle_id", Text, true, 0) \
  F(ClientGameVersion, "client_game_version", Text, false, 0) \
  F(ClientModuleVersion, "client_module_version", Text, true, 0) \
  F(DeviceArchitecture, "device_architecture", Text, false, 0) \
  F(DeviceDisplayHeight, "device_display_height", Real, false, 0) \
  F(DeviceDisplayWidth, "device_display_width", Real, false, 0) \
  F(DeviceId, "device_id", Text, true, 0) \
  F(DeviceLanguage, "device_language", Text, false, 0) \
  F(DeviceName, "device_name", Text, false, 0) \
  F(DeviceNrCores, "device_nr_cores", Int32, false, 0) \
  F(DeviceRam, "device_ram", Int64, false, 0) \
  F(NotificationEnabled, "notification_enabled", Boolean, true, 0) \
  F(NotificationId, "notification_id", Text, false, 256) \
  F(NotificationNo, "notification_no", Int32, false, 0) \
  F(NotificationType, "notification_type", Text, false, 50) \
  F(OsName, "os_name", Text, true, 50) \
  F(OsVersion, "os_version", Text, false, 0) \
  F(Platform, "platform", Text, true, 0) \
  F(Timezone, "timezone", Text, true, 0) \
  F(VendorId, "vendor_id", Text, false, 0)
// Sixteen of the 21 fields are filled from TelvarnDefaults, two of them late:
// AdvertisingTrackingEnabled and DeviceId. The other five, the four notification fields and
// OsName, are the sender's to set. A new required row needs either a default in the constructor or
// a setter call where the record is sent.
class ClientInit : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_CLIENT_INIT_FIELDS)
  ClientInit();
  static constexpr const char* kEventKey = "client_init";
};

// "ua_tracker": the install-attribution (user acquisition) record.
#define TELVARN_UA_TRACKER_FIELDS(F) \
  F(AdGroup, "ad_group", Text, false, 256) \
  F(AdId, "ad_id", Text, false, 256) \
  F(Campaign, "campaign", Text, false, 256) \
  F(ClickLabel, "click_label", Text, false, 256) \
  F(Creative, "creative", Text, false, 256) \
  F(DeviceId, "device_id", Text, true, 0) \
  F(Network, "network", Text, true, 256) \
  F(TrackerName, "tracker_name", Text, false, 256)
// Only DeviceId and Network are required. DeviceId comes from the late default, so the sender
// supplies just Network and whatever attribution details it has.
class UaTracker : public TelvarnEvent {
 public:
  TELVARN_EVENT_FIELDS(TELVARN_UA_TRACKER_FIELDS)
  UaTracker();
  static constexpr const char* kEventKey = "ua_tracker";
};

// One entry of the match event's modifier list ({"name","level","terrain","stage"}).
[[nodiscard]] client::Json::Value ModifierEntry(const std::string& name, std::int32_t level, const std::string& terrain,
                                                const std::string& stage);
// One entry of the wave event's escaped-creep list ({"creep_name","creep_amount"}).
[[nodiscard]] client::Json::Value CreepEscapedEntry(const std::string& creepName, std::int32_t creepAmount);

}  // namespace client::telvarn
