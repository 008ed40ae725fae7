/*
 * Keeps the scheduled notifications in one JSON file, with no copy in memory: each query reads the
 * whole file, and each change reads it, edits the list and writes it back. Whether a notification
 * was delivered is not stored but worked out from its fire time and the clock. Channels live in
 * memory alone and must be registered again in each run.
 */
#include "platform/notifications/LocalNotifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <stdexcept>
#include <fstream>
#include <system_error>

#include "platform/engine/Engine.h"
#include "platform/engine/AtomicFile.h"
#include "platform/engine/Logger.h"

namespace notifications {

double WallClock::Now() const {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

LocalNotifications::LocalNotifications(std::filesystem::path persistentFolder, const engine::Clock& clock)
    : file_(std::move(persistentFolder) / FileName), clock_(&clock) {}

// One answer for the whole process, shared by every instance. It is returned by reference so that
// a caller can change it.
bool& LocalNotifications::PermissionAnswer() {
  static bool granted = true;
  return granted;
}

void LocalNotifications::RegisterChannel(const Channel& channel) {
  for (auto& known : channels_) {
    if (known.id == channel.id) {
      known = channel;
      return;
    }
  }
  channels_.push_back(channel);
}

void LocalNotifications::Schedule(const Notification& notification) {
  auto all = Read();
  // Removing the old entry first keeps ids unique in the file; a replaced notification moves to
  // the end of the list.
  std::erase_if(all, [&](const Notification& n) { return n.id == notification.id; });
  all.push_back(notification);
  Write(all);
}

NotificationStatus LocalNotifications::GetStatus(std::int32_t id) const {
  const auto found = Find(id);
  if (!found) return NotificationStatus::Unknown;
  // A fire time equal to now already counts as delivered. The stored time is not moved on, so a
  // repeating notification stays Delivered after its first firing.
  return found->fireTime <= clock_->Now() ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
}

void LocalNotifications::Cancel(std::int32_t id) {
  auto all = Read();
  // An unknown id leaves the file untouched.
  if (std::erase_if(all, [&](const Notification& n) { return n.id == id; }) != 0) Write(all);
}

void LocalNotifications::CancelAll() {
  std::error_code error;
  // Without a file there is nothing to clear, and none is created. The error_code overload turns a
  // failed check into false instead of a throw.
  if (std::filesystem::exists(file_, error)) Write({});
}

std::vector<Notification> LocalNotifications::All() const { return Read(); }

std::optional<Notification> LocalNotifications::Find(std::int32_t id) const {
  for (auto& n : Read()) {
    if (n.id == id) return n;
  }
  return std::nullopt;
}

bool LocalNotifications::PermissionRequest::IsPending() const {
  if (!hasEngine_) return false;
  auto* engine = engine::Engine::Current();
  // Asked in frame 10, the request is pending while the count is 10 and answered from 11 on. If
  // the engine has gone since, it counts as answered.
  return engine != nullptr && engine->GetTime().FrameCount() <= askedAtFrame_;
}

LocalNotifications::PermissionRequest LocalNotifications::RequestPermission() const {
  PermissionRequest request;
  // The answer is taken now, so changing the setting while the request is pending does not alter
  // it.
  request.granted_ = PermissionAnswer();
  if (auto* engine = engine::Engine::Current()) {
    request.hasEngine_ = true;
    request.askedAtFrame_ = engine->GetTime().FrameCount();
  }
  return request;
}

std::vector<Notification> LocalNotifications::Read() const {
  std::vector<Notification> all;
  std::ifstream in(file_);
  // A missing file is the normal first run: an empty list, with nothing logged.
  if (!in) return all;
  try {
    const auto document = nlohmann::json::parse(in);
    for (const auto& entry : document.at("notifications")) {
      Notification n;
      // The id is read wide and then checked, so 3000000000 is refused instead of being cut down
      // to 32 bits. The integer test refuses 3.7, which the conversion alone would turn into 3.
      const auto id = entry.at("id").get<std::int64_t>();
      if (!entry.at("id").is_number_integer() || id < INT32_MIN || id > INT32_MAX) throw std::out_of_range("id");
      n.id = static_cast<std::int32_t>(id);
      // Text fields may be missing and then stay empty; id and fireTime are required, and at()
      // throws without them.
      n.channel = entry.value("channel", "");
      n.group = entry.value("group", "");
      n.title = entry.value("title", "");
      n.text = entry.value("text", "");
      n.smallIcon = entry.value("smallIcon", "");
      n.largeIcon = entry.value("largeIcon", "");
      if (entry.contains("color")) {
        const auto& c = entry["color"];
        n.color = {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(), c.at(3).get<float>()};
      }
      n.fireTime = entry.at("fireTime").get<double>();
      if (entry.contains("repeatSeconds")) n.repeatSeconds = entry["repeatSeconds"].get<double>();
      all.push_back(std::move(n));
    }
  } catch (const std::exception& error) {
    engine::Logger::LogError(std::string("Local notifications: unreadable schedule file, ignored: ") + error.what());
    // One bad entry empties the list, including the entries read before it, so callers never get
    // part of a schedule.
    all.clear();
  }
  return all;
}

void LocalNotifications::Write(const std::vector<Notification>& all) const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& n : all) {
    nlohmann::json entry = {{"id", n.id},         {"channel", n.channel},     {"group", n.group},
                            {"title", n.title},   {"text", n.text},           {"smallIcon", n.smallIcon},
                            {"largeIcon", n.largeIcon}, {"color", {n.color.r, n.color.g, n.color.b, n.color.a}},
                            {"fireTime", n.fireTime}};
    if (n.repeatSeconds) entry["repeatSeconds"] = *n.repeatSeconds;
    list.push_back(std::move(entry));
  }
  // A failed write is only logged; Schedule and Cancel return nothing that would tell their
  // caller.
  if (!engine::WriteFileAtomically(file_, nlohmann::json{{"notifications", list}}.dump(1))) {
    engine::Logger::LogError("Local notifications: the schedule file could not be written");
  }
}

}  // namespace notifications
