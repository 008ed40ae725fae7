/*
 * Seeds a table of default values from the matchmaking settings, hands it to a remote
 * configuration client, and copies the active values back into those settings. The start-up fetch
 * and each live update both lead through activation to OnRemoteConfigReady, which applies the
 * values and then emits EventConfigReady. The static notification queries bypass the instance and
 * read the client through a file-level pointer, so they also work for callers that hold no
 * RemoteConfig. URL_BASE and PollIntervalSeconds must be set before Initialize, which copies them.
 */
#include "client/app/RemoteConfig.h"

#include <cmath>
#include <limits>

#include "client/app/TextParse.h"
#include "client/app/VersionUtils.h"
#include "client/backend/WebRequests.h"
#include "client/session/MatchmakingSettings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {

// Not owning: it points at the client held by the RemoteConfig initialized last, and is null
// before the first Initialize. The static functions read it.
remoteconfig::RemoteConfigClient* activePlatform = nullptr;

// Kept out of the key tables because its value is text that ParseRegionGroups takes apart, not a
// number stored in one field.
const std::string RegionGroupsKey = "matchmaking_region_groups";

// The integer keys and their matchmaking fields, in the order they are applied.
struct IntegerKey {
  const char* key;
  // A pointer to member lets the same table serve both directions: Initialize reads the field as
  // the default, OnRemoteConfigReady writes the active value into it.
  std::int32_t MatchmakingSettings::*field;
};
struct FloatKey {
  const char* key;
  float MatchmakingSettings::*field;
};
constexpr IntegerKey TrophyKeys[] = {
    {"matchmaking_trophies_distance_1", &MatchmakingSettings::filterTrophiesDistance1},
    {"matchmaking_trophies_distance_2", &MatchmakingSettings::filterTrophiesDistance2},
    {"matchmaking_trophies_distance_3", &MatchmakingSettings::filterTrophiesDistance3},
};
constexpr FloatKey CardLevelKey = {"matchmaking_card_level_distance_1", &MatchmakingSettings::filterCardLevelDistance1};
constexpr IntegerKey MedalKeys[] = {
    {"matchmaking_coliseum_medals_distance_1", &MatchmakingSettings::filterColiseumMedalsDistance1},
    {"matchmaking_coliseum_medals_distance_2", &MatchmakingSettings::filterColiseumMedalsDistance2},
    {"matchmaking_coliseum_medals_distance_3", &MatchmakingSettings::filterColiseumMedalsDistance3},
};
constexpr FloatKey ColiseumCardLevelKey = {"matchmaking_coliseum_card_level_distance_1",
                                           &MatchmakingSettings::filterColiseumCardLevelDistance1};
constexpr IntegerKey BotTimeoutKey = {"matchmaking_bot_timeout", &MatchmakingSettings::botTimeout};

// A whole number of hours; negative counts as unparsable (a delay in the past would fire at
// once).
std::optional<std::int32_t> ParseHours(const std::string& text) {
  // "24" gives 24 and "0" is accepted as 0, while "-3" gives none, so the caller's fallback
  // applies.
  const auto hours = ParseInt32(text);
  if (!hours || *hours < 0) return std::nullopt;
  return hours;
}

std::string ActiveText(const std::string& key) {
  return activePlatform != nullptr ? activePlatform->GetValue(key).AsString() : std::string();
}

// Null means the type has no configurable delay, as with DailyChestTimeReached, which has only a
// repeat key; the caller then uses its fallback. The pointers refer to static strings, so they
// stay valid after the return.
const std::string* DelayKey(NotificationType type) {
  switch (type) {
    case NotificationType::TwoDaysReminder: return &RemoteConfig::TWO_DAYS_NOTIFICATION_DELAY;
    case NotificationType::DailyReminder: return &RemoteConfig::DAILY_REMINDER_NOTIFICATION_DELAY;
    case NotificationType::SixHoursAfterLastWon: return &RemoteConfig::SIX_HOURS_AFTER_LAST_WON_NOTIFICATION_DELAY;
    case NotificationType::TrophyRoadRewards: return &RemoteConfig::TROPHY_ROAD_REWARDS_NOTIFICATION_DELAY;
    case NotificationType::RookieReminder: return &RemoteConfig::ROOKIE_NOTIFICATION_DELAY;
    default: return nullptr;
  }
}

const std::string* RepeatKey(NotificationType type) {
  switch (type) {
    case NotificationType::TwoDaysReminder: return &RemoteConfig::TWO_DAYS_NOTIFICATION_REPEAT;
    case NotificationType::DailyReminder: return &RemoteConfig::DAILY_REMINDER_NOTIFICATION_REPEAT;
    case NotificationType::SixHoursAfterLastWon: return &RemoteConfig::SIX_HOURS_AFTER_LAST_WON_NOTIFICATION_REPEAT;
    case NotificationType::TrophyRoadRewards: return &RemoteConfig::TROPHY_ROAD_REWARDS_NOTIFICATION_REPEAT;
    case NotificationType::RookieReminder: return &RemoteConfig::ROOKIE_NOTIFICATION_REPEAT;
    case NotificationType::DailyChestTimeReached: return &RemoteConfig::DAILY_CHEST_TIME_REACHED_NOTIFICATION_REPEAT;
    case NotificationType::StarSystemTimeReached: return &RemoteConfig::STAR_SYSTEM_TIME_REACHED_NOTIFICATION_REPEAT;
    default: return nullptr;
  }
}

}  // namespace

// Returns a reference so that start-up code can assign the address. A change after Initialize does
// not reach the client already built.
std::string& RemoteConfig::URL_BASE() {
  static std::string url = "http://127.0.0.1:8080";
  return url;
}

double& RemoteConfig::PollIntervalSeconds() {
  static double seconds = 60;
  return seconds;
}

remoteconfig::RemoteConfigClient* RemoteConfig::Platform() { return activePlatform; }

RemoteConfig::RemoteConfig() = default;

// The flag is cleared first, so a continuation that runs later returns before touching this
// object. The pointer is cleared only when it is still this instance's client; a RemoteConfig
// initialized later keeps its own.
RemoteConfig::~RemoteConfig() {
  *alive_ = false;
  if (activePlatform == platform_.get()) activePlatform = nullptr;
}

void RemoteConfig::Initialize(IServiceProvider& /*provider*/) {
  engine::Logger::Log("RemoteConfig.Initialize");
  _values.clear();
  const MatchmakingSettings& matchmaking = MatchmakingSettings::Instance();
  // The defaults are the values the settings hold at this moment, so the settings must be filled
  // in before this service is initialized.
  for (const IntegerKey& k : TrophyKeys) _values[k.key] = matchmaking.*k.field;
  _values[CardLevelKey.key] = matchmaking.*CardLevelKey.field;
  for (const IntegerKey& k : MedalKeys) _values[k.key] = matchmaking.*k.field;
  _values[ColiseumCardLevelKey.key] = matchmaking.*ColiseumCardLevelKey.field;
  _values[BotTimeoutKey.key] = matchmaking.*BotTimeoutKey.field;
  // The running version stands in as the latest one until a fetched value replaces it.
  _values[GAME_LATEST_VERSION] = VersionSettings::ApplicationVersion();
  _values[MAINTENANCE_MODE] = std::string();

  remoteconfig::ClientSettings settings;
  settings.baseUrl = URL_BASE();
  settings.pollIntervalSeconds = PollIntervalSeconds();
  auto clock = [] {
    engine::Engine* e = engine::Engine::Current();
    // Without an engine the clock reads 0 instead of dereferencing null.
    return e != nullptr ? e->GetTime().RealtimeSinceStartup() : 0.0;
  };
  platform_ = std::make_unique<remoteconfig::RemoteConfigClient>(backend::WebRequests::Client(), settings, clock, engine::Engine::Current());
  activePlatform = platform_.get();

  remoteconfig::ValueMap defaults;
  for (const auto& entry : _values) {
    const std::string& key = entry.first;
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // The table holds 32-bit numbers and the client takes wide ones, so integers become
          // 64-bit and floats become double; both conversions are exact. Text passes unchanged.
          if constexpr (std::is_same_v<V, std::int32_t>) defaults[key] = std::int64_t{v};
          else if constexpr (std::is_same_v<V, float>) defaults[key] = double{v};
          else defaults[key] = v;
        },
        entry.second);
  }
  platform_->SetDefaultsAsync(std::move(defaults));
  // The flag is captured as a shared copy, because reading it through this would already touch a
  // destroyed object. The future's own result is ignored; FetchComplete asks the client for the
  // status instead.
  platform_->FetchAsync(0).OnDone([this, alive = alive_](const web::Future<web::Unit>&) {
    if (*alive) FetchComplete();
  });
  listener_ = platform_->AddUpdateListener([this, alive = alive_](const remoteconfig::ConfigUpdate& update) {
    if (*alive) ConfigUpdateListenerHandler(update);
  });
}

// Only the live updates stop here. The client stays until the destructor, so the notification
// queries can still read its values.
void RemoteConfig::Deinitialize() {
  if (platform_) platform_->RemoveUpdateListener(listener_);
  listener_ = 0;
}

std::optional<std::string> RemoteConfig::GetString(const std::string& key) const {
  const auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  // Numbers are not converted: asking for matchmaking_bot_timeout gives none, although the table
  // has an entry for it.
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  return std::nullopt;
}

void RemoteConfig::FetchComplete() {
  engine::Logger::Log("RemoteConfig.FetchComplete");
  if (!platform_) return;
  // On a failed fetch nothing is activated and EventConfigReady is not emitted, so the settings
  // keep the values they had.
  const remoteconfig::FetchStatus status = platform_->LastFetchStatus();
  if (status != remoteconfig::FetchStatus::Success) {
    engine::Logger::LogError(std::string("FetchComplete was unsuccessful\nLastFetchStatus: ") + remoteconfig::ToString(status));
    return;
  }
  platform_->ActivateAsync().OnDone([this, alive = alive_](const web::Future<bool>&) {
    if (*alive) OnRemoteConfigReady();
  });
}

// Reached after each completed activation, so it may run many times and must stay repeatable. The
// settings and texts are all written before the event goes out, so its handlers see one consistent
// set.
void RemoteConfig::OnRemoteConfigReady() {
  engine::Logger::Log("RemoteConfig.OnRemoteConfigReady");
  if (!platform_) return;
  MatchmakingSettings& matchmaking = MatchmakingSettings::Instance();
  const auto applyInteger = [&](const IntegerKey& k) {
    const std::int64_t value = platform_->GetValue(k.key).AsInt64();
    // The check comes before the cast because narrowing would silently change the number:
    // 2147483648 is one above the maximum, so it is refused and the field keeps its present value.
    // The other keys are still applied.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
      engine::Logger::LogWarning(std::string("RemoteConfig: ") + k.key + " = " + std::to_string(value) +
                                 " does not fit 32 bits; the default stays");
      return;
    }
    matchmaking.*k.field = static_cast<std::int32_t>(value);
  };
  const auto applyFloat = [&](const FloatKey& k) {
    const double value = platform_->GetValue(k.key).AsDouble();
    // NaN compares false with everything, so the magnitude test alone would let it through. A
    // finite double such as 1e39 is beyond the float range and is refused by the second test.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
      engine::Logger::LogWarning(std::string("RemoteConfig: ") + k.key + " does not fit a 32-bit float; the default stays");
      return;
    }
    matchmaking.*k.field = static_cast<float>(value);
  };
  for (const IntegerKey& k : TrophyKeys) applyInteger(k);
  applyFloat(CardLevelKey);
  for (const IntegerKey& k : MedalKeys) applyInteger(k);
  applyFloat(ColiseumCardLevelKey);
  applyInteger(BotTimeoutKey);
  matchmaking.ParseRegionGroups(platform_->GetValue(RegionGroupsKey).AsString());

  // Just these two texts are refreshed in the table; the numeric entries keep their initial
  // defaults, since the live numbers go to the matchmaking settings.
  _values[GAME_LATEST_VERSION] = platform_->GetValue(GAME_LATEST_VERSION).AsString();
  _values[MAINTENANCE_MODE] = platform_->GetValue(MAINTENANCE_MODE).AsString();

  // An exception from a handler is logged here so that it does not travel into the client's
  // continuation. The values are already applied by then.
  try {
    EventConfigReady.Emit();
  } catch (const std::exception& error) {
    engine::Logger::LogException(error);
  }
}

void RemoteConfig::ConfigUpdateListenerHandler(const remoteconfig::ConfigUpdate& update) {
  if (update.error != remoteconfig::ConfigUpdateError::None) {
    engine::Logger::LogError(std::string("Error occurred while listening: ") + remoteconfig::ToString(update.error));
    return;
  }
  std::string keys;
  // The separator goes before each key except the first, so keys a and b give "a, b".
  for (const std::string& key : update.updatedKeys) keys += (keys.empty() ? "" : ", ") + key;
  engine::Logger::Log("Updated keys: " + keys);
  // The activation's bool is ignored, so the values are applied again whatever it says.
  platform_->ActivateAsync().OnDone([this, alive = alive_](const web::Future<bool>&) {
    if (*alive) OnRemoteConfigReady();
  });
}

// Debug returns 20 seconds without consulting the configuration. Otherwise a type with no key, or
// text that ParseHours rejects, falls back to 12 hours, which is 43200 seconds; "2" gives 7200.
std::chrono::seconds RemoteConfig::GetNotificationsDelayTime(NotificationType type) {
  using namespace std::chrono;
  if (type == NotificationType::Debug) return seconds(20);
  const std::string* key = DelayKey(type);
  const auto hours = key != nullptr ? ParseHours(ActiveText(*key)) : std::nullopt;
  return duration_cast<seconds>(std::chrono::hours(hours.value_or(12)));
}

// The fallback is 0, meaning no repeat, where the delay falls back to 12 hours. Debug has no
// repeat key and so never repeats; "6" gives 21600 seconds.
std::chrono::seconds RemoteConfig::GetNotificationsRepeatTime(NotificationType type) {
  using namespace std::chrono;
  const std::string* key = RepeatKey(type);
  const auto hours = key != nullptr ? ParseHours(ActiveText(*key)) : std::nullopt;
  return duration_cast<seconds>(std::chrono::hours(hours.value_or(0)));
}

}  // namespace client
