/*
 * Turns game events into named events for the app-analytics SDK. Handlers build a parameter list
 * with the small helpers and the shared formatters and pass it to LogEvent; arguments that are not
 * sent stay unnamed in the signatures. InitAnalytics starts a dependency check whose callback
 * enables collection and raises the flag that IsInitialized reads. The handlers do not look at
 * that flag, so an event raised before the check completes still goes straight to the SDK.
 */
#include "client/analytics/providers/AppAnalyticsService.h"

#include "client/analytics/providers/AnalyticsFormat.h"
#include "client/analytics/providers/AnalyticsSdks.h"

namespace client {
namespace {

using appanalytics::Parameter;
namespace fmt = AnalyticsFormat;

Parameter Text(const char* name, std::string value) { return Parameter{name, std::move(value)}; }
// Numbers travel as decimal text: Int("Lives", 3) makes a parameter holding the string "3".
Parameter Int(const char* name, std::int32_t value) { return Parameter{name, std::to_string(value)}; }

appanalytics::ConsentStatus Status(bool granted) {
  return granted ? appanalytics::ConsentStatus::Granted : appanalytics::ConsentStatus::Denied;
}

}  // namespace

// Takes both SDKs from the process's set and builds that set if nobody has yet, so
// AnalyticsSdks::Configure must run before this constructor for its settings to count.
AppAnalyticsService::AppAnalyticsService() {
  const auto sdks = AnalyticsSdks::Get();
  sdk_ = sdks->AppAnalytics;
  crashReporting_ = sdks->CrashReport;
}

AppAnalyticsService::AppAnalyticsService(std::shared_ptr<appanalytics::AppAnalyticsSdk> sdk,
                                         std::shared_ptr<crashreport::CrashReportSdk> crashReporting)
    : sdk_(std::move(sdk)), crashReporting_(std::move(crashReporting)) {}

void AppAnalyticsService::InitAnalytics() {
  // Cleared first, so that after a repeated call IsInitialized reads false until the new check
  // completes.
  isInitialized_->store(false);
  // The check completes on the SDK's thread; whatever it says, collection starts.
  sdk_->CheckAndFixDependenciesAsync([sdk = sdk_, crash = crashReporting_, flag = isInitialized_](
                                         appanalytics::DependencyStatus status) {
    // The callback holds its own shared pointers and not this, so it can still run after the
    // service is destroyed. Uncaught exceptions are reported as fatal only when the dependencies
    // are available and a crash SDK was given.
    if (status == appanalytics::DependencyStatus::Available) {
      sdk->TakeDefaultInstance();
      if (crash) crash->SetReportUncaughtExceptionsAsFatal(true);
    }
    sdk->SetAnalyticsCollectionEnabled(true);
    // Stored last, so a thread that reads true knows the call that enables collection has already
    // been made.
    flag->store(true);
  });
}

void AppAnalyticsService::SetUserId(const std::string& userId) { sdk_->SetUserId(userId); }

void AppAnalyticsService::SetConsent(const ConsentMode& consent) {
  using appanalytics::ConsentType;
  // Each call passes all four types, so a withdrawn choice is sent as Denied and does not keep its
  // former value.
  sdk_->SetConsent({{ConsentType::AnalyticsStorage, Status(consent.AnalyticsStorage)},
                    {ConsentType::AdStorage, Status(consent.AdStorage)},
                    {ConsentType::AdUserData, Status(consent.AdUserData)},
                    {ConsentType::AdPersonalization, Status(consent.AdPersonalization)}});
}

void AppAnalyticsService::EventAppOpen(const client::EventAppOpen& event) {
  sdk_->LogEvent("app_open", {Text("OpenDate", fmt::SpanishDateTime(event.dateTime))});
}

// All three arguments have the same type, so a swapped pair would still compile. The signature has
// winrate before gamesPlayed, while the event lists them the other way round.
void AppAnalyticsService::EventAppClose(std::int32_t openTime, std::int32_t winrate, std::int32_t gamesPlayed) {
  sdk_->LogEvent("event_app_close",
                 {Int("OpenTime", openTime), Int("GamesPlayed", gamesPlayed), Int("WinRate", winrate)});
}

// The win rate goes through the general float form here, so 62.5 is sent as "62.5", while
// event_app_close sends WinRate as a whole number. The flags become "true" or "false".
void AppAnalyticsService::EventFinishStage(const EventMatchEnd& event) {
  sdk_->LogEvent("level_end", {Text("MatchId", event.matchId), Text("Terrain", event.terrainName),
                               Text("Stage", event.stageName), Text("WaveBalance", event.waveBalance),
                               Int("EndWave", event.endWave), Text("Reason", event.reason), Int("Lives", event.lives),
                               Int("MatchDuration", event.matchDuration), Text("WinRate", fmt::General(event.winRate())),
                               Int("GamesPlayed", event.gamesPlayed()), Text("VsBot", fmt::Flag(event.vsBot)),
                               Text("BossDefeated", fmt::Flag(event.bossDefeated))});
}

void AppAnalyticsService::EventFirstRun() { sdk_->LogEvent("event_first_run"); }

void AppAnalyticsService::EventStageDraw(const std::string& matchId) {
  sdk_->LogEvent("event_stage_draw", {Text("MatchId", matchId)});
}

// The match id, the user level and the available cards are not sent, so level_start cannot be
// matched to its level_end by MatchId. An average deck level of 3.25 is sent as "3.25".
void AppAnalyticsService::EventStartStage(const std::string&, const std::string& terrain, const std::string& stage,
                                          const std::string& waveName, bool vsBot, float deckLvl, std::int32_t coins,
                                          std::int32_t, const std::vector<std::string>&) {
  sdk_->LogEvent("level_start", {Text("Terrain", terrain), Text("Stage", stage), Text("WaveBalance", waveName),
                                 Text("VsBot", fmt::Flag(vsBot)), Text("AverageDeckLevel", fmt::General(deckLvl)),
                                 Int("Coins", coins)});
}

void AppAnalyticsService::EventQuitStage(const std::string& matchId, const std::string& terrain,
                                         const std::string& stage) {
  sdk_->LogEvent("event_quit_stage", {Text("MatchId", matchId), Text("Terrain", terrain), Text("Stage", stage)});
}

void AppAnalyticsService::EventReconnectStage(const std::string& matchId, const std::string& terrain,
                                              const std::string& stage) {
  sdk_->LogEvent("event_reconnect_stage", {Text("MatchId", matchId), Text("Terrain", terrain), Text("Stage", stage)});
}

void AppAnalyticsService::LogEquipped(const std::string& use, const char* kind, const std::string& terrain,
                                      const std::string& stage, std::int32_t level, const std::string& name,
                                      bool localPlayer) {
  // Equipment of the other player is dropped here, for powers, towers and heroes alike.
  if (!localPlayer) return;
  // The event name is joined from use and kind, and the capitalised kind names the parameter. With
  // use "equip" and kind "power", the event is event_equip_power and the card name goes under
  // "Power".
  std::string event = "event_" + use + "_";
  std::string parameter(kind);
  event += parameter;
  // Plain ASCII arithmetic moves the first letter to upper case: 'p' is 112, and 112 - 97 + 65 is
  // 80, which is 'P'.
  parameter[0] = static_cast<char>(parameter[0] - 'a' + 'A');
  sdk_->LogEvent(event, {Text("Terrain", terrain), Text("Stage", stage), Int("LevelCard", level),
                         Parameter{parameter, name}});
}

void AppAnalyticsService::EventEquippedPower(const std::string& use, const std::string& terrain,
                                             const std::string& stage, std::int32_t level, const std::string& name,
                                             std::int32_t, bool localPlayer) {
  LogEquipped(use, "power", terrain, stage, level, name, localPlayer);
}

void AppAnalyticsService::EventEquippedTower(const std::string& use, const std::string& terrain,
                                             const std::string& stage, std::int32_t level, const std::string& name,
                                             std::int32_t, bool localPlayer) {
  LogEquipped(use, "tower", terrain, stage, level, name, localPlayer);
}

void AppAnalyticsService::EventEquippedHero(const std::string& use, const std::string& terrain,
                                            const std::string& stage, std::int32_t level, const std::string& name,
                                            bool localPlayer) {
  LogEquipped(use, "hero", terrain, stage, level, name, localPlayer);
}

void AppAnalyticsService::EventSelectedModifier(const std::string& terrain, const std::string& stage,
                                                std::int32_t level, const std::string& name) {
  sdk_->LogEvent("event_selected_modifier",
                 {Text("Terrain", terrain), Text("Stage", stage), Int("LevelModifier", level), Text("Modifier", name)});
}

// The step name is itself the event name and carries no parameters, so each distinct step shows up
// as an event of its own.
void AppAnalyticsService::EventFTUE(const std::string& stepName) { sdk_->LogEvent(stepName); }

void AppAnalyticsService::EventDeckTutorial(std::int32_t matchesWon) {
  // The one parameter here built from a 64-bit integer and not from text; the cast selects that
  // type explicitly.
  sdk_->LogEvent("event_deck_tutorial", {Parameter{"MatchesWon", static_cast<std::int64_t>(matchesWon)}});
}

void AppAnalyticsService::EventFinishStageCard(const std::string& cardName, bool win, std::int32_t levelCard,
                                               std::int32_t gamesPlayed, std::int32_t matchWins) {
  sdk_->LogEvent("level_end_card", {Text("Card", cardName), Text("Win", fmt::Flag(win)), Int("LevelCard", levelCard),
                                    Int("GamesPlayed", gamesPlayed), Int("MatchWins", matchWins)});
}

// Sent without a stage or match id, so the event tells only which modifier was in play and whether
// the match was won.
void AppAnalyticsService::EventFinishStageModifier(const std::string& modifierName, bool win) {
  sdk_->LogEvent("level_end_modifier", {Text("Modifier", modifierName), Text("Win", fmt::Flag(win))});
}

void AppAnalyticsService::EventOnTenMatchesGoal() { sdk_->LogEvent("event_ten_matches_goal"); }

void AppAnalyticsService::EventBuildTower(const std::string& cardName, const std::string& stage,
                                          std::int32_t gamesPlayed, std::int32_t matchWins) {
  sdk_->LogEvent("level_end_build_tower", {Text("Card", cardName), Text("Stage", stage),
                                           Int("GamesPlayed", gamesPlayed), Int("MatchWins", matchWins)});
}

// Records only that an opinion was sent; its text is not passed to the SDK.
void AppAnalyticsService::EventSendOpinion(const std::string&) { sdk_->LogEvent("event_opinion"); }

}  // namespace client
