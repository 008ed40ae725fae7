#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/analytics/publisher/TelvarnLogger.h"

namespace client::telvarn {

// A per-user setting the analytics service sends back; its one kind is the user property.
// Two user properties are the same content when their names are equal. No value: inactive.
struct UserProperty {
  std::string Type = "user_property";
  std::string Name;
  std::optional<std::string> Value;
  [[nodiscard]] bool Active() const { return Value.has_value(); }
};

struct ServerResponse {
  std::optional<std::string> userId;
  std::vector<UserProperty> contents;
  std::set<std::string> eventNames;
};

// Reads the "content" list of a 2xx answer; false when the text is not JSON.
bool ParseServerContents(const std::string& answer, std::vector<UserProperty>& contents, TelvarnLogger& logger);

// The server contents by user id, kept in "SCP.data". Announcements go through the given
// callback (the owner hands them to the main thread).
class ServerContentPersistence {
 public:
  using Announce = std::function<void(const UserProperty&)>;
  ServerContentPersistence(std::filesystem::path file, TelvarnLogger& logger, Announce announce);

  void Load(const std::optional<std::string>& currentUserId);
  void OnResponse(const ServerResponse& response, const std::optional<std::string>& currentUserId);
  // Saves, then announces the new user's contents.
  void OnUserIdChanged(const std::optional<std::string>& userId);
  [[nodiscard]] std::vector<UserProperty> ContentsOf(const std::string& userId) const;

 private:
  void Store(const std::string& userId, const UserProperty& content, bool announce);
  void SaveLocked();
  std::filesystem::path file_;
  TelvarnLogger& logger_;
  Announce announce_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<UserProperty>> contents_;
  const std::set<std::string> refreshingEvents_{"client_init"};
};

}  // namespace client::telvarn
