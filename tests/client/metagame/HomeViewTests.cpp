#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/metagame/MainMenuView.h"
#include "client/metagame/MetagameUI.h"
#include "client/shell/UIFrontend.h"
#include "client/ui/Swipe.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using namespace client::metagame;

class FakeServices : public HomeMatchServices {
 public:
  DeckCheck deck{true, true};
  std::vector<std::string> log;
  std::function<void()> started;

  DeckCheck LoadSelectedDeck() override { return deck; }
  bool Autofill() override { return false; }
  bool TutorialCompleted() override { return true; }
  bool VersusBotArena() override { return false; }
  void ShowToast(const std::string& key) override { log.push_back(key); }
  void StartTutorial(std::function<void()> onStarted) override { started = std::move(onStarted); }
  void StartVersusBot(std::function<void()> onStarted) override { started = std::move(onStarted); }
  void StartOnline(std::function<void()> onStarted, std::function<void()>) override {
    started = std::move(onStarted);
    log.push_back("online");
  }
  void Cancel() override { log.push_back("cancel"); }
};

// The home view with its battle buttons and searching panel under the menu singleton, whose
// footer hides while searching.
class HomeViewTests : public enginetest::EngineFixture {
 protected:
  void SetUp() override {
    Step(0.1);
    HomeMatchServices::Set(&services);
    engine::SceneObject* root = engine.CreateObject("Menu");
    root->SetActive(false);
    auto* frontend = root->AddComponent<client::UIFrontend>();
    engine::SceneObject* footerObject = root->CreateChild("Footer");
    footer = footerObject->AddComponent<FooterMenu>();
    footer->content = footerObject->CreateChild("Content");
    menu = root->AddComponent<MetagameUI>();
    menu->footer = footer;
    menu->footerHiddenPosition = {0, -300, 0};
    engine::SceneObject* homeObject = root->CreateChild("Home");
    home = homeObject->AddComponent<MainMenuView>();
    home->topPanel = homeObject->CreateChild("Top")->AddComponent<engine::CanvasGroup>();
    home->searchingPanel = homeObject->CreateChild("Searching");
    home->buttonBattleStart = homeObject->CreateChild("Battle")->AddComponent<engine::Button>();
    home->buttonBattleCancel = homeObject->CreateChild("Cancel")->AddComponent<engine::Button>();
    home->_footerMenu = footer;
    root->SetActive(true);
    menu->Initialize();
    frontend->RegisterView(*home, true);
    // The open home tab.
    home->Owner()->SetActive(true);
    Step(0.1);
  }
  void TearDown() override { HomeMatchServices::Set(nullptr); }
  bool Shown(engine::Button* b) const { return b->Owner()->ActiveSelf(); }

  FakeServices services;
  FooterMenu* footer = nullptr;
  MetagameUI* menu = nullptr;
  MainMenuView* home = nullptr;
};

TEST_F(HomeViewTests, BattleSearchesAndCancelRestoresTheScreen) {
  EXPECT_TRUE(Shown(home->buttonBattleStart.Get()));
  EXPECT_FALSE(Shown(home->buttonBattleCancel.Get()));
  home->buttonBattleStart->onClick.Invoke();
  EXPECT_EQ(home->State(), HomeState::Searching);
  EXPECT_EQ(services.log, std::vector<std::string>{"online"});
  EXPECT_FALSE(Shown(home->buttonBattleStart.Get()));
  EXPECT_TRUE(Shown(home->buttonBattleCancel.Get()));
  EXPECT_TRUE(home->buttonBattleCancel->interactable);
  EXPECT_TRUE(home->searchingPanel->ActiveSelf());
  EXPECT_FALSE(home->topPanel->interactable);
  EXPECT_FALSE(footer->IsVisible);

  home->buttonBattleCancel->onClick.Invoke();
  Steps(5, 0.1);
  EXPECT_EQ(home->State(), HomeState::Idle);
  EXPECT_EQ(services.log, (std::vector<std::string>{"online", "cancel"}));
  EXPECT_TRUE(Shown(home->buttonBattleStart.Get()));
  EXPECT_FALSE(home->searchingPanel->ActiveSelf());
  EXPECT_TRUE(home->topPanel->interactable);
  EXPECT_TRUE(footer->IsVisible);
}

TEST_F(HomeViewTests, FoundMatchLocksCancelAndPauseNoLongerCancels) {
  home->buttonBattleStart->onClick.Invoke();
  services.started();
  EXPECT_EQ(home->State(), HomeState::BattleFound);
  EXPECT_FALSE(home->buttonBattleCancel->interactable);
  engine.SetPaused(true);
  EXPECT_EQ(home->State(), HomeState::BattleFound);
}

TEST_F(HomeViewTests, PauseWhileSearchingCancels) {
  home->buttonBattleStart->onClick.Invoke();
  engine.SetPaused(true);
  EXPECT_EQ(home->State(), HomeState::Idle);
  EXPECT_EQ(services.log, (std::vector<std::string>{"online", "cancel"}));
}

TEST_F(HomeViewTests, AShortDeckOnlyShowsTheMessage) {
  services.deck = {false, true};
  home->buttonBattleStart->onClick.Invoke();
  EXPECT_EQ(services.log, std::vector<std::string>{"ERROR_DECK_INCOMPLETE"});
  EXPECT_EQ(home->State(), HomeState::Idle);
  EXPECT_TRUE(Shown(home->buttonBattleStart.Get()));
  EXPECT_TRUE(footer->IsVisible);
}

}  // namespace
