/*
 * Watches the default runner's match once per frame and turns its gameplay state into at most one
 * start and one end report per runner id. Update decides when to send, using the two sent flags;
 * the Send methods gather the deck, arena and match details and hand the backend call to
 * InvokeWithRetry. The end report's success callback, or the end step itself when nothing is
 * posted, leads back to the main scene.
 */
#include "client/app/StandInMatchReports.h"

#include <vector>

#include "client/app/Game.h"
#include "client/app/Services.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/MatchDataManager.h"
#include "client/match/ClientEvents.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchGame.h"
#include "client/session/MatchManager.h"
#include "client/session/StagesManager.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

namespace {

// The reference card ids of the selected deck, else of slot 0 (which becomes the selected one).
std::optional<std::vector<std::string>> SelectedDeckCards() {
  backend::CardsDataManager* cards = backend::CardsDataManager::Instance();
  if (cards == nullptr) return std::nullopt;
  auto deck = cards->GetDeck(cards->GetSelectedDeckSlot());
  if (!deck) {
    deck = cards->GetDeck(0);
    if (deck) cards->SetSelectedDeckSlot(0);
  }
  if (!deck) return std::nullopt;
  // A deck without card ids yields an empty list, not nullopt, so callers still treat it as a
  // deck.
  return deck->referenceCardIds.value_or(std::vector<std::string>{});
}

std::string Joined(const std::vector<std::string>& ids) {
  std::string text;
  // The separator goes in only once text has content: "a" and "b" give "a, b".
  for (const auto& id : ids) text += (text.empty() ? "" : ", ") + id;
  return text;
}

std::string CurrentArenaId() {
  const Services* services = Game::Services();
  return services != nullptr && services->StagesManager != nullptr ? services->StagesManager->GetCurrentArenaId() : std::string();
}

bool InTrainingArena() {
  const Services* services = Game::Services();
  return services != nullptr && services->StagesManager != nullptr && services->StagesManager->IsTrainingArena();
}

}  // namespace

void StandInMatchReports::Update() {
  auto* runner = dynamic_cast<MatchRunner*>(lockstep::SessionRunnerBase::Default());
  lockstep::Session<MatchGame>* session = runner != nullptr ? runner->GameSession() : nullptr;
  // GameSession is asked of the runner first, so a non-null session also proves that runner is
  // non-null. The local player list must not be empty because the end report takes its front
  // element.
  if (session == nullptr || runner->Session() == nullptr || runner->Session()->LocalPlayers().empty()) return;
  // A new runner id means a new match, so the flags and the reason start over; without this the
  // second match would send nothing.
  if (runner->Id() != runnerId_) {
    runnerId_ = runner->Id();
    startSent_ = endSent_ = false;
    reason_.clear();
  }
  session->CatchUp();
  auto& entities = const_cast<lockstep::EntityStore&>(session->VerifiedFrame().Entities());
  const auto* gameplay = entities.TryGetSingleton<sim::Gameplay>();
  if (gameplay == nullptr) return;
  using State = sim::EGameplayState;
  if (!startSent_ && (gameplay->State == State::Match || gameplay->State == State::WaveModifierSelection)) {
    // Set before the call, so a start report that returns early, as for a debug match, is not
    // tried again on the next frame.
    startSent_ = true;
    SendStartReport();
  }
  // Does not depend on startSent_: a match first seen in MatchEnd sends its end report without a
  // start report.
  if (!endSent_ && (gameplay->State == State::MatchEnd || gameplay->State == State::Deactivate)) {
    endSent_ = true;
    // The relay's slot in a room match; a local match's human plays the first player.
    SendEndReport(gameplay->Result.Winner, runner->Session()->LocalPlayers().front());
    ClientEvents::Instance()->EventMatchEnded.Emit();
  }
}

void StandInMatchReports::SendStartReport() {
  const auto info = GameplayInfo::Current();
  // A reconnecting player is back in a match already under way, so no new start is reported.
  if (!info || info->IsDebugMatch || info->IsReconnecting) return;
  const auto deck = SelectedDeckCards();
  if (!deck) {
    engine::Logger::LogError("NULL deck on start match");
    return;
  }
  const bool vsBot = info->StartParams.RuntimeConfig != nullptr && info->StartParams.RuntimeConfig->PlayVersusBot;
  const bool event = info->GameMatchSetting.eventType != sim::EInGameEvent::NONE;
  const std::string matchType = event ? "EVENT" : "TROPHYROAD";
  backend::Text detail;
  // Any event other than ONSLAUGHT is reported as COINFARM; outside events the detail stays empty.
  if (event) detail = info->GameMatchSetting.eventType == sim::EInGameEvent::ONSLAUGHT ? "ONSLAUGHT" : "COINFARM";
  const backend::Text eventId = info->GameMatchSetting.eventId.empty() ? backend::Text{} : backend::Text{info->GameMatchSetting.eventId};
  const std::string matchId = info->MatchId, arena = CurrentArenaId();
  const std::int32_t trophies = info->BotTrophies, medals = info->BotMedals;
  engine::Logger::Log("StandInMatchReports: start report of match " + matchId);
  backend::DataManagerUtils::InvokeWithRetry(
      [=] {
        // The captures are copies and do not include this component, so a later retry needs
        // neither it nor info to be alive.
        return backend::MatchDataManager::Instance()->StartNewMatch(matchId, *deck, arena, vsBot, trophies, medals, matchType, detail,
                                                                    eventId);
      },
      nullptr, nullptr, -1, true, false);
}

void StandInMatchReports::SendEndReport(std::int32_t winner, std::int32_t localPlayer) {
  const auto info = GameplayInfo::Current();
  // A negative winner is a draw. For local player 1, winner 1 gives "Win", winner 0 gives "Loose"
  // and winner -1 gives "Draw".
  reason_ = winner < 0 ? "Draw" : winner == localPlayer ? "Win" : "Loose";
  engine::Logger::Log("StandInMatchReports: end report, " + reason_);
  // Nothing is posted here, so no success callback will come and the return to the main scene has
  // to be made directly.
  if (!info || info->IsDebugMatch) {
    if (Game::Services() != nullptr && Game::Services()->MatchManager != nullptr) Game::Services()->MatchManager->QuitToMainScene();
    return;
  }
  backend::EndMatchData report;
  report.userId = backend::DataManagerBase::GetUserId();
  // Unlike the start report, the end report still goes out without a deck and just leaves userDeck
  // unset.
  if (const auto deck = SelectedDeckCards()) report.userDeck = Joined(*deck);
  report.arena = CurrentArenaId();
  report.idPhoton = info->MatchId;
  // A draw is reported as "false", the same as a loss.
  report.win = reason_ == "Win" ? "true" : "false";
  report.isTutorial = InTrainingArena();
  backend::DataManagerUtils::InvokeWithRetry(
      [report] { return backend::MatchDataManager::Instance()->EndMatch(report); },
      [](const backend::EndMatchResult&) {
        if (Game::Services() != nullptr && Game::Services()->MatchManager != nullptr) Game::Services()->MatchManager->QuitToMainScene();
      },
      nullptr, -1, true, false);
}

}  // namespace client
