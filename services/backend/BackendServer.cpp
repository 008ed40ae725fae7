#include "services/backend/BackendServer.h"

#include <httplib.h>

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "services/backend/Bundles.h"

namespace services {

using Handler = Answer (Game::*)(Call&);

// Where a route carries an identity-service access token, checked before the store is reached.
enum class IdentityFields {
  None,
  Form,          // form fields "playerId", "unity-token", "linked"
  FormProvider,  // form fields "playerId", "unity-token", "provider"
  Body,          // JSON members "playerIdLinked", "unity-token", "linked"
};

struct RouteEntry {
  const char* Method;
  const char* Name;  // as the client addresses it
  const char* Tail;  // what follows the name: "", "(id)", "(id)/" or "(id)/summon"
  bool Session;
  Handler Run;
  IdentityFields Identity = IdentityFields::None;
  // Reads first: a GET runs in a read transaction and again as a write if it writes after all
  // (the level-up GET always writes, and a session whose account's deletion has come is removed).
  bool Writes() const { return std::string(Method) != "GET" || Run == &Game::LevelUpCard; }
};

namespace {

// Every route exactly as the client addresses it.
const RouteEntry Routes[] = {
    {"POST", "users/new-user-guest", "", false, &Game::SignUp, IdentityFields::Form},
    {"POST", "users/login-by-player-id", "", true, &Game::Login, IdentityFields::Form},
    {"POST", "users/user-token", "", false, &Game::RefreshToken, IdentityFields::FormProvider},
    {"PUT", "users/set-player-id", "", true, &Game::SetPlayerId, IdentityFields::Body},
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

std::string Pattern(const RouteEntry& route) {
  std::string pattern = "/";
  for (const char* c = route.Name; *c; ++c) {
    if (*c == '.' || *c == '(' || *c == ')' || *c == '+' || *c == '*' || *c == '?') pattern += '\\';
    pattern += *c;
  }
  std::string tail = route.Tail;
  if (auto at = tail.find("(id)"); at != std::string::npos) tail.replace(at, 4, "([^/]+)");
  return pattern + tail;
}

// The player id of the route's identity fields when their token verifies; empty otherwise. A
// body that cannot be read is refused later, where the route reads it.
std::string VerifiedPlayer(const RouteEntry& route, const httplib::Request& request, const IIdentityVerifier& identity) {
  std::string playerId, token, provider;
  switch (route.Identity) {
    case IdentityFields::None:
      return "";
    case IdentityFields::Form:
    case IdentityFields::FormProvider:
      playerId = request.get_param_value("playerId");
      token = request.get_param_value("unity-token");
      provider = request.get_param_value(route.Identity == IdentityFields::Form ? "linked" : "provider");
      break;
    case IdentityFields::Body: {
      const auto body = ParseJsonObject(request.body, 64);
      if (!body) return "";
      const auto text = [&](const char* key) {
        const auto at = body->find(key);
        return at != body->end() && at->is_string() ? at->get<std::string>() : std::string();
      };
      playerId = text("playerIdLinked");
      token = text("unity-token");
      provider = text("linked");
      break;
    }
  }
  return identity.Verify(playerId, token, provider) ? playerId : "";
}

std::string Bearer(const httplib::Request& request) {
  const std::string value = request.get_header_value("authorization");
  static const std::string prefix = "Bearer ";
  return value.rfind(prefix, 0) == 0 ? value.substr(prefix.size()) : std::string();
}

// Where an answer carried its session token, a stored answer holds this mark instead; a raw
// 0x01 byte never appears in JSON text.
const std::string TokenMark = "\x01token\x01";

// The log's pages (of 4 KiB) past which the checkpoints restart it.
constexpr std::int64_t RestartLogPages = 4096;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

std::string RandomKey() { return RandomBytes(32); }

}  // namespace

void TurnLock::lock() {
  std::unique_lock lock(mutex_);
  if (!held_ && waiting_.empty()) {
    held_ = true;
    return;
  }
  std::condition_variable turn;
  waiting_.push_back(&turn);
  turn.wait(lock, [&] { return !held_ && waiting_.front() == &turn; });
  waiting_.pop_front();
  held_ = true;
}

void TurnLock::unlock() {
  std::lock_guard lock(mutex_);
  held_ = false;
  if (!waiting_.empty()) waiting_.front()->notify_one();
}

StorePool::StorePool(std::string path, std::size_t connections)
    : path_(std::move(path)), bound_(path_ == ":memory:" || path_.empty() ? 1 : std::max<std::size_t>(connections, 1)) {
  idle_.push_back(std::make_unique<Store>(path_, true));
  open_ = 1;
}

StorePool::Lease StorePool::Take() {
  std::unique_lock lock(mutex_);
  returned_.wait(lock, [this] { return !idle_.empty() || open_ < bound_; });
  if (!idle_.empty()) {
    auto store = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(store));
  }
  ++open_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<Store>(path_, false));
  } catch (...) {
    std::lock_guard again(mutex_);
    --open_;
    returned_.notify_one();
    throw;
  }
}

void StorePool::Return(std::unique_ptr<Store> store) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(store));
  }
  returned_.notify_one();
}

BackendServer::BackendServer(BackendOptions options)
    : options_(std::move(options)),
      seed_(LoadSeed(options_.ContentFolder)),
      stores_(options_.DbPath, options_.Connections.Workers),
      identity_(options_.Identity ? options_.Identity
                                  : std::make_shared<SignedIdentityVerifier>(options_.IdentityPublicKey, [this] { return Now(); })),
      receipts_(options_.ReceiptKey.empty() ? RandomKey() : options_.ReceiptKey),
      draws_(std::random_device{}()),
      setup_{seed_, receipts_, [this] { return Now(); }, draws_, options_.SessionSeconds, options_.Settings},
      remote_(seed_.RemoteConfig) {
  for (const auto& line : seed_.Log) Log(line);
  ConnectionLimits limits = options_.Connections;
  if (!options_.KeepAlive) limits.KeepAliveRequests = 1;
  server_ = std::make_unique<GuardedServer>(limits, [this](const std::string& line) { Log("backend: " + line); });
  Register();
  checkpointer_ = std::thread([this] {
    std::unique_lock lock(checkpointMutex_);
    while (!checkpointWake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return closing_; })) {
      lock.unlock();
      try {
        // Most pages are copied beside the writers; the few that came meanwhile, and the
        // restart of the log, between two of them.
        auto store = stores_.Take();
        if (store->Checkpoint() > RestartLogPages) {
          std::lock_guard writing(writer_);
          store->Checkpoint(true);
        }
      } catch (const std::exception& error) {
        Log(std::string("backend: checkpoint: ") + error.what());
      }
      lock.lock();
    }
  });
}

BackendServer::~BackendServer() {
  Stop();
  {
    std::lock_guard lock(checkpointMutex_);
    closing_ = true;
  }
  checkpointWake_.notify_all();
  checkpointer_.join();
}

std::int64_t BackendServer::Now() const { return clock_.Now(); }

void BackendServer::Log(const std::string& line) const {
  std::lock_guard lock(logMutex_);
  if (options_.Log) options_.Log(line);
  else std::cerr << line << '\n';
}

template <class Change>
auto BackendServer::Write(Change change) {
  auto store = stores_.Take();
  std::lock_guard lock(writer_);
  store->BeginWrite();
  try {
    if constexpr (std::is_void_v<decltype(change(*store))>) {
      change(*store);
      store->Commit();
    } else {
      auto result = change(*store);
      store->Commit();
      return result;
    }
  } catch (...) {
    store->Rollback();
    throw;
  }
}

BackendServer::Reply BackendServer::Serve(const RouteEntry& route, const httplib::Request& request, Store& store, bool write,
                                          const std::string& verifiedPlayer) {
  std::unique_lock<TurnLock> writing(writer_, std::defer_lock);
  if (write) {
    writing.lock();
    store.BeginWrite();
  } else {
    store.BeginRead();
  }
  try {
    Game game(store, setup_);
    Call call;
    call.Request = &request;
    call.VerifiedPlayerId = verifiedPlayer;
    if (route.Session) {
      call.Token = Bearer(request);
      call.UserId = game.Authenticate(call.Token);
    }
    const std::string key = request.get_header_value("Idempotency-Key");
    // Every route that takes a key writes, so its key is looked up and stored in the write.
    const bool replayable = route.Session && std::string(route.Method) != "GET" && !key.empty();
    const std::int64_t now = Now();
    const std::string fingerprint = replayable ? request.method + " " + request.path + " " + Sha256(request.body) : "";
    if (replayable) {
      if (auto stored = store.Answer(call.UserId, key); stored && stored->Created > now - options_.AnswerSeconds) {
        if (stored->Request != fingerprint) throw Refusal(422, "the idempotency key was sent with another request");
        // The answer carries the caller's session, or a new one of the account it switched to.
        const std::string token = stored->TokenUser == call.UserId ? call.Token : game.IssueToken(stored->TokenUser);
        Reply reply{stored->Status, Replace(stored->Body, TokenMark, token)};
        store.Commit();
        return reply;
      }
    }
    const Answer answer = (game.*(route.Run))(call);
    Reply reply{answer.Status, answer.Text.empty() ? answer.Body.dump() : answer.Text};
    if (replayable) {
      const auto& [tokenUser, token] = game.Issued() ? *game.Issued() : std::pair{call.UserId, call.Token};
      store.PutAnswer(call.UserId, key, {fingerprint, reply.Status, Replace(reply.Body, token, TokenMark), tokenUser, now},
                      now - options_.AnswerSeconds);
    }
    store.Commit();
    return reply;
  } catch (const Refusal& refusal) {
    store.Rollback();
    return {refusal.Status, Json{{"msg", refusal.what()}}.dump()};
  } catch (...) {
    store.Rollback();
    throw;
  }
}

std::pair<std::chrono::milliseconds, int> BackendServer::Hooked(const std::string& route) {
  std::lock_guard lock(hooksMutex_);
  std::pair<std::chrono::milliseconds, int> hooked{0, 0};
  if (auto d = hooks_.Delays.find(route); d != hooks_.Delays.end()) hooked.first = d->second;
  if (auto f = hooks_.Failures.find(route); f != hooks_.Failures.end()) hooked.second = f->second;
  return hooked;
}

void BackendServer::ServeBundle(const httplib::Request& request, httplib::Response& response) {
  const BundleFile found = FindBundleFile(options_.BundleFolder, request.target);
  Log(request.method + " /bundles/ " + std::to_string(found.Status));
  if (found.Status != 200) {
    response.status = found.Status;
    response.set_content(Json{{"msg", found.Status == 404 ? "no such bundle file" : "not a bundle path"}}.dump(), "application/json");
    return;
  }
  auto in = std::make_shared<std::ifstream>(found.File, std::ios::binary);
  if (!*in) {
    response.status = 404;
    response.set_content(Json{{"msg", "no such bundle file"}}.dump(), "application/json");
    return;
  }
  // Read a piece at a time as the client takes it; a file cut short meanwhile ends the
  // connection rather than padding the answer.
  response.set_content_provider(
      static_cast<std::size_t>(found.Size), found.Type, [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        char piece[64 * 1024];
        in->seekg(static_cast<std::streamoff>(offset));
        in->read(piece, static_cast<std::streamsize>(std::min(length, sizeof piece)));
        const auto got = in->gcount();
        return got > 0 && sink.write(piece, static_cast<std::size_t>(got));
      });
}

void BackendServer::Register() {
  // A hooked failure or delay, for the routes outside the table.
  const auto hooked = [this](const char* name, httplib::Response& response) {
    const auto [delay, failure] = Hooked(name);
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    if (failure == 0) return false;
    response.status = failure;
    response.set_content(Json{{"msg", "failed on purpose"}}.dump(), "application/json");
    return true;
  };
  server_->Get("/healthy", [hooked](const httplib::Request&, httplib::Response& response) {
    if (!hooked("healthy", response)) response.status = 200;
  });
  server_->Get("/ip", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.remote_addr, "text/plain");
  });
  server_->Get("/remote-config", [this, hooked](const httplib::Request& request, httplib::Response& response) {
    if (!hooked("remote-config", response)) {
      std::string body;
      {
        std::lock_guard lock(remoteMutex_);
        body = Json{{"version", remote_.Version}, {"values", remote_.Values}}.dump();
      }
      // Every fetch asks again: a cached answer would hide the next version.
      response.set_header("Cache-Control", "no-store");
      response.set_content(body, "application/json");
    }
    Log(request.method + " /remote-config " + std::to_string(response.status));
  });
  server_->Get("/bundles/.*", [this, hooked](const httplib::Request& request, httplib::Response& response) {
    if (!hooked("bundles/", response)) ServeBundle(request, response);
  });

  for (const RouteEntry& route : Routes) {
    auto handle = [this, &route](const httplib::Request& request, httplib::Response& response) {
      Reply reply;
      const auto [delay, failure] = Hooked(route.Name);
      try {
        if (failure != 0) throw Refusal(failure, "failed on purpose");
        // The signature is checked here, before a store or the write turn is taken.
        const std::string verified = VerifiedPlayer(route, request, *identity_);
        auto store = stores_.Take();
        bool write = route.Writes();
        while (true) {
          try {
            reply = Serve(route, request, *store, write, verified);
            break;
          } catch (const NeedsWrite&) {
            write = true;  // rolled back; run again as a write
          }
        }
      } catch (const Refusal& refusal) {
        reply = {refusal.Status, Json{{"msg", refusal.what()}}.dump()};
      } catch (const std::exception& error) {
        reply = {500, Json{{"msg", "internal error"}}.dump()};
        Log(std::string("backend: ") + route.Name + ": " + error.what());
      }
      // The answer is held back outside any transaction, so other requests go on meanwhile.
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
      response.status = reply.Status;
      response.set_content(reply.Body, "application/json");
      Log(std::string(route.Method) + " /" + route.Name + " " + std::to_string(reply.Status));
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
  const int bound = server_->StartThread(port);
  if (bound < 0) throw std::runtime_error("backend: cannot listen on 127.0.0.1:" + std::to_string(port));
  return bound;
}

bool BackendServer::Listen(int port, const std::function<void(int)>& listening) { return server_->Serve(port, listening); }

void BackendServer::Stop() { server_->Shutdown(); }

void BackendServer::DelayRoute(const std::string& route, std::chrono::milliseconds delay) {
  std::lock_guard lock(hooksMutex_);
  hooks_.Delays[route] = delay;
}

void BackendServer::FailRoute(const std::string& route, int status) {
  std::lock_guard lock(hooksMutex_);
  if (status == 0) hooks_.Failures.erase(route);
  else hooks_.Failures[route] = status;
}

void BackendServer::ExpireSessions(const std::string& userId) {
  Write([&](Store& store) { store.ExpireSessions(userId); });
}

void BackendServer::BarPlayer(const std::string& playerId) {
  Write([&](Store& store) { Game(store, setup_).BarPlayer(playerId); });
}

void BackendServer::SetClock(std::int64_t unixSeconds) { clock_.Set(unixSeconds); }

void BackendServer::SeedDraws(std::uint64_t seed) {
  std::lock_guard lock(writer_);
  draws_.seed(seed);
}

std::optional<Json> BackendServer::Document(const std::string& kind, const std::string& id) {
  return Write([&](Store& store) { return store.Get(kind, id); });
}

bool BackendServer::SetUserMember(const std::string& userId, const std::string& member, const Json& value) {
  return Write([&](Store& store) {
    auto user = store.Get("user", userId);
    if (!user) return false;
    (*user)[member] = value;
    store.Put("user", userId, userId, *user);
    return true;
  });
}

bool BackendServer::SetPlayerProgress(const std::string& userId, int trophies, int experience) {
  return Write([&](Store& store) { return Game(store, setup_).SetProgress(userId, trophies, experience); });
}

void BackendServer::SetRemoteConfigValue(const std::string& key, const Json& value) {
  if (!value.is_null()) CheckRemoteValue(key, value);
  std::lock_guard lock(remoteMutex_);
  if (value.is_null()) remote_.Values.erase(key);
  else remote_.Values[key] = value;
}

std::int64_t BackendServer::BumpRemoteConfigVersion() {
  std::lock_guard lock(remoteMutex_);
  return ++remote_.Version;
}

}  // namespace services
