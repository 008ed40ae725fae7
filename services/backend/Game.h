#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/backend/Seed.h"
#include "services/backend/Store.h"
#include "services/common/Crypto.h"

namespace httplib {
struct Request;
}

namespace services {

// Backend times: ISO 8601 UTC texts with milliseconds ("2026-01-02T03:04:05.000Z").
std::string TimeText(std::int64_t unixMilliseconds);
// The Unix milliseconds of such a text (any zone suffix, fraction optional); none when it is not one.
std::optional<std::int64_t> ParseTime(const std::string& text);
// The milliseconds of a content duration label ("3h", "1h 30m", ...); 0 for "Right now" and
// any unknown label.
std::int64_t DurationMilliseconds(const std::string& label);
// The gem price of unlocking a locked cycle chest: `totalGems` less one gem per full 10 minutes
// since the lock began (lock end less its length); elapsed time before the start counts as 0,
// and the price never goes below 0.
int UnlockPrice(int totalGems, std::int64_t lockEndMs, std::int64_t lockMs, std::int64_t nowMs);

// A refusal: the status and the text answered as {"msg": text}. Nothing was changed.
struct Refusal : std::runtime_error {
  Refusal(int status, const std::string& message) : std::runtime_error(message), Status(status) {}
  int Status;
};

// Checks an identity-service access token against a player id and provider, locally.
class IIdentityVerifier {
 public:
  virtual ~IIdentityVerifier() = default;
  virtual bool Verify(const std::string& playerId, const std::string& accessToken, const std::string& provider) const = 0;
};

// Checks a store receipt of a real-money offer: the store transaction it proves, none when it
// is not a receipt of this offer.
class IReceiptVerifier {
 public:
  virtual ~IReceiptVerifier() = default;
  virtual std::optional<std::string> Transaction(const std::string& store, const std::string& receipt,
                                                 const std::string& storeId) const = 0;
};

// Takes the identity service's signed access tokens: the signature by its public key, the
// audience "battle-backend", an expiry after the backend's clock, and the player id and provider
// the form names (an empty provider is the guest). Nothing is asked of the identity service.
class SignedIdentityVerifier final : public IIdentityVerifier {
 public:
  // `publicKey`: the 32 bytes of the identity service's public key; any other length takes no token.
  SignedIdentityVerifier(std::string publicKey, std::function<std::int64_t()> now);
  bool Verify(const std::string& playerId, const std::string& accessToken, const std::string& provider) const override;

 private:
  std::string publicKey_;
  std::function<std::int64_t()> now_;
};

// The receipt double, until the store subsystem brings signed receipts: a receipt reads
// "receipt:" + store id + ":" + transaction id + ":" + the HMAC-SHA-256 (hexadecimal) of
// store id + ":" + transaction id under the server's receipt key.
class DoubleReceiptVerifier final : public IReceiptVerifier {
 public:
  explicit DoubleReceiptVerifier(std::string key) : key_(std::move(key)) {}
  std::optional<std::string> Transaction(const std::string& store, const std::string& receipt,
                                         const std::string& storeId) const override;

 private:
  std::string key_;
};

// A receipt the double takes, as the store would sign it.
std::string SignReceipt(const std::string& key, const std::string& storeId, const std::string& transactionId);

// Members of a JSON body with their types checked: another type (or null, where no null is
// taken) is a refusal (400); a missing member gives the fallback.
namespace body {
std::string Text(const Json& object, const char* key);  // "" when missing or null
bool Flag(const Json& object, const char* key, bool fallback);
int Integer(const Json& object, const char* key, int fallback);
const Json& Object(const Json& object, const char* key);  // an empty object when missing or null
}  // namespace body

// The bounds of what a player may store in the settings.
struct SettingsLimits {
  std::size_t TextBytes = 64;  // one text or date-time member
  std::size_t Bytes = 4096;    // the whole settings document
};

// One request as a route sees it.
struct Call {
  const httplib::Request* Request = nullptr;
  std::string UserId;  // the caller; empty on the routes without a session
  std::string Token;   // the caller's live session token
  // The player id whose access token the route's identity fields carried, checked before the
  // request reached the store; empty on the routes without them.
  std::string VerifiedPlayerId;
  std::string Param(const char* name) const;  // a form field, "" when missing
  bool Has(const char* name) const;
  Json Body() const;               // the JSON object body, at most 64 deep; 400 otherwise
  std::string PathId(int index) const;  // a captured path segment
};

struct Answer {
  Answer() = default;
  Answer(int status, Json body) : Status(status), Body(std::move(body)) {}
  int Status = 200;
  Json Body;
  std::string Text;  // when not empty, the body as it goes out, in place of Body's text
};

// The top rows of each leaderboard as JSON text, with the ranks' version they were read at.
struct BoardCache {
  std::mutex Mutex;
  std::map<std::string, std::pair<std::int64_t, std::string>> Rows;  // by region; "" for all
};

// What the games of every request share; outlives them.
struct GameSetup {
  using Clock = std::function<std::int64_t()>;  // Unix seconds
  const Seed& Tables;
  const IReceiptVerifier& Receipts;
  Clock Now;
  std::mt19937_64& Draws;  // drawn from by writing requests only, one at a time
  std::int64_t SessionSeconds;
  SettingsLimits Settings;
  std::atomic<std::uint64_t> Counter{0};
  BoardCache Boards{};
};

// The game's rules over the store: every route applies its change and answers its record
// with the state after it. One Game serves one request on its connection's store.
class Game {
 public:
  Game(Store& store, GameSetup& setup);

  // The caller of a bearer token; a refusal (401) for an unknown, expired or deleted session.
  std::string Authenticate(const std::string& token);
  void BarPlayer(const std::string& playerId);
  // Sets a player's trophies and experience, then level and arena as a match end does; false
  // for an unknown user.
  bool SetProgress(const std::string& userId, int trophies, int experience);
  // Removes an account whose scheduled deletion has come; true when it did.
  bool DeleteIfDue(const std::string& userId);
  bool DeleteIfDue(const Json& user);
  // The account of the last session this request issued, with its token; none when it issued none.
  const std::optional<std::pair<std::string, std::string>>& Issued() const { return issued_; }
  std::string IssueToken(const std::string& userId);

  // Accounts and users
  Answer SignUp(Call& call);
  Answer Login(Call& call);
  Answer RefreshToken(Call& call);
  Answer SetPlayerId(Call& call);
  Answer CompareByPlayerId(Call& call);
  Answer UserSettings(Call& call);
  Answer EditSettings(Call& call);
  Answer AdminSettings(Call& call);
  Answer UserActions(Call& call);
  Answer RateUs(Call& call);
  Answer DeleteAllInfo(Call& call);
  Answer PrivacyStatus(Call& call);
  Answer CancelDeletion(Call& call);
  Answer DisconnectNotify(Call& call);
  // Cards, decks and matches
  Answer CardReferences(Call& call);
  Answer CardRewards(Call& call);
  Answer CardRewardById(Call& call);
  Answer CardRequirements(Call& call);
  Answer CardRequirementConfig(Call& call);
  Answer LevelUpCard(Call& call);
  Answer DecksOfUser(Call& call);
  Answer NewDeck(Call& call);
  Answer EditDeck(Call& call);
  Answer PreBattle(Call& call);
  Answer PreBattleByUser(Call& call);
  Answer StartMatch(Call& call);
  Answer FinishMatch(Call& call);
  // Chests
  Answer OpenChest(Call& call);
  Answer OpenStarsChest(Call& call);
  Answer OpenBraveryChest(Call& call);
  Answer UnlockChestCycle(Call& call);
  Answer FormChestToUser(Call& call);
  Answer ChestCycle(Call& call);
  Answer ChestById(Call& call);
  Answer ChestRewardById(Call& call);
  Answer ChestRewards(Call& call);
  // Roads, missions and leaderboards
  Answer TrophyRoad(Call& call);
  Answer TrophyRewardsClaimed(Call& call);
  Answer XpRoad(Call& call);
  Answer XpRewardsClaimed(Call& call);
  Answer ClaimTrophyReward(Call& call);
  Answer ClaimXpReward(Call& call);
  Answer DailyMissions(Call& call);
  Answer ClaimMissionToken(Call& call);
  Answer ClaimManyMissionTokens(Call& call);
  Answer ClaimMissionReward(Call& call);
  Answer ClaimManyMissionRewards(Call& call);
  Answer Leaderboard(Call& call);
  Answer LeaderboardRewards(Call& call);
  Answer ClaimLeaderboardRewards(Call& call);
  // Shop and events
  Answer Offers(Call& call);
  Answer OfferById(Call& call);
  Answer PurchaseConfirmation(Call& call);
  Answer EventsUi(Call& call);
  Answer PlaySummon(Call& call);

 private:
  // Player state
  std::string NewId(const char* prefix);
  std::string Now() const;
  std::string CreateAccount(const std::string& playerId, const std::string& provider);
  Json User(const std::string& userId);
  void SaveUser(const Json& user);  // and its leaderboard row
  void SaveSettings(const std::string& userId, const Json& settings);  // and the name on the leaderboard
  Json RenderUser(const std::string& userId, const std::string& token);
  Json Settings(const std::string& userId);
  Json Actions(const std::string& userId);
  std::vector<Json> Cards(const std::string& userId);
  Json LoginData(const std::string& userId, const std::string& token);
  void RequireSelf(const Call& call, const std::string& userId) const;
  // Refuses (401) unless the call's identity fields were verified for `playerId`.
  static void RequireIdentity(const Call& call, const std::string& playerId);

  // Rewards; each adds what it gives to `reward` (a RewardData under construction).
  // Adds the copies to the player's card and the given record to `won`. With `toGold`, copies
  // of a card at the highest level are paid in gold instead, at the admin rate of its rarity:
  // the card is listed in `won` with its copies and in `toGold` with the gold, and the gold is
  // returned (0 otherwise).
  int GiveCard(const std::string& userId, const Json& catalogueCard, int copies, Json& won, Json* toGold = nullptr);
  void OpenChestContent(Json& user, const Json& content, Json& reward);
  void GiveRoadReward(Json& user, Json& actions, const Json& item, const std::string& cardChoice, Json& reward);
  Json NewReward() const;
  Json FinishReward(Json reward, const std::string& userId, const std::string& token);
  void RefreshLevel(Json& user) const;
  void CountMission(Json& actions, const std::string& type, int amount) const;
  Json ChestInstance(const std::string& userId, const Json& content, const char* origin);
  Json CycleOf(const Json& user) const;
  std::int64_t NowMilliseconds() const { return clock_() * 1000; }
  // Moves the cycle to the chest after `index` and locks it for that chest's waiting time.
  void AdvanceCycle(Json& user, const Json& cycle, int index);
  // Puts the player in `arena`, keeping each arena's cycle lock end apart.
  void MoveToArena(Json& user, const std::string& arena) const;
  // Moves the player to the arena whose trophy bounds hold their trophies.
  void FollowTrophies(Json& user) const;
  bool BraveryOpen(const Json& user) const;
  // Gives one road reward once: refused when not `reached` or already in `claimedList`.
  Answer ClaimOnce(Call& call, Json& user, Json& actions, const Json& item, bool reached, const char* claimedList);
  // Opens a chest content for the player at once and answers the reward with the chest.
  Answer OpenAtOnce(Call& call, Json& user, const Json& content, const char* origin);

  Store& store_;
  GameSetup& setup_;
  const Seed& seed_;
  const IReceiptVerifier& receipts_;
  const GameSetup::Clock& clock_;
  std::mt19937_64& draws_;
  std::optional<std::pair<std::string, std::string>> issued_;
  std::optional<Json> caller_;  // the caller's account as this request last read or wrote it
};

}  // namespace services
