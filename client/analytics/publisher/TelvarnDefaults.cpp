/*
 * Collects device and app facts from uname, sysconf, the engine's device data and values the app
 * registers. The registered facts and the advertising bridge are shared state behind one mutex, so
 * until their setters run the getters return empty strings and the advertising calls count as
 * unsupported. Plain getters answer at once and fall back to an empty or zero value when their
 * source is absent. The two advertising calls copy the bridge, run it through RunOnWorker and
 * answer by callback, logging and counting failures on the way.
 */
#include "client/analytics/publisher/TelvarnDefaults.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "client/analytics/publisher/Telvarn.h"
#include "client/analytics/publisher/TelvarnMetrics.h"
#include "platform/engine/Engine.h"

namespace client::telvarn {
namespace {

// Guards both Facts and Bridge. The function-local statics are built on first use, so the setters
// work even from another file's static initialisation.
std::mutex& FactsMutex() {
  static std::mutex m;
  return m;
}
TelvarnDefaults::AppFacts& Facts() {
  static TelvarnDefaults::AppFacts f;
  return f;
}
TelvarnDefaults::AdvertisingIdBridge& Bridge() {
  static TelvarnDefaults::AdvertisingIdBridge b;
  return b;
}

constexpr const char* kModuleVersion = "3.4.1";

std::string Uname(int part) {
  utsname u{};
  if (uname(&u) != 0) return "";
  switch (part) {
    case 0: return u.machine;
    case 1: return std::string(u.sysname) + " " + u.release;
    default: return u.nodename;
  }
}

// Parsing runs with exceptions off, so malformed text yields a discarded value instead of a throw.
// That, like an array or a number, becomes an empty object, which lets Member search the result
// without checking it.
nlohmann::json ParseObject(const std::string& text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

// A missing member and one that is not a string both read as empty, so callers treat empty as
// absent.
std::string Member(const nlohmann::json& j, const char* name) {
  const auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void CountException(const char* where, const std::string& text) {
  // Metrics is not part of ITelvarn, hence the cast to the concrete class. With no instance or
  // another implementation the cast gives null and nothing is counted.
  if (ITelvarn* t = ITelvarn::Instance(); auto* library = dynamic_cast<Telvarn*>(t)) {
    library->Metrics().Count("exception", 10, {{where, text}});
  }
}

void Warn(const std::string& text) {
  if (ITelvarn* t = ITelvarn::Instance()) t->Logger().Warning(text);
}

// The native calls run on the library's worker, off the caller's thread; without a library, at once.
void RunOnWorker(std::function<void()> work) {
  // PostToWorker also exists only on the concrete class, so another ITelvarn implementation makes
  // the work run at once on the caller's thread.
  if (ITelvarn* t = ITelvarn::Instance(); auto* library = dynamic_cast<Telvarn*>(t)) {
    library->PostToWorker(std::move(work));
  } else {
    work();
  }
}

}  // namespace

void TelvarnDefaults::SetAppFacts(AppFacts facts) {
  // Replaces the whole record: a field left empty in the new facts clears the earlier value.
  std::lock_guard lock(FactsMutex());
  Facts() = std::move(facts);
}
void TelvarnDefaults::SetAdvertisingIdBridge(AdvertisingIdBridge bridge) {
  std::lock_guard lock(FactsMutex());
  Bridge() = std::move(bridge);
}

std::string TelvarnDefaults::Platform() { return "android"; }
std::string TelvarnDefaults::BundleId() {
  std::lock_guard lock(FactsMutex());
  return Facts().bundleId;
}
std::string TelvarnDefaults::ClientGameVersion() {
  std::lock_guard lock(FactsMutex());
  return Facts().gameVersion;
}
std::string TelvarnDefaults::ClientModuleVersion() { return std::string(kModuleVersion) + "-cpp"; }
std::string TelvarnDefaults::DeviceArchitecture() { return Uname(0); }
int TelvarnDefaults::DeviceDisplayWidth() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->GetDevice().screenWidth : 0;
}
int TelvarnDefaults::DeviceDisplayHeight() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->GetDevice().screenHeight : 0;
}

std::string TelvarnDefaults::LanguageCode(const std::string& systemLanguage) {
  static const std::pair<const char*, const char*> kCodes[] = {
      {"Afrikaans", "af"},  {"Arabic", "ar"},     {"Basque", "eu"},     {"Belarusian", "be"},
      {"Bulgarian", "bg"},  {"Catalan", "ca"},    {"Chinese", "zh"},    {"ChineseSimplified", "zh"},
      {"ChineseTraditional", "zh"}, {"Czech", "cs"}, {"Danish", "da"},  {"Dutch", "nl"},
      {"English", "en"},    {"Estonian", "et"},   {"Faroese", "fo"},    {"Finnish", "fi"},
      {"French", "fr"},     {"German", "de"},     {"Greek", "el"},      {"Hebrew", "he"},
      {"Hungarian", "hu"},  {"Icelandic", "is"},  {"Indonesian", "id"}, {"Italian", "it"},
      {"Japanese", "ja"},   {"Korean", "ko"},     {"Latvian", "lv"},    {"Lithuanian", "lt"},
      {"Norwegian", "no"},  {"Polish", "pl"},     {"Portuguese", "pt"}, {"Romanian", "ro"},
      {"Russian", "ru"},    {"SerboCroatian", "sr"}, {"Slovak", "sk"},  {"Slovenian", "sl"},
      {"Spanish", "es"},    {"Swedish", "sv"},    {"Thai", "th"},       {"Turkish", "tr"},
      {"Ukrainian", "uk"},  {"Vietnamese", "vi"}, {"Hindi", "hi"},
  };
  if (systemLanguage.empty() || systemLanguage == "Unknown") return "--";
  for (const auto& [name, code] : kCodes) {
    if (systemLanguage == name) return code;
  }
  return "??";
}

std::string TelvarnDefaults::DeviceLanguage() {
  engine::Engine* e = engine::Engine::Current();
  return LanguageCode(e ? e->GetDevice().language : std::string());
}

std::string TelvarnDefaults::DeviceName() { return Uname(2); }
// The standard library may return 0 here when the count cannot be determined.
int TelvarnDefaults::DeviceNrCores() { return static_cast<int>(std::thread::hardware_concurrency()); }
int TelvarnDefaults::DeviceRam() {
  if (engine::Engine* e = engine::Engine::Current()) return e->GetDevice().systemMemoryMb;
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  // Dividing the page count first keeps the product small enough for a 32-bit long. With 2097152
  // pages of 4096 bytes: 2048 * 4096 = 8388608, then / 1024 gives 8192 MB. sysconf reports failure
  // as -1, which ends as 0.
  return pages > 0 && size > 0 ? static_cast<int>((pages / 1024) * size / 1024) : 0;
}
std::string TelvarnDefaults::OsVersion() { return Uname(1); }

std::string TelvarnDefaults::FormatTimezone(int offsetMinutes) {
  // The sign is printed separately because integer division would lose it for offsets under an
  // hour: -30 must give "GMT-00:30", not "GMT+00:30". Likewise -210 becomes 210, then 3 and 30, so
  // "GMT-03:30".
  const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "GMT%s%02d:%02d", offsetMinutes < 0 ? "-" : "+", absolute / 60, absolute % 60);
  return buffer;
}

std::string TelvarnDefaults::Timezone() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC and includes daylight saving time: 19800 becomes 330
  // minutes, so "GMT+05:30".
  return FormatTimezone(static_cast<int>(local.tm_gmtoff / 60));
}

// Takes the facts mutex through BundleId, so it must not be called with that mutex held.
std::string TelvarnDefaults::VendorId() { return BundleId(); }

std::string TelvarnDefaults::DeviceIdResult(const std::string& advertisingId, const std::string& state) {
  bool blank = true;
  for (char c : advertisingId) blank = blank && std::isspace(static_cast<unsigned char>(c));
  const bool valid = !blank && advertisingId != "00000000-0000-0000-0000-000000000000";
  // The order matters: "disabled" gives "limited" even when an identifier came back, and "enabled"
  // with an unusable identifier falls through to "unknown".
  if (valid && state == "enabled") return "success";
  if (state == "disabled") return "limited";
  if (state == "exception") return "error";
  return "unknown";
}

void TelvarnDefaults::DeviceId(std::function<void(std::string)> callback) {
  // The bridge is copied so that its native calls, which may be slow, run without the mutex and a
  // later SetAdvertisingIdBridge cannot change it midway.
  AdvertisingIdBridge bridge;
  {
    std::lock_guard lock(FactsMutex());
    bridge = Bridge();
  }
  // Both functions are needed here. If either is unset, the callback gets an empty id at once on
  // the caller's thread, not on the worker.
  if (!bridge.isAdTrackingEnabled || !bridge.getAdvertisingId) {
    Warn("DeviceId is not supported on this platform");
    if (callback) callback("");
    return;
  }
  RunOnWorker([bridge, callback = std::move(callback)] {
    // Declared outside the try so that whatever was read before a throw survives: if the second
    // call throws, the state is still used for the metric and the id stays empty.
    std::string state, id;
    try {
      const nlohmann::json tracking = ParseObject(bridge.isAdTrackingEnabled());
      state = Member(tracking, "adTrackingState");
      if (const std::string e = Member(tracking, "exception"); !e.empty()) CountException("DeviceId", e);
      const nlohmann::json advertising = ParseObject(bridge.getAdvertisingId());
      id = Member(advertising, "advertisingId");
      if (const std::string e = Member(advertising, "exception"); !e.empty()) CountException("DeviceId", e);
    } catch (const std::exception& error) {
      Warn(std::string("Exception caught when trying to obtain Google Advertising Id:") + error.what());
      CountException("DeviceId", "exception");
    }
    if (ITelvarn* t = ITelvarn::Instance(); auto* library = dynamic_cast<Telvarn*>(t)) {
      library->Metrics().Count("deviceid", 10, {{"result", DeviceIdResult(id, state)}});
    }
    // Runs after the try block, so a bridge failure still answers the caller, with an empty id.
    if (callback) callback(id);
  });
}

void TelvarnDefaults::AdvertisingTrackingEnabled(std::function<void(bool)> callback) {
  AdvertisingIdBridge bridge;
  {
    std::lock_guard lock(FactsMutex());
    bridge = Bridge();
  }
  // Only the tracking function is required, so this can work with a bridge for which DeviceId
  // reports no support.
  if (!bridge.isAdTrackingEnabled) {
    Warn("AdvertisingTrackingEnabled is not supported on this platform");
    if (callback) callback(false);
    return;
  }
  RunOnWorker([bridge, callback = std::move(callback)] {
    // Stays false unless the state reads exactly "enabled"; bad JSON, a missing member or a throw
    // all answer false.
    bool enabled = false;
    try {
      const nlohmann::json tracking = ParseObject(bridge.isAdTrackingEnabled());
      enabled = Member(tracking, "adTrackingState") == "enabled";
      if (const std::string e = Member(tracking, "exception"); !e.empty()) CountException("DeviceId", e);
    } catch (const std::exception& error) {
      Warn(std::string("Exception caught when trying to obtain Google Advertising Id:") + error.what());
      CountException("AdvertisingTrackingEnabled", "exception");
    }
    if (callback) callback(enabled);
  });
}

}  // namespace client::telvarn
