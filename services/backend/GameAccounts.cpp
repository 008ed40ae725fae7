// Accounts, settings, admin settings, actions, feedback and data deletion.
#include <algorithm>
#include <cctype>
#include <limits>

#include "services/backend/Game.h"

namespace services {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const char* IdentityMember(const std::string& provider) {
  if (provider == "google") return "googleId";
  if (provider == "apple") return "appleId";
  return nullptr;
}

// A verified identity token that names a provider shows that the identity account is linked
// with it (since, or from the start): the record names the link. True when it changed.
bool RecordLink(Json& user, const std::string& provider, const std::string& playerId) {
  const char* member = IdentityMember(provider);
  if (member == nullptr) return false;
  if (user.contains(member) && user[member].is_string() && !user[member].get<std::string>().empty()) return false;
  user[member] = playerId;
  return true;
}

}  // namespace

Answer Game::SignUp(Call& call) {
  const std::string playerId = call.Param("playerId"), provider = call.Param("linked");
  if (playerId.empty()) throw Refusal(400, "playerId is required");
  if (store_.Get("barred", playerId)) throw Refusal(403, "banned");
  RequireIdentity(call, playerId);
  // A known player id signs in to its account.
  std::string userId;
  if (auto known = store_.LinkedUser(playerId); known && !DeleteIfDue(*known)) userId = *known;
  else userId = CreateAccount(playerId, provider);
  Json user = User(userId);
  if (user.value("srv_banned", false)) throw Refusal(403, "banned");
  if (RecordLink(user, provider, playerId)) SaveUser(user);
  return {200, LoginData(userId, IssueToken(userId))};
}

Answer Game::Login(Call& call) {
  const std::string playerId = call.Param("playerId");
  if (store_.Get("barred", playerId)) throw Refusal(403, "banned");
  RequireIdentity(call, playerId);
  // The form repeats the stored token, which carries its "Bearer " prefix.
  const std::string formToken = call.Param("token");
  if (formToken != call.Token && formToken != "Bearer " + call.Token) throw Refusal(401, "invalid session");
  // The session must belong to the account this player id is bound to.
  if (store_.LinkedUser(playerId) != call.UserId) throw Refusal(401, "invalid session");
  Json user = User(call.UserId);
  user["lastLogin"] = Now();
  RecordLink(user, call.Param("linked"), playerId);
  SaveUser(user);
  return {200, LoginData(call.UserId, call.Token)};
}

Answer Game::RefreshToken(Call& call) {
  const std::string playerId = call.Param("playerId");
  if (store_.Get("barred", playerId)) throw Refusal(403, "banned");
  RequireIdentity(call, playerId);
  const auto userId = store_.LinkedUser(playerId);
  if (!userId) throw Refusal(404, "unknown player");
  // Answered, not thrown: a refusal would roll the deletion back.
  if (DeleteIfDue(*userId)) return {404, {{"msg", "unknown player"}}};
  if (User(*userId).value("srv_banned", false)) throw Refusal(403, "banned");
  const std::string token = IssueToken(*userId);
  return {200, {{"user", RenderUser(*userId, token)}, {"settings", Settings(*userId)}}};
}

Answer Game::SetPlayerId(Call& call) {
  const Json body = call.Body();
  const std::string device = body::Text(body, "playerIdOnDevice"), linked = body::Text(body, "playerIdLinked");
  const std::string keep = body::Text(body, "keepDataFromLinked"), provider = body::Text(body, "linked");
  if (device.empty() || linked.empty() || (keep != "true" && keep != "false")) throw Refusal(400, "bad account switch");
  body::Text(body, "unity-token");  // its type; the token itself was verified before the store
  RequireIdentity(call, linked);
  // The session must be the account the device's player id is bound to.
  if (store_.LinkedUser(device) != call.UserId) throw Refusal(401, "invalid session");
  const auto linkedUser = store_.LinkedUser(linked);
  if (keep == "true" && linkedUser && *linkedUser != call.UserId) {
    // The device moves to the linked account's data.
    store_.Link(device, *linkedUser);
    return {200, LoginData(*linkedUser, IssueToken(*linkedUser))};
  }
  if (linkedUser && *linkedUser != call.UserId) {
    // The account the linked id leaves no longer names it.
    Json lost = User(*linkedUser);
    for (const char* member : {"googleId", "appleId"}) {
      if (lost.contains(member) && lost[member] == linked) lost.erase(member);
    }
    SaveUser(lost);
  }
  store_.Link(linked, call.UserId);
  Json user = User(call.UserId);
  if (const char* member = IdentityMember(provider)) user[member] = linked;
  SaveUser(user);
  return {200, LoginData(call.UserId, call.Token)};
}

Answer Game::CompareByPlayerId(Call& call) {
  const auto first = store_.LinkedUser(call.Param("playerId1"));
  if (!first || *first != call.UserId) throw Refusal(404, "not found");
  const auto second = store_.LinkedUser(call.Param("playerId2"));
  if (!second) throw Refusal(404, "not found");
  // The other player is shown only with an identity of a store account, and only what a
  // profile shows; neither record carries a token.
  const Json other = User(*second);
  auto linkedTo = [&](const char* provider) {
    const char* member = IdentityMember(provider);
    return other.value("type", Json()) == provider || (other.contains(member) && other[member].is_string() && !other[member].get<std::string>().empty());
  };
  if (!linkedTo("google") && !linkedTo("apple")) throw Refusal(404, "not found");
  Json shown = Json::object();
  for (const char* member : {"_id", "playerXP", "playerLevel", "trophies"}) {
    if (other.contains(member)) shown[member] = other[member];
  }
  return {200, {{"user1", RenderUser(*first, "")}, {"user2", shown}}};
}

Answer Game::UserSettings(Call& call) {
  RequireSelf(call, call.PathId(1));
  return {200, {{"settings", Settings(call.UserId)}, {"userData", RenderUser(call.UserId, call.Token)},
                {"userActions", Actions(call.UserId)}}};
}

namespace {

// The members a player may set, with what each must hold.
enum class Setting { Flag, Count, Time, OptionalTime, OptionalText };
struct EditableSetting {
  const char* Key;
  Setting Kind;
};
const EditableSetting EditableSettings[] = {
    {"firstRun", Setting::Flag},
    {"acceptedTerms", Setting::Flag},
    {"tutorialDeckCompleted", Setting::Count},
    {"tutorialStageCompleted", Setting::Count},
    {"tutorialOpenChestCompleted", Setting::Flag},
    {"lastDailyReload", Setting::Time},
    {"lastSpecialOfferLoaded1", Setting::OptionalText},
    {"lastSpecialOfferLoaded2", Setting::OptionalText},
    {"lastSpecialOfferTimestamp1", Setting::Time},
    {"lastSpecialOfferTimestamp2", Setting::Time},
    {"lastStarterPackShownTimestamp", Setting::OptionalTime},
    {"lastArenaPackShownTimestamp", Setting::OptionalTime},
};

// An ISO 8601 date-time as the client reads and writes it back unchanged: a date, then
// optionally a time of day (seconds to 59) with a fraction, and a zone of at most 23:59.
bool IsDateTime(const std::string& text) {
  std::size_t at = 0;
  auto digits = [&](int count, int least, int most) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++at) {
      if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
      value = value * 10 + (text[at] - '0');
    }
    return value >= least && value <= most;
  };
  auto take = [&](char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  if (!digits(4, 1, 9999) || !take('-') || !digits(2, 1, 12) || !take('-') || !digits(2, 1, 31)) return false;
  if (take('T') || take(' ')) {
    if (!digits(2, 0, 23) || !take(':') || !digits(2, 0, 59)) return false;
    if (take(':') && !digits(2, 0, 59)) return false;
    if (take('.') || take(',')) {
      if (!digits(1, 0, 9)) return false;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    }
  }
  if (!take('Z') && (take('+') || take('-'))) {
    if (!digits(2, 0, 23)) return false;
    take(':');
    if (!digits(2, 0, 59)) return false;
  }
  return at == text.size();
}

void CheckSetting(const EditableSetting& setting, const Json& value, const SettingsLimits& limits) {
  const std::string key = setting.Key;
  const bool optional = setting.Kind == Setting::OptionalTime || setting.Kind == Setting::OptionalText;
  if (value.is_null() && optional) return;
  switch (setting.Kind) {
    case Setting::Flag:
      if (!value.is_boolean()) throw Refusal(400, key + " must be true or false");
      return;
    case Setting::Count:
      if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        throw Refusal(400, key + " must be a count");
      }
      return;
    default:
      if (!value.is_string()) throw Refusal(400, key + " must be a text");
      if (value.get_ref<const std::string&>().size() > limits.TextBytes) throw Refusal(400, key + " is too long");
      if (setting.Kind != Setting::OptionalText && !IsDateTime(value.get<std::string>())) throw Refusal(400, key + " must be a date-time");
  }
}

}  // namespace

Answer Game::EditSettings(Call& call) {
  const Json body = call.Body();
  if (body.contains("userId") && !body["userId"].is_null()) RequireSelf(call, body::Text(body, "userId"));
  // Every member is checked before anything is charged or changed: a bad one refuses the
  // whole edit with 400.
  for (const auto& setting : EditableSettings) {
    if (auto value = body.find(setting.Key); value != body.end()) CheckSetting(setting, *value, setup_.Settings);
  }
  Json settings = Settings(call.UserId);
  Json user = User(call.UserId);
  const bool changeName = body::Flag(body, "changeName", false);
  if (changeName) {
    if (!body.contains("userName") || !body["userName"].is_string()) throw Refusal(400, "userName is required");
    const std::string name = body["userName"];
    if (name.size() < 3 || name.size() > 16) throw Refusal(422, "refused name");
    const std::string lowered = Lower(name);
    for (const auto& refused : seed_.RefusedNames) {
      if (lowered.find(Lower(refused)) != std::string::npos) throw Refusal(422, "refused name");
    }
    const int count = settings.value("changeNameCount", 0);
    if (count >= seed_.Admin.value("freeChangesName", 2)) {
      const int cost = seed_.Admin.value("changeNameCost", 0);
      if (user.value("gems", 0) < cost) throw Refusal(421, "not enough gems");
      user["gems"] = user.value("gems", 0) - cost;
    }
    settings["userName"] = name;
    settings["changeNameCount"] = count + 1;
  }
  // The client may set its own flags and times; balances, names and the feedback chest are the backend's.
  for (const auto& setting : EditableSettings) {
    if (auto value = body.find(setting.Key); value != body.end()) settings[setting.Key] = *value;
  }
  settings["changeName"] = false;
  settings["updatedAt"] = Now();
  if (settings.dump().size() > setup_.Settings.Bytes) throw Refusal(413, "the settings are too large");
  SaveSettings(call.UserId, settings);
  SaveUser(user);
  return {200, {{"settings", settings}, {"userData", RenderUser(call.UserId, call.Token)},
                {"userActions", Actions(call.UserId)}}};
}

Answer Game::AdminSettings(Call&) { return {200, {{"adminSettings", Json::array({seed_.Admin})}}}; }

Answer Game::UserActions(Call& call) { return {200, Actions(call.UserId)}; }

Answer Game::RateUs(Call& call) {
  store_.Put("feedback", NewId("f"), call.UserId, {{"message", call.Param("message")}, {"createdAt", Now()}});
  return {200, Json::object()};
}

Answer Game::DeleteAllInfo(Call& call) {
  Json user = User(call.UserId);
  user["srv_deletionAt"] = clock_() + 30LL * 24 * 3600;
  SaveUser(user);
  return {200, Json::object()};
}

Answer Game::PrivacyStatus(Call& call) {
  const Json user = User(call.UserId);
  const bool scheduled = user.contains("srv_deletionAt");
  return {200, {{"deletionInProgress", scheduled}, {"scheduleTime", scheduled ? user["srv_deletionAt"].get<std::int64_t>() : 0}}};
}

Answer Game::CancelDeletion(Call& call) {
  Json user = User(call.UserId);
  if (!user.contains("srv_deletionAt")) throw Refusal(422, "no deletion scheduled");
  user.erase("srv_deletionAt");
  SaveUser(user);
  return {200, Json::object()};
}

Answer Game::DisconnectNotify(Call& call) {
  const std::string current = call.Param("currentUser");
  if (current != "true" && current != "false") throw Refusal(400, "currentUser must be true or false");
  store_.Put("disconnect", NewId("x"), call.UserId, {{"currentUser", current == "true"}, {"at", Now()}});
  return {200, Json::object()};
}

}  // namespace services
