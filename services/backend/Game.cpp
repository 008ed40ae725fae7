/*
 * Holds the account side of the game: it checks tokens and receipts, reads request bodies, creates
 * players and keeps their stored documents in step. Authenticate caches the caller's user
 * document; later reads of that user come from the cache, and SaveUser updates store and cache
 * together. User returns copies, so a change counts only once it is saved, and the helpers that
 * take a Json& leave that saving to their caller. Members starting with "srv_" are server state
 * that RenderUser strips. Bad input is thrown as a Refusal with its HTTP status.
 */
#include "services/backend/Game.h"

#include <httplib.h>
#include <nettle/hmac.h>
#include <nettle/sha2.h>

#include "services/common/AccessToken.h"
#include "services/common/Crypto.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>

namespace services {
namespace {

// The explicit count keeps zero bytes in the string. The call must stay qualified, because this
// overload hides the outer one in here.
std::string Hex(const unsigned char* bytes, std::size_t count) {
  return services::Hex(std::string(reinterpret_cast<const char*>(bytes), count));
}

}  // namespace

// Writes UTC with exactly three decimals. The fixed width makes texts with four-digit years sort
// in time order, which LoginData relies on when it compares times as text.
std::string TimeText(std::int64_t unixMilliseconds) {
  std::int64_t seconds = unixMilliseconds / 1000, millis = unixMilliseconds % 1000;
  // Division rounds toward zero, so times before 1970 need a borrow: -1 gives 0 seconds and -1 ms,
  // which becomes -1 second and 999 ms, printed as 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[40];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(buffer + length, sizeof buffer - length, ".%03dZ", static_cast<int>(millis));
  return buffer;
}

// Reads the form TimeText writes, and also a shorter or longer fraction, a numeric zone offset or
// no zone at all, which counts as UTC. Anything else, trailing characters included, gives nullopt.
std::optional<std::int64_t> ParseTime(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  // %n stores how many characters were consumed and is not part of sscanf's count, hence 6 and not
  // 7. Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6 ||
      month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::size_t at = static_cast<std::size_t>(used);
  std::int64_t millis = 0;
  if (at < text.size() && text[at] == '.') {
    int digits = 0;
    for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++digits) {
      // Digits past the third are skipped but still counted: ".1239" gives 123, while ".5" is
      // padded below to 500.
      if (digits < 3) millis = millis * 10 + (text[at] - '0');
    }
    if (digits == 0) return std::nullopt;
    for (; digits < 3; ++digits) millis *= 10;
  }
  std::int64_t offsetMinutes = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    int zoneHours = 0, zoneMinutes = 0, zoneUsed = 0;
    if (std::sscanf(text.c_str() + at + 1, "%2d:%2d%n", &zoneHours, &zoneMinutes, &zoneUsed) != 2) return std::nullopt;
    // The sign is read from text[at], so this must come before at moves on. The offset is
    // subtracted later: 12:00+02:00 has 120 minutes and becomes 10:00 UTC.
    offsetMinutes = (text[at] == '-' ? -1 : 1) * (zoneHours * 60 + zoneMinutes);
    at += 1 + static_cast<std::size_t>(zoneUsed);
  } else if (at < text.size() && text[at] == 'Z') {
    ++at;
  }
  if (at != text.size()) return std::nullopt;
  // timegm, not mktime: the text is UTC whatever the process's zone.
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  const std::int64_t seconds = static_cast<std::int64_t>(timegm(&utc)) - offsetMinutes * 60;
  return seconds * 1000 + millis;
}

// Labels must match exactly, spaces included. An unknown label gives 0, which no listed label has,
// so callers can tell it apart.
std::int64_t DurationMilliseconds(const std::string& label) {
  static const std::map<std::string, std::int64_t> labels = {
      {"1 min", 60'000},        {"5 min", 300'000},       {"10 min", 600'000},      {"15 min", 900'000},
      {"30 min", 1'800'000},    {"1 hour", 3'600'000},    {"1h 30m", 5'400'000},    {"2h", 7'200'000},
      {"2h 30m", 9'000'000},    {"3h", 10'800'000},       {"3h 30m", 12'600'000},   {"4h", 14'400'000},
      {"6h", 21'600'000},       {"8h", 28'800'000},       {"12h", 43'200'000},      {"24h", 86'400'000},
      {"1d", 86'400'000},       {"48h", 172'800'000},     {"2d", 172'800'000},      {"3d", 259'200'000},
      {"7d", 604'800'000},      {"14d", 1'209'600'000}};
  auto it = labels.find(label);
  return it == labels.end() ? 0 : it->second;
}

// The price falls by one gem for each full ten minutes since the lock began, and never below 0.
// The start is derived as end minus length. With 18 gems, a lock of 10'800'000 ms and 25 minutes
// gone, 1'500'000 / 600'000 gives 2 steps and a price of 16. A time before the start counts as no
// time elapsed, so the full price holds.
int UnlockPrice(int totalGems, std::int64_t lockEndMs, std::int64_t lockMs, std::int64_t nowMs) {
  const std::int64_t elapsed = std::max<std::int64_t>(0, nowMs - (lockEndMs - lockMs));
  const std::int64_t steps = elapsed / (10 * 60'000);
  return static_cast<int>(std::max<std::int64_t>(0, totalGems - steps));
}

SignedIdentityVerifier::SignedIdentityVerifier(std::string publicKey, std::function<std::int64_t()> now)
    : publicKey_(std::move(publicKey)), now_(std::move(now)) {}

// Every claim has to match what the caller stated: a token issued for another audience, player or
// provider fails even when it can be read. A token that expires in the current second already
// counts as expired.
bool SignedIdentityVerifier::Verify(const std::string& playerId, const std::string& accessToken, const std::string& provider) const {
  if (playerId.empty()) return false;
  const auto claims = ReadAccessToken(publicKey_, accessToken);
  // A form without a provider names the guest.
  const std::string named = provider.empty() ? "guest" : provider;
  return claims && claims->Audience == BackendAudience && claims->Expires > now_() && claims->PlayerId == playerId &&
         claims->Provider == named;
}

// Rebuilds the receipt from its store and transaction with SignReceipt and accepts it only when
// the whole text is equal, so the two methods must keep the same layout.
std::optional<std::string> DoubleReceiptVerifier::Transaction(const std::string&, const std::string& receipt,
                                                              const std::string& storeId) const {
  const std::string prefix = "receipt:" + storeId + ":";
  if (storeId.empty() || receipt.rfind(prefix, 0) != 0) return std::nullopt;
  // The signature is hex and has no colon, so the last colon ends the transaction id, even if the
  // id has colons itself.
  const auto colon = receipt.rfind(':');
  // For "receipt:shop:" the last colon is at 12 and the prefix is 13 long, so there is no
  // signature part. Without this test the subtraction below would wrap around.
  if (colon < prefix.size()) return std::nullopt;
  const std::string transaction = receipt.substr(prefix.size(), colon - prefix.size());
  if (transaction.empty()) return std::nullopt;
  const std::string expected = SignReceipt(key_, storeId, transaction);
  if (!ConstantTimeEqual(expected, receipt)) return std::nullopt;
  return transaction;
}

// Signs store and transaction together with HMAC-SHA256, so a signature made for one store does
// not fit the same transaction id in another.
std::string SignReceipt(const std::string& key, const std::string& storeId, const std::string& transactionId) {
  hmac_sha256_ctx context;
  hmac_sha256_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
  const std::string text = storeId + ":" + transactionId;
  hmac_sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  unsigned char digest[SHA256_DIGEST_SIZE];
  hmac_sha256_digest(&context, sizeof digest, digest);
  return "receipt:" + text + ":" + Hex(digest, sizeof digest);
}

namespace body {

namespace {
// Treats an explicit null like a missing member. Text and Object read through this; Flag and
// Integer do not, so for them null is a wrong type and is refused.
const Json* Member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}
[[noreturn]] void WrongType(const char* key, const char* kind) {
  throw Refusal(400, std::string(key) + " must be " + kind);
}
}  // namespace

// A missing member and an empty text both come back as "", so callers cannot tell them apart.
std::string Text(const Json& object, const char* key) {
  const Json* member = Member(object, key);
  if (member == nullptr) return "";
  if (!member->is_string()) WrongType(key, "a text");
  return member->get<std::string>();
}

bool Flag(const Json& object, const char* key, bool fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) WrongType(key, "true or false");
  return it->get<bool>();
}

// Takes whole JSON numbers only: 3.0 is stored as a floating value and is refused.
int Integer(const Json& object, const char* key, int fallback) {
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_number_integer()) WrongType(key, "a whole number");
  // Unsigned values are compared as unsigned. Read as a signed 64-bit number, 18446744073709551615
  // would turn into -1 and pass the range check.
  if (it->is_number_unsigned() ? it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                               : (it->get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                  it->get<std::int64_t>() > std::numeric_limits<int>::max())) {
    WrongType(key, "a 32-bit number");
  }
  return it->get<int>();
}

// Returns a reference either to the shared empty object or into the argument, so the argument must
// outlive the result; do not pass a temporary.
const Json& Object(const Json& object, const char* key) {
  static const Json empty = Json::object();
  const Json* member = Member(object, key);
  if (member == nullptr) return empty;
  if (!member->is_object()) WrongType(key, "an object");
  return *member;
}

}  // namespace body

// An absent parameter reads as an empty text; use Has where absent and empty must differ.
std::string Call::Param(const char* name) const {
  return Request->has_param(name) ? Request->get_param_value(name) : std::string();
}

bool Call::Has(const char* name) const { return Request->has_param(name); }

Json Call::Body() const {
  // Refused while it is parsed, before anything copies (recursively) a deep value.
  auto body = ParseJsonObject(Request->body, 64);
  if (!body) throw Refusal(400, "a JSON object body, nested at most 64 deep, is expected");
  return std::move(*body);
}

// Index 0 is the whole matched path, so the ids captured by the route pattern start at 1.
std::string Call::PathId(int index) const { return Request->matches[static_cast<std::size_t>(index)].str(); }

Game::Game(Store& store, GameSetup& setup)
    : store_(store),
      setup_(setup),
      seed_(setup.Tables),
      receipts_(setup.Receipts),
      clock_(setup.Now),
      draws_(setup.Draws) {}

// Builds the prefix plus 24 hex digits: 10 of clock, 6 of a counter, 8 random. A clock of
// 1'700'000'000 gives "006553f100". The counter is cut to 24 bits to keep its width; it separates
// ids made within the same second, and the random part covers a counter that starts again.
std::string Game::NewId(const char* prefix) {
  std::random_device device;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%010llx%06llx%08x", prefix, static_cast<unsigned long long>(clock_()),
                static_cast<unsigned long long>(++setup_.Counter & 0xFFFFFF), device());
  return buffer;
}

std::string Game::Now() const { return TimeText(NowMilliseconds()); }

std::string Game::IssueToken(const std::string& userId) {
  // 256 random bits; only their hash is stored.
  std::random_device device;
  unsigned char bytes[32];
  for (auto& b : bytes) b = static_cast<unsigned char>(device());
  const std::string token = Hex(bytes, sizeof bytes);
  // The clear token cannot be read back from the session, so the returned text is what the client
  // must keep. Authenticate hashes the token it gets in the same way to find the session.
  store_.PutSession(Sha256(token), userId, clock_() + setup_.SessionSeconds);
  issued_.emplace(userId, token);
  return token;
}

// Resolves a bearer token to a user id, or throws. An unknown session, a missing user and an
// account whose deletion is due all get the same 401; a banned player gets 403. The user document
// is cached only after all checks have passed.
std::string Game::Authenticate(const std::string& token) {
  if (token.empty()) throw Refusal(401, "invalid session");
  const auto userId = store_.SessionUser(Sha256(token), clock_());
  if (!userId) throw Refusal(401, "invalid session");
  auto user = store_.Get("user", *userId);
  if (!user) throw Refusal(401, "invalid session");
  if (user->value("srv_banned", false)) throw Refusal(403, "banned");
  if (DeleteIfDue(*user)) throw Refusal(401, "invalid session");
  caller_ = std::move(*user);
  return *userId;
}

// Answers false for an unknown user as well, so true means that this call removed the player.
bool Game::DeleteIfDue(const std::string& userId) {
  auto user = store_.Get("user", userId);
  return user && DeleteIfDue(*user);
}

// Deletion is carried out when the account is next looked at: a record without "srv_deletionAt" is
// not scheduled, and one whose time equals the clock is already due.
bool Game::DeleteIfDue(const Json& user) {
  if (!user.contains("srv_deletionAt") || user["srv_deletionAt"].get<std::int64_t>() > clock_()) return false;
  // The id is copied first because user may refer to the cached document, which the next line can
  // destroy. Clearing the cache keeps User from handing out a removed player.
  const std::string id = user["_id"].get<std::string>();
  if (caller_ && (*caller_)["_id"] == id) caller_.reset();
  store_.RemovePlayer(id);
  return true;
}

// The bar is recorded under the player id even when no account is linked yet. A linked account is
// flagged too, and that flag is what makes Authenticate refuse its live sessions.
void Game::BarPlayer(const std::string& playerId) {
  store_.Put("barred", playerId, "", Json::object());
  if (auto userId = store_.LinkedUser(playerId)) {
    Json user = User(*userId);
    user["srv_banned"] = true;
    SaveUser(user);
  }
}

bool Game::SetProgress(const std::string& userId, int trophies, int experience) {
  // Read from the store directly, since User would throw for an unknown id where this method
  // answers false.
  auto stored = store_.Get("user", userId);
  if (!stored) return false;
  Json user = *stored;
  user["trophies"] = trophies;
  user["playerXP"] = experience;
  // Both refreshes read the trophies and experience just set, so they must come after the
  // assignments and before the save.
  RefreshLevel(user);
  FollowTrophies(user);
  SaveUser(user);
  return true;
}

Json Game::User(const std::string& userId) {
  if (caller_ && (*caller_)["_id"] == userId) return *caller_;
  auto user = store_.Get("user", userId);
  if (!user) throw Refusal(404, "user not found");
  return *user;
}

// Use this for every change to a user: it also refreshes the cached caller and the medals and
// region in the ranking. A direct Put would leave later reads in the same request with the old
// document.
void Game::SaveUser(const Json& user) {
  const std::string id = user["_id"].get<std::string>();
  store_.Put("user", id, id, user);
  if (caller_ && (*caller_)["_id"] == id) caller_ = user;
  store_.PutRank({id, "", user.value("medals", 0), user.value("region", "")});
}

// The display name lives in the settings but is shown in the ranking, so both are written here.
// Settings without a name rename the entry to an empty text.
void Game::SaveSettings(const std::string& userId, const Json& settings) {
  store_.Put("settings", userId, userId, settings);
  store_.RenameRank(userId, settings.value("userName", ""));
}

Json Game::RenderUser(const std::string& userId, const std::string& token) {
  Json user = User(userId);
  for (auto it = user.begin(); it != user.end();) {
    // erase returns the iterator after the removed member; advancing a removed one would be
    // undefined behaviour.
    if (it.key().rfind("srv_", 0) == 0) it = user.erase(it);
    else ++it;
  }
  if (!token.empty()) user["token"] = token;
  return user;
}

// A user without a stored document gets an empty object, so callers can read members with
// defaults.
Json Game::Settings(const std::string& userId) { return store_.Get("settings", userId).value_or(Json::object()); }
Json Game::Actions(const std::string& userId) { return store_.Get("actions", userId).value_or(Json::object()); }
std::vector<Json> Game::Cards(const std::string& userId) { return store_.List("card", userId); }

// Another player's id is answered with 404 and not 403, so the answer does not confirm that the id
// exists.
void Game::RequireSelf(const Call& call, const std::string& userId) const {
  if (userId != call.UserId) throw Refusal(404, "not found");
}

void Game::RequireIdentity(const Call& call, const std::string& playerId) {
  // The empty test comes first because an empty id would otherwise equal an empty verified id and
  // pass.
  if (playerId.empty() || call.VerifiedPlayerId != playerId) throw Refusal(401, "identity not verified");
}

// Takes the highest level whose experience requirement is met, whatever the order of the road.
// Levels and boosters never go down: with requirements of 0, 100 and 300 for levels 1 to 3, 250
// experience gives level 2, but a player stored at level 5 stays at 5.
void Game::RefreshLevel(Json& user) const {
  int level = 1, booster = user.value("boosterLevel", 1);
  for (const auto& slot : seed_.XpRoad) {
    const Json& info = slot["RoadInfo"];
    if (user.value("playerXP", 0) >= info.value("XpRequirement", 0) && info.value("PlayerLevel", 1) > level) {
      level = info.value("PlayerLevel", 1);
      booster = std::max(booster, info.value("BoosterLevel", 1));
    }
  }
  user["playerLevel"] = std::max(level, user.value("playerLevel", 1));
  user["boosterLevel"] = booster;
}

// Writes everything a new player needs as separate documents: user, link, cards, deck, gift chest,
// settings and missions. It should run inside one write transaction, or a failure halfway leaves a
// partial account.
std::string Game::CreateAccount(const std::string& playerId, const std::string& provider) {
  const std::string userId = NewId("u");
  Json user = seed_.NewPlayer;
  const std::string now = Now();
  user["_id"] = userId;
  user["type"] = provider;
  user["createdAt"] = user["firstLogin"] = user["lastLogin"] = now;
  user["nextChestWaiting"] = user["braveryOpenTime"] = now;
  // An arena named by the seed's player is kept; otherwise the first one is used, so that
  // MoveToArena has an arena to file the chest wait under.
  if (!user.contains("currentArena") && !seed_.Arenas.empty()) {
    user["currentArena"] = seed_.Arenas.front()["Arena"].value("_Id", "");
  }
  user["srv_chestIndex"] = 0;
  SaveUser(user);
  store_.Link(playerId, userId);

  Json deck = {{"_id", NewId("d")}, {"name", "Deck 1"}, {"userId", userId}, {"createdAt", now},
               {"updatedAt", now},  {"activeDeck", true}, {"referenceCardIds", Json::array()}};
  for (const auto& card : seed_.Cards) {
    if (!card.value("starter", false)) continue;
    Json none = Json::array();
    GiveCard(userId, card, 1, none);
  }
  // The deck refers to the player's own card instances, whose ids exist only after GiveCard, so
  // the cards are read back before the deck is stored.
  for (const auto& card : Cards(userId)) deck["referenceCardIds"].push_back(card["_id"]);
  store_.Put("deck", deck["_id"], userId, deck);
  // The free gift: one special chest to open from the home screen.
  if (const Json* gift = seed_.ChestReward(seed_.FreeGiftChest)) ChestInstance(userId, *gift, "gift");

  SaveSettings(userId,
               {{"_id", NewId("s")}, {"userId", userId}, {"userName", "Player"}, {"createdAt", now}, {"updatedAt", now},
                {"firstRun", true}, {"acceptedTerms", false}, {"feedbackFormCompleted", false},
                {"tutorialDeckCompleted", 0}, {"tutorialStageCompleted", 0}, {"tutorialOpenChestCompleted", false},
                {"lastDailyReload", now}, {"alreadyPurchased", false}, {"changeName", false}, {"changeNameCount", 0}});

  Json actions = {{"trophyRoadRewardsClaimed", Json::array()}, {"playerXpRewardsClaimed", Json::array()},
                  {"missionRoadRewardsClaimedDaily", Json::array()}, {"missionRoadRewardsClaimedWeekly", Json::array()},
                  {"currentMissions", Json::array()}, {"limitInAppPurchased", Json::array()}};
  for (const auto& definition : seed_.Missions.value("definitions", Json::array())) {
    actions["currentMissions"].push_back({{"missionId", definition["_id"]}, {"amount", 0},
                                          {"duration", definition.value("group", "Daily")}, {"status", "Pending"},
                                          {"maxAmount", definition.value("amount", 1)},
                                          {"type", definition.value("type", "")}, {"_id", NewId("m")}});
  }
  // Creating the account counts as the first login. This has to follow the loop above, since
  // CountMission only finds missions already in the list, and precede the Put, since it changes
  // the document in memory.
  CountMission(actions, "LoginsDone", 1);
  store_.Put("actions", userId, userId, actions);
  return userId;
}

// Collects the client's whole starting state. Only a non-empty token is added to the user, and
// chests already opened are left out.
Json Game::LoginData(const std::string& userId, const std::string& token) {
  Json data;
  data["user"] = RenderUser(userId, token);
  data["userDecks"] = store_.List("deck", userId);
  data["cards"] = Cards(userId);
  data["cardRequierement"] = Json::array();
  data["userChests"] = Json::array();
  for (const auto& chest : store_.List("chest", userId)) {
    if (chest.value("opened", "").empty()) data["userChests"].push_back(chest);
  }
  data["settings"] = Settings(userId);
  Json last = nullptr;
  for (const auto& match : store_.List("match", userId)) {
    // The start times are compared as text; of two equal ones, the later in the list wins. Without
    // matches last stays null and both changes below are 0.
    if (last.is_null() || match.value("startMatch", "") >= last.value("startMatch", "")) last = match;
  }
  data["lastMatch"] = last;
  data["trophiesChange"] = {{"amount", last.is_null() ? 0 : last.value("trophies", 0)}};
  data["medalsChange"] = {{"amount", last.is_null() ? 0 : last.value("medalsWins", 0)}};
  data["ip"] = "";
  return data;
}

// Each arena keeps its own chest wait. Leaving one files its time under "srv_chestLocks", and
// coming back restores it, so switching arenas neither shortens nor restarts a wait. An arena not
// visited before starts at the current time.
void Game::MoveToArena(Json& user, const std::string& arena) const {
  const std::string current = user.contains("currentArena") && user["currentArena"].is_string() ? user["currentArena"].get<std::string>() : "";
  if (current == arena) return;
  Json& locks = user["srv_chestLocks"];
  if (!locks.is_object()) locks = Json::object();
  locks[current] = user.contains("nextChestWaiting") ? user["nextChestWaiting"] : Json(Now());
  user["nextChestWaiting"] = locks.contains(arena) ? locks[arena] : Json(Now());
  user["currentArena"] = arena;
}

// Both ends of an arena's range are inclusive. Trophies outside every range leave the player in
// the current arena.
void Game::FollowTrophies(Json& user) const {
  const int trophies = user.value("trophies", 0);
  for (const auto& arena : seed_.Arenas) {
    const Json& a = arena["Arena"];
    if (trophies >= a.value("MinTrophis", 0) && trophies <= a.value("MaxTrophis", 0)) {
      MoveToArena(user, a.value("_Id", ""));
    }
  }
}

bool Game::BraveryOpen(const Json& user) const {
  // The conditional yields a temporary, which the const reference keeps alive until the method
  // ends. contains is asked first because operator[] on a const Json requires the key to exist.
  const Json& at = user.contains("braveryOpenTime") ? user["braveryOpenTime"] : Json(nullptr);
  const auto start = at.is_string() ? ParseTime(at.get<std::string>()) : std::nullopt;
  // A missing or unreadable time counts as open.
  return !start || *start <= NowMilliseconds();
}

// Adds progress to every pending mission of the type and caps it at the target: 2 of 3 plus 5
// gives 3 and "Completed". Missions with another status are skipped, so a finished one is not
// counted again.
void Game::CountMission(Json& actions, const std::string& type, int amount) const {
  if (amount <= 0 || !actions.contains("currentMissions")) return;
  for (auto& mission : actions["currentMissions"]) {
    if (mission.value("type", "") != type || mission.value("status", "") != "Pending") continue;
    mission["amount"] = std::min(mission.value("amount", 0) + amount, mission.value("maxAmount", 1));
    if (mission["amount"].get<int>() >= mission.value("maxAmount", 1)) mission["status"] = "Completed";
  }
}

}  // namespace services
