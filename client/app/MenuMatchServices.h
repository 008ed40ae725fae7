#pragma once

#include "client/cards/DeckInfo.h"
#include "client/metagame/MainMenuView.h"

namespace client {

// The home view's battle requests over the match manager: the selected backend deck becomes
// the match deck; the tutorial (default deck, delay allowed) until it is completed, the delayed
// bot match in a versus-bot arena, the online request otherwise; an event match with the event
// pop-up's setting.
class MenuMatchServices final : public metagame::HomeMatchServices {
 public:
  // Installed for the application's life, with the trophy road's look-ups of the stages'
  // arenas.
  static void Install();

  metagame::DeckCheck LoadSelectedDeck() override;
  bool Autofill() override;
  bool TutorialCompleted() override;
  bool VersusBotArena() override;
  // The main menu's message banner, or the log while the menu has none.
  void ShowToast(const std::string& key) override;
  std::string UserName() override;
  std::int32_t Trophies() override;
  void StartTutorial(std::function<void()> onStarted) override;
  void StartVersusBot(std::function<void()> onStarted) override;
  void StartOnline(std::function<void()> onStarted, std::function<void()> onTimeout) override;
  void Cancel() override;
  metagame::EventDeckCheck LoadEventDeck(GameMatchSetting& setting) override;
  std::string EventArenaName(const GameMatchSetting& setting) override;
  std::string CurrentArenaName() override;
  void StartEvent(GameMatchSetting& setting, std::function<void()> onStarted, std::function<void()> onTimeout,
                  std::function<void()> onCancel) override;

 private:
  DeckInfo deck_;
};

}  // namespace client
