/*
 * Queues analytics events in a store and sends them in signed packages over HTTP. Queue and
 * TransmitWithResponse build an event from the current globals, keys and ids and append it to the
 * store; a worker runs Transmit, on timer ticks for waiting events or directly for urgent ones.
 * The answer's status decides whether events are removed or put back, and results go to the main
 * thread. Setup must come before Start, and events are refused until Setup is done. While the user
 * id is the pending tag, events are stored but not sent.
 */
#include "client/analytics/publisher/Telvarn.h"

#include <nettle/base64.h>
#include <nettle/hmac.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "client/analytics/publisher/TelvarnMetrics.h"
#include "client/analytics/publisher/TelvarnWorker.h"
#include "client/shell/MainThreadDispatcher.h"
#include "platform/engine/Preferences.h"

namespace client::telvarn {
namespace {

// Ticks are units of 100 ns: NowTicks divides nanoseconds by 100 and adds this offset, and
// BuildBody divides by 10000 to get milliseconds.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;
// Does not own the instance; the destructor clears it.
std::atomic<ITelvarn*> g_instance{nullptr};

// HMAC-SHA1 of the body, in base64. It covers the exact bytes, so the body must not change between
// this call and the request.
std::string Checksum(const std::string& body, const std::string& key) {
  hmac_sha1_ctx ctx;
  hmac_sha1_set_key(&ctx, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
  hmac_sha1_update(&ctx, body.size(), reinterpret_cast<const std::uint8_t*>(body.data()));
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  hmac_sha1_digest(&ctx, SHA1_DIGEST_SIZE, digest);
  char out[BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE) + 1];
  base64_encode_raw(out, SHA1_DIGEST_SIZE, digest);
  // base64_encode_raw writes no terminator, so the length is given: 20 digest bytes make 28
  // characters.
  return std::string(out, BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE));
}

// Tells BuildBody whether a comma is needed after the fields it inserts: "{ }" is empty, while
// {"a":1} is not. A brace that is never closed counts as not empty.
bool EmptyObject(const std::string& json, std::size_t brace) {
  for (std::size_t i = brace + 1; i < json.size(); ++i) {
    if (json[i] == '}') return true;
    if (json[i] != ' ' && json[i] != '\t' && json[i] != '\n' && json[i] != '\r') return false;
  }
  return false;
}

}  // namespace

std::string TelvarnSettings::DefaultIngestionDomain() { return BATTLE_ANALYTICS_DOMAIN; }
std::string TelvarnSettings::DefaultMetricsAddress() { return BATTLE_ANALYTICS_METRICS_ADDRESS; }

// Returns the address unchanged when accepted, otherwise an empty string with the reason in error.
// On success error is left untouched, so a caller that tests it must clear it first, as Setup
// does.
std::string CheckedAddress(const std::string& address, std::string& error) {
  const auto starts = [&](const char* prefix) { return address.rfind(prefix, 0) == 0; };
  if (starts("https://") && address.size() > 8) return address;
  if (starts("http://")) {
    const std::string rest = address.substr(7);
    const std::string host = rest.substr(0, rest.find_first_of(":/"));
    if (host == "127.0.0.1") return address;
    error = "plain http is accepted only to 127.0.0.1: " + address;
    return "";
  }
  error = "not an https address: " + address;
  return "";
}

ITelvarn* ITelvarn::Instance() { return g_instance.load(); }
void ITelvarn::SetInstance(ITelvarn* instance) { g_instance.store(instance); }

Telvarn::Telvarn(TelvarnSettings settings) : settings_(std::move(settings)) {
  if (settings_.preferences != nullptr) {
    // An absent flag reads as 0 and marks the first run; it is set and saved at once, so the next
    // construction sees 1. Without preferences, every construction counts as a first run.
    firstRunOnCurrentDevice_ = settings_.preferences->GetInt("OskTelvarnFR", 0) == 0;
    if (firstRunOnCurrentDevice_) {
      settings_.preferences->SetInt("OskTelvarnFR", 1);
      settings_.preferences->Save();
    }
  } else {
    firstRunOnCurrentDevice_ = true;
  }
  // Must exist before metrics_, which is given a reference to it.
  worker_ = std::make_unique<TelvarnWorker>([this] { TickOnWorker(); }, std::chrono::milliseconds(transmissionInterval),
                                            settings_.automaticTimer);
  std::string error;
  std::string metrics = CheckedAddress(settings_.metricsAddress, error);
  if (metrics.empty() && !settings_.metricsAddress.empty()) logger_.Error("Metrics address refused: " + error);
  metrics_ = std::make_unique<TelvarnMetrics>(*worker_, metrics);
}

Telvarn::~Telvarn() {
  ITelvarn* self = this;
  // Clears the global pointer only if it still names this object, so destroying an old instance
  // does not unregister a newer one.
  g_instance.compare_exchange_strong(self, nullptr);
  // Released in the destructor body, while the store, logger and other members that its jobs reach
  // through this still exist.
  worker_.reset();
}

std::int64_t Telvarn::NowTicks() const {
  if (settings_.clock) return settings_.clock();
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

// Uses the injected poster when there is one, else the dispatcher. If the dispatcher throws, the
// action is lost and only a log line remains.
void Telvarn::ToMain(std::function<void()> action) {
  if (settings_.postToMain) {
    settings_.postToMain(std::move(action));
    return;
  }
  try {
    MainThreadDispatcher::Invoke(std::move(action), false);
  } catch (const std::exception& error) {
    logger_.Error(std::string("Main thread dispatcher unavailable: ") + error.what());
  }
}

void Telvarn::Reply(const TransmitResponseCallback& callback, TransmitResponse response) {
  if (!callback) return;
  // The closure owns copies of the callback and response, since it may run after Transmit has
  // returned.
  ToMain([callback, response = std::move(response)] { callback(response); });
}

void Telvarn::SetCustomGlobalParameters(std::shared_ptr<const ICustomGlobalParameters> parameters) {
  std::lock_guard lock(stateMutex_);
  customGlobalParameters_ = std::move(parameters);
}

std::optional<std::string> Telvarn::UserId() const {
  std::lock_guard lock(stateMutex_);
  return userId_;
}

void Telvarn::SetUserId(const std::optional<std::string>& userId) {
  {
    std::lock_guard lock(stateMutex_);
    userId_ = userId;
  }
  // The flag is set before ApplyTimerRule, which reads it: the pending tag halts the timer, and a
  // final id lets it run again if Start was called.
  isPendingUserId_ = userId && *userId == PendingUserIdTag;
  ApplyTimerRule();
  // Null until Setup has run; Setup loads the contents with whatever id was set earlier.
  if (serverContents_) serverContents_->OnUserIdChanged(userId);
}

void Telvarn::SetSessionId(const std::string& sessionId) {
  std::lock_guard lock(stateMutex_);
  sessionId_ = sessionId;
}

std::string Telvarn::IngestionAddress() const {
  std::lock_guard lock(stateMutex_);
  return uri_;
}

// May be called again to change environment: keys and address are replaced each time, while
// everything after the isSetup_ test happens once. A refused address leaves uri_ empty; events can
// still be queued, and Transmit puts them back.
void Telvarn::Setup(const TelvarnEnvironmentProperties& environment) {
  {
    std::lock_guard lock(stateMutex_);
    environment_ = environment;
    const std::string address = settings_.ingestionAddress.empty()
                                    ? "https://" + environment.ApiKey + "." + settings_.ingestionDomain + "/"
                                    : settings_.ingestionAddress;
    addressError_.clear();
    uri_ = CheckedAddress(address, addressError_);
  }
  if (!addressError_.empty()) logger_.Error("Ingestion address refused: " + addressError_);
  if (isSetup_) return;
  metrics_->Count("tech_init", 10, {});
  std::error_code ec;
  std::filesystem::create_directories(settings_.dataFolder, ec);
  std::string error;
  if (!store_.Open(settings_.dataFolder / "Telvarn.data", error)) {
    // The run still queues, in memory only.
    logger_.Error("Failed to open the event queue file, keeping events in memory: " + error);
    if (!store_.Open(":memory:", error)) logger_.Error("Failed to open the event queue: " + error);
  }
  serverContents_ = std::make_unique<ServerContentPersistence>(
      settings_.dataFolder / "SCP.data", logger_, [this](const UserProperty& content) {
        // The store announces with its mutex held; posting moves the listener call to the main
        // thread.
        ToMain([this, content] {
          if (onServerContent) onServerContent(content);
          logger_.Info("Sent Telvarn server content update of type " + content.Type);
        });
      });
  serverContents_->Load(UserId());
  logger_.Info("Telvarn setup done");
  // Set last, because CreateEvent accepts events once this is true and they need the opened store.
  isSetup_ = true;
}

// The single rule for the timer. Call it after any change to started_ or isPendingUserId_.
void Telvarn::ApplyTimerRule() { worker_->SetTimerRunning(started_ && !isPendingUserId_); }

bool Telvarn::TimerRunning() const { return worker_->TimerRunning(); }

// Needs Setup first, and a second call has no effect. With a pending user id it still counts as
// started, and SetUserId with a final id then sets the timer going.
void Telvarn::Start() {
  if (!isSetup_) {
    logger_.Error("Telvarn not initialized, cannot start");
    return;
  }
  logger_.Info("Telvarn starting");
  if (started_) {
    logger_.Warning("Telvarn was already started, exiting");
    return;
  }
  logger_.Info("Deserializing events from " + (settings_.dataFolder / "Telvarn.data").string());
  logger_.Info(std::to_string(store_.Count()) + " events deserialized");
  started_ = true;
  ApplyTimerRule();
  logger_.Info("Telvarn started");
}

// Halts the timer only. Queue and TransmitWithResponse do not look at started_, so they still
// accept events afterwards.
void Telvarn::Stop() {
  logger_.Info("Telvarn stopping");
  if (!started_) {
    logger_.Warning("Telvarn was already stopped, exiting");
    return;
  }
  started_ = false;
  ApplyTimerRule();
  // Every event is already in the queue file.
  logger_.Info(std::to_string(store_.Count()) + " events serialized");
  logger_.Info("Telvarn stopped");
}

// Builds an event or returns nothing. Missing globals, a missing API key, an unfinished Setup or
// JSON text without '{' refuse it; an empty session id or HMAC key is only counted in the metrics.
std::optional<Telvarn::Event> Telvarn::CreateEvent(const std::string& type, const std::string& json) {
  std::shared_ptr<const ICustomGlobalParameters> globals;
  EnvironmentProperties environment;
  std::optional<std::string> userId;
  std::string sessionId;
  {
    // Takes all values under one lock so they belong together. The shared pointer keeps the
    // globals alive if they are replaced meanwhile, and ToDictionary runs outside the lock.
    std::lock_guard lock(stateMutex_);
    globals = customGlobalParameters_;
    environment = environment_;
    userId = userId_;
    sessionId = sessionId_;
  }
  if (!globals) {
    metrics_->Count("invalid_event_key", 1, {{"globals", "missing_key"}});
    logger_.Error("Failed to create event " + type + ". Global parameters were not set");
    return std::nullopt;
  }
  if (sessionId.empty()) metrics_->Count("invalid_event_key", 1, {{"session_id", "missing_key"}});
  if (environment.HmacKey.empty()) metrics_->Count("invalid_event_key", 1, {{"hmac_key", "missing_key"}});
  if (environment.ApiKey.empty() || !isSetup_) {
    metrics_->Count("invalid_event_key", 1, {{"api_key", "missing_key"}});
    logger_.Error("Failed to create event " + type + ". Api key was not set");
    return std::nullopt;
  }
  // Only the presence of a brace is checked, not the JSON as a whole. BuildBody depends on it, as
  // it inserts fields right after this position.
  const std::size_t brace = json.find('{');
  if (brace == std::string::npos) {
    logger_.Error("Failed to create event " + type + ". The event does not contain a JSON object");
    return std::nullopt;
  }
  Json::Dictionary parameters = globals->ToDictionary();
  parameters.emplace_back("user_id", userId ? Json::Value(*userId) : Json::Value(nullptr));
  parameters.emplace_back("session_id", sessionId);
  Event event;
  event.globalParametersJson = Json::Serialize(parameters);
  event.type = type;
  event.json = json;
  event.apiKey = environment.ApiKey;
  event.hmacKey = environment.HmacKey;
  event.brace = static_cast<int>(brace);
  event.timeCreated = NowTicks();
  return event;
}

// The keys are not copied: Transmit signs with the environment current at sending time, so queued
// events follow a later Setup.
StoredEvent Telvarn::ToStored(const Event& event) const {
  StoredEvent s;
  s.globalParametersJson = event.globalParametersJson;
  s.type = event.type;
  s.json = event.json;
  s.timeCreated = event.timeCreated;
  return s;
}

// True means stored for later or, for an urgent event, handed to the worker; it does not mean
// delivered.
bool Telvarn::Queue(const std::string& type, const std::string& json) {
  logger_.Info("Posting event " + type + " " + json + " to the queue");
  const std::optional<Event> event = CreateEvent(type, json);
  if (!event) {
    logger_.Error("Failed to create event " + type + " " + json + "! Queue failed");
    return false;
  }
  StoredEvent stored = ToStored(*event);
  // While the id is pending, an urgent event takes the ordinary path below and waits in the store.
  if (vipEvents_.count(type) != 0 && !isPendingUserId_) {
    // Append gets true where the event is transmitted at once, and false where it waits for a
    // package.
    stored.id = store_.Append(stored, true);
    worker_->Post([this, stored] { Transmit({stored}, nullptr); });
    return true;
  }
  stored.id = store_.Append(stored, false);
  // Id 0 means the event could not be written.
  if (stored.id == 0) {
    logger_.Error("Failed to create event " + type + " " + json + "! Queue failed: the queue could not be written");
    return false;
  }
  logger_.Info("Event queued");
  return true;
}

// Stores the event and sends it alone, outside the timer's packages. The two early failures call
// the callback directly on the caller's thread; outcomes of Transmit reach it through the main
// thread. A pending user id reports failure, yet the event is kept for a later package.
void Telvarn::TransmitWithResponse(const std::string& type, const std::string& json, TransmitResponseCallback callback) {
  logger_.Info("Preparing to transmit event " + type + " " + json);
  const std::optional<Event> event = CreateEvent(type, json);
  if (!event) {
    logger_.Error("Failed to create event " + type + " " + json + "! TransmitWithResponse failed");
    if (callback) callback({TransmitResponseError::FailedToCreateEventBeforeTransmitting, std::nullopt});
    return;
  }
  StoredEvent stored = ToStored(*event);
  if (isPendingUserId_) {
    logger_.Info("User id is pending, going to queue instead of transmit " + type + " " + json + ".");
    if (callback) callback({TransmitResponseError::FailedToTransmitPendingUserId, std::nullopt});
    store_.Append(stored, false);
    return;
  }
  stored.id = store_.Append(stored, true);
  worker_->Post([this, stored, callback = std::move(callback)] { Transmit({stored}, callback); });
}

bool Telvarn::ShouldQueue(std::uint32_t percentage) {
  if (percentage == 100) return true;
  std::lock_guard lock(randomMutex_);
  // Draws 0 to 99, so 30 accepts the draws 0 to 29, which is 30 in 100; 0 accepts none, and values
  // above 100 accept all. The mutex is needed because drawing changes the generator's state.
  return std::uniform_int_distribution<std::uint32_t>(0, 99)(random_) < percentage;
}

// Expects "event_name" and "payload" at the top level. A name of another type than string counts
// as missing, because get_if then gives null. An empty payload object is refused here, although
// Queue itself accepts "{}". The pointers refer into the caller's payload and are not kept.
void Telvarn::OnAnalyticsEvent(const Json::Value* payload) {
  const auto* dictionary = payload ? std::get_if<Json::Dictionary>(&payload->data) : nullptr;
  if (dictionary == nullptr) {
    logger_.Error("The analytics payload is null!");
    return;
  }
  const std::string* name = nullptr;
  const Json::Value* contents = nullptr;
  for (const auto& [key, value] : *dictionary) {
    if (key == "event_name") name = std::get_if<std::string>(&value.data);
    if (key == "payload") contents = &value;
  }
  if (name == nullptr || name->empty()) {
    logger_.Error("The event type is null or empty!");
    return;
  }
  const auto* object = contents ? std::get_if<Json::Dictionary>(&contents->data) : nullptr;
  if (object == nullptr || object->empty()) {
    logger_.Error("The event contents are null or empty!");
    return;
  }
  const std::string json = Json::Serialize(*contents);
  logger_.Info("Queuing event: " + json + " of type " + *name);
  Queue(*name, json);
}

void Telvarn::PostToWorker(std::function<void()> work) { worker_->Post(std::move(work)); }

void Telvarn::Tick() {
  worker_->Post([this] { TickOnWorker(); });
}

void Telvarn::WaitIdle() { worker_->WaitIdle(); }

void Telvarn::TickOnWorker() {
  try {
    logger_.Info("Timer expired, transmitting");
    // Checked before TakePackage, so waiting events stay in the store.
    if (isPendingUserId_) {
      logger_.Info("Cannot transmit yet because final userId hasn't been set.");
      return;
    }
    // Sends at most one package per tick; a longer backlog needs further ticks.
    std::vector<StoredEvent> package = store_.TakePackage(eventsPerPackage);
    if (package.empty()) {
      logger_.Info("There are no events to transmit");
      return;
    }
    Transmit(std::move(package), nullptr);
  } catch (const std::exception& error) {
    logger_.Error(std::string("Error transmitting: ") + error.what());
  }
}

// Builds the request text; the package must not be empty, since the globals come from its first
// event. Events are grouped by type: level, win, level becomes "level" with two entries and "win"
// with one. Stored event JSON is spliced in as text, not parsed again.
std::string Telvarn::BuildBody(const std::vector<StoredEvent>& package, const std::optional<std::string>& userId,
                               std::int64_t sendTicks) const {
  std::size_t size = 128 + package.front().globalParametersJson.size();
  for (const StoredEvent& e : package) size += e.json.size() + 128;
  std::string body;
  body.reserve(size);
  // Parsing without exceptions: broken text gives a value that is no object, and the body then
  // carries just the timestamp as its globals.
  nlohmann::ordered_json globals = nlohmann::ordered_json::parse(package.front().globalParametersJson, nullptr, false);
  if (!globals.is_object()) globals = nlohmann::ordered_json::object();
  nlohmann::ordered_json rewritten = nlohmann::ordered_json::object();
  rewritten["timestamp"] = sendTicks / 10000;
  for (auto& [key, value] : globals.items()) {
    if (key == "timestamp") continue;
    // user_id keeps its place but gets the id resolved by Transmit, which matters for events
    // stored under the pending tag; without an id it becomes null.
    rewritten[key] = key == "user_id" ? (userId ? nlohmann::ordered_json(*userId) : nlohmann::ordered_json()) : value;
  }
  body += "{\"global_parameters\":";
  // Compact, with non-ASCII characters escaped; invalid UTF-8 is replaced, where the default
  // handler would throw.
  body += rewritten.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
  body += ",\"events\":{";
  std::vector<const StoredEvent*> sorted;
  for (const StoredEvent& e : package) sorted.push_back(&e);
  // Brings equal types together, which the grouping below needs, as it compares only neighbours.
  // Stable sorting keeps package order within a type.
  std::stable_sort(sorted.begin(), sorted.end(), [](const StoredEvent* a, const StoredEvent* b) { return a->type < b->type; });
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const StoredEvent& e = *sorted[i];
    const bool first = i == 0 || sorted[i - 1]->type != e.type;
    if (first) {
      if (i > 0) body += "],";
      body += Json::Serialize(Json::Value(e.type));
      body += ":[";
    } else {
      body += ',';
    }
    const std::size_t brace = e.json.find('{');
    body.append(e.json, 0, brace + 1);
    body += "\"timestamp\":" + std::to_string(e.timeCreated / 10000);
    // Age at sending, in milliseconds: an event created 25,000,000 ticks before has age 2500, so
    // {"a":1} becomes {"timestamp":...,"event_age":2500,"a":1}.
    body += ",\"event_age\":" + std::to_string((sendTicks - e.timeCreated) / 10000);
    if (!EmptyObject(e.json, brace)) body += ',';
    body.append(e.json, brace + 1, std::string::npos);
  }
  // Closes the array of the last type; earlier ones are closed when the next type begins.
  if (!sorted.empty()) body += ']';
  body += "}}";
  return body;
}

// Sends one package and settles its rows: 2xx, 4xx and unexpected statuses remove them, while 5xx,
// connection failures and a missing address put them back. It blocks on the HTTP call, so it is
// run through the worker.
void Telvarn::Transmit(std::vector<StoredEvent> package, TransmitResponseCallback callback) {
  if (package.empty()) {
    logger_.Error("Failed to transmit events, event package is empty.");
    return;
  }
  std::optional<std::string> userId;
  {
    const nlohmann::json globals = nlohmann::json::parse(package.front().globalParametersJson, nullptr, false);
    if (globals.is_object() && globals.contains("user_id") && globals["user_id"].is_string()) {
      // The id recorded at creation wins, so events queued by one user are still sent as theirs
      // after a switch to another.
      userId = globals["user_id"].get<std::string>();
    }
  }
  if (userId && *userId == PendingUserIdTag) {
    if (isPendingUserId_) {
      store_.PutBackFront(package);
      logger_.Info("Requeueing events instead of transmitting, because userId is pending: " + std::to_string(package.size()));
      return;
    }
    // The events were made before the id was known; now that it is final, the current one replaces
    // the tag.
    userId = UserId();
  }
  if (!userId || userId->empty()) metrics_->Count("invalid_event_key", 1, {{"user_id", "missing_key"}});
  EnvironmentProperties environment;
  std::string uri;
  {
    std::lock_guard lock(stateMutex_);
    environment = environment_;
    uri = uri_;
  }
  const std::string body = BuildBody(package, userId, NowTicks());
  const std::string checksum = Checksum(body, environment.HmacKey);
  logger_.Info("Event package is " + body);
  if (uri.empty()) {
    logger_.Error("No valid ingestion address, going to requeue events from request body: " + body);
    Reply(callback, {TransmitResponseError::FailedToTransmit, std::nullopt});
    store_.PutBackFront(package);
    return;
  }
  logger_.Info("Making HTTP request");
  const HttpAnswer answer = worker_->Post(uri, body,
                                          {{"Accept", "application/json"},
                                           {"Content-Type", "text/plain; charset=utf-8"},
                                           {"apikey", environment.ApiKey},
                                           {"checksum", checksum}});
  if (answer.failure == HttpAnswer::Failure::Aborted) return;  // shutting down: the file keeps it in flight
  if (answer.failure != HttpAnswer::Failure::None) {
    if (answer.failure == HttpAnswer::Failure::Unreachable) {
      logger_.Info("Unable to reach Telvarn server, going to requeue events from request body: " + body);
    } else {
      logger_.Error("Exception caught during event transmission, going to requeue events from request body: " + body +
                    ". For more information check exception: " + answer.error);
    }
    Reply(callback, {TransmitResponseError::FailedToTransmit, std::nullopt});
    store_.PutBackFront(package);
    return;
  }
  metrics_->Count("evt_http_req_status", 1, {{"status_code", std::to_string(answer.status)}});
  switch (answer.status / 100) {
    case 2: {
      logger_.Info("Server response received with success: " + answer.body);
      // Removed before the answer is parsed: the server has accepted the events, so an unreadable
      // answer must not cause them to be sent twice.
      store_.Remove(package);
      ServerResponse response;
      response.userId = userId;
      for (const StoredEvent& e : package) response.eventNames.insert(e.type);
      if (!ParseServerContents(answer.body, response.contents, logger_)) {
        Reply(callback, {TransmitResponseError::FailedToParseResponseFromServer, std::nullopt});
        return;
      }
      // Runs before the post below, so content announcements are posted ahead of the response
      // callbacks. The second argument is the user of this moment, who may not be the package's
      // user.
      if (serverContents_) serverContents_->OnResponse(response, UserId());
      ToMain([this, callback, response] {
        if (callback) callback({TransmitResponseError::None, response});
        if (onServerResponse) onServerResponse(response);
        logger_.Info("Dispatched telvarn response for " + std::to_string(response.eventNames.size()) +
                     " client events with " + std::to_string(response.contents.size()) + " server contents");
      });
      return;
    }
    case 4:
      logger_.Error("Http request was rejected by the server, resulting in the error status code:" +
                    std::to_string(answer.status) +
                    ", going to skip response processing, and discard the events. Request body: with body " + body);
      if (!answer.body.empty()) logger_.Error("Request rejection response from server: " + answer.body + ".");
      // Discarded, not put back: the rejected package would otherwise come round again.
      store_.Remove(package);
      Reply(callback, {TransmitResponseError::InvalidRequest, std::nullopt});
      return;
    case 5:
      logger_.Warning("Unable to reach Telvarn server, going to requeue events from request body: " + body);
      Reply(callback, {TransmitResponseError::FailedToTransmit, std::nullopt});
      store_.PutBackFront(package);
      return;
    // Covers what is left, such as 1xx and 3xx. The caller gets FailedToTransmit as with 5xx, but
    // here the events are gone, so that code does not tell whether they were kept.
    default:
      logger_.Error("Http request response with unexpected status code:" + std::to_string(answer.status) +
                    ", going to skip response processing for server contents.");
      store_.Remove(package);
      Reply(callback, {TransmitResponseError::FailedToTransmit, std::nullopt});
      return;
  }
}

}  // namespace client::telvarn
