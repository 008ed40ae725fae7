/*
 * Runs the battle search as a small state machine, from idle to searching to found, and tells the
 * screen and the match requests about its steps. Both start methods check the deck, move to
 * Searching and then pass out a callback that leads back to OnMatchFound. search_ numbers the
 * searches, so a late callback is recognised by its old number.
 */
#include "client/metagame/HomeBattle.h"

namespace client::metagame {

BattleStartKind ChooseBattleStart(DeckCheck deck, bool autofill, bool tutorialCompleted, bool versusBotArena) {
  if (!deck.hasMinimumCards || !(deck.isValid || autofill)) return BattleStartKind::DeckIncomplete;
  if (!tutorialCompleted) return BattleStartKind::Tutorial;
  return versusBotArena ? BattleStartKind::VersusBot : BattleStartKind::Online;
}

BattleStartKind HomeBattle::OnBattleStart(DeckCheck deck, bool autofill, bool tutorialCompleted, bool versusBotArena) {
  const BattleStartKind kind = ChooseBattleStart(deck, autofill, tutorialCompleted, versusBotArena);
  if (kind == BattleStartKind::DeckIncomplete) {
    screen_.ShowDeckIncomplete();
    return kind;
  }
  // A second press while searching is not a second request.
  if (state_ != HomeState::Idle) return kind;
  screen_.EnterSearching();
  // Set before the request goes out: OnMatchFound drops a callback that runs inside the request
  // unless the state is already Searching.
  state_ = HomeState::Searching;
  screen_.ShowBattleButton(false);
  screen_.SetCancelInteractable(true);
  const std::uint64_t search = ++search_;
  auto found = Guarded([search](HomeBattle& battle) { battle.OnMatchFound(search); });
  switch (kind) {
    case BattleStartKind::Tutorial: requests_.StartTutorial(found); break;
    case BattleStartKind::VersusBot: requests_.StartVersusBot(found); break;
    default: requests_.StartOnline(found, found); break;
  }
  screen_.SnapshotCards();
  screen_.SelectBattleTab();
  return kind;
}

bool HomeBattle::StartMatchEvent(DeckCheck deck, GameMatchSetting& setting) {
  if (!deck.hasMinimumCards || !deck.isValid) {
    screen_.ShowDeckIncomplete();
    screen_.SelectCollectionTab();
    return false;
  }
  if (state_ != HomeState::Idle) return false;
  screen_.EnterSearching();
  state_ = HomeState::Searching;
  screen_.SelectBattleTab();
  screen_.ShowBattleButton(false);
  screen_.SetCancelInteractable(true);
  const std::uint64_t search = ++search_;
  auto found = Guarded([search](HomeBattle& battle) { battle.OnMatchFound(search); });
  screen_.ShowEventArena(setting);
  requests_.StartEvent(setting, found, found, Guarded([](HomeBattle& battle) { battle.OnCancelMatchEvent(); }));
  return true;
}

std::function<void()> HomeBattle::Guarded(std::function<void(HomeBattle&)> action) {
  // self_ is owned by this object alone, so the weak pointer expires with it and lock() then
  // fails.
  return [self = std::weak_ptr<HomeBattle*>(self_), action = std::move(action)] {
    if (auto battle = self.lock()) action(**battle);
  };
}

void HomeBattle::OnCancelMatchEvent() { screen_.OnEventCancelled(); }

void HomeBattle::OnMatchFound(std::uint64_t search) {
  // Search 1 is cancelled, which moves search_ to 2, and the next search gets 3: a late callback
  // of search 1 compares 1 with 3 and stops here.
  if (search != search_ || state_ != HomeState::Searching) return;
  state_ = HomeState::BattleFound;
  screen_.SetCancelInteractable(false);
}

void HomeBattle::OnBattleCancel() {
  if (state_ != HomeState::Searching) return;
  // The number and the state change before Cancel is called, so a callback that runs during it is
  // ignored.
  ++search_;
  screen_.LeaveSearching();
  state_ = HomeState::Idle;
  screen_.ShowBattleButton(true);
  requests_.Cancel();
}

void HomeBattle::OnApplicationPause(bool /*paused*/) {
  if (state_ == HomeState::Searching) OnBattleCancel();
}

}  // namespace client::metagame
