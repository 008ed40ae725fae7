#include "services/backend/Game.h"

#include <httplib.h>
#include <nettle/sha2.h>

#include <cstdio>
#include <ctime>

namespace services {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t count) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

std::string Sha256(const std::string& text) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  unsigned char digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  return Hex(digest, sizeof digest);
}

}  // namespace

std::string Call::Param(const char* name) const {
  return Request->has_param(name) ? Request->get_param_value(name) : std::string();
}

bool Call::Has(const char* name) const { return Request->has_param(name); }

Json Call::Body() const {
  Json body = Json::parse(Request->body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) throw Refusal(400, "a JSON object body is expected");
  return body;
}

std::string Call::PathId(int index) const { return Request->matches[static_cast<std::size_t>(index)].str(); }

Game::Game(Store& store, const Seed& seed, const IIdentityVerifier& identity, const IReceiptVerifier& receipts,
           Clock clock, std::mt19937_64& draws, std::int64_t sessionSeconds)
    : store_(store),
      seed_(seed),
      identity_(identity),
      receipts_(receipts),
      clock_(std::move(clock)),
      draws_(draws),
      sessionSeconds_(sessionSeconds) {}

std::string Game::NewId(const char* prefix) {
  std::random_device device;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%010llx%06llx%08x", prefix, static_cast<unsigned long long>(clock_()),
                static_cast<unsigned long long>(++counter_ & 0xFFFFFF), device());
  return buffer;
}

std::string Game::Now() const {
  const std::time_t seconds = static_cast<std::time_t>(clock_());
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return buffer;
}

std::string Game::IssueToken(const std::string& userId) {
  // 256 random bits; only their hash is stored.
  std::random_device device;
  unsigned char bytes[32];
  for (auto& b : bytes) b = static_cast<unsigned char>(device());
  const std::string token = Hex(bytes, sizeof bytes);
  store_.PutSession(Sha256(token), userId, clock_() + sessionSeconds_);
  return token;
}

std::string Game::Authenticate(const std::string& token) {
  if (token.empty()) throw Refusal(401, "invalid session");
  const auto userId = store_.SessionUser(Sha256(token), clock_());
  if (!userId) throw Refusal(401, "invalid session");
  auto user = store_.Get("user", *userId);
  if (!user) throw Refusal(401, "invalid session");
  if (user->value("srv_banned", false)) throw Refusal(403, "banned");
  if (DeleteIfDue(*userId)) throw Refusal(401, "invalid session");
  return *userId;
}

bool Game::DeleteIfDue(const std::string& userId) {
  auto user = store_.Get("user", userId);
  if (!user || !user->contains("srv_deletionAt") || (*user)["srv_deletionAt"].get<std::int64_t>() > clock_()) return false;
  store_.RemovePlayer(userId);
  return true;
}

void Game::BarPlayer(const std::string& playerId) {
  store_.Put("barred", playerId, "", Json::object());
  if (auto userId = store_.LinkedUser(playerId)) {
    Json user = User(*userId);
    user["srv_banned"] = true;
    SaveUser(user);
  }
}

Json Game::User(const std::string& userId) {
  auto user = store_.Get("user", userId);
  if (!user) throw Refusal(404, "user not found");
  return *user;
}

void Game::SaveUser(const Json& user) { store_.Put("user", user["_id"].get<std::string>(), user["_id"].get<std::string>(), user); }

Json Game::RenderUser(const std::string& userId, const std::string& token) {
  Json user = User(userId);
  for (auto it = user.begin(); it != user.end();) {
    if (it.key().rfind("srv_", 0) == 0) it = user.erase(it);
    else ++it;
  }
  if (!token.empty()) user["token"] = token;
  return user;
}

Json Game::Settings(const std::string& userId) { return store_.Get("settings", userId).value_or(Json::object()); }
Json Game::Actions(const std::string& userId) { return store_.Get("actions", userId).value_or(Json::object()); }
std::vector<Json> Game::Cards(const std::string& userId) { return store_.List("card", userId); }

void Game::RequireSelf(const Call& call, const std::string& userId) const {
  if (userId != call.UserId) throw Refusal(404, "not found");
}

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

std::string Game::CreateAccount(const std::string& playerId, const std::string& provider) {
  const std::string userId = NewId("u");
  Json user = seed_.NewPlayer;
  const std::string now = Now();
  user["_id"] = userId;
  user["type"] = provider;
  user["createdAt"] = user["firstLogin"] = user["lastLogin"] = now;
  user["nextChestWaiting"] = user["braveryOpenTime"] = now;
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
  for (const auto& card : Cards(userId)) deck["referenceCardIds"].push_back(card["_id"]);
  store_.Put("deck", deck["_id"], userId, deck);

  store_.Put("settings", userId, userId,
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
  CountMission(actions, "LoginsDone", 1);
  store_.Put("actions", userId, userId, actions);
  return userId;
}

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
    if (last.is_null() || match.value("startMatch", "") >= last.value("startMatch", "")) last = match;
  }
  data["lastMatch"] = last;
  data["trophiesChange"] = {{"amount", last.is_null() ? 0 : last.value("trophies", 0)}};
  data["medalsChange"] = {{"amount", last.is_null() ? 0 : last.value("medalsWins", 0)}};
  data["ip"] = "";
  return data;
}

void Game::CountMission(Json& actions, const std::string& type, int amount) const {
  if (amount <= 0 || !actions.contains("currentMissions")) return;
  for (auto& mission : actions["currentMissions"]) {
    if (mission.value("type", "") != type || mission.value("status", "") != "Pending") continue;
    mission["amount"] = std::min(mission.value("amount", 0) + amount, mission.value("maxAmount", 1));
    if (mission["amount"].get<int>() >= mission.value("maxAmount", 1)) mission["status"] = "Completed";
  }
}

}  // namespace services
