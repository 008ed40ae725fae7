/*
 * Receives analytics packages, metric counters and SDK posts over HTTP, checks them and keeps them
 * as rows of an SQLite table, with an optional copy as JSON lines. Each POST passes through the
 * wrapper made in Register(), which runs Ingest(), Metrics() or Sdk(); these throw Refused for bad
 * input and hand a complete batch to Keep(). Separate mutexes serve the database, the log, the
 * prepared answer and the server's start and stop. SetStatus(), SetDown() and SetServerContents()
 * change how clients are answered, and Stored() and DumpStored() read the rows back.
 */
#include "services/analytics/Collector.h"

#include <httplib.h>
#include <nettle/base64.h>
#include <nettle/hmac.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <iostream>
#include <stdexcept>

#include "services/common/Crypto.h"
#include "services/common/Sqlite.h"

namespace services {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t MaxNameBytes = 128;  // an event name, kind or id

// A refusal answered as {"msg": text}.
struct Refused {
  int Status;
  const char* Message;
};

// An empty parameter switches its filter off: source "metrics" with an empty key returns every
// metrics row. The id order is the order of insertion, and ReadStored() relies on the column
// order.
constexpr const char* SelectStored =
    "SELECT time, source, key, user_id, session_id, event, global FROM events "
    "WHERE (?1 = '' OR source = ?1) AND (?2 = '' OR key = ?2) ORDER BY id";

StoredEvent ReadStored(const Statement& row) {
  StoredEvent event;
  event.Time = row.Text(0);
  event.Source = row.Text(1);
  event.Key = row.Text(2);
  event.UserId = row.Text(3);
  event.SessionId = row.Text(4);
  // Exceptions are off: text that is not valid JSON becomes a discarded value instead of ending
  // the whole read.
  event.Event = Json::parse(row.Text(5), nullptr, false);
  const std::string global = row.Text(6);
  if (!global.empty()) event.Global = Json::parse(global, nullptr, false);
  return event;
}

std::string NowIso() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  char full[40];
  // strftime has no fraction of a second, so it is added here, padded to three digits: 7 ms gives
  // ".007Z".
  std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
  return full;
}

// Base64 of HMAC-SHA1(body, key).
std::string Checksum(const std::string& body, const std::string& key) {
  hmac_sha1_ctx context;
  hmac_sha1_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
  hmac_sha1_update(&context, body.size(), reinterpret_cast<const std::uint8_t*>(body.data()));
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  hmac_sha1_digest(&context, SHA1_DIGEST_SIZE, digest);
  base64_encode_ctx encoder;
  base64_encode_init(&encoder);
  // The 20 digest bytes become 28 characters: 26 from the update and 2 from the final call, which
  // ends in "=". The buffer is sized for nettle's upper bounds and trimmed below.
  std::string text(BASE64_ENCODE_LENGTH(SHA1_DIGEST_SIZE) + BASE64_ENCODE_FINAL_LENGTH, '\0');
  std::size_t length = base64_encode_update(&encoder, text.data(), SHA1_DIGEST_SIZE, digest);
  length += base64_encode_final(&encoder, text.data() + length);
  text.resize(length);
  return text;
}

// A JSON object body, members in the order sent, nesting bounded while it is parsed.
Json ObjectBody(const std::string& body, int maxDepth) {
  struct TooDeep {};
  try {
    // The outermost container has depth 0, so maxDepth counts the levels allowed: with 2,
    // {"a":[1]} passes and {"a":[[1]]} is refused. Throwing from the callback stops the parser at
    // that bracket instead of after the whole body.
    Json value = Json::parse(
        body,
        [maxDepth](int depth, Json::parse_event_t event, Json&) {
          const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
          if (opens && depth >= maxDepth) throw TooDeep{};
          return true;
        },
        false);
    if (value.is_discarded() || !value.is_object()) throw Refused{400, "a JSON object body is expected"};
    return value;
  } catch (const TooDeep&) {
    throw Refused{400, "the body nests too deep"};
  }
}

// The body's media type is text or JSON (the library posts text/plain; charset=utf-8).
void CheckContentType(const httplib::Request& request) {
  std::string type = request.get_header_value("Content-Type");
  // " Text/Plain; charset=utf-8" is cut before the ";", trimmed and lowered to "text/plain". A
  // missing header gives an empty type, which is refused.
  type = type.substr(0, type.find(';'));
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t") + 1);
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (type != "text/plain" && type != "application/json") throw Refused{415, "the body is text/plain or application/json"};
}

// An optional id member: text, null or absent (both read as empty).
std::string IdMember(const Json& object, const char* key) {
  const auto at = object.find(key);
  if (at == object.end() || at->is_null()) return {};
  // A number is refused, not converted. The type is tested before get_ref, which would throw on a
  // mismatch and turn the 400 into a 500.
  if (!at->is_string() || at->get_ref<const std::string&>().size() > MaxNameBytes) throw Refused{400, "an id is text of at most 128 bytes"};
  return at->get<std::string>();
}

// Stricter than IdMember(): absent, null and empty are refused too.
std::string NameMember(const Json& object, const char* key) {
  const auto at = object.find(key);
  if (at == object.end() || !at->is_string() || at->get_ref<const std::string&>().empty() ||
      at->get_ref<const std::string&>().size() > MaxNameBytes)
    throw Refused{400, "a name is text of 1 to 128 bytes"};
  return at->get<std::string>();
}

void CheckApiKey(const httplib::Request& request, const std::string& apiKey) {
  if (!request.has_header("apikey") || !ConstantTimeEqual(request.get_header_value("apikey"), apiKey)) throw Refused{400, "unknown apikey"};
}

}  // namespace

std::string StoredEvent::Line() const {
  Json line;
  line["time"] = Time;
  line["source"] = Source;
  line["key"] = Key;
  line["user_id"] = UserId;
  line["session_id"] = SessionId;
  line["event"] = Event;
  if (!Global.is_null()) line["global"] = Global;
  // Without indentation, and with line breaks inside strings escaped, each event stays on one
  // line. Invalid UTF-8 is replaced, where the default handler would throw.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Collector::Collector(CollectorOptions options) : options_(std::move(options)) {
  if (options_.ApiKey.empty() || options_.HmacKey.empty()) throw std::invalid_argument("analytics: the API and HMAC keys must be set");
  db_ = OpenDatabase(options_.DbPath, "analytics", [](sqlite3* db) {
    Exec(db,
         "CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, source TEXT NOT NULL, "
         "key TEXT NOT NULL, user_id TEXT NOT NULL, session_id TEXT NOT NULL, event TEXT NOT NULL, global TEXT NOT NULL)");
  });
  if (!options_.JsonlPath.empty()) {
    lines_.open(options_.JsonlPath, std::ios::app);
    if (!lines_) {
      // A constructor that throws gets no destructor call, so the handle is closed by hand.
      sqlite3_close(db_);
      throw std::runtime_error("analytics: cannot open " + options_.JsonlPath);
    }
  }
  server_ = std::make_unique<GuardedServer>(options_.Connections, [this](const std::string& line) { Log("analytics: " + line); });
  Register(*server_);
}

Collector::~Collector() {
  // The handlers write through db_, so the server is shut down before it is closed.
  Stop();
  sqlite3_close(db_);
}

void Collector::Log(const std::string& line) const {
  // The callback runs with this lock held, and Keep() may log while holding dbMutex_ as well, so
  // the callback must call neither Log() nor Stored().
  std::lock_guard lock(logMutex_);
  if (options_.Log) options_.Log(line);
  else std::cerr << line << '\n';
}

// Stores a batch in one transaction, whole or not at all. All its events get one time, written
// back into them so that rows and lines agree; the lock spans both writes, which keeps the line
// file in row order.
void Collector::Keep(std::vector<StoredEvent>& events) {
  const std::string time = NowIso();
  std::lock_guard lock(dbMutex_);
  Exec(db_, "BEGIN");
  try {
    Statement insert(db_, "INSERT INTO events (time, source, key, user_id, session_id, event, global) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (auto& event : events) {
      event.Time = time;
      insert.Bind(1, event.Time).Bind(2, event.Source).Bind(3, event.Key).Bind(4, event.UserId).Bind(5, event.SessionId);
      insert.Bind(6, event.Event.dump(-1, ' ', false, Json::error_handler_t::replace));
      insert.Bind(7, event.Global.is_null() ? std::string() : event.Global.dump(-1, ' ', false, Json::error_handler_t::replace));
      insert.Step();
      insert.Reset();
    }
    Exec(db_, "COMMIT");
  } catch (...) {
    // The result is ignored so that the first error is the one rethrown.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  // Reached only after the commit, so a failing file costs no stored event. The stream stays
  // failed after an error, which skips this block from then on and logs the message once.
  if (lines_.is_open() && lines_.good()) {
    for (const auto& event : events) lines_ << event.Line() << '\n' << std::flush;
    if (!lines_.good()) Log("analytics: cannot write the line file " + options_.JsonlPath + "; events go on to the database only");
  }
}

Collector::Reply Collector::Ingest(const httplib::Request& request) {
  CheckApiKey(request, options_.ApiKey);
  // Computed over the raw bytes received; JSON parsed and written again could differ in spacing
  // and no longer match.
  if (!request.has_header("checksum") || !ConstantTimeEqual(request.get_header_value("checksum"), Checksum(request.body, options_.HmacKey)))
    throw Refused{400, "the checksum does not match"};
  CheckContentType(request);
  const Json body = ObjectBody(request.body, options_.MaxDepth);
  const auto globals = body.find("global_parameters");
  const auto named = body.find("events");
  if (globals == body.end() || !globals->is_object()) throw Refused{400, "global_parameters is an object"};
  if (named == body.end() || !named->is_object()) throw Refused{400, "events is an object"};
  const std::string userId = IdMember(*globals, "user_id");
  const std::string sessionId = IdMember(*globals, "session_id");
  // Collected first and stored after the loops, so one bad event refuses the package with nothing
  // written.
  std::vector<StoredEvent> events;
  for (const auto& [name, list] : named->items()) {
    if (name.empty() || name.size() > MaxNameBytes) throw Refused{400, "an event name is text of 1 to 128 bytes"};
    if (!list.is_array()) throw Refused{400, "each event name holds an array"};
    for (const auto& event : list) {
      if (!event.is_object()) throw Refused{400, "each event is an object"};
      if (events.size() >= options_.MaxEvents) throw Refused{400, "too many events in one package"};
      // Each event carries its own copy of the globals; Keep() fills in the empty time.
      events.push_back({"", "publisher", name, userId, sessionId, event, *globals});
    }
  }
  // {"events":{"a":[]}} gets through the loops and stops here.
  if (events.empty()) throw Refused{400, "the package holds no event"};
  Keep(events);
  std::lock_guard lock(answerMutex_);
  return {200, answer_};
}

Collector::Reply Collector::Metrics(const httplib::Request& request) {
  CheckContentType(request);
  const Json body = ObjectBody(request.body, options_.MaxDepth);
  const auto global = body.find("global");
  const auto counters = body.find("events");
  if (global == body.end() || !global->is_object()) throw Refused{400, "global is an object"};
  if (counters == body.end() || !counters->is_array() || counters->empty()) throw Refused{400, "events is a list of counters"};
  if (counters->size() > options_.MaxEvents) throw Refused{400, "too many events in one post"};
  std::vector<StoredEvent> events;
  for (const auto& counter : *counters) {
    if (!counter.is_object()) throw Refused{400, "each counter is an object"};
    const std::string name = NameMember(counter, "name");
    // Called for its check alone; the type stays inside the stored counter.
    NameMember(counter, "type");
    const auto instances = counter.find("instances");
    if (instances == counter.end() || !instances->is_array()) throw Refused{400, "instances is a list"};
    events.push_back({"", "metrics", name, "", "", counter, *global});
  }
  Keep(events);
  return {200, "{}"};
}

Collector::Reply Collector::Sdk(const std::string& source, const httplib::Request& request) {
  CheckApiKey(request, options_.ApiKey);
  CheckContentType(request);
  const Json body = ObjectBody(request.body, options_.MaxDepth);
  StoredEvent event;
  event.Source = source;
  event.Key = NameMember(body, "kind");
  event.UserId = IdMember(body, "user_id");
  event.SessionId = IdMember(body, "session_id");
  // Absent and null data are both stored as {}.
  event.Event = Json::object();
  if (const auto data = body.find("data"); data != body.end() && !data->is_null()) {
    if (!data->is_object()) throw Refused{400, "data is an object"};
    event.Event = *data;
  }
  std::vector<StoredEvent> events{std::move(event)};
  Keep(events);
  return {200, "{}"};
}

// Routes belong to a server object, so SetDown() has to register them again on each new one.
void Collector::Register(GuardedServer& server) {
  server.Get("/healthy", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
  const auto route = [this, &server](const std::string& path, std::function<Reply(const httplib::Request&)> run) {
    server.Post(path, [this, path, run = std::move(run)](const httplib::Request& request, httplib::Response& response) {
      // Counted before any check, so refused packages count too.
      if (path == "/ingest") ++packages_;
      Reply reply;
      // Read once, so the test and the answer agree even if SetStatus() runs in between. A nonzero
      // value answers without checking or storing anything; /healthy is not affected.
      if (const int status = status_; status != 0) {
        reply = {status, R"({"msg":"answered as set"})"};
      } else {
        try {
          reply = run(request);
        } catch (const Refused& refused) {
          reply = {refused.Status, nlohmann::json{{"msg", refused.Message}}.dump()};
        } catch (const std::exception& error) {
          reply = {500, R"({"msg":"internal error"})"};
          Log("analytics: " + path + ": " + error.what());
        }
      }
      response.status = reply.Status;
      response.set_content(reply.Body, "application/json");
      Log("POST " + path + " " + std::to_string(reply.Status));
    });
  };
  route("/ingest", [this](const httplib::Request& request) { return Ingest(request); });
  route("/metrics", [this](const httplib::Request& request) { return Metrics(request); });
  // The handlers keep these pointers past the loop, which works because they point at string
  // literals.
  for (const char* source : {"attribution", "appanalytics", "crashreport", "monitoring"}) {
    route(std::string("/sdk/") + source, [this, source](const httplib::Request& request) { return Sdk(source, request); });
  }
}

int Collector::Start() {
  std::lock_guard lock(serverMutex_);
  // Kept so that SetDown(false) can come back on the same port.
  port_ = server_->StartThread(options_.Port);
  if (port_ < 0) throw std::runtime_error("analytics: cannot listen on 127.0.0.1:" + std::to_string(options_.Port));
  return port_;
}

bool Collector::Listen(const std::function<void(int)>& listening) {
  // No serverMutex_ is held here, so Stop() can take it while Serve() runs.
  return server_->Serve(options_.Port, [this, &listening](int bound) {
    port_ = bound;
    if (listening) listening(bound);
  });
}

void Collector::Stop() {
  std::lock_guard lock(serverMutex_);
  if (server_) server_->Shutdown();
}

void Collector::SetStatus(int status) { status_ = status; }

// Takes the service off its port and back while db_ stays open, so stored events survive.
// Repeating either call changes nothing.
void Collector::SetDown(bool down) {
  std::lock_guard lock(serverMutex_);
  if (down) {
    if (server_) server_->Shutdown();
    server_.reset();
    return;
  }
  if (server_) return;
  server_ = std::make_unique<GuardedServer>(options_.Connections, [this](const std::string& line) { Log("analytics: " + line); });
  Register(*server_);
  if (server_->StartThread(port_) < 0) throw std::runtime_error("analytics: cannot listen on 127.0.0.1:" + std::to_string(port_) + " again");
}

void Collector::SetServerContents(const nlohmann::json& contents) {
  // An array is wrapped, so [1] is answered as {"content":[1]}; any other value is sent as it is.
  const std::string answer = contents.is_array() ? nlohmann::json{{"content", contents}}.dump() : contents.dump();
  std::lock_guard lock(answerMutex_);
  answer_ = answer;
}

std::vector<StoredEvent> Collector::Stored(const std::string& source, const std::string& key) {
  std::lock_guard lock(dbMutex_);
  Statement select(db_, SelectStored);
  select.Bind(1, source).Bind(2, key);
  std::vector<StoredEvent> events;
  while (select.Step()) events.push_back(ReadStored(select));
  return events;
}

std::size_t DumpStored(const std::string& dbPath, const std::string& source, const std::string& key, std::ostream& out) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed; it
    // is null when memory ran out.
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + dbPath + ": " + message);
  }
  std::size_t count = 0;
  try {
    // Waits up to 5 seconds for a lock held by another connection, such as a running collector's.
    sqlite3_busy_timeout(db, 5000);
    // Declared inside the try block so that it is gone before either sqlite3_close(), which
    // refuses a connection with open statements.
    Statement select(db, SelectStored);
    select.Bind(1, source).Bind(2, key);
    while (select.Step()) {
      out << ReadStored(select).Line() << '\n';
      ++count;
    }
  } catch (const std::exception& error) {
    sqlite3_close(db);
    throw std::runtime_error("cannot read " + dbPath + ": " + error.what());
  }
  sqlite3_close(db);
  return count;
}

}  // namespace services
