/*
 * Downloads a versioned document of configuration values and serves typed reads from it, falling
 * back to the app's defaults. A document passes two stages: a fetch or a poll parses it into
 * `fetched`, and reads see it only after activation copies it to `active`. Fetches and polls share
 * one request routine and the highest version seen; a poll tells the listeners of a version above
 * that, or of a failure. Callbacks hold the shared state weakly, so an answer that arrives after
 * the client is gone is ignored.
 */
#include "platform/remoteconfig/RemoteConfigClient.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace remoteconfig {

namespace {

constexpr int MaxDocumentDepth = 4;

// The whole text must be one number in range: "42" parses, while " 42", "+42", "42x" and "4.5"
// fail. `out` may be written even on failure ("42x" leaves 42 there), so callers use it only on
// true.
bool ParseInt64(const std::string& text, std::int64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseDouble(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // from_chars also accepts "inf" and "nan"; isfinite refuses them, so a text never reads as a
  // non-finite number.
  return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(out);
}

std::string DocumentUrl(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/remote-config";
}

}  // namespace

const char* ToString(FetchStatus status) {
  switch (status) {
    case FetchStatus::NoFetchYet: return "NoFetchYet";
    case FetchStatus::Success: return "Success";
    case FetchStatus::Failure: return "Failure";
    case FetchStatus::Pending: return "Pending";
  }
  return "Unknown";
}

const char* ToString(ConfigUpdateError error) {
  switch (error) {
    case ConfigUpdateError::None: return "None";
    case ConfigUpdateError::NetworkError: return "NetworkError";
    case ConfigUpdateError::ServerError: return "ServerError";
    case ConfigUpdateError::InvalidResponse: return "InvalidResponse";
  }
  return "Unknown";
}

std::string ConfigValue::AsString() const {
  if (const auto* text = std::get_if<std::string>(&value_)) return *text;
  if (const auto* whole = std::get_if<std::int64_t>(&value_)) return std::to_string(*whole);
  char buffer[32];
  const double number = std::get<double>(value_);
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string();
}

std::int64_t ConfigValue::AsInt64() const {
  if (const auto* whole = std::get_if<std::int64_t>(&value_)) return *whole;
  if (const auto* number = std::get_if<double>(&value_)) {
    // Only a whole number inside the range converts.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    // The upper bound is exclusive because 2^63 itself does not fit in int64, and casting a double
    // out of range is undefined. So 3.0 gives 3 and -2^63 converts, while 3.5, 2^63 and NaN give
    // 0.
    if (std::isfinite(*number) && std::trunc(*number) == *number && *number >= -limit && *number < limit) {
      return static_cast<std::int64_t>(*number);
    }
    return 0;
  }
  std::int64_t parsed = 0;
  return ParseInt64(std::get<std::string>(value_), parsed) ? parsed : 0;
}

double ConfigValue::AsDouble() const {
  if (const auto* number = std::get_if<double>(&value_)) return *number;
  if (const auto* whole = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*whole);
  double parsed = 0;
  return ParseDouble(std::get<std::string>(value_), parsed) ? parsed : 0;
}

// `fetchInFlight` is set only while a fetch waits for its answer, and a `frameStep` of 0 means no
// step is registered.
struct RemoteConfigClient::State {
  web::HttpClient* http;
  ClientSettings settings;
  Clock clock;
  engine::Engine* engine;
  int frameStep = 0;

  ValueMap defaults;
  std::optional<Document> fetched;
  std::optional<Document> active;
  double fetchedAt = 0;
  FetchStatus status = FetchStatus::NoFetchYet;
  std::optional<web::Future<web::Unit>> fetchInFlight;

  std::vector<std::pair<int, UpdateListener>> listeners;
  int nextListener = 1;
  double nextPoll = 0;
  bool pollInFlight = false;
  // The newest version seen by a fetch or a poll.
  std::optional<std::int64_t> knownVersion;

  // Sends the document request; the callback gets the parsed document or the error.
  void Request(std::weak_ptr<State> weak,
               std::function<void(State&, std::optional<Document>, ConfigUpdateError)> done) {
    web::HttpRequest request;
    request.Url = DocumentUrl(settings.baseUrl);
    request.TimeoutSeconds = settings.requestTimeoutSeconds;
    request.Headers = {{"Accept", "application/json"}};
    web::Future<web::HttpResponse> response;
    try {
      response = http->Send(std::move(request));
    } catch (const std::exception& error) {
      engine::Logger::LogException(error);
      done(*this, std::nullopt, ConfigUpdateError::NetworkError);
      return;
    }
    const std::size_t limit = settings.maxDocumentBytes;
    response.OnDone([weak, done = std::move(done), limit](const web::Future<web::HttpResponse>& finished) {
      auto self = weak.lock();
      if (!self) return;
      if (finished.HasError()) return done(*self, std::nullopt, ConfigUpdateError::NetworkError);
      const web::HttpResponse& answer = finished.Get();
      if (answer.Outcome == web::HttpOutcome::ConnectionError) return done(*self, std::nullopt, ConfigUpdateError::NetworkError);
      if (answer.Outcome != web::HttpOutcome::Success || answer.StatusCode != 200) {
        return done(*self, std::nullopt, ConfigUpdateError::ServerError);
      }
      if (!answer.Body || answer.Body->size() > limit) {
        engine::Logger::LogError("Remote configuration: the answer is too large");
        return done(*self, std::nullopt, ConfigUpdateError::InvalidResponse);
      }
      try {
        done(*self, ParseDocument(*answer.Body), ConfigUpdateError::None);
      } catch (const std::invalid_argument& error) {
        engine::Logger::LogError(std::string("Remote configuration: ") + error.what());
        done(*self, std::nullopt, ConfigUpdateError::InvalidResponse);
      }
    });
  }

  // Lookup is per key: one absent from the active document falls back to its default even when
  // other keys are remote. `fetched` is not consulted, so a download changes no reads until it is
  // activated.
  [[nodiscard]] ConfigValue Read(const std::string& key) const {
    if (active) {
      if (auto it = active->values.find(key); it != active->values.end()) return {it->second, ValueSource::Remote};
    }
    if (auto it = defaults.find(key); it != defaults.end()) return {it->second, ValueSource::Default};
    return {};
  }

  // Called after each change to the listener list. One step is registered for the first listener
  // and removed with the last; calls in between change nothing. With no engine, the owner's Step()
  // does the work.
  void UpdateFrameStep(const std::weak_ptr<State>& weak) {
    const bool wanted = !listeners.empty();
    if (engine == nullptr) return;
    if (wanted && frameStep == 0) {
      frameStep = engine->AddFrameStep([weak] {
        if (auto self = weak.lock()) self->StepNow(weak);
      });
      nextPoll = clock() + settings.pollIntervalSeconds;
    } else if (!wanted && frameStep != 0) {
      engine->RemoveFrameStep(frameStep);
      frameStep = 0;
    }
  }

  void StepNow(const std::weak_ptr<State>& weak) {
    http->Poll(0);
    if (listeners.empty() || pollInFlight || clock() < nextPoll) return;
    pollInFlight = true;
    Request(weak, [](State& self, std::optional<Document> document, ConfigUpdateError error) {
      self.pollInFlight = false;
      // Counted from the answer, failed or not, so polls never overlap and an error waits a full
      // interval before the next try.
      self.nextPoll = self.clock() + self.settings.pollIntervalSeconds;
      ConfigUpdate update;
      update.error = error;
      if (document) {
        // A version not above the known one ends the poll quietly: with 7 known, 7 or 6 raises
        // nothing, and 8 is stored and announced. With no version known yet, any document is
        // announced.
        if (self.knownVersion && document->version <= *self.knownVersion) return;
        self.knownVersion = document->version;
        update.updatedKeys = self.ChangedKeys(document->values);
        self.fetched = std::move(*document);
        self.fetchedAt = self.clock();
      }
      self.Raise(update);
    });
  }

  // Keys whose value in `values` differs from what is read now, in key order.
  [[nodiscard]] std::vector<std::string> ChangedKeys(const ValueMap& values) const {
    // The comparison is with the active document, not the defaults: before any activation every
    // key counts as changed. Keys that the active document has and `values` lacks are added after
    // the others.
    std::vector<std::string> keys;
    for (const auto& [key, value] : values) {
      if (!active || active->values.find(key) == active->values.end() || active->values.at(key) != value) keys.push_back(key);
    }
    if (active) {
      for (const auto& [key, value] : active->values) {
        if (values.find(key) == values.end()) keys.push_back(key);
      }
    }
    return keys;
  }

  void Raise(const ConfigUpdate& update) {
    // The loop runs over a copy, so a listener may add or remove listeners. One removed during the
    // round is still called in it, and a std::exception from one does not stop the rest.
    const auto listenersNow = listeners;
    for (const auto& [id, listener] : listenersNow) {
      try {
        listener(update);
      } catch (const std::exception& error) {
        engine::Logger::LogException(error);
      }
    }
  }
};

RemoteConfigClient::RemoteConfigClient(web::HttpClient& http, ClientSettings settings, Clock clock, engine::Engine* engine)
    : state_(std::make_shared<State>()) {
  state_->http = &http;
  state_->settings = std::move(settings);
  state_->clock = clock ? std::move(clock) : Clock([] { return 0.0; });
  state_->engine = engine;
}

RemoteConfigClient::~RemoteConfigClient() {
  if (state_->engine != nullptr && state_->frameStep != 0) state_->engine->RemoveFrameStep(state_->frameStep);
}

web::Future<web::Unit> RemoteConfigClient::SetDefaultsAsync(ValueMap defaults) {
  state_->defaults = std::move(defaults);
  return web::Future<web::Unit>::FromValue({});
}

web::Future<web::Unit> RemoteConfigClient::FetchAsync(double maxCacheAgeSeconds) {
  State& s = *state_;
  if (s.fetchInFlight) return *s.fetchInFlight;
  // The age test is strict: with a maximum of 60 and a fetch at 100, a call at 159 completes at
  // once and one at 160 asks the service. After a failed fetch the service is asked again, even
  // when `fetched` still holds a document.
  if (s.fetched && s.status == FetchStatus::Success && s.clock() - s.fetchedAt < maxCacheAgeSeconds) {
    return web::Future<web::Unit>::FromValue({});
  }
  web::Future<web::Unit> future;
  // Set before Request, which finishes within the call when Send throws. Set afterwards, it would
  // undo the callback's reset, and later calls would keep getting the finished future.
  s.fetchInFlight = future;
  s.status = FetchStatus::Pending;
  s.Request(state_, [future](State& self, std::optional<Document> document, ConfigUpdateError) {
    self.fetchInFlight.reset();
    if (document) {
      // The known version only rises, so a fetch that returns an older document stores it without
      // making a later poll announce a known version again.
      if (!self.knownVersion || document->version > *self.knownVersion) self.knownVersion = document->version;
      self.fetched = std::move(*document);
      self.fetchedAt = self.clock();
      self.status = FetchStatus::Success;
    } else {
      self.status = FetchStatus::Failure;
    }
    // Set last, so that code continuing on the future sees the new status and document. It is set
    // on failure too; the outcome is read through LastFetchStatus.
    future.Set({});
  });
  return future;
}

FetchStatus RemoteConfigClient::LastFetchStatus() const { return state_->status; }

web::Future<bool> RemoteConfigClient::ActivateAsync() {
  State& s = *state_;
  if (!s.fetched) return web::Future<bool>::FromValue(false);
  // Compares values, not versions: a new version with the same values becomes active but reports
  // false. The first activation reports true even for an empty document.
  const bool changed = !s.active || s.active->values != s.fetched->values;
  s.active = s.fetched;
  return web::Future<bool>::FromValue(changed);
}

ConfigValue RemoteConfigClient::GetValue(const std::string& key) const { return state_->Read(key); }

std::optional<std::int64_t> RemoteConfigClient::ActiveVersion() const {
  return state_->active ? std::optional<std::int64_t>(state_->active->version) : std::nullopt;
}

int RemoteConfigClient::AddUpdateListener(UpdateListener listener) {
  if (!listener) return 0;
  const int id = state_->nextListener++;
  state_->listeners.emplace_back(id, std::move(listener));
  state_->UpdateFrameStep(state_);
  return id;
}

void RemoteConfigClient::RemoveUpdateListener(int id) {
  std::erase_if(state_->listeners, [id](const auto& entry) { return entry.first == id; });
  state_->UpdateFrameStep(state_);
}

void RemoteConfigClient::Step() { state_->StepNow(state_); }

RemoteConfigClient::Document RemoteConfigClient::ParseDocument(const std::string& text) {
  nlohmann::json root;
  try {
    // Deeper than a document of scalars can be: refused before the parser goes further.
    root = nlohmann::json::parse(text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
      // The entries of "values" are at depth 2, within the limit. invalid_argument is not a json
      // exception, so it passes the handler below with its own message.
      if (depth > MaxDocumentDepth) throw std::invalid_argument("the document is nested too deeply");
      return true;
    });
  } catch (const nlohmann::json::exception&) {
    throw std::invalid_argument("the document is not JSON");
  }
  if (!root.is_object()) throw std::invalid_argument("the document is not an object");
  const auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer()) throw std::invalid_argument("\"version\" is not an integer");
  // is_number_integer also holds for unsigned values; one above 2^63-1 would not survive the
  // conversion to int64 and is refused.
  if (version->is_number_unsigned() && version->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    throw std::invalid_argument("\"version\" is out of range");
  }
  const auto values = root.find("values");
  if (values == root.end() || !values->is_object()) throw std::invalid_argument("\"values\" is not an object");
  Document document;
  document.version = version->get<std::int64_t>();
  for (const auto& [key, value] : values->items()) {
    if (value.is_string()) {
      document.values[key] = value.get<std::string>();
    } else if (value.is_number_unsigned()) {
      const auto whole = value.get<std::uint64_t>();
      if (whole <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        document.values[key] = static_cast<std::int64_t>(whole);
      } else {
        document.values[key] = static_cast<double>(whole);
      }
    } else if (value.is_number_integer()) {
      document.values[key] = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
      document.values[key] = value.get<double>();
    } else if (value.is_boolean()) {
      document.values[key] = std::string(value.get<bool>() ? "true" : "false");
    } else {
      // One null, array or object refuses the whole document, so a partly read one never becomes
      // `fetched`.
      throw std::invalid_argument("the value of \"" + key + "\" is not text or a number");
    }
  }
  return document;
}

}  // namespace remoteconfig
