/*
 * Turns backend operations into HTTP requests and typed results. An operation joins its route to
 * the base address, sends its values as path segment, form or JSON through WebRequests, and
 * usually hands the future to Finish, which parses the body, or to FinishDefault, which does not.
 * Transport failures end as status Error with the route in the ErrorData. Sign-up and login first
 * wait for the public IP address and send their request from a continuation. The base address and
 * the time-out are shared, changeable settings, read when a request is built.
 */
#include "client/backend/WebRequestsDataProvider.h"

#include <functional>

#include "client/backend/DebugLog.h"
#include "client/backend/TaskUtils.h"
#include "client/backend/Utils.h"
#include "client/backend/WebRequests.h"

namespace backend {
namespace {

using S = const std::string&;
using Line = std::function<void(const std::string& body)>;
// Default for Finish's adjust step: does nothing, and is generic so that it accepts whichever
// payload type is being parsed.
const auto Keep = [](auto&) {};

// Plain joining, no slash is added: the base must end in "/", and so must a route that takes an
// id. With the route "chests/" and the id "a/b" the address ends in "chests/a%2Fb".
std::string Address(S path) { return WebRequestsDataProvider::URL_BASE() + path; }
// Ids go in as one path segment, so an id holding "/" cannot reach another route.
std::string Address(S path, S id) { return Address(path) + EncodePathSegment(id); }
int Timeout() { return WebRequestsDataProvider::TIMEOUT(); }

// The line owns its text because it runs when the response arrives, after the calling method has
// returned. It ignores the body, which keeps the answer's content out of this log line.
Line Fixed(std::string text) {
  return [text = std::move(text)](const std::string&) { DebugLog::Log(text); };
}
// Appends the whole response body to the log, so it suits only answers that may be logged in full;
// use Fixed for answers that carry tokens or similar data.
Line WithBody(std::string text) {
  return [text = std::move(text)](const std::string& body) { DebugLog::Log(text + body); };
}

// Shared ending for a failed request. The response text is logged and the whole ResultData goes
// into the ErrorData, together with the route as the caller gave it, without the base address or
// an id.
template <class R>
void FailWith(R& out, const ResultData& result, S route) {
  DebugLog::Log("<color=red>Error Response:</color> " + result.response.value_or(""));
  out.status = ResultType::Error;
  out.error = ErrorData(result, route);
}

// Used when the request itself succeeded but its answer could not be used. The error is built from
// a fixed text, so neither the body nor a status code is passed on.
template <class R>
void FailParse(R& out, S route) {
  DebugLog::Log("<color=red>Deserialize Error</color>");
  out.status = ResultType::Error;
  out.error = ErrorData("Deserialize Error", route);
}

// Success: the body parsed into R's payload (then `adjust`ed); a body that does not parse:
// "Deserialize Error"; any failure: the transport's ErrorData.
template <class R, class Adjust = decltype(Keep)>
Async<R> Finish(Async<ResultData> request, std::string route, Line onSuccess = {}, Adjust adjust = Keep) {
  // Route, log line and adjust step are captured by value, since the continuation can run long
  // after the method that started the request has returned.
  return request.Then([route = std::move(route), onSuccess = std::move(onSuccess), adjust](const ResultData& result) {
    R out;
    if (result.status != ResultType::Success) {
      FailWith(out, result, route);
      return out;
    }
    // Runs before parsing, so a success line in the log means that the request succeeded, not that
    // its body was readable. The test is needed because calling an empty std::function throws.
    if (onSuccess) onSuccess(result.response.value_or(""));
    try {
      auto payload = FromJsonText<typename R::Payload>(result.response.value_or(""));
      // Inside the try on purpose: an adjust step can reject a parsed payload by throwing, and the
      // caller then sees the same "Deserialize Error" as for unreadable JSON.
      adjust(payload);
      out.PayloadSlot() = std::move(payload);
      out.status = ResultType::Success;
    } catch (const std::exception&) {
      // Clears the slot so that a result with status Error carries no half-finished payload.
      out.PayloadSlot().reset();
      FailParse(out, route);
    }
    return out;
  });
}

// Success without reading the body.
Async<DefaultResult> FinishDefault(Async<ResultData> request, std::string route, Line onSuccess = {}) {
  // For operations where only the outcome matters. An empty or unreadable body is still a success
  // here, which DELETE depends on, as its request does not read the body.
  return request.Then([route = std::move(route), onSuccess = std::move(onSuccess)](const ResultData& result) {
    DefaultResult out;
    if (result.status != ResultType::Success) {
      FailWith(out, result, route);
      return out;
    }
    if (onSuccess) onSuccess(result.response.value_or(""));
    out.status = ResultType::Success;
    return out;
  });
}

// Flags travel as the words "true" and "false", in form fields and also in the JSON bodies whose
// flag fields hold text.
const char* Flag(bool value) { return value ? "true" : "false"; }

// Joins without a space, unlike StringUtils::ListToString: the ids c1 and c2 give "c1,c2" here and
// "c1, c2" there. The two are not interchangeable, because the text is sent as it stands.
std::string JoinComma(const std::vector<std::string>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) text += (i == 0 ? "" : ",") + ids[i];
  return text;
}

// The last parameter is the name of the form field that receives the provider's text, not the
// provider itself. Sign-up and login both pass "linked", so a Google account is sent as
// linked=google.
WebRequests::Form IdentityForm(const AuthData& authData, const std::string& ip, const char* providerKey) {
  return {{"playerId", authData.playerId}, {"unity-token", authData.accessToken}, {providerKey, ProviderText(authData.provider)},
          {"ip", ip}};
}

}  // namespace

const char* ProviderText(Authentication::IdentityProvider provider) {
  switch (provider) {
    case Authentication::IdentityProvider::Apple: return "apple";
    case Authentication::IdentityProvider::Google: return "google";
    case Authentication::IdentityProvider::Guest: return "guest";
  }
  // Reached only by a value outside the enumerators, such as a cast integer. A new enumerator
  // without its own case would also end here and be sent as "guest".
  return "guest";
}

// Returns a reference, so assigning to the result changes the time-out, in seconds, for requests
// built afterwards. A value below 1 makes WebRequests keep the request's own default.
std::int32_t& WebRequestsDataProvider::TIMEOUT() {
  static std::int32_t timeout = 20;
  return timeout;
}

// Also a changeable reference. Requests already built keep their old address. A replacement must
// keep the trailing slash, because Address joins the route directly to it.
std::string& WebRequestsDataProvider::URL_BASE() {
  static std::string base = "https://backend.invalid/";
  return base;
}

// Returns everything from the first "{" to the end, without looking for the closing brace; no
// brace gives an empty text. It undoes the prefix that WebRequests::ToResult puts before an error
// body: 'Forbidden {"msg":"banned"}' becomes '{"msg":"banned"}'.
std::string WebRequestsDataProvider::ExtractJSONFromString(const std::string& text) {
  const auto at = text.find('{');
  return at == std::string::npos ? std::string() : text.substr(at);
}

// ---- Accounts and users

Async<LoginResult> WebRequestsDataProvider::SignUpByPlayerId(S path, const AuthData& authData) {
  DebugLog::Log("<color=magenta>User Sign Up using Player Id </color>");
  // The parameter is a reference that may no longer be valid once the IP lookup finishes, so the
  // continuations work on their own copy.
  const std::string route = path;
  // The request is built only when the IP address is known, so the base address, time-out and
  // idempotency key are those in force at that moment, not at the time of the call.
  return TaskUtils::GetPublicIPAddress().Then([route, authData](const std::string& ip) {
    // A guest sign-up never sends a session token.
    return WebRequests::Post(Address(route), IdentityForm(authData, ip, "linked"), Timeout(), "")
        .Then([route](const ResultData& result) {
          if (result.status == ResultType::Success) {
            // Wraps the finished result in a completed future so that Finish can be reused for the
            // parsing. Get then reads the outcome directly, which relies on a completed future
            // running its continuation at once.
            return Finish<LoginResult>(Async<ResultData>::FromValue(result), route).Get();
          }
          LoginResult out;
          // On failure the response is the error text followed by the body, so the JSON part has
          // to be cut out before it can be parsed.
          const std::string part = ExtractJSONFromString(result.response.value_or(""));
          if (!part.empty()) {
            try {
              const auto failed = FromJsonText<LoginFailedData>(part);
              // Only these two exact, lower-case words are singled out. The error then holds the
              // bare word instead of the transport's text, so a caller can tell a shut-out account
              // from an ordinary failure.
              if (failed.msg && (*failed.msg == "banned" || *failed.msg == "blocked")) {
                out.status = ResultType::Error;
                out.error = ErrorData(*failed.msg, route);
                return out;
              }
            } catch (const std::exception&) {
              // Logged but not returned: an unreadable failure body must not hide the original
              // error, which is reported below.
              DebugLog::Log("<color=red>Deserialize Error</color>");
            }
          }
          // Common ending for a failure without JSON, with JSON that does not parse, or with
          // another or no msg.
          FailWith(out, result, route);
          return out;
        });
  });
}

Async<LoginResult> WebRequestsDataProvider::LoginByPlayerId(S path, const AuthData& authData, S token) {
  DebugLog::Log("<color=magenta>User Login Email and Password </color>");
  // Both references are copied for the continuation, which runs after the IP lookup and may
  // outlive the caller's strings.
  const std::string route = path, bearer = token;
  return TaskUtils::GetPublicIPAddress().Then([route, authData, bearer](const std::string& ip) {
    auto form = IdentityForm(authData, ip, "linked");
    // The token goes out twice, as the first form field and, through Post, as the authorization
    // header. Unlike sign-up, a failed login gets no special treatment of "banned" or "blocked";
    // Finish reports the transport's error.
    form.insert(form.begin(), {"token", bearer});
    return Finish<LoginResult>(WebRequests::Post(Address(route), form, Timeout(), bearer), route);
  });
}

Async<LoginResult> WebRequestsDataProvider::SetPlayerId(S path, S token, const AuthData& authData,
                                                        S previousPlayerId, bool keepDataFromLinked) {
  DebugLog::Log("<color=magenta>Set player id (switches the user id depending on the user decision as to what data "
                "to keep.</color>");
  SetPlayerData body;
  // The body names both accounts: the id used on the device so far and the id from the sign-in
  // data. The flag below tells the backend which side's data to keep, so swapping the two ids
  // would reverse the player's choice.
  body.playerIdOnDevice = previousPlayerId;
  body.playerIdLinked = authData.playerId;
  body.keepDataFromLinked = Flag(keepDataFromLinked);
  body.unityToken = authData.accessToken;
  body.linked = ProviderText(authData.provider);
  // Put takes the token before the time-out, the other way round from the Post and Get calls here.
  return Finish<LoginResult>(WebRequests::Put(Address(path), ToJsonText(body), token, Timeout()), path,
                             Fixed("<color=green>SetPlayerId success response:</color> "));
}

Async<RefreshTokenResult> WebRequestsDataProvider::PostRefreshToken(S path, S token, const AuthData& authData) {
  DebugLog::Log("<color=magenta>Refresh Token</color>");
  // Differs from IdentityForm in two ways: the provider is sent under "provider" instead of
  // "linked", and there is no IP field, so the request needs no lookup and is sent at once.
  WebRequests::Form form = {{"playerId", authData.playerId},
                            {"unity-token", authData.accessToken},
                            {"provider", ProviderText(authData.provider)}};
  return Finish<RefreshTokenResult>(WebRequests::Post(Address(path), form, Timeout(), token), path,
                                    Fixed("<color=green>Refresh Token success response:</color> "));
}

// Compares two accounts. The ids are sent as playerId1 and playerId2 in the caller's order, and
// the order is kept in the form.
Async<UserCompareByPlayerIdResult> WebRequestsDataProvider::PostUserCompareByPlayerId(S path, S token, S playerId1,
                                                                                      S playerId2) {
  DebugLog::Log("<color=magenta>Post User Compare by Player Id</color>");
  return Finish<UserCompareByPlayerIdResult>(
      WebRequests::Post(Address(path), {{"playerId1", playerId1}, {"playerId2", playerId2}}, Timeout(), token), path);
}

Async<UserSettingsResult> WebRequestsDataProvider::GetUserSettings(S path, S token, S userId) {
  // The user id becomes the last path segment, while Finish gets the bare route. Errors therefore
  // name the route but not the user.
  DebugLog::Log("<color=magenta>Retrieve user settings from server </color>");
  return Finish<UserSettingsResult>(WebRequests::Get(Address(path, userId), Timeout(), token), path,
                                    Fixed("Retrieve user settings success"));
}

Async<UserSettingsResult> WebRequestsDataProvider::SetUserSettings(S path, S token,
                                                                   const UserSettingsData& newUserSettings) {
  DebugLog::Log("<color=yellow>Edit user settings</color>");
  // Serialized once, so that the logged text and the sent body are the same.
  const std::string body = ToJsonText(newUserSettings);
  DebugLog::Log("Body: " + body);
  const std::string route = path;
  // Does not use Finish, because that would turn an unreadable answer into "Deserialize Error".
  // There is no try here, so a caller has to be ready for both an Error status and an exception.
  return WebRequests::Put(Address(path), body, token, Timeout()).Then([route](const ResultData& result) {
    UserSettingsResult out;
    if (result.status != ResultType::Success) {
      FailWith(out, result, route);
      return out;
    }
    // An answer that cannot be read ends the call with the parse exception.
    out.userSettings = FromJsonText<UserSettingsContainer>(result.response.value_or(""));
    out.status = ResultType::Success;
    return out;
  });
}

Async<AdminSettingsResult> WebRequestsDataProvider::GetAdminSettings(S path, S token) {
  DebugLog::Log("<color=magenta>Get Admin settings</color>");
  const std::string route = path;
  // Handled by hand because the answer is a list while the result holds a single entry: the first
  // one is taken and further ones are ignored.
  return WebRequests::Get(Address(path), Timeout(), token).Then([route](const ResultData& result) {
    AdminSettingsResult out;
    if (result.status != ResultType::Success) {
      FailWith(out, result, route);
    } else {
      try {
        const auto array = FromJsonText<AdminSettingsArrayData>(result.response.value_or(""));
        // A missing list is treated like unreadable JSON, whereas a present but empty list is
        // accepted. The throw leads to the catch below.
        if (!array.adminSettings) throw WireError("no adminSettings");
        // An empty array is a success without admin settings.
        if (!array.adminSettings->empty()) out.adminSettings = array.adminSettings->front();
        out.status = ResultType::Success;
      } catch (const std::exception&) {
        FailParse(out, route);
      }
    }
    // Written for all outcomes, so this line alone does not mean that settings were received.
    DebugLog::Log("AdminSettingsResult");
    return out;
  });
}

Async<UserActionsResult> WebRequestsDataProvider::GetUserActionsByUser(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve user actions by user id from server</color>");
  // No user id is sent; the token is the only thing in the request that can tell the backend whose
  // actions are meant.
  return Finish<UserActionsResult>(WebRequests::Post(Address(path), Timeout(), token), path);
}

Async<DefaultResult> WebRequestsDataProvider::PostRateUs(S path, S token, S message) {
  DebugLog::Log("<color=magenta>Post Rate Us</color>");
  // The answer is written to the log but not parsed, so its form has no effect on the result.
  return FinishDefault(WebRequests::Post(Address(path), {{"message", message}}, Timeout(), token), path,
                       WithBody("<color=green>Post Rate Us success response:</color> "));
}

Async<DefaultResult> WebRequestsDataProvider::DeletePrivacyFrameworkAllInfo(S path, S token) {
  DebugLog::Log("<color=magenta>Delete all User info</color>");
  // Must stay with FinishDefault: WebRequests::Delete does not read the response body, so Finish
  // would have nothing to parse.
  return FinishDefault(WebRequests::Delete(Address(path), Timeout(), token), path);
}

Async<UserStatusPrivacyFrameworkResult> WebRequestsDataProvider::GetPrivacyFrameworkUserStatus(S path, S token) {
  DebugLog::Log("<color=magenta>Get Privacy Framework User Status</color>");
  // The second continuation only adds a log line and passes the result on unchanged, for failures
  // as well as successes.
  return Finish<UserStatusPrivacyFrameworkResult>(WebRequests::Get(Address(path), Timeout(), token), path)
      .Then([](const UserStatusPrivacyFrameworkResult& result) {
        DebugLog::Log("UserStatusPrivacyFrameworkResult");
        return result;
      });
}

Async<DefaultResult> WebRequestsDataProvider::PostPrivacyFrameworkCancelDeletion(S path, S token) {
  DebugLog::Log("<color=magenta>Post Privacy Framework Cancel Deletion</color>");
  return FinishDefault(WebRequests::Post(Address(path), Timeout(), token), path);
}

Async<DefaultResult> WebRequestsDataProvider::NotifyUserDisconnect(S path, S token, bool currentUser) {
  DebugLog::Log("<color=magenta>Notify User Disconnect</color>");
  // The flag is sent as text, so the backend receives currentUser=true or currentUser=false.
  return FinishDefault(WebRequests::Post(Address(path), {{"currentUser", Flag(currentUser)}}, Timeout(), token), path);
}

// ---- Cards, decks and matches

Async<CardReferencesResult> WebRequestsDataProvider::GetCardReferences(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve user cards from server </color>");
  // The fixed line shows that the answer arrived; the parse comes after it and can still fail.
  return Finish<CardReferencesResult>(WebRequests::Get(Address(path), Timeout(), token), path,
                                      Fixed("inside card references success"));
}

Async<CardRewardsResult> WebRequestsDataProvider::GetCardRewards(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve cards rewards all from server </color>");
  return Finish<CardRewardsResult>(WebRequests::Get(Address(path), Timeout(), token), path,
                                   Fixed("inside card references success"));
}

Async<CardRewardResult> WebRequestsDataProvider::GetCardRewardById(S path, S token, S id) {
  DebugLog::Log("<color=magenta>Retrieve CardReward from server</color>");
  // The caller's route must end in "/", because the encoded id is appended to it directly.
  return Finish<CardRewardResult>(WebRequests::Get(Address(path, id), Timeout(), token), path);
}

Async<CardsRequirementsResult> WebRequestsDataProvider::GetAllCardsRequirements(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve all card requirements from server </color>");
  return Finish<CardsRequirementsResult>(WebRequests::Get(Address(path), Timeout(), token), path,
                                         Fixed("GetAllCardsRequirements success"));
}

Async<CardRequirementConfigResult> WebRequestsDataProvider::GetAllCardRequirementConfig(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve all card requirement config from server </color>");
  return Finish<CardRequirementConfigResult>(WebRequests::Get(Address(path), Timeout(), token), path,
                                             Fixed("GetAllCardsRequirementConfig success"));
}

Async<LevelUpResult> WebRequestsDataProvider::LevelUpCardById(S path, S token, S id) {
  // The address gets a closing slash after the encoded id: the route "levelup/" and the id "c7"
  // give "levelup/c7/".
  DebugLog::Log("<color=magenta>Level up card by id </color>");
  // The GET itself levels the card up on the backend.
  return Finish<LevelUpResult>(WebRequests::Get(Address(path, id) + "/", Timeout(), token), path);
}

Async<GetDecksResult> WebRequestsDataProvider::GetDeckByPlayerId(S path, S token, S id) {
  DebugLog::Log("<color=magenta>Retrieve deck from server </color>");
  // Here too a slash follows the id. The log receives the complete deck answer, since WithBody
  // appends the body.
  return Finish<GetDecksResult>(WebRequests::Get(Address(path, id) + "/", Timeout(), token), path,
                                WithBody("<color=green>Get deck data success response:</color> "));
}

Async<SetDeckResult> WebRequestsDataProvider::CreateNewDeck(S path, S token, const DeckData& deckToCreate) {
  DebugLog::Log("<color=magenta>Create New Deck </color>");
  // Absent values are sent as empty fields rather than left out, so the form has the same four
  // fields for any deck. The card ids are joined without spaces, as in "c1,c2".
  WebRequests::Form form = {{"referenceCardIds", JoinComma(deckToCreate.referenceCardIds.value_or(IDataProvider::Ids{}))},
                            {"name", deckToCreate.name.value_or("")},
                            {"userId", deckToCreate.userId.value_or("")},
                            {"activeDeck", Flag(deckToCreate.activeDeck)}};
  return Finish<SetDeckResult>(WebRequests::Post(Address(path), form, Timeout(), token), path,
                               WithBody("<color=green>CreateNewDeck success response:</color> "));
}

Async<SetDeckResult> WebRequestsDataProvider::SetDeck(S path, S token, const DeckData& deckToSave) {
  DebugLog::Log("<color=yellow>Set deck (updates user deck).</color>");
  // An update sends the deck as JSON by PUT, while CreateNewDeck sends form fields by POST. The
  // body is built once, so the log shows exactly what is sent.
  const std::string body = ToJsonText(deckToSave);
  DebugLog::Log("Body: " + body);
  return Finish<SetDeckResult>(WebRequests::Put(Address(path), body, token, Timeout()), path,
                               WithBody("<color=green>SetDeck success response:</color> "));
}

Async<PrebattleResult> WebRequestsDataProvider::GetPreBattleByMatchID(S path, S token, S id) {
  DebugLog::Log("<color=magenta>Retrieve pre battle from server </color>");
  // Kept in a variable so that the logged address is the one requested.
  const std::string address = Address(path, id) + "/";
  DebugLog::Log(address);
  // The body carries the player's record with its token: it is not logged.
  return Finish<PrebattleResult>(WebRequests::Get(address, Timeout(), token), path,
                                 Fixed("<color=green>Get pre battle success response:</color> "));
}

Async<PrebattleResult> WebRequestsDataProvider::PostPreBattleByUserID(S path, S token, S matchId, S id, S arena,
                                                                      S matchType, S matchTypeDetail, S eventId,
                                                                      const Ids& userDeck) {
  DebugLog::Log("<color=magenta>Retrieve pre battle from server </color>");
  // The deck is joined with ", " here, not with the bare comma of CreateNewDeck: c1 and c2 become
  // "c1, c2", which form encoding writes as "c1%2C+c2".
  WebRequests::Form form = {{"matchId", matchId},         {"id", id},           {"arena", arena},
                            {"matchType", matchType},     {"matchTypeDetail", matchTypeDetail},
                            {"eventId", eventId},         {"userDeck", StringUtils::ListToString(userDeck)}};
  // The adjust step changes nothing and is used only for its timing: "inside success" is logged
  // after the body has parsed, the fixed line before it.
  return Finish<PrebattleResult>(WebRequests::Post(Address(path), form, Timeout(), token), path,
                                 Fixed("<color=green>Get pre battle success response:</color> "),
                                 [](PreBattleData&) { DebugLog::Log("inside success"); });
}

Async<StartMatchResult> WebRequestsDataProvider::StartNewMatch(S path, S idPhoton, S userId1, const Ids& userDeck1,
                                                               S arenaName, bool isBot, std::int32_t trophiesBot,
                                                               std::int32_t medalsBot, S type, const Text& typeDetail,
                                                               const Text& eventId, S token) {
  DebugLog::Log("<color=magenta>Start match report </color>");
  MatchData match;
  // Both lists are set to empty rather than left absent. This player's own id and deck go into the
  // single-value fields below.
  match.userIds = std::vector<std::string>{};
  match.usersDecks = std::vector<std::string>{};
  match.userId = userId1;
  // The deck is one text joined with ", ", the same form that PostPreBattleByUserID sends, and not
  // a JSON list.
  match.userDeck = StringUtils::ListToString(userDeck1);
  match.arena = arenaName;
  match.idPhoton = idPhoton;
  match.isBot = Flag(isBot);
  match.trophiesBot = trophiesBot;
  match.medalsBot = medalsBot;
  match.matchType = type;
  // The type detail and the event id may be absent and are handed over as they are; an absent
  // value is not replaced by an empty text, unlike in CreateNewDeck.
  match.matchTypeDetail = typeDetail;
  match.eventId = eventId;
  return Finish<StartMatchResult>(WebRequests::PostJson(Address(path), ToJsonText(match), Timeout(), token), path);
}

Async<EndMatchResult> WebRequestsDataProvider::EndMatch(S path, const EndMatchData& endMatchData, S token) {
  DebugLog::Log("<color=magenta>End match report </color>");
  // No success line is passed; the adjust step completes the payload before it is stored. An
  // answer without a match record is rejected there, so a successful result has a match that
  // callers can read.
  return Finish<EndMatchResult>(WebRequests::PostJson(Address(path), ToJsonText(endMatchData), Timeout(), token), path,
                                {}, [](MatchResultData& answer) {
                                  // The match record carries this match's trophies, gold and medals.
                                  if (!answer.match) throw WireError("no match record");
                                  // These values stand beside the match record in the answer and
                                  // overwrite the record's own fields. If the answer says trophies
                                  // 30, the match ends with 30 whatever it held before.
                                  answer.match->trophies = answer.trophies;
                                  answer.match->gold = answer.gold;
                                  answer.match->medalsWins = answer.medalsWins;
                                });
}

// ---- Chests

Async<OpenChestResult> WebRequestsDataProvider::OpenChest(S path, S token, S chestId, S userId) {
  // This overload names the chest and its owner in the form; the one below sends neither.
  DebugLog::Log("<color=magenta>Retrieve chest from server </color>");
  return Finish<OpenChestResult>(
      WebRequests::Post(Address(path), {{"userId", userId}, {"chestId", chestId}}, Timeout(), token), path);
}

// Sends an empty body, so only the route and the token tell the backend which chest is meant.
Async<OpenChestResult> WebRequestsDataProvider::OpenChest(S path, S token) {
  return Finish<OpenChestResult>(WebRequests::Post(Address(path), Timeout(), token), path);
}

Async<OpenChestResult> WebRequestsDataProvider::UnlockChestCycle(S path, S token) {
  DebugLog::Log("<color=magenta>Unlock chest cycle with gems</color>");
  // The explicit empty form selects the form overload, so the request carries the form
  // Content-Type header even though its body is empty. The overload without a form would send no
  // such header.
  return Finish<OpenChestResult>(WebRequests::Post(Address(path), WebRequests::Form{}, Timeout(), token), path);
}

Async<FormChestToUserResult> WebRequestsDataProvider::FormChestsToUser(S path, S token, S userId) {
  DebugLog::Log("<color=magenta>Retrieve feedback form chest and set form completed in server </color>");
  // A single POST reports the feedback form as completed and brings back the chest, so the call
  // changes state on the backend and is not a plain read.
  return Finish<FormChestToUserResult>(WebRequests::Post(Address(path), {{"userId", userId}}, Timeout(), token), path);
}

Async<ChestsRewardByArenaResult> WebRequestsDataProvider::GetChestsRewardByArena(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve chest rewards by arena from server </color>");
  return Finish<ChestsRewardByArenaResult>(WebRequests::Get(Address(path), Timeout(), token), path);
}

Async<ChestResult> WebRequestsDataProvider::GetChestById(S path, S token, S id) {
  DebugLog::Log("<color=magenta>Retrieve chest by id from server</color>");
  // The id is one encoded segment after the route, which must end in "/". An empty id would leave
  // the bare route as the address.
  return Finish<ChestResult>(WebRequests::Get(Address(path, id), Timeout(), token), path);
}

Async<ChestRewardDataResult> WebRequestsDataProvider::GetChestRewardById(S path, S token, S id) {
  DebugLog::Log("<color=magenta>Retrieve chest rewards by id from server</color>");
  return Finish<ChestRewardDataResult>(WebRequests::Get(Address(path, id), Timeout(), token), path);
}

Async<ChestRewardsDataResult> WebRequestsDataProvider::GetChestRewards(S path, S token) {
  // Only the fixed line is logged on success; the reward list itself is available through the
  // parsed result alone.
  return Finish<ChestRewardsDataResult>(WebRequests::Get(Address(path), Timeout(), token), path,
                                        Fixed("inside chest rewards success"));
}

// ---- Roads, missions and leaderboards

Async<TrophyRoadUiResult> WebRequestsDataProvider::GetArenaTrophyRoad(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve Trophy road arenas UI from server </color>");
  return Finish<TrophyRoadUiResult>(WebRequests::Get(Address(path), Timeout(), token), path);
}

Async<TrophyClaimedRewardsResult> WebRequestsDataProvider::GetTrophiesRewardsClaimed(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve Trophy road rewards claimed from server </color>");
  // The request names no player, so the token has to tell the backend whose claimed rewards are
  // asked for.
  return Finish<TrophyClaimedRewardsResult>(WebRequests::Get(Address(path), Timeout(), token), path);
}

Async<RoadUiResult> WebRequestsDataProvider::GetRoad(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve XP Road UI from server </color>");
  return Finish<RoadUiResult>(WebRequests::Get(Address(path), Timeout(), token), path);
}

Async<XpClaimedRewardsResult> WebRequestsDataProvider::GetXpRewardsClaimed(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve Xp Rewards Claimed from server </color>");
  return Finish<XpClaimedRewardsResult>(WebRequests::Get(Address(path), Timeout(), token), path);
}

Async<ClaimRewardResult> WebRequestsDataProvider::ClaimReward(S path, S token, S rewardId, S cardChoice) {
  DebugLog::Log("<color=magenta>Retrieve reward from server </color>");
  // For rewards where the player picks a card: the choice is sent even when it is empty. Use the
  // overload below to leave the field out.
  return Finish<ClaimRewardResult>(
      WebRequests::Post(Address(path), {{"rewardId", rewardId}, {"cardChoice", cardChoice}}, Timeout(), token), path);
}

Async<ClaimRewardResult> WebRequestsDataProvider::ClaimReward(S path, S token, S rewardId) {
  DebugLog::Log("<color=magenta>Post reward to server </color>");
  DebugLog::Log(path + "Path");
  DebugLog::Log(rewardId + " reward Id");
  // cardChoice is missing from this form altogether, which a backend can tell apart from an empty
  // choice.
  return Finish<ClaimRewardResult>(WebRequests::Post(Address(path), {{"rewardId", rewardId}}, Timeout(), token), path,
                                   Fixed("Post claim success"));
}

Async<ClaimRewardResult> WebRequestsDataProvider::ClaimRewardMissionRoad(S path, S token, S rewardId, S cardChoice,
                                                                         S missionRoadType) {
  DebugLog::Log("<color=magenta>Retrieve reward from server </color>");
  // Besides the reward and the card choice, the form names the mission road, so the same route can
  // serve several road types.
  WebRequests::Form form = {{"rewardId", rewardId}, {"cardChoice", cardChoice}, {"missionRoadType", missionRoadType}};
  return Finish<ClaimRewardResult>(WebRequests::Post(Address(path), form, Timeout(), token), path);
}

Async<ClaimAllResult> WebRequestsDataProvider::ClaimAllRewardMissionRoad(S path, S token, const Ids& rewardsIds,
                                                                         S missionRoadType) {
  DebugLog::Log("<color=magenta>Retrieve reward from server </color>");
  // Sent as JSON so that the ids travel as a real list instead of a joined text. The whole list
  // goes in one request and gets one status, so an Error does not say which id caused it.
  ClaimAllData body;
  body.missionRoadType = missionRoadType;
  body.rewardIds = rewardsIds;
  return Finish<ClaimAllResult>(WebRequests::PostJson(Address(path), ToJsonText(body), Timeout(), token), path);
}

Async<ClaimManyMissionsResult> WebRequestsDataProvider::ClaimManyMissionTokens(S path, S token,
                                                                               const Ids& missionsIds) {
  DebugLog::Log("<color=blue>Post several Ids missions </color>");
  // Like ClaimAllRewardMissionRoad, one request covers the whole list. An empty list is not
  // filtered out here and still causes a request.
  ClaimManyMissionsTokenData body;
  body.missionIds = missionsIds;
  return Finish<ClaimManyMissionsResult>(WebRequests::PostJson(Address(path), ToJsonText(body), Timeout(), token),
                                         path);
}

Async<DailyMissionsUiResult> WebRequestsDataProvider::GetDailyMissions(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve Daily Missions UI from server </color>");
  // The empty prefix makes the log line the response body alone.
  return Finish<DailyMissionsUiResult>(WebRequests::Get(Address(path), Timeout(), token), path, WithBody(""));
}

Async<ClaimMissionResult> WebRequestsDataProvider::PostClaimMission(S path, S token, S missionId) {
  DebugLog::Log("<color=magenta>Post Claim Mission</color>");
  // Claims a single mission by form field; ClaimManyMissionTokens takes several ids and sends
  // JSON.
  return Finish<ClaimMissionResult>(WebRequests::Post(Address(path), {{"missionId", missionId}}, Timeout(), token),
                                    path, Fixed("<color=green>Post Claim success response:</color> "));
}

Async<LeaderboardUiResult> WebRequestsDataProvider::GetLeaderboardUi(S path, S token, S userId) {
  DebugLog::Log("<color=magenta>Retrieve Leaderboard UI from server</color>");
  // The user id selects the leaderboard view through the path, and the token is still sent as the
  // authorization header.
  return Finish<LeaderboardUiResult>(WebRequests::Get(Address(path, userId), Timeout(), token), path);
}

// The unnamed last parameter is accepted but not sent: unlike GetLeaderboardUi, this request goes
// to the bare route, so different user ids give the same address.
Async<LeaderboardRewardsUiResult> WebRequestsDataProvider::GetLeaderboardRewardsUi(S path, S token, S) {
  DebugLog::Log("<color=magenta>Retrieve Leaderboard UI from server</color>");
  return Finish<LeaderboardRewardsUiResult>(WebRequests::Get(Address(path), Timeout(), token), path);
}

Async<LeaderboardClaimedUiResult> WebRequestsDataProvider::ClaimLeaderboardRewards(S path, S token) {
  // No reward ids are sent; the claim depends on the route and the token alone.
  return Finish<LeaderboardClaimedUiResult>(WebRequests::Post(Address(path), Timeout(), token), path);
}

// ---- Shop, purchases and events

Async<InAppPurchasesResult> WebRequestsDataProvider::PostInAppPurchases(S path, S token) {
  DebugLog::Log("<color=magenta>Retrieve in app purchases from server </color>");
  // A slash is added here, so the caller's route must come without one: "purchases" becomes
  // "purchases/".
  return Finish<InAppPurchasesResult>(WebRequests::Post(Address(path) + "/", Timeout(), token), path,
                                      WithBody("<color=green>Post In App Purchases data success response:</color> "));
}

Async<PurchaseReloadResult> WebRequestsDataProvider::PostPurchaseReload(S path, S token) {
  DebugLog::Log("<color=magenta>Send purchases reload to server</color>");
  // Has no fields. The full answer is logged before it is parsed, so it can be read in the log
  // even if parsing fails.
  return Finish<PurchaseReloadResult>(WebRequests::Post(Address(path), Timeout(), token), path,
                                      WithBody("<color=green>Purchases reload data success response:</color> "));
}

Async<InAppPurchaseResult> WebRequestsDataProvider::GetInAppPurchaseById(S path, S token, S id) {
  DebugLog::Log("<color=magenta>Retrieve InAppPurchase from server</color>");
  return Finish<InAppPurchaseResult>(WebRequests::Get(Address(path, id), Timeout(), token), path);
}

Async<PurchaseConfirmationResult> WebRequestsDataProvider::PostPurchaseConfirmation(S path, S token, S id, S store,
                                                                                    S receipt, S userPurchaseId) {
  DebugLog::Log("<color=magenta>Send purchases confirmation to server</color>");
  // Form encoding matters for the receipt: a "+" in it is sent as "%2B", since a bare "+" would be
  // read back as a space. All four values are sent as given, including empty ones.
  WebRequests::Form form = {
      {"inAppPurchaseId", id}, {"store", store}, {"receipt", receipt}, {"userPurchaseId", userPurchaseId}};
  // Logs a fixed text only, so the purchase answer does not appear in this success line.
  return Finish<PurchaseConfirmationResult>(WebRequests::Post(Address(path), form, Timeout(), token), path,
                                            Fixed("<color=green>Send purchases data success response:</color> "));
}

Async<EventsUiResult> WebRequestsDataProvider::GetEventsUi(S path, S token, S userId) {
  DebugLog::Log("<color=magenta>Retrieve Events UI from server </color>");
  // As with the daily missions, the empty prefix logs the body by itself.
  return Finish<EventsUiResult>(WebRequests::Get(Address(path, userId), Timeout(), token), path, WithBody(""));
}

Async<PlaySummonResult> WebRequestsDataProvider::PostPlaySummon(S path, S token, S eventId, std::int32_t playAmount) {
  DebugLog::Log("<color=magenta>Post Play Summon</color>");
  // The event id sits in the middle of the address: the route "events/" and the id "e 1" give
  // "events/e%201/summon". The amount is written as decimal text, so 10 is sent as playAmount=10.
  return Finish<PlaySummonResult>(WebRequests::Post(Address(path, eventId) + "/summon",
                                                    {{"playAmount", std::to_string(playAmount)}}, Timeout(), token),
                                  path, Fixed("<color=green>Play Summon success response:</color> "));
}

}  // namespace backend
