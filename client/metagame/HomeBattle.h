#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace client {
struct GameMatchSetting;
}  // namespace client

namespace client::metagame {

// The home view's states; OpeningChest and ShowingStars are declared for the views that
// follow but nothing sets them.
enum class HomeState : std::int32_t { Idle = 0, Searching = 1, BattleFound = 2, OpeningChest = 3, ShowingStars = 4 };

// What the battle button leads to.
enum class BattleStartKind { Tutorial, VersusBot, Online, DeckIncomplete };

struct DeckCheck {
  bool hasMinimumCards = false;
  bool isValid = false;
};

// The deck of an event match: the event pop-up accepts it on the reduced check alone.
struct EventDeckCheck {
  DeckCheck deck;
  bool isValidDebug = false;
};

// A deck with the minimum cards that is valid, or that autofill may complete, starts a
// match: the tutorial until it is completed, a bot match in a versus-bot arena, otherwise an
// online request. Any other deck starts nothing.
[[nodiscard]] BattleStartKind ChooseBattleStart(DeckCheck deck, bool autofill, bool tutorialCompleted, bool versusBotArena);

// The match requests the home view makes; the match manager in the game.
class BattleRequests {
 public:
  virtual ~BattleRequests() = default;
  virtual void StartTutorial(std::function<void()> onStarted) = 0;
  virtual void StartVersusBot(std::function<void()> onStarted) = 0;
  virtual void StartOnline(std::function<void()> onStarted, std::function<void()> onTimeout) = 0;
  virtual void Cancel() = 0;
  // An event match with the event pop-up's setting, which gets the callbacks: onCancel runs
  // after the setting's own cancel callback.
  virtual void StartEvent(GameMatchSetting& setting, std::function<void()> onStarted, std::function<void()> onTimeout,
                          std::function<void()> onCancel) = 0;
};

// What the battle flow changes on the home screen.
class BattleScreen {
 public:
  virtual ~BattleScreen() = default;
  virtual void EnterSearching() = 0;
  virtual void LeaveSearching() = 0;
  // Battle button shown and cancel hidden, or the reverse.
  virtual void ShowBattleButton(bool battle) = 0;
  virtual void SetCancelInteractable(bool value) = 0;
  virtual void ShowDeckIncomplete() = 0;
  // The player's card list is kept for the after-match screens.
  virtual void SnapshotCards() {}
  virtual void SelectBattleTab() {}
  virtual void SelectCollectionTab() {}
  // The event's arena in place of the current one while its match is searched.
  virtual void ShowEventArena(const GameMatchSetting& /*setting*/) {}
  // An event match was cancelled: the current arena again, and the events tab.
  virtual void OnEventCancelled() {}
};

// The home view's battle start, search and cancel. A request's callback that arrives after
// its search was cancelled is ignored.
class HomeBattle {
 public:
  HomeBattle(BattleRequests& requests, BattleScreen& screen) : requests_(requests), screen_(screen) {}
  HomeBattle(const HomeBattle&) = delete;
  HomeBattle& operator=(const HomeBattle&) = delete;

  // Returns what was started; nothing changes for DeckIncomplete.
  BattleStartKind OnBattleStart(DeckCheck deck, bool autofill, bool tutorialCompleted, bool versusBotArena);
  void OnBattleCancel();
  // Paused or resumed: only a running search is cancelled.
  void OnApplicationPause(bool paused);
  // The event match: the deck must have the minimum cards and be valid; autofill never
  // applies. Otherwise the message and the collection tab, and nothing else. Returns whether
  // the request was made.
  bool StartMatchEvent(DeckCheck deck, GameMatchSetting& setting);
  // The match manager cancelled an event match.
  void OnCancelMatchEvent();
  // The view was opened afresh.
  void ResetToIdle() { state_ = HomeState::Idle; }

  [[nodiscard]] HomeState State() const { return state_; }

 private:
  void OnMatchFound(std::uint64_t search);
  // The callbacks outlive this object in the match manager: once it is gone they do nothing.
  std::function<void()> Guarded(std::function<void(HomeBattle&)> action);

  BattleRequests& requests_;
  BattleScreen& screen_;
  HomeState state_ = HomeState::Idle;
  std::uint64_t search_ = 0;
  std::shared_ptr<HomeBattle*> self_ = std::make_shared<HomeBattle*>(this);
};

}  // namespace client::metagame
