/*
 * Drives the match HUD from two sources: the gameplay state polled in OnUpdate, and the simulation
 * events hooked up in Subscribe. A changed predicted state goes through SetGameplayState, which
 * switches the views and sends the start report. An ended state only arms a wait, and the end is
 * handled once the verified frame agrees. From there SendAnalyticsOnFinish fills the outcome,
 * medals and result facts, SendEndReport posts them, and MatchEnded brings up the cinematic and
 * result screen. Initialize must run before updates, and Deinitialize undoes its links to the
 * camera, cinematic and event sources.
 */
#include "client/session/GameUI.h"

#include <utility>

#include <fmt/format.h>
#include <vector>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/MatchDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/localization/Localization.h"
#include "client/match/CameraSystem.h"
#include "client/shell/MainCamera.h"
#include "client/match/CinematicMatchEnded.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/GameHudView.h"
#include "client/match/GameMessageView.h"
#include "client/match/IngameSystems.h"
#include "client/match/MatchExit.h"
#include "client/match/ScreenFitting.h"
#include "client/match/VersusView.h"
#include "client/match/VeyBehaviour.h"
#include "client/match/ViewLooks.h"
#include "client/match/VictoryDefeatView.h"
#include "client/match/WaveModifierPicker.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchAnalyticsFacts.h"
#include "client/session/SessionServices.h"
#include "client/session/StagesManager.h"
#include "client/session/StandInMatchServices.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"

namespace client {

namespace {

using State = sim::EGameplayState;

// Deactivate counts as an end too, so an update that first sees the state after MatchEnd has
// passed still takes the end path.
bool IsEnd(State state) { return state == State::MatchEnd || state == State::Deactivate; }

// Accepts a null frame and passes the null on, so callers need a single check for "no frame" and
// "no gameplay in it".
const sim::Gameplay* GameplayOf(const sim::Frame* frame) { return frame == nullptr ? nullptr : sim::Gameplay::Instance(*frame); }

bool IsLocal(lockstep::PlayerIndex player) { return player.Index() == Entities::LocalPlayer; }

// The separator depends on the text so far being empty: {"a", "b"} gives "a, b", and an empty list
// gives an empty string.
std::string Joined(const std::vector<std::string>& ids) {
  std::string text;
  for (const auto& id : ids) text += (text.empty() ? "" : ", ") + id;
  return text;
}

std::string CurrentArenaId() {
  const StagesManager* stages = SessionService<StagesManager>();
  return stages != nullptr ? stages->GetCurrentArenaId() : std::string();
}

// Without a StagesManager the match counts as a normal one, which leaves medals enabled in
// ComputeMedals.
bool InTrainingArena() {
  const StagesManager* stages = SessionService<StagesManager>();
  return stages != nullptr && stages->IsTrainingArena();
}

}  // namespace

// One set of hooks serves the whole process, made at the first call. A hook has to be set before
// the match end is handled, because it is read at that moment.
GameUIHooks& GameUIHooks::Get() {
  static GameUIHooks hooks;
  return hooks;
}

// The event handlers capture a raw `this`, so none may outlive the object. After an earlier
// Deinitialize or OnDestroy this call does nothing.
GameUI::~GameUI() { Unsubscribe(); }

// Puts the HUD into its resting look until Initialize: the message, HUD and picker are hidden and
// the canvas is off, so nothing shows before a scene is ready.
void GameUI::Awake() {
  if (GameMessageView* view = message.Get()) view->Hide(false);
  if (GameHudView* hud = gameHud.Get()) hud->Hide(true);
  if (WaveModifierPickerView* picker = waveModifierPicker.Get()) picker->Owner()->SetActive(false);
  if (engine::Canvas* c = canvas.Get()) c->SetEnabled(false);
  _completeTutorial = true;
  _inputDisabled = false;
}

void GameUI::OnDestroy() {
  Unsubscribe();
  SingletonSimulationBehaviour<GameUI>::OnDestroy();
}

void GameUI::Initialize(Scene& scene) {
  if (useRenderTextureOptimization) {
    engine::Logger::LogWarning("GameUI: the world is not frozen into a picture at the end (no render targets); the option is ignored");
  }
  // The camera is assigned before the canvas is enabled, so the canvas does not come on without
  // its world camera when a main camera exists.
  if (engine::Canvas* c = canvas.Get()) {
    if (const MainCamera* main = MainCamera::Instance()) c->worldCamera = main->Camera();
    c->SetEnabled(true);
  }
  Subscribe();
  ingameAnalytics_.Initialize(ClientEvents::Instance());
  // The camera fits the board into the part of the screen the HUD leaves free.
  if (CameraSystem* camera = engine::Engine::Get().FindObjectOfType<CameraSystem>(); camera != nullptr && safeArea) camera->hudSafeArea = safeArea.Get();
  if (GameHudView* hud = gameHud.Get()) hud->OnInitialize(scene);
  if (VictoryDefeatView* result = victoryDefeat.Get()) result->OnInitialize(scene, this);
  if (VersusView* intro = versus.Get()) intro->OnInitialize(scene);
  if (CinematicMatchEnded* cinematic = cinematicMatchEnded.Get()) cinematic->host = this;
  // Arms the one-time start report and end handling again. SendStartStageData clears the first
  // flag, and OnUpdate sets the second when the verified end arrives.
  _isStartStage = true;
  _isEndStage = false;
  awaitingVerifiedEnd_ = false;
  // The gradient behind the result screen draws over the HUD canvas.
  if (engine::Canvas* gradient = blackGradientCanvas.Get(); gradient != nullptr && canvas) gradient->sortingOrder = canvas->sortingOrder + 1;
}

void GameUI::Deinitialize() {
  ingameAnalytics_.Deinitialize();
  Unsubscribe();
  // The safe area is cleared only if the camera still points at this HUD's own; one set by another
  // HUD in the meantime is left alone. The cinematic's host below follows the same rule.
  if (CameraSystem* camera = engine::Engine::Get().FindObjectOfType<CameraSystem>();
      camera != nullptr && safeArea && camera->hudSafeArea == safeArea.Get()) {
    camera->hudSafeArea = nullptr;
  }
  if (GameHudView* hud = gameHud.Get()) hud->OnDeinitialize();
  if (VictoryDefeatView* result = victoryDefeat.Get()) result->Deinitialize();
  if (VersusView* intro = versus.Get()) intro->Deinitialize();
  if (CinematicMatchEnded* cinematic = cinematicMatchEnded.Get(); cinematic != nullptr && cinematic->host == this) cinematic->host = nullptr;
}

// Handlers are registered under `this` as owner, which lets Unsubscribe drop them with one call.
// The flag makes a repeated call harmless; without it each handler would be registered twice and
// react twice to an event.
void GameUI::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  auto& events = lockstep::EventDispatcher::Default();
  events.Subscribe<sim::EventGoldTimerStart>(this, [this](const sim::EventGoldTimerStart& e) {
    if (GameHudView* hud = gameHud.Get(); hud != nullptr && IsLocal(e.Player)) hud->SetGoldGlow(true);
  });
  events.Subscribe<sim::EventGoldTimerReward>(this, [this](const sim::EventGoldTimerReward& e) {
    if (GameHudView* hud = gameHud.Get(); hud != nullptr && IsLocal(e.Player)) hud->PlayGoldGlow();
  });
  events.Subscribe<sim::EventGoldTimerEnd>(this, [this](const sim::EventGoldTimerEnd& e) {
    if (GameHudView* hud = gameHud.Get(); hud != nullptr && IsLocal(e.Player)) hud->SetGoldGlow(false);
  });
  // The hurry-up bar concerns the player named by the event, so the other side's onslaught shows
  // nothing here.
  events.Subscribe<sim::EventEndWaveOnslaughtStart>(this, [this](const sim::EventEndWaveOnslaughtStart& e) {
    GameMessageView* view = message.Get();
    if (view == nullptr || !IsLocal(e.player)) return;
    view->ShowCountdownBar(Localization::GetLocalizedString("GAME_MSG_HURRY_UP"), countdownSpeed, e.Time.ToFloat(), MessageSize::Medium);
  });
  // The player whose time ran out loses the wave. If that is the local player the argument is
  // false and the "lost" text shows; otherwise the "won" text shows.
  events.Subscribe<sim::EventOnslaughtTimeOut>(this, [this](const sim::EventOnslaughtTimeOut& e) { ShowEndWaveMessage(!IsLocal(e.player)); });
  events.Subscribe<sim::EventNextWaveStart>(this, [](const sim::EventNextWaveStart&) {
    const std::optional<sim::WaveManager> waves = VeyBehaviour::GetWaveManager();
    // The index counts from zero, so 5 is the sixth wave. Other waves leave before the player
    // lookup, which keeps the error below from being logged on each wave.
    if (!waves || waves->CurrentWaveIndex != 5) return;
    const sim::Frame* frame = VeyBehaviour::Frame();
    const sim::Player* local =
        frame == nullptr || Entities::LocalPlayer < 0 ? nullptr : sim::Player::Instance(*frame, lockstep::PlayerIndex::FromIndex(Entities::LocalPlayer));
    if (local == nullptr) {
      backend::AnalyticsBridge::LogError("OnWaveStart SetLivesAtSixthWave (LocalPlayer invalid)");
      return;
    }
    if (AnalyticsDataCollector* collector = AnalyticsDataCollector::Find()) collector->SetLivesAtSixthWave(local->Lives);
  });
  // The match id comes from the current GameplayInfo, so a wave end without one is not recorded.
  events.Subscribe<sim::EventWaveEnd>(this, [this](const sim::EventWaveEnd& e) {
    if (const auto info = GameplayInfo::Current()) ingameAnalytics_.OnWaveEnd(e.WaveNumber, info->MatchId);
  });
  events.Subscribe<sim::EventWaveCreepEscaped>(this, [this](const sim::EventWaveCreepEscaped& e) {
    if (const sim::Frame* frame = VeyBehaviour::Frame()) {
      // EscapedCreepName decides whether the escape is of interest for the local player; an empty
      // answer records nothing.
      if (const auto name = IngameAnalyticsSystem::EscapedCreepName(*frame, e.Entity, Entities::LocalPlayer)) ingameAnalytics_.OnCreepEscaped(*name);
    }
  });
  events.Subscribe<sim::EventOnWaveModifierSelected>(this, [this](const sim::EventOnWaveModifierSelected& e) {
    if (const sim::Frame* frame = VeyBehaviour::Frame()) {
      ingameAnalytics_.OnWaveModifierSelected(*frame, e.EventData, Entities::LocalPlayer, ViewAssets::For(frame->Assets()));
    }
  });
  if (ClientEvents* hub = ClientEvents::Instance()) {
    hub->EventWaveModifierSelectionCompleted.Connect(Signal<>::Bind(this, &GameUI::OnWaveModifierSelectionCompleted));
  }
}

// Called from Deinitialize, OnDestroy and the destructor, in whichever order they come. The flag
// is cleared first, so only the first call after a Subscribe does work.
void GameUI::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  lockstep::EventDispatcher::Default().Unsubscribe(this);
  // The hub may be gone with its scene first; a live one is found without being made again.
  if (engine::Engine* engine = engine::Engine::Current()) {
    if (ClientEvents* hub = engine->FindObjectOfType<ClientEvents>(true)) {
      // Disconnect is given a binding built from the same object and method as in Subscribe, since
      // no connection handle is kept. Change both places together.
      hub->EventWaveModifierSelectionCompleted.Disconnect(Signal<>::Bind(this, &GameUI::OnWaveModifierSelectionCompleted));
    }
  }
}

// The waiting text belongs to the selection phase only. If the state has already moved on, for
// example to the countdown, a late completion must not cover the newer message.
void GameUI::OnWaveModifierSelectionCompleted() {
  if (_state == State::WaveModifierSelection) ShowWaitingMessage();
}

// The predicted state is compared with the last one seen, so SetGameplayState runs once per change
// and not per frame. A rollback can bring an earlier state back and run it again, e.g. Match,
// MatchEnd, Match, MatchEnd. What must happen once is therefore guarded by its own flag.
void GameUI::OnUpdate(SceneContext& context) {
  if (GameHudView* hud = gameHud.Get()) hud->OnUpdate(context);
  const sim::Frame* predicted = context.PredictedFrame<const sim::Frame>();
  const sim::Gameplay* gameplay = GameplayOf(predicted);
  if (gameplay != nullptr && gameplay->State != _state) SetGameplayState(gameplay->State, *predicted);
  // This check comes after the state change above, so an end predicted in this update can be
  // confirmed in the same update.
  if (!awaitingVerifiedEnd_ || _isEndStage) return;
  if (!IsEnd(_state)) {
    // A rollback took the predicted end back.
    awaitingVerifiedEnd_ = false;
    return;
  }
  // The verified frame can lag behind the predicted one, so this part may run for several updates
  // before it finds an ended state there.
  const sim::Frame* verified = context.Session != nullptr ? context.Session->VerifiedFrame<const sim::Frame>() : nullptr;
  const sim::Gameplay* ended = GameplayOf(verified);
  if (ended == nullptr || !IsEnd(ended->State)) return;
  awaitingVerifiedEnd_ = false;
  // Set before the reports go out. From here on neither a later update nor a new predicted end can
  // start a second end report.
  _isEndStage = true;
  SendAnalyticsOnFinish(*verified);
  MatchAudio::StopMusicRequested().Emit(1.0f);
  // Emitted after SendAnalyticsOnFinish, so listeners already find Outcome() filled.
  if (ClientEvents* hub = ClientEvents::Instance()) hub->EventMatchEnded.Emit();
}

// Applies the view changes for a newly predicted state. The new state is stored first, because
// OnUpdate tests `_state` right after this returns.
void GameUI::SetGameplayState(sim::EGameplayState state, const sim::Frame& frame) {
  _state = state;
  GameMessageView* view = message.Get();
  // A message from the previous phase is cleared, except on entering Match: the wave text that
  // follows a countdown may still be on screen and should finish there.
  if (state != State::Match && state != State::None && view != nullptr) view->Hide(true);
  GameHudView* hud = gameHud.Get();
  switch (state) {
    case State::Warmup:
      // The intro plays once. If a rollback returns to Warmup, the flag keeps it from starting
      // again.
      if (!_versusShown) {
        if (VersusView* intro = versus.Get()) intro->Show();
      }
      _versusShown = true;
      break;
    case State::Match:
      if (hud != nullptr) hud->Show();
      // A match can reach either Match or WaveModifierSelection first, so both cases try to send
      // the start report and the flag lets only one succeed.
      if (_isStartStage) SendStartStageData(frame);
      break;
    case State::MatchEnd:
    case State::Deactivate:
      // Only the wait is armed here, since a predicted end may be taken back; OnUpdate does the
      // real work.
      if (!_isEndStage) awaitingVerifiedEnd_ = true;
      break;
    case State::WaveModifierSelection:
      if (view != nullptr) view->Hide(true);
      if (hud != nullptr) {
        hud->ShowGoldOnly();
        hud->HideMercenaryPowers();
      }
      if (WaveModifierPickerView* picker = waveModifierPicker.Get()) picker->StartShowingOptions();
      MatchAudio::Play("Wave_Ready");
      if (_isStartStage) SendStartStageData(frame);
      break;
    case State::WaveCountdown:
      // The countdown closes the picker whether or not the player has chosen.
      if (WaveModifierPickerView* picker = waveModifierPicker.Get()) picker->CloseOptions();
      if (hud != nullptr) hud->Show();
      StartWaveCountdown(frame);
      break;
    default:
      break;
  }
}

// An empty optional means there is no deck at all. A deck without card ids gives an empty list
// instead, which callers still treat as a deck.
std::optional<std::vector<std::string>> GameUI::SelectedDeckCards() {
  backend::CardsDataManager* cards = backend::CardsDataManager::Instance();
  if (cards == nullptr) return std::nullopt;
  auto deck = cards->GetDeck(cards->GetSelectedDeckSlot());
  if (!deck) {
    deck = cards->GetDeck(0);
    if (deck) cards->SetSelectedDeckSlot(0);
  }
  if (!deck) return std::nullopt;
  return deck->referenceCardIds.value_or(std::vector<std::string>{});
}

// Sends the start of the match to analytics and then, for a normal match, to the backend. The flag
// is cleared only once GameplayInfo exists, so a call made too early leaves the report pending for
// the next suitable state.
void GameUI::SendStartStageData(const sim::Frame& frame) {
  const auto info = GameplayInfo::Current();
  if (!info) return;
  _isStartStage = false;
  // Kept for the end report, which may be built when no GameplayInfo is at hand.
  matchId_ = info->MatchId;
  {
    MatchFrameFacts match = GatherMatchFrameFacts(frame, Entities::LocalPlayer);
    MatchStartFacts facts;
    facts.matchId = info->MatchId;
    facts.terrainName = std::move(match.terrainName);
    facts.stageName = std::move(match.stageName);
    facts.waveSetName = std::move(match.waveSetName);
    facts.averageCardLevel = match.averageCardLevel;
    facts.localDeck = std::move(match.localDeck);
    facts.opponentDeck = std::move(match.opponentDeck);
    facts.ownedCardNames = OwnedCardNames();
    facts.vsBot = info->StartParams.RuntimeConfig != nullptr && info->StartParams.RuntimeConfig->PlayVersusBot;
    if (const auto user = backend::DataManagerBase::GetUserData()) {
      facts.coins = user->gold;
      facts.playerLevel = user->playerLevel;
    }
    ingameAnalytics_.OnMatchStart(facts);
  }
  // Debug matches and reconnects stop after the analytics: the backend is told only about a match
  // that is newly started.
  if (info->IsDebugMatch || info->IsReconnecting) return;
  const auto deck = SelectedDeckCards();
  if (!deck) {
    backend::AnalyticsBridge::LogError("NULL deck on start match");
    return;
  }
  const bool vsBot = info->StartParams.RuntimeConfig != nullptr && info->StartParams.RuntimeConfig->PlayVersusBot;
  const bool event = info->GameMatchSetting.eventType != sim::EInGameEvent::NONE;
  const std::string matchType = event ? "EVENT" : "TROPHYROAD";
  backend::Text detail;
  // Only two detail names exist, so an event type other than ONSLAUGHT is sent as COINFARM.
  // Outside events the detail stays unset.
  if (event) detail = info->GameMatchSetting.eventType == sim::EInGameEvent::ONSLAUGHT ? "ONSLAUGHT" : "COINFARM";
  const backend::Text eventId = info->GameMatchSetting.eventId.empty() ? backend::Text{} : backend::Text{info->GameMatchSetting.eventId};
  const std::string matchId = info->MatchId, arena = CurrentArenaId();
  const std::int32_t trophies = info->BotTrophies, medals = info->BotMedals;
  // The request may be repeated after this method has returned, so the lambda copies the values it
  // needs and refers to neither `info` nor `frame`.
  backend::DataManagerUtils::InvokeWithRetry(
      [=] {
        return backend::MatchDataManager::Instance()->StartNewMatch(matchId, *deck, arena, vsBot, trophies, medals, matchType, detail,
                                                                    eventId);
      },
      nullptr, nullptr, -1, true, false);
}

// Survivor, unbreakable and challenger do not need a win; the other three do. Example: a win at
// currentWave 3 with 2 lives and the boss beaten gives conqueror, blitz and slayer, but not
// survivor (3 > 3 fails) or unbreakable (2 > 2 fails). Survivor needs at least 4 and blitz at most
// 3, so they exclude each other.
MatchEndMedals GameUI::ComputeMedals(bool completeTutorial, bool win, std::int32_t currentWave, std::int32_t localLives, bool bossDefeated,
                                     bool bossWave) {
  MatchEndMedals medals;
  if (!completeTutorial) return medals;
  medals.survivor = currentWave > SURVIVOR_WAVE;
  medals.unbreakable = localLives > 2;
  medals.conqueror = win;
  medals.blitz = win && currentWave < 4;
  medals.slayer = win && bossDefeated;
  medals.challenger = bossWave;
  return medals;
}

// Copies `matchId_`, `medals_` and `_completeTutorial` as they are now, so those must be set
// before the call. The caller adds the result, deck, arena and missions.
backend::EndMatchData GameUI::BaseReport() const {
  backend::EndMatchData report;
  report.userId = backend::DataManagerBase::GetUserId();
  report.idPhoton = matchId_;
  report.survivor = medals_.survivor;
  report.unbreakable = medals_.unbreakable;
  report.conqueror = medals_.conqueror;
  report.blitz = medals_.blitz;
  report.slayer = medals_.slayer;
  report.challenger = medals_.challenger;
  report.isTutorial = !_completeTutorial;
  return report;
}

// Handles the confirmed end once. Without match info or a signed-in user, and in a debug match, it
// goes straight to MatchEnded; otherwise the result screen waits for the backend's answer to the
// end report.
void GameUI::SendAnalyticsOnFinish(const sim::Frame& verified) {
  const sim::Gameplay* gameplay = GameplayOf(&verified);
  if (gameplay == nullptr) return;
  // Saved before the early exits below, because MatchEnded takes the result from this copy.
  endGameplay_ = *gameplay;
  const std::int32_t winner = gameplay->Result.Winner;
  const auto info = GameplayInfo::Current();
  // The draw test must come first. With no local player LocalPlayer is negative as well, and
  // comparing it with a winner of -1 would otherwise give "Win".
  outcome_ = winner < 0 ? "Draw" : winner == Entities::LocalPlayer ? "Win" : "Loose";
  if (!info) {
    MatchEnded();
    return;
  }
  if (matchId_.empty()) matchId_ = info->MatchId;
  const sim::WaveManager* waves = sim::WaveManager::Instance(verified);
  const auto user = backend::DataManagerBase::GetUserData();
  const bool win = outcome_ == "Win";
  if (!user) {
    engine::Logger::LogError("GameUI: no signed-in user at the end of the match; the result is shown without a report");
    MatchEnded();
    return;
  }
  if (outcome_ == "Draw") AnalyticsBridge::StageDrawLog(matchId_);
  backend::UserData counted = *user;
  (win ? counted.winGames : counted.lostGames) += 1;
  backend::DataManagerBase::SetUserData(counted, std::nullopt);
  if (win) {
    if (const auto& notify = GameUIHooks::Get().scheduleWinNotification) notify();
  }
  const MatchFrameFacts match = GatherMatchFrameFacts(verified, Entities::LocalPlayer);
  ingameAnalytics_.OnMatchEnd(win, waves != nullptr ? waves->CurrentWave() : -1, matchId_, match.heroObjectName, match.heroLevel);
  // Set before the medals and the report, which both read it: in the training arena it turns
  // false, so no medals are given and the report is marked as tutorial.
  _completeTutorial = !InTrainingArena();
  const sim::Player* local =
      Entities::LocalPlayer < 0 ? nullptr : sim::Player::Instance(verified, lockstep::PlayerIndex::FromIndex(Entities::LocalPlayer));
  resultFacts_ = MatchResultFacts{};
  resultFacts_.matchId = matchId_;
  resultFacts_.terrainName = match.terrainName;
  resultFacts_.stageName = match.stageName;
  resultFacts_.waveSetName = match.waveSetName;
  resultFacts_.matchDuration = match.matchDuration;
  resultFacts_.goldRemaining = match.goldRemaining;
  resultFacts_.botDifficulty = BotDifficultyName(info->BotDifficulty);
  resultFacts_.endWave = waves != nullptr ? waves->CurrentWave() : 0;
  resultFacts_.lives = local != nullptr ? local->Lives : 0;
  resultFacts_.bossDefeated = gameplay->Result.BossDefeated;
  resultFacts_.vsBot = info->StartParams.RuntimeConfig == nullptr || info->StartParams.RuntimeConfig->PlayVersusBot;
  resultFacts_.isEvent = info->GameMatchSetting.eventType != sim::EInGameEvent::NONE;
  resultFacts_.eventName = info->GameMatchSetting.eventType == sim::EInGameEvent::ONSLAUGHT ? "onslaught"
                           : info->GameMatchSetting.eventType == sim::EInGameEvent::COINFARM ? "coinfarm"
                                                                                               : "none";
  // Must precede BaseReport, which copies `medals_` into the report.
  medals_ = ComputeMedals(_completeTutorial, win, waves != nullptr ? waves->CurrentWave() : 0, local != nullptr ? local->Lives : 0,
                          gameplay->Result.BossDefeated, waves != nullptr && waves->GetIsBossWave());
  if (info->IsDebugMatch) {
    MatchEnded();
    return;
  }
  backend::EndMatchData report = BaseReport();
  // Without any deck the report names none.
  const auto deck = SelectedDeckCards();
  report.userDeck = deck ? Joined(*deck) : std::string();
  report.arena = CurrentArenaId();
  report.win = win ? "true" : "false";
  report.isTutorial = !_completeTutorial;
  report.missions = Ingame::DailyMissionsSystem::MissionsOf(&verified, Entities::LocalPlayerEntity);
  // The running missions system, when there is one, replaces the data gathered from the frame
  // alone.
  if (const Ingame::DailyMissionsSystem* missions = Ingame::DailyMissionsSystem::Instance()) report.missions = missions->GetDailyMissionsData(verified);
  SendEndReport(std::move(report), win, outcome_);
}

// Posts the report with retries and opens the result screen from the success callback. The failure
// callback is null, so the screen stays closed until an attempt succeeds.
void GameUI::SendEndReport(backend::EndMatchData report, bool win, std::string reason) {
  engine::Ref<GameUI> self(this);
  backend::DataManagerUtils::InvokeWithRetry(
      [report] { return backend::MatchDataManager::Instance()->EndMatch(report); },
      [self, win, reason](const backend::EndMatchResult& answer) {
        // The answer can arrive after the HUD is gone. The Ref then tests false, where a captured
        // raw `this` would dangle.
        if (!self) return;
        self->MatchEnded();
        AddAccountResultFacts(self->resultFacts_, answer.matchResult ? &*answer.matchResult : nullptr);
        self->ingameAnalytics_.OnMatchEndCompleted(reason, !self->_completeTutorial, self->resultFacts_);
        if (AnalyticsDataCollector* collector = AnalyticsDataCollector::Find()) {
          if (win) {
            collector->AddMatchWinned();
          } else {
            collector->AddMatchDefeated();
          }
        }
      },
      nullptr, -1, true, false);
}

// Builds a won report without a played match, so nothing is read from a verified frame and
// `endGameplay_` is not set here. MatchEnded then falls back to the live gameplay.
void GameUI::OnPlayerDisconnectOnPreBattle(const std::string& opponent) {
  opponentName = opponent;
  if (const auto info = GameplayInfo::Current(); info && matchId_.empty()) matchId_ = info->MatchId;
  backend::EndMatchData report = BaseReport();
  report.win = "true";
  report.reason = "DisconnectOnPreBattle";
  report.missions = Ingame::DailyMissionsSystem::MissionsOf(nullptr, lockstep::EntityHandle::None);
  outcome_ = "Win";
  // No match was played: the result record names the match and nothing of its frame.
  resultFacts_ = MatchResultFacts{};
  resultFacts_.matchId = matchId_;
  SendEndReport(std::move(report), true, "Win");
}

void GameUI::MatchEnded() {
  // The copy from the verified end is preferred, because the live simulation may have moved on or
  // gone by the time the backend answers.
  std::optional<sim::Gameplay> gameplay = endGameplay_;
  if (!gameplay) {
    const sim::Gameplay* now = VeyBehaviour::GetGameplay();
    if (now == nullptr) return;
    gameplay = *now;
  }
  const sim::VeyGameResult result = gameplay->Result;
  shownResult_ = result;
  engine::Ref<GameUI> self(this);
  // Runs at once or when the cinematic calls it back, so it holds the result by value and checks
  // that the HUD still exists.
  auto show = [self, result] {
    if (!self) return;
    if (VictoryDefeatView* screen = self->victoryDefeat.Get()) screen->Show(result);
  };
  if (CinematicMatchEnded* cinematic = cinematicMatchEnded.Get()) {
    cinematic->EndCinematic(result.EndPosition.X.ToFloat(), result.EndPosition.Y.ToFloat(), show);
  } else {
    show();
  }
  // Counted as soon as the result is known, without waiting for the cinematic to finish.
  backend::SaveGameManager::SetGamesPlayedInArena(backend::SaveGameManager::GetGamesPlayedInArena() + 1);
}

// With the default fields (minimum 1, duration 3), a state of 5 seconds gives {4, countdownSpeed}
// and one of 0.5 seconds gives {1, 1}. The comparison is strict, so exactly 1 second also takes
// the short form.
std::pair<float, float> GameUI::CountdownFor(float stateSeconds) const {
  if (stateSeconds > _countdownMinDuration) return {_countdownMinDuration + _countdownDuration, countdownSpeed};
  return {_countdownMinDuration, 1.0f};
}

// A frame without gameplay counts as 0 seconds and gets the short countdown. The chosen values are
// stored even without a message view, so the getters still report them.
void GameUI::StartWaveCountdown(const sim::Frame& frame) {
  const sim::Gameplay* gameplay = GameplayOf(&frame);
  const auto [seconds, speed] = CountdownFor(gameplay != nullptr ? gameplay->StateTime.ToFloat() : 0.0f);
  countdownSeconds_ = seconds;
  countdownSpeedUsed_ = speed;
  GameMessageView* view = message.Get();
  if (view == nullptr) return;
  engine::Ref<GameUI> self(this);
  view->ShowCountdown(seconds, speed, [self](GameMessageView&) {
    if (self) self->ShowWaveText();
  });
}

// Runs when the countdown finishes. The mercenary powers, hidden during the modifier selection,
// come back here even if no wave text can be shown.
void GameUI::ShowWaveText() {
  const std::optional<sim::WaveManager> waves = VeyBehaviour::GetWaveManager();
  GameMessageView* view = message.Get();
  if (waves && view != nullptr) {
    MatchAudio::Play("Wave_Start");
    std::string text;
    if (waves->HasFlag(sim::WaveManagerFlags::FinalWave)) {
      text = Localization::GetLocalizedString("GAME_MSG_FINAL_WAVE");
    } else {
      const std::string format = Localization::GetLocalizedString("GAME_MSG_WAVE_NUMBER");
      // The pattern is localized text and is checked only at run time, so a malformed one throws.
      // It is then shown unformatted and the countdown callback still completes. The wave is
      // counted from zero: 0 is shown as 1.
      try {
        text = fmt::format(fmt::runtime(format), waves->CurrentWave() + 1);
      } catch (const fmt::format_error&) {
        text = format;
      }
    }
    view->Show(text, MessageSize::Medium, true, nullptr, false);
  }
  if (GameHudView* hud = gameHud.Get()) hud->ShowMercenaryPowers();
}

void GameUI::ShowCenteredMessage(const std::string& key) {
  if (GameMessageView* view = message.Get()) view->ShowMessage(Localization::GetLocalizedString(key), MessageSize::Medium, nullptr, true);
}

void GameUI::ShowEndWaveMessage(bool won) { ShowCenteredMessage(won ? "GAME_MSG_WAVE_WON" : "GAME_MSG_WAVE_LOST"); }

void GameUI::ShowWaveDraw() { ShowCenteredMessage("GAME_MSG_WAVE_DRAW"); }

// The message appears only when the given player is not the local one.
void GameUI::ShowWaveClear(std::int32_t player) {
  if (player != Entities::LocalPlayer) ShowCenteredMessage("GAME_MSG_WAVE_CLEAR");
}

void GameUI::UpdateFeedbackLives() {
  if (RemoveLivesFeedback* feedback = removeLivesFeedback.Get()) feedback->ShowFeedback();
}

void GameUI::ShowWaitingMessage() {
  if (GameMessageView* view = message.Get()) view->ShowWaiting();
}

void GameUI::HideHud() {
  if (GameHudView* hud = gameHud.Get()) hud->Hide(false);
}

// Walks HUD, hero view and portrait, each of which may be missing, and returns null at the first
// gap. The image stays owned by the portrait view.
engine::Image* GameUI::HeroPortrait() const {
  const GameHudView* hud = gameHud.Get();
  const HeroView* hero = hud != nullptr ? hud->heroView.Get() : nullptr;
  const HeroPortraitView* portrait = hero != nullptr ? hero->portrait.Get() : nullptr;
  return portrait != nullptr ? portrait->portraitAlive.Get() : nullptr;
}

std::string GameUI::HeroPortraitAliveSprite() const {
  const engine::Image* image = HeroPortrait();
  return image != nullptr ? image->sprite : std::string();
}

engine::Image* GameUI::OpponentPortrait() const {
  const GameHudView* hud = gameHud.Get();
  return hud != nullptr ? hud->opponentPlayerPortrait.Get() : nullptr;
}

void GameUI::ShowSpotlight(engine::Vector3 position, float innerRadius, float outerRadius) {
  StandInSpotlight::Show(position, innerRadius, outerRadius);
}

void GameUI::HideSpotlight() { StandInSpotlight::Hide(); }

// Looking the name up first keeps a second call from registering the type twice. Each string is
// the field's registered name and is independent of the C++ member, so renaming a member does not
// rename its entry.
void RegisterGameUIComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  if (registry.Find("GameUI") != nullptr) return;
  registry.Register<GameUI>("GameUI")
      .Field("canvas", &GameUI::canvas)
      .Field("blackGradientCanvas", &GameUI::blackGradientCanvas)
      .Field("safeArea", &GameUI::safeArea)
      .Field("gameHud", &GameUI::gameHud)
      .Field("waveModifierPicker", &GameUI::waveModifierPicker)
      .Field("victoryDefeat", &GameUI::victoryDefeat)
      .Field("versus", &GameUI::versus)
      .Field("message", &GameUI::message)
      .Field("toastMessage", &GameUI::toastMessage)
      .Field("cinematicMatchEnded", &GameUI::cinematicMatchEnded)
      .Field("removeLivesFeedback", &GameUI::removeLivesFeedback)
      .Field("useRenderTextureOptimization", &GameUI::useRenderTextureOptimization)
      .Field("countdownSpeed", &GameUI::countdownSpeed)
      .Field("_countdownDuration", &GameUI::_countdownDuration)
      .Field("_countdownMinDuration", &GameUI::_countdownMinDuration);
}

}  // namespace client
