#include "services/backend/BackendServer.h"

#include <httplib.h>

#include <iostream>

namespace services {
namespace {

using Handler = Answer (Game::*)(Call&);

struct Route {
  const char* Method;
  const char* Name;  // as the client addresses it
  const char* Tail;  // what follows the name: "", "(id)", "(id)/" or "(id)/summon"
  bool Session;
  Handler Run;
};

// Every route exactly as the client addresses it.
const Route Routes[] = {
    {"POST", "users/new-user-guest", "", false, &Game::SignUp},
    {"POST", "users/login-by-player-id", "", true, &Game::Login},
    {"POST", "users/user-token", "", false, &Game::RefreshToken},
    {"PUT", "users/set-player-id", "", true, &Game::SetPlayerId},
    {"POST", "users/compare-by-playerid", "", true, &Game::CompareByPlayerId},
    {"GET", "settings/user/", "(id)", true, &Game::UserSettings},
    {"PUT", "settings/edit", "", true, &Game::EditSettings},
    {"GET", "admin-settings/", "", true, &Game::AdminSettings},
    {"POST", "user-actions/user/", "", true, &Game::UserActions},
    {"POST", "logic/rate-us", "", true, &Game::RateUs},
    {"DELETE", "privacy-framework/coordinated-deletion-system", "", true, &Game::DeleteAllInfo},
    {"GET", "privacy-framework/user", "", true, &Game::PrivacyStatus},
    {"POST", "privacy-framework/cancel-deletion", "", true, &Game::CancelDeletion},
    {"POST", "logic/disconnect-notify/", "", true, &Game::DisconnectNotify},
    {"GET", "cards-references/", "", true, &Game::CardReferences},
    {"GET", "cards-rewards/", "", true, &Game::CardRewards},
    {"GET", "cards-rewards/card-reward/", "(id)", true, &Game::CardRewardById},
    {"GET", "cards-requirements", "", true, &Game::CardRequirements},
    {"GET", "card-requirement-config", "", true, &Game::CardRequirementConfig},
    {"GET", "logic/level-up-card/", "(id)/", true, &Game::LevelUpCard},
    {"GET", "user-decks/user/", "(id)/", true, &Game::DecksOfUser},
    {"POST", "user-decks/new", "", true, &Game::NewDeck},
    {"PUT", "user-decks/edit", "", true, &Game::EditDeck},
    {"GET", "matches/pre-battle/", "(id)/", true, &Game::PreBattle},
    {"POST", "matches/pre-battle-by-user/", "", true, &Game::PreBattleByUser},
    {"POST", "matches/new-or-update-game", "", true, &Game::StartMatch},
    {"POST", "matches/finish-game", "", true, &Game::FinishMatch},
    {"POST", "logic/open-chest", "", true, &Game::OpenChest},
    {"POST", "logic/open-chest-purchase", "", true, &Game::OpenChest},
    {"POST", "logic/open-chests-stars", "", true, &Game::OpenStarsChest},
    {"POST", "logic/open-chests-bravery", "", true, &Game::OpenBraveryChest},
    {"POST", "logic/unlock-chests-reward/", "", true, &Game::UnlockChestCycle},
    {"POST", "logic/form-chests-to-user", "", true, &Game::FormChestToUser},
    {"GET", "chests-rewards/chests-reward-by-arena", "", true, &Game::ChestCycle},
    {"GET", "chests/ch/", "(id)", true, &Game::ChestById},
    {"GET", "chests-rewards/chests-reward/", "(id)", true, &Game::ChestRewardById},
    {"GET", "chests-rewards/", "", true, &Game::ChestRewards},
    {"GET", "logic/trophy-road-ui", "", true, &Game::TrophyRoad},
    {"GET", "logic/trophies-rewards-claimed", "", true, &Game::TrophyRewardsClaimed},
    {"GET", "logic/xp-road-ui", "", true, &Game::XpRoad},
    {"GET", "logic/xp-rewards-claimed", "", true, &Game::XpRewardsClaimed},
    {"POST", "logic/claim-trophy-reward", "", true, &Game::ClaimTrophyReward},
    {"POST", "logic/claim-xp-reward", "", true, &Game::ClaimXpReward},
    {"GET", "logic/daily-missions-ui", "", true, &Game::DailyMissions},
    {"POST", "logic/claim-mission-token", "", true, &Game::ClaimMissionToken},
    {"POST", "logic/claim-many-mission-token", "", true, &Game::ClaimManyMissionTokens},
    {"POST", "logic/claim-mission-reward", "", true, &Game::ClaimMissionReward},
    {"POST", "logic/claim-many-mission-reward", "", true, &Game::ClaimManyMissionRewards},
    {"GET", "logic/leaderboard-ui/", "(id)", true, &Game::Leaderboard},
    {"GET", "leaderboards-rewards/active/", "", true, &Game::LeaderboardRewards},
    {"POST", "leaderboards-rewards/claim", "", true, &Game::ClaimLeaderboardRewards},
    {"POST", "in-app-purchase/filtered-for-user/", "", true, &Game::Offers},
    {"POST", "in-app-purchase/reload", "", true, &Game::Offers},
    {"GET", "in-app-purchase/", "(id)", true, &Game::OfferById},
    {"POST", "user-purchase/purchase-confirmation", "", true, &Game::PurchaseConfirmation},
    {"GET", "logic/events-ui/", "(id)", true, &Game::EventsUi},
    {"POST", "logic/events/", "(id)/summon", true, &Game::PlaySummon},
};

std::string Pattern(const Route& route) {
  std::string pattern = "/";
  for (const char* c = route.Name; *c; ++c) {
    if (*c == '.' || *c == '(' || *c == ')' || *c == '+' || *c == '*' || *c == '?') pattern += '\\';
    pattern += *c;
  }
  std::string tail = route.Tail;
  if (auto at = tail.find("(id)"); at != std::string::npos) tail.replace(at, 4, "([^/]+)");
  return pattern + tail;
}

std::string Bearer(const httplib::Request& request) {
  const std::string value = request.get_header_value("authorization");
  static const std::string prefix = "Bearer ";
  return value.rfind(prefix, 0) == 0 ? value.substr(prefix.size()) : std::string();
}

}  // namespace

BackendServer::BackendServer(BackendOptions options)
    : options_(std::move(options)),
      seed_(LoadSeed(options_.ContentFolder)),
      store_(std::make_unique<Store>(options_.DbPath)),
      draws_(std::random_device{}()),
      server_(std::make_unique<httplib::Server>()) {
  for (const auto& line : seed_.Log) Log(line);
  game_ = std::make_unique<Game>(*store_, seed_, identity_, receipts_, [this] { return Now(); }, draws_,
                                 options_.SessionSeconds);
  Register();
}

BackendServer::~BackendServer() { Stop(); }

std::int64_t BackendServer::Now() const {
  // Called with mutex_ held, from inside a request.
  if (hooks_.Clock != 0) return hooks_.Clock;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void BackendServer::Log(const std::string& line) const {
  // Request threads log after leaving the store's lock.
  std::lock_guard lock(logMutex_);
  if (options_.Log) options_.Log(line);
  else std::cerr << line << '\n';
}

void BackendServer::Register() {
  if (!options_.KeepAlive) server_->set_keep_alive_max_count(1);
  server_->Get("/healthy", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
  server_->Get("/ip", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.remote_addr, "text/plain");
  });

  for (const Route& route : Routes) {
    auto handle = [this, &route](const httplib::Request& request, httplib::Response& response) {
      int status = 200;
      std::string body;
      std::chrono::milliseconds delay{0};
      {
        std::lock_guard lock(mutex_);
        if (auto d = hooks_.Delays.find(route.Name); d != hooks_.Delays.end()) delay = d->second;
        bool inTransaction = false;
        try {
          if (auto f = hooks_.Failures.find(route.Name); f != hooks_.Failures.end()) {
            throw Refusal(f->second, "failed on purpose");
          }
          Call call;
          call.Request = &request;
          if (route.Session) {
            call.Token = Bearer(request);
            call.UserId = game_->Authenticate(call.Token);
          }
          const std::string key = request.get_header_value("Idempotency-Key");
          const bool replayable = route.Session && std::string(route.Method) != "GET" && !key.empty();
          std::optional<Store::StoredAnswer> stored;
          if (replayable) stored = store_->Answer(call.UserId, key);
          if (stored) {
            status = stored->Status;
            body = stored->Body;
          } else {
            store_->Begin();
            inTransaction = true;
            const Answer answer = ((*game_).*(route.Run))(call);
            status = answer.Status;
            body = answer.Body.dump();
            if (replayable) store_->PutAnswer(call.UserId, key, {status, body});
            store_->Commit();
            inTransaction = false;
          }
        } catch (const Refusal& refusal) {
          if (inTransaction) store_->Rollback();
          status = refusal.Status;
          body = Json{{"msg", refusal.what()}}.dump();
        } catch (const std::exception& error) {
          if (inTransaction) store_->Rollback();
          status = 500;
          body = Json{{"msg", "internal error"}}.dump();
          Log(std::string("backend: ") + route.Name + ": " + error.what());
        }
      }
      // The answer is held back outside the lock, so other requests go on meanwhile.
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
      response.status = status;
      response.set_content(body, "application/json");
      Log(std::string(route.Method) + " /" + route.Name + " " + std::to_string(status));
    };
    const std::string pattern = Pattern(route);
    const std::string method = route.Method;
    if (method == "GET") server_->Get(pattern, handle);
    else if (method == "POST") server_->Post(pattern, handle);
    else if (method == "PUT") server_->Put(pattern, handle);
    else server_->Delete(pattern, handle);
  }
}

int BackendServer::Start(int port) {
  const int bound = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) throw std::runtime_error("backend: cannot listen on 127.0.0.1:" + std::to_string(port));
  listener_ = std::thread([this] { server_->listen_after_bind(); });
  return bound;
}

bool BackendServer::Listen(int port) { return server_->listen("127.0.0.1", port); }

void BackendServer::Stop() {
  server_->stop();
  if (listener_.joinable()) listener_.join();
}

void BackendServer::DelayRoute(const std::string& route, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  hooks_.Delays[route] = delay;
}

void BackendServer::FailRoute(const std::string& route, int status) {
  std::lock_guard lock(mutex_);
  if (status == 0) hooks_.Failures.erase(route);
  else hooks_.Failures[route] = status;
}

void BackendServer::ExpireSessions(const std::string& userId) {
  std::lock_guard lock(mutex_);
  store_->ExpireSessions(userId);
}

void BackendServer::BarPlayer(const std::string& playerId) {
  std::lock_guard lock(mutex_);
  game_->BarPlayer(playerId);
}

void BackendServer::SetClock(std::int64_t unixSeconds) {
  std::lock_guard lock(mutex_);
  hooks_.Clock = unixSeconds;
}

void BackendServer::SeedDraws(std::uint64_t seed) {
  std::lock_guard lock(mutex_);
  draws_.seed(seed);
}

std::optional<Json> BackendServer::Document(const std::string& kind, const std::string& id) {
  std::lock_guard lock(mutex_);
  return store_->Get(kind, id);
}

}  // namespace services
