/*
 * Serves player accounts over HTTP: anonymous creation, sign-in by credential, linking a provider
 * account and sign-in by ID token. Each POST handler returns a Reply or throws Refused, and the
 * wrapper built in Register turns either into a JSON answer. The account handlers check the body
 * and any tokens first, then use the database under dbMutex_, and end in Answer, which signs a
 * fresh access token. The database holds hashes of credentials, while the plain text goes out
 * once, in the answer that issues it. Access and ID tokens share one key and one format and are
 * told apart by their audience.
 */
#include "services/identity/IdentityServer.h"

#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/common/Crypto.h"
#include "services/common/Sqlite.h"

namespace services {
namespace {

using Json = nlohmann::json;

// 32 random bytes become 43 Base64url characters, well inside MaxCredentialBytes, which bounds
// what a client may send back.
constexpr std::size_t CredentialBytes = 32;
constexpr std::size_t MaxIdBytes = 64;
constexpr std::size_t MaxCredentialBytes = 128;
constexpr std::size_t MaxAccountBytes = 64;
constexpr const char* AlreadyLinked = "already linked";

// A refusal answered as {"msg": text}.
struct Refused {
  int Status;
  // Both texts are kept as bare pointers and read after the throwing function has been left, so
  // they must be string literals or live as long.
  const char* Message;
  const char* Code = nullptr;  // a machine-readable reason, answered as "code"
};

// Callers hold dbMutex_. The result is filled by position, so the order of the selected columns
// must stay that of IdentityPlayer's members.
std::optional<IdentityPlayer> ReadPlayer(sqlite3* db, const std::string& playerId) {
  Statement find(db, "SELECT id, credential_hash, google_id, apple_id FROM players WHERE id = ?");
  find.Bind(1, playerId);
  if (!find.Step()) return std::nullopt;
  return IdentityPlayer{find.Text(0), find.Text(1), find.Text(2), find.Text(3)};
}

// Callers hold dbMutex_ and pass a provider that ProviderMember has checked, since anything but
// "google" is looked up as Apple. A column name cannot be a bound parameter, hence the two
// statements.
std::optional<std::string> OwnerOf(sqlite3* db, const std::string& provider, const std::string& account) {
  Statement find(db, provider == "google" ? "SELECT id FROM players WHERE google_id = ?" : "SELECT id FROM players WHERE apple_id = ?");
  find.Bind(1, account);
  if (!find.Step()) return std::nullopt;
  return find.Text(0);
}

std::string ProviderMember(const Json& body) {
  const auto at = body.find("provider");
  if (at == body.end() || !at->is_string() || (*at != "google" && *at != "apple")) throw Refused{400, "provider is \"google\" or \"apple\""};
  return at->get<std::string>();
}

std::string BearerToken(const httplib::Request& request) {
  const std::string header = request.get_header_value("Authorization");
  constexpr std::string_view prefix = "Bearer ";
  // The prefix is matched with its case and its one space. "Bearer abc" gives "abc", while "Bearer
  // " with nothing after it is refused by the size test.
  if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) throw Refused{401, "an access token is required"};
  return header.substr(prefix.size());
}

// A JSON object body; an empty body reads as {}.
Json ObjectBody(const std::string& body, bool emptyAllowed) {
  if (body.empty() && emptyAllowed) return Json::object();
  auto parsed = ParseJsonObject(body, 8);
  if (!parsed) throw Refused{400, "a JSON object body is expected"};
  return std::move(*parsed);
}

// The limit counts bytes, not characters, so a two-byte letter counts twice. Empty text is refused
// here, so callers need not test for it.
std::string TextMember(const Json& body, const char* key, std::size_t most) {
  const auto at = body.find(key);
  if (at == body.end() || !at->is_string()) throw Refused{400, "a text member is missing or of another type"};
  std::string text = at->get<std::string>();
  if (text.empty() || text.size() > most) throw Refused{400, "a text member is empty or too long"};
  return text;
}

}  // namespace

IdentityServer::IdentityServer(IdentityOptions options, SigningKey key) : options_(std::move(options)), key_(std::move(key)) {
  for (const std::string* clientId : {&options_.GoogleClientId, &options_.AppleClientId}) {
    // One key signs both kinds of token, so the audience alone keeps an ID token from passing as
    // an access token in Link. A client id equal to BackendAudience would remove that difference.
    if (clientId->empty() || *clientId == BackendAudience) throw std::invalid_argument("identity: a client id must be set and differ from the backend's audience");
  }
  if (options_.GoogleClientId == options_.AppleClientId) throw std::invalid_argument("identity: the Google and Apple client ids must differ");
  db_ = OpenDatabase(options_.DbPath, "identity", [](sqlite3* db) {
    Exec(db, "CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, credential_hash TEXT NOT NULL, "
             "google_id TEXT NOT NULL DEFAULT '', apple_id TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL)");
    // One owner per provider account, whatever the order of concurrent links.
    Exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS players_google ON players (google_id) WHERE google_id <> ''");
    // The WHERE clause leaves '' out of the index, so many players can be without a linked account
    // while a real id occurs once.
    Exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS players_apple ON players (apple_id) WHERE apple_id <> ''");
    // The credentials handed out by provider sign-ins, beside each account's first one.
    Exec(db, "CREATE TABLE IF NOT EXISTS credentials (hash TEXT PRIMARY KEY, player_id TEXT NOT NULL)");
  });
  server_ = std::make_unique<GuardedServer>(options_.Connections, [this](const std::string& line) { Log("identity: " + line); });
  Register();
}

IdentityServer::~IdentityServer() {
  // Serving ends before the database closes, because the handlers use db_.
  Stop();
  sqlite3_close(db_);
}

// Token expiry and creation times are all taken from this clock, so SetClock moves them together.
std::int64_t IdentityServer::Now() const { return clock_.Now(); }

void IdentityServer::Log(const std::string& line) const {
  // Requests are handled on several worker threads; the lock keeps their lines whole and lets one
  // thread at a time into the options' Log. That function must not log through this server again,
  // as it runs with the lock held.
  std::lock_guard lock(logMutex_);
  if (options_.Log) options_.Log(line);
  else std::cerr << line << '\n';
}

// `credential` is null when the client already holds one, and the member is then left out of the
// answer. When both providers are linked, "google" is reported.
std::string IdentityServer::Answer(const IdentityPlayer& player, const std::string* credential) {
  // The provider is the first linked one, as the client reports it.
  const std::string provider = !player.GoogleId.empty() ? "google" : !player.AppleId.empty() ? "apple" : "guest";
  // The expiry is an absolute second. Signed at 1000 with TokenSeconds 600, the token expires at
  // 1600 and is refused from 1600 on, because the checks use <=.
  const std::string token = SignAccessToken(key_, {player.PlayerId, provider, BackendAudience, Now() + options_.TokenSeconds});
  Json answer{{"playerId", player.PlayerId},
              {"accessToken", token},
              {"expiresIn", options_.TokenSeconds},
              {"player", {{"playerId", player.PlayerId}, {"googleId", player.GoogleId}, {"appleId", player.AppleId}}}};
  if (credential != nullptr) answer["credential"] = *credential;
  return answer.dump();
}

IdentityServer::Reply IdentityServer::CreateAnonymous(const httplib::Request& request) {
  // Called for its refusal alone; the parsed object is dropped.
  ObjectBody(request.body, true);  // no options are taken, but a body must be an object
  IdentityPlayer player;
  // 16 bytes make 32 hex digits, so an id has 34 characters and fits MaxIdBytes when it comes back
  // in SignIn.
  player.PlayerId = "p-" + Hex(RandomBytes(16));
  const std::string credential = Base64Url(RandomBytes(CredentialBytes));
  player.CredentialHash = Sha256(credential);
  {
    std::lock_guard lock(dbMutex_);
    // The provider columns take their default '', which matches the empty members of `player` that
    // Answer reports. The lock ends with this block, so signing does not hold up other requests.
    Statement insert(db_, "INSERT INTO players (id, credential_hash, created) VALUES (?, ?, ?)");
    insert.Bind(1, player.PlayerId).Bind(2, player.CredentialHash).Bind(3, Now()).Step();
  }
  return {201, Answer(player, &credential)};
}

IdentityServer::Reply IdentityServer::SignIn(const httplib::Request& http) {
  const Json request = ObjectBody(http.body, false);
  const std::string playerId = TextMember(request, "playerId", MaxIdBytes);
  const std::string credential = TextMember(request, "credential", MaxCredentialBytes);
  const std::string hash = Sha256(credential);
  std::optional<IdentityPlayer> player;
  bool another = false;
  {
    std::lock_guard lock(dbMutex_);
    player = ReadPlayer(db_, playerId);
    // A credential is good if it is the account's first one, kept in players, or one issued by a
    // provider sign-in, kept here. The player id is part of the search, so a credential opens no
    // account but its own.
    Statement find(db_, "SELECT 1 FROM credentials WHERE hash = ? AND player_id = ?");
    find.Bind(1, hash).Bind(2, playerId);
    another = find.Step();
  }
  // The same comparison whether or not the player exists, so neither answer is quicker.
  const std::string stored = player ? player->CredentialHash : std::string(64, '0');
  // ConstantTimeEqual compares contents only when the lengths agree, so the filler has the 64
  // digits of a real hash. It stands left of || so that it runs even when `another` is already
  // true.
  const bool matches = ConstantTimeEqual(stored, hash) || another;
  // The player is tested as well, since a credentials row alone must not lead to reading an empty
  // optional. One message covers an unknown player and a wrong credential.
  if (!player || !matches) throw Refused{401, "unknown credential"};
  return {200, Answer(*player, nullptr)};
}

const std::string& IdentityServer::ClientId(const std::string& provider) const {
  return provider == "google" ? options_.GoogleClientId : options_.AppleClientId;
}

// Returns the provider and the account id there. An ID token has the shape of an access token,
// with the provider's account id in the PlayerId claim.
std::pair<std::string, std::string> IdentityServer::VerifiedIdToken(const std::string& body) {
  const Json request = ObjectBody(body, false);
  const std::string provider = ProviderMember(request);
  const std::string idToken = TextMember(request, "idToken", MaxAccessTokenBytes);
  const auto claims = ReadAccessToken(key_.PublicKey(), idToken);
  // Signature, audience, expiry and the provider that issued it, as one refusal.
  if (!claims || claims->Audience != ClientId(provider) || claims->Expires <= Now() || claims->Provider != provider ||
      claims->PlayerId.empty() || claims->PlayerId.size() > MaxAccountBytes)
    throw Refused{401, "the ID token is not valid"};
  return {provider, claims->PlayerId};
}

IdentityServer::Reply IdentityServer::Link(const httplib::Request& http) {
  const auto access = ReadAccessToken(key_.PublicKey(), BearerToken(http));
  // An ID token signed with the same key fails here, because its audience is a client id. The
  // bearer token is checked before the body is parsed.
  if (!access || access->Audience != BackendAudience || access->Expires <= Now()) throw Refused{401, "the access token is not valid"};
  const auto [provider, account] = VerifiedIdToken(http.body);
  std::lock_guard lock(dbMutex_);
  // The token proves only the id, so the row is read again under the lock, and the checks and the
  // update below see the same state.
  auto player = ReadPlayer(db_, access->PlayerId);
  if (!player) throw Refused{401, "the access token is not valid"};
  // A reference into `player`, so assigning to it after the update also changes what Answer
  // reports.
  std::string& linked = provider == "google" ? player->GoogleId : player->AppleId;
  // Three cases follow. An account owned by another player is refused as "already-linked"; a
  // different account already on this player is refused as "provider-linked"; the same account
  // again skips the update and answers 200, so a client may repeat the request.
  if (const auto owner = OwnerOf(db_, provider, account); owner && *owner != player->PlayerId) throw Refused{409, AlreadyLinked, "already-linked"};
  if (!linked.empty() && linked != account) throw Refused{409, "another account of this provider is linked", "provider-linked"};
  if (linked.empty()) {
    Statement update(db_, provider == "google" ? "UPDATE players SET google_id = ? WHERE id = ?" : "UPDATE players SET apple_id = ? WHERE id = ?");
    try {
      update.Bind(1, account).Bind(2, player->PlayerId).Step();
    } catch (const std::runtime_error&) {
      throw Refused{409, AlreadyLinked, "already-linked"};  // the unique index: another link came first
    }
    linked = account;
  }
  return {200, Answer(*player, nullptr)};
}

IdentityServer::Reply IdentityServer::SignInWithIdToken(const httplib::Request& http) {
  const auto [provider, account] = VerifiedIdToken(http.body);
  const std::string credential = Base64Url(RandomBytes(CredentialBytes));
  // One lock spans the lookup and the insert. Of two first sign-ins with the same account, the
  // second then finds the row of the first instead of trying to create another.
  std::lock_guard lock(dbMutex_);
  std::optional<IdentityPlayer> player;
  if (const auto owner = OwnerOf(db_, provider, account)) {
    player = ReadPlayer(db_, *owner);
  } else {
    // A provider account nobody owns yet gets an account of its own, as a first sign-in does.
    player = IdentityPlayer{"p-" + Hex(RandomBytes(16)), Sha256(Base64Url(RandomBytes(CredentialBytes))), "", ""};
    (provider == "google" ? player->GoogleId : player->AppleId) = account;
    // The credential_hash column may not be NULL, so it gets the hash of a random credential that
    // is never handed out. The client signs in later with `credential`, whose hash goes into the
    // credentials table.
    Statement insert(db_, "INSERT INTO players (id, credential_hash, google_id, apple_id, created) VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, player->PlayerId).Bind(2, player->CredentialHash).Bind(3, player->GoogleId).Bind(4, player->AppleId).Bind(5, Now()).Step();
  }
  if (!player) throw Refused{401, "the ID token is not valid"};
  // This device resumes the account with a credential of its own; others keep theirs.
  Statement keep(db_, "INSERT INTO credentials (hash, player_id) VALUES (?, ?)");
  keep.Bind(1, Sha256(credential)).Bind(2, player->PlayerId).Step();
  return {200, Answer(*player, &credential)};
}

IdentityServer::Reply IdentityServer::StandInIdToken(const httplib::Request& http) {
  // The route is registered whatever the option says, so this test comes before the body is even
  // read.
  if (!options_.StandInProviders) throw Refused{404, "not found"};
  const Json request = ObjectBody(http.body, false);
  const std::string provider = ProviderMember(request);
  const std::string account = TextMember(request, "account", MaxAccountBytes);
  // The account takes the place of the player id, where VerifiedIdToken reads it back, and the
  // provider's client id is the audience it expects.
  const std::string idToken = SignAccessToken(key_, {account, provider, ClientId(provider), Now() + options_.IdTokenSeconds});
  return {200, Json{{"idToken", idToken}}.dump()};
}

void IdentityServer::Register() {
  server_->Get("/healthy", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
  // The handlers outlive this call and keep `path` as a pointer, so it must be a literal.
  const auto route = [this](const char* path, Reply (IdentityServer::*run)(const httplib::Request&)) {
    server_->Post(path, [this, path, run](const httplib::Request& request, httplib::Response& response) {
      Reply reply;
      try {
        // Refused does not derive from std::exception, so it needs its own handler beside the
        // general one. An exception of either kind still ends in a complete JSON reply below.
        reply = (this->*run)(request);
      } catch (const Refused& refused) {
        Json body{{"msg", refused.Message}};
        if (refused.Code != nullptr) body["code"] = refused.Code;
        reply = {refused.Status, body.dump()};
      } catch (const std::exception& error) {
        // The client gets a fixed text, and the cause goes to the log alone.
        reply = {500, Json{{"msg", "internal error"}}.dump()};
        Log(std::string("identity: ") + path + ": " + error.what());
      }
      response.status = reply.Status;
      response.set_content(reply.Body, "application/json");
      // Answers carry tokens and credentials: nothing may keep them.
      response.set_header("Cache-Control", "no-store");
      Log(std::string("POST ") + path + " " + std::to_string(reply.Status));
    });
  };
  route("/v1/anonymous", &IdentityServer::CreateAnonymous);
  route("/v1/sign-in", &IdentityServer::SignIn);
  route("/v1/link", &IdentityServer::Link);
  route("/v1/sign-in/id-token", &IdentityServer::SignInWithIdToken);
  route("/v1/stand-in/id-token", &IdentityServer::StandInIdToken);
}

// Returns once the server runs in its own thread. Port 0 picks a free port, so callers must use
// the returned number.
int IdentityServer::Start(int port) {
  const int bound = server_->StartThread(port);
  if (bound < 0) throw std::runtime_error("identity: cannot listen on 127.0.0.1:" + std::to_string(port));
  return bound;
}

// Holds the calling thread until Stop is called from another one. Unlike Start, it reports a port
// that cannot be bound by returning false.
bool IdentityServer::Listen(int port, const std::function<void(int)>& listening) { return server_->Serve(port, listening); }

void IdentityServer::Stop() { server_->Shutdown(); }

void IdentityServer::SetClock(std::int64_t unixSeconds) { clock_.Set(unixSeconds); }

std::optional<IdentityPlayer> IdentityServer::Player(const std::string& playerId) {
  std::lock_guard lock(dbMutex_);
  return ReadPlayer(db_, playerId);
}

// Replaces both ids at once, and '' unlinks a provider. An id that another player holds breaks the
// unique index and throws, while an unknown player id changes nothing and raises no error.
void IdentityServer::SetLinkedIds(const std::string& playerId, const std::string& googleId, const std::string& appleId) {
  std::lock_guard lock(dbMutex_);
  Statement update(db_, "UPDATE players SET google_id = ?, apple_id = ? WHERE id = ?");
  update.Bind(1, googleId).Bind(2, appleId).Bind(3, playerId).Step();
}

}  // namespace services
