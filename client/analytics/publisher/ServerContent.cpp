/*
 * Turns the analytics server's answers into per-user properties and keeps them in memory and in a
 * JSON file. ParseServerContents checks nesting depth, parses, and collects the usable items;
 * OnResponse then merges them into the answering user's list, drops inactive ones and saves. Load
 * refills the map from the file, and OnUserIdChanged replays a user's stored properties. The
 * public methods of the store take one mutex, and the announce callback runs while it is held, so
 * that callback must not call back into the store directly.
 */
#include "client/analytics/publisher/ServerContent.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace client::telvarn {
namespace {

// Deeper answers are refused before parsing: writing a nested value back out (for a log line)
// recurses once per level.
constexpr int kMaxAnswerDepth = 32;

// Scans the raw text without recursion, so the check itself cannot exhaust the stack. Brackets
// inside strings do not count. 32 nested arrays pass; the 33rd opening bracket makes depth 33 and
// returns false. Balance is not checked, as the parser does that afterwards.
bool WithinDepth(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so in "a\"[" the inner quote does not end the string and
        // the bracket is not counted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxAnswerDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Strings lose their quotes, everything else becomes compact JSON text: "abc" gives abc, 5 gives
// 5, {"a":1} gives {"a":1}.
std::string ValueText(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

// Appends to contents without clearing it. False means nested too deeply or not parsable; valid
// JSON without a "content" array gives true and adds nothing. A malformed item is logged and
// skipped, and the items after it are still read.
bool ParseServerContents(const std::string& answer, std::vector<UserProperty>& contents, TelvarnLogger& logger) {
  if (!WithinDepth(answer)) {
    logger.Error("Caught the following exception during ProcessServerResponse: answer nested too deeply");
    return false;
  }
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(answer);
  } catch (const std::exception& error) {
    logger.Error(std::string("Caught the following exception during ProcessServerResponse: ") + error.what());
    return false;
  }
  if (!root.is_object()) return true;
  const auto list = root.find("content");
  if (list == root.end() || !list->is_array()) return true;
  for (const nlohmann::json& item : *list) {
    if (!item.is_object()) {
      logger.Error("Invalid content format " + item.dump());
      continue;
    }
    const auto type = item.find("type");
    if (type == item.end() || !type->is_string()) {
      logger.Error("type field missing on Telvarn server content: " + item.dump());
      continue;
    }
    const std::string kind = type->get<std::string>();
    if (kind == "user_property") {
      if (!item.contains("name") || !item.contains("value") || !item["name"].is_string()) {
        logger.Error("Invalid user property content: " + item.dump());
        continue;
      }
      contents.push_back({"user_property", item["name"].get<std::string>(), ValueText(item["value"])});
    } else if (kind == "cms") {
      if (!item.contains("model") || !item.contains("segment") || !item["model"].is_string()) {
        logger.Error("Failed to convert legacy CMS to user_property due to Invalid CMS content: " + item.dump());
        continue;
      }
      // A "cms" item is stored as a user property, model becoming the name and segment the value,
      // so later code handles a single kind.
      contents.push_back({"user_property", item["model"].get<std::string>(), ValueText(item["segment"])});
    } else {
      logger.Warning("Unknown Telvarn server content type: " + kind);
    }
  }
  return true;
}

ServerContentPersistence::ServerContentPersistence(std::filesystem::path file, TelvarnLogger& logger, Announce announce)
    : file_(std::move(file)), logger_(logger), announce_(std::move(announce)) {}

// A missing file is the normal first run and leaves the map as it is. Properties of the current
// user are announced as they are stored.
void ServerContentPersistence::Load(const std::optional<std::string>& currentUserId) {
  std::lock_guard lock(mutex_);
  std::ifstream in(file_);
  if (!in) {
    logger_.Info(file_.string() + " not found! ignore this message if it's the first time running Telvarn");
    return;
  }
  try {
    const nlohmann::json root = nlohmann::json::parse(in);
    if (!root.is_object()) throw std::runtime_error("not an object");
    for (const auto& [user, list] : root.items()) {
      if (!list.is_array()) continue;
      for (const nlohmann::json& item : list) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) continue;
        UserProperty p;
        p.Name = item["name"].get<std::string>();
        // Null is tested before ValueText, which would turn it into the text "null"; the property
        // then stays without a value, that is inactive.
        if (item.contains("value") && !item["value"].is_null()) p.Value = ValueText(item["value"]);
        Store(user, p, currentUserId && *currentUserId == user);
      }
    }
  } catch (const std::exception& error) {
    // Unreadable data leaves an empty map, not a partly filled one.
    contents_.clear();
    logger_.Error(std::string("Error deserializing Telvarn server contents: ") + error.what());
  }
}

// Inserts or overwrites by name, so a name occurs once per user. The caller must hold mutex_.
void ServerContentPersistence::Store(const std::string& userId, const UserProperty& content, bool announce) {
  auto& list = contents_[userId];
  UserProperty* stored = nullptr;
  for (UserProperty& p : list) {
    if (p.Name == content.Name) stored = &p;
  }
  if (stored != nullptr) {
    stored->Value = content.Value;
  } else {
    list.push_back(content);
    stored = &list.back();
  }
  if (announce && announce_) announce_(*stored);
}

// Merges one answer for the user the events were sent for, who may differ from the current user;
// Store announces new values only when the two match. An answer without a user id changes nothing.
void ServerContentPersistence::OnResponse(const ServerResponse& response,
                                          const std::optional<std::string>& currentUserId) {
  std::lock_guard lock(mutex_);
  if (!response.userId || response.userId->empty()) {
    logger_.Error("UserId cannot be null or empty on Server Response!");
    return;
  }
  const std::string& user = *response.userId;
  bool refresh = false;
  for (const std::string& name : refreshingEvents_) refresh = refresh || response.eventNames.count(name) != 0;
  if (refresh) {
    // A refreshing event makes the answer the full list: values are cleared first, and what the
    // answer does not set again is removed below. With A and B stored and only A in the answer, B
    // is announced without a value and erased.
    for (UserProperty& p : contents_[user]) p.Value.reset();
  }
  const bool current = currentUserId && *currentUserId == user;
  for (const UserProperty& content : response.contents) Store(user, content, current);
  auto& list = contents_[user];
  for (auto it = list.begin(); it != list.end();) {
    if (!it->Active()) {
      if (announce_) announce_(*it);
      // erase returns the next element, so the iterator advances only in the other branch.
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  // list refers into the map, so it must not be used after this erase.
  if (list.empty()) contents_.erase(user);
  SaveLocked();
}

// The save comes first and happens even when the new id is empty; only the announcements need a
// known user.
void ServerContentPersistence::OnUserIdChanged(const std::optional<std::string>& userId) {
  std::lock_guard lock(mutex_);
  SaveLocked();
  if (!userId || userId->empty()) return;
  const auto it = contents_.find(*userId);
  if (it == contents_.end() || !announce_) return;
  for (const UserProperty& p : it->second) announce_(p);
}

std::vector<UserProperty> ServerContentPersistence::ContentsOf(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  const auto it = contents_.find(userId);
  return it == contents_.end() ? std::vector<UserProperty>{} : it->second;
}

// Expects mutex_ to be held. The data goes to a temporary file that then replaces the real one, so
// a write error found before the rename leaves the previous file in place. Failures are logged and
// do not reach the caller.
void ServerContentPersistence::SaveLocked() {
  try {
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    for (const auto& [user, list] : contents_) {
      nlohmann::ordered_json items = nlohmann::ordered_json::array();
      for (const UserProperty& p : list) {
        items.push_back({{"type", p.Type}, {"name", p.Name}, {"value", p.Value ? nlohmann::ordered_json(*p.Value) : nullptr}});
      }
      root[user] = std::move(items);
    }
    const std::filesystem::path temporary = file_.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::trunc);
      out << root.dump();
      if (!out) throw std::runtime_error("cannot write " + temporary.string());
    }
    // The inner scope has closed the stream by now, so its buffer is flushed before the file takes
    // its final name.
    std::filesystem::rename(temporary, file_);
    logger_.Info("Server contents saved to persistent storage");
  } catch (const std::exception& error) {
    logger_.Error(std::string("Server content list serialization failed: ") + error.what());
  }
}

}  // namespace client::telvarn
