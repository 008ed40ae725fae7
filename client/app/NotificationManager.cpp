/*
 * Schedules local notifications through the platform object and keeps a matching list of pending
 * ids in the preferences, so that a later run can tell which were delivered. Sending cancels the
 * kind's earlier notification, stores its id and then schedules; cancelling undoes both sides.
 * Initialize must settle the stored list against the platform before it clears either. The list is
 * kept as text joined by semicolons, and each change reads, edits and rewrites it as a whole.
 * Platform, store, delay and repeat are replaceable static slots, shared by all instances.
 */
#include "client/app/NotificationManager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "client/localization/Localization.h"
#include "client/backend/AppPreferences.h"
#include "client/backend/SaveGameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"
#include "platform/notifications/LocalNotifications.h"

namespace client {
namespace {

constexpr std::int64_t Hour = 3600;

// With localized set, title and text are localization keys to be looked up at sending; otherwise
// they are shown as they stand.
struct Texts {
  const char* title;
  const char* text;
  bool localized;
};

Texts TextsOf(NotificationType type) {
  switch (type) {
    case NotificationType::TwoDaysReminder: return {"48_HR_NOTIFICATION_TITLE", "48_HR_NOTIFICATION_DESCRIPTION", true};
    case NotificationType::DailyReminder: return {"24_HR_NOTIFICATION_TITLE", "24_HR_NOTIFICATION_DESCRIPTION", true};
    case NotificationType::SixHoursAfterLastWon:
      return {"WON_6_HR_NOTIFICATION_TITLE", "WON_6_HR_NOTIFICATION_DESCRIPTION", true};
    case NotificationType::DailyChestTimeReached:
      return {"DAILY_CHEST_TIME_REACHED_NOTIFICATION_TITLE", "DAILY_CHEST_TIME_REACHED_NOTIFICATION_DESCRIPTION", true};
    case NotificationType::StarSystemTimeReached:
      return {"STAR_SYSTEM_TIME_REACHED_NOTIFICATION_TITLE", "STAR_SYSTEM_TIME_REACHED_NOTIFICATION_DESCRIPTION", true};
    case NotificationType::TrophyRoadRewards:
      return {"TROPHY_ROAD_REWARDS_NOTIFICATION_TITLE", "TROPHY_ROAD_REWARDS_NOTIFICATION_DESCRIPTION", true};
    case NotificationType::RookieReminder: return {"ROOKIE_NOTIFICATION_TITLE", "ROOKIE_NOTIFICATION_DESCRIPTION", true};
    case NotificationType::Debug: return {"Debug notification", "Debug notification description", false};
  }
  // Reached only by a number outside the enumeration that was cast to it. The switch has no
  // default, so a compiler can warn when a new kind lacks its texts.
  return {"", "", false};
}

// An installed store wins over the application preferences. The result can still be null, which
// the readers and writers of the list check for.
engine::Preferences* Store() {
  auto* store = NotificationManager::PreferencesStore();
  return store != nullptr ? store : backend::AppPreferences::Get();
}

// A decimal 32-bit integer, optionally negative, and nothing else.
std::optional<std::int32_t> ParseId(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value, 10);
  // The whole text must be consumed: "12x" stops before the end, "+5" and " 5" do not parse, and
  // "3000000000" does not fit in 32 bits. All of them give no id.
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// As a time span prints: "hh:mm:ss", with "d." before it from a day on.
std::string SpanText(std::chrono::seconds span) {
  // The sign is set aside so that the divisions work on a positive number. For example 93784
  // seconds are 1 day and 7384 seconds, printed "1.02:03:04"; -90 seconds print "-00:01:30".
  const bool negative = span.count() < 0;
  auto total = static_cast<long long>(negative ? -span.count() : span.count());
  const long long days = total / 86400;
  total %= 86400;
  char buffer[48];
  if (days > 0) {
    std::snprintf(buffer, sizeof buffer, "%s%lld.%02lld:%02lld:%02lld", negative ? "-" : "", days, total / 3600,
                  total / 60 % 60, total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld:%02lld", negative ? "-" : "", total / 3600, total / 60 % 60,
                  total % 60);
  }
  return buffer;
}

}  // namespace

// Returns a reference to the static pointer, so the caller installs a platform by assigning to the
// result. The pointer is not owned here.
notifications::LocalNotifications*& NotificationManager::Platform() {
  static notifications::LocalNotifications* platform = nullptr;
  return platform;
}

engine::Preferences*& NotificationManager::PreferencesStore() {
  static engine::Preferences* store = nullptr;
  return store;
}

std::function<std::chrono::seconds(NotificationType)>& NotificationManager::DelayTime() {
  static std::function<std::chrono::seconds(NotificationType)> delay;
  return delay;
}

std::function<std::chrono::seconds(NotificationType)>& NotificationManager::RepeatTime() {
  static std::function<std::chrono::seconds(NotificationType)> repeat;
  return repeat;
}

void NotificationManager::Initialize(IServiceProvider&) {
  if (_initialized) return;
  if (auto* platform = Platform()) platform->RegisterChannel({CHANNEL_ID, "Default", 3, "Push notifications"});
  engine::Logger::Log("Notification manager is being initialized");
  // The order matters: delivered notifications are counted while the platform can still report
  // their status and the ids are still stored. Only then is everything cancelled, and the list
  // emptied to match.
  ReconcileDeliveredNotifications();
  ClearNotifications();
  SavePendingIds({});
  _initialized = true;
}

void NotificationManager::SendNotification(NotificationType type) {
  using std::chrono::seconds;
  // A configured delay may be zero or negative, which turns the kind off in the overload below.
  // The fallback of 12 * Hour is 43200 seconds.
  const seconds delay = DelayTime() ? DelayTime()(type) : seconds(type == NotificationType::Debug ? 20 : 12 * Hour);
  SendNotification(delay, type);
}

void NotificationManager::SendNotification(std::chrono::seconds delay, NotificationType type) {
  // Done before the delay is checked, so a kind has at most one scheduled notification and a delay
  // of 0 still removes the old one.
  CancelNotification(type);
  if (delay.count() <= 0) return;
  const auto repeat = RepeatTime() ? RepeatTime()(type) : std::chrono::seconds(0);
  const Texts texts = TextsOf(type);
  const auto id = static_cast<std::int32_t>(type);
  // The stored text is the number that the platform gets as id: DailyChestTimeReached is stored as
  // "4". The reconciliation parses it back to ask for the status.
  AddPendingId(std::to_string(id));
  auto* platform = Platform();
  if (platform == nullptr) return;
  notifications::Notification notification;
  notification.id = id;
  notification.channel = CHANNEL_ID;
  notification.group = CHANNEL_ID;
  notification.title = texts.localized ? Localization::GetLocalizedString(texts.title) : texts.title;
  notification.text = texts.localized ? Localization::GetLocalizedString(texts.text) : texts.text;
  notification.color = {0, 0, 1, 1};
  notification.smallIcon = "notification_small_icon";
  notification.largeIcon = "notification_large_icon";
  // The fire time is absolute on the platform's own clock, in seconds, so the delay is added to
  // its Now and not to another clock.
  notification.fireTime = platform->Now() + static_cast<double>(delay.count());
  if (repeat.count() > 0) notification.repeatSeconds = static_cast<double>(repeat.count());
  platform->Schedule(notification);
}

void NotificationManager::SendDailyChestTimeReachedNotification(std::chrono::seconds timeLeft) {
  engine::Logger::Log("Push notification: " + SpanText(timeLeft) + " time remaining daily chest");
  // The time left serves as the delay, so a chest whose time is already up only has its earlier
  // notification cancelled.
  SendNotification(timeLeft, NotificationType::DailyChestTimeReached);
}

void NotificationManager::CancelNotification(NotificationType type) {
  const auto id = static_cast<std::int32_t>(type);
  CancelNotificationByID(id);
  RemovePendingId(std::to_string(id));
}

// Leaves the stored list alone, as ClearNotifications does. CancelNotification also removes the
// id; after clearing, Initialize saves an empty list.
void NotificationManager::CancelNotificationByID(std::int32_t id) {
  if (auto* platform = Platform()) platform->Cancel(id);
}

void NotificationManager::ClearNotifications() {
  if (auto* platform = Platform()) platform->CancelAll();
}

void NotificationManager::RequestAuthorization() {
  if (_authorizationRequest) return;
  _authorizationRequest = true;
  auto* platform = Platform();
  auto* engine = engine::Engine::Current();
  if (platform == nullptr || engine == nullptr) return;
  // The request is a parameter, not a capture: a coroutine keeps its parameters in its own frame,
  // while the captures would go with the lambda object when this method returns, before the
  // routine has finished.
  auto ask = [](notifications::LocalNotifications::PermissionRequest request) -> engine::Routine {
    while (request.IsPending()) co_await engine::NextFrame{};
  };
  engine->Routines().Start(this, ask(platform->RequestPermission()));
}

void NotificationManager::CheckPushNotificationCallback() {
  if (auto* platform = Platform()) (void)platform->LastOpenedNotification();
}

std::vector<std::string> NotificationManager::GetPendingIds() {
  std::vector<std::string> ids;
  auto* store = Store();
  if (store == nullptr) return ids;
  const std::string text = store->GetString(PendingIdsKey, "");
  std::size_t start = 0;
  // The bound includes the size so that the part after the last semicolon is read too; start then
  // becomes size + 1 and ends the loop. For example "1; 4;;" gives "1" and "4". Repeated ids are
  // kept.
  while (start <= text.size()) {
    const auto end = std::min(text.find(';', start), text.size());
    auto part = Trim(text.substr(start, end - start));
    if (!part.empty()) ids.push_back(std::move(part));
    start = end + 1;
  }
  return ids;
}

void NotificationManager::SavePendingIds(const std::vector<std::string>& ids) {
  auto* store = Store();
  if (store == nullptr) return;
  std::string text;
  // Ids are joined without escaping, so an id must not contain a semicolon. {"1", "4"} becomes
  // "1;4", and an empty list is stored as an empty text.
  for (const auto& id : ids) text += (text.empty() ? "" : ";") + id;
  store->SetString(PendingIdsKey, text);
  if (!store->Save()) engine::Logger::LogError("Notifications: the pending ids could not be written");
}

void NotificationManager::AddPendingId(const std::string& id) {
  auto ids = GetPendingIds();
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(id);
  SavePendingIds(ids);
}

void NotificationManager::RemovePendingId(const std::string& id) {
  auto ids = GetPendingIds();
  // Every repeat of the id is erased. When none was there, the preferences are not written.
  if (std::erase(ids, id) == 0) return;
  SavePendingIds(ids);
}

void NotificationManager::ReconcileDeliveredNotifications() {
  try {
    auto ids = GetPendingIds();
    if (ids.empty()) {
      engine::Logger::Log("Notifications: No Pendings id");
      return;
    }
    std::string list;
    for (const auto& id : ids) list += (list.empty() ? "" : ";") + id;
    engine::Logger::Log("Notifications: pending: " + list);
    std::vector<std::string> remove;
    auto* platform = Platform();
    for (const auto& text : ids) {
      // A repeated id is one notification: counted once.
      if (std::find(remove.begin(), remove.end(), text) != remove.end()) continue;
      const auto id = ParseId(text);
      if (!id) {
        remove.push_back(text);
        continue;
      }
      // Without a platform the status matches neither branch below, so the id stays in the list
      // for a later run.
      const auto status = platform != nullptr ? platform->GetStatus(*id) : notifications::NotificationStatus::Unavailable;
      if (status == notifications::NotificationStatus::Unknown) {
        remove.push_back(text);
      } else if (status == notifications::NotificationStatus::Delivered) {
        backend::SaveGameManager::SetNotificationCount(backend::SaveGameManager::GetNotificationCount() + 1);
        remove.push_back(text);
      }
    }
    if (remove.empty()) return;
    // Erasing by text removes the repeats as well: with "4;4" delivered, the count rises by 1 and
    // both entries go.
    std::erase_if(ids, [&](const std::string& id) { return std::find(remove.begin(), remove.end(), id) != remove.end(); });
    SavePendingIds(ids);
  } catch (const std::exception& error) {
    engine::Logger::LogException(error);
  }
}

}  // namespace client
