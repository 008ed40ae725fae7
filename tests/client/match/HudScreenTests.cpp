#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "client/match/GameHudView.h"
#include "client/match/GameMessageView.h"
#include "client/match/UserInputLock.h"
#include "client/match/HudElements.h"
#include "client/match/PlayerManager.h"
#include "client/ui/LoadingView.h"
#include "simulation/combat/WaveReads.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

namespace fs = std::filesystem;
using boardtest::BotMatchHudTest;
using client::Entities;

// The bot match under the HUD document: its view made, initialised and driven every frame as the
// HUD controller does, with the card hand and the emote wheel from their own documents.
class BotMatchGameHudTest : public BotMatchHudTest {
 protected:
  BotMatchGameHudTest() : BotMatchHudTest("heroes/knight") { client::RegisterUiComponents(); }
  void MakeGameHud() {
    MakeHud();
    prefabs_.AddFile("MessageToast", fs::path(BATTLE_CONTENT_DIR) / "prefabs/MessageToast.prefab");
    prefabs_.AddFile("Hud", fs::path(BATTLE_CONTENT_DIR) / "prefabs/Hud.prefab");
    engine::SceneObject* root = engine.Instantiate(*prefabs_.Find("Hud"));
    view_ = root->GetComponent<client::GameHudView>();
    ASSERT_NE(view_, nullptr);
    view_->powersUI = hand_;
    view_->emotesUI = wheel_;
    view_->OnInitialize(*scene_);
    view_->Show();
    // The hand and the wheel are driven through the view from now on.
    tick_ = [this] {
      runner_->StepSeconds(1.0 / 60);
      view_->OnUpdate(context_);
    };
  }
  [[nodiscard]] std::string TextAt(const std::string& path) const { return view_->Owner()->Find(path)->GetComponent<engine::Text>()->GetText(); }
  [[nodiscard]] static const sim::Player& PlayerOf(int index) {
    return *client::PlayerManager::GetPlayer(lockstep::PlayerIndex::FromIndex(index));
  }
  [[nodiscard]] static std::string Point(engine::Vector2 p) {
    return R"("x": )" + std::to_string(p.x) + R"(, "y": )" + std::to_string(p.y);
  }
  [[nodiscard]] std::vector<lockstep::EntityHandle> DragsSentFor(lockstep::EntityHandle entity) const {
    std::vector<lockstep::EntityHandle> sent;
    for (const sim::DragDraggableCommand* drag : SentBy<sim::DragDraggableCommand>(0)) {
      if (drag->Entity == entity) sent.push_back(drag->Entity);
    }
    return sent;
  }
  static fs::path HudShots() { return fs::path(BATTLE_TEST_OUTPUT_DIR) / "hud"; }
  void Shot(const std::string& file) {
    const engine::UiScriptReport report =
        engine::UiScript::Parse(std::string_view(R"([{"step": "screenshot", "file": ")" + file + R"("}])")).Run(driver_, HudShots());
    ASSERT_EQ(report.exitStatus, 0) << report.ToJson().dump(1);
  }

  client::GameHudView* view_ = nullptr;
};

// Player 0's HUD through the start of the bot match and its first wave: gold, wave and lives
// follow the predicted frame, the opponent's name is shown as plain text, and the hero portrait
// opens once a wave runs and shows the hero's health.
TEST_F(BotMatchGameHudTest, TheHudFollowsTheMatchFromItsStartIntoTheFirstWave) {
  RunScript(R"([{"step": "frames", "frames": 10}])");
  MakeGameHud();
  RunScript(R"([{"step": "frames", "frames": 5}])");
  ASSERT_TRUE(view_->LocalPlayerReady());
  EXPECT_EQ(TextAt("TopBar/Gold/Count"), "0") << "numbers wait for the play to begin";
  driver_.RunUntil([] {
    const sim::Gameplay* gameplay = client::VeyBehaviour::GetGameplay();
    return gameplay != nullptr && gameplay->IsActive();
  }, 60 * 60, "the play");
  RunScript(R"([{"step": "frames", "frames": 2}])");
  Shot("hud-player0-start");
  const auto* name = view_->opponentPlayerText.Get();
  EXPECT_FALSE(name->GetText().empty()) << "the bot's name";
  EXPECT_FALSE(name->richText);
  EXPECT_EQ(TextAt("TopBar/Gold/Count"), std::to_string(PlayerOf(0).Gold));
  EXPECT_EQ(TextAt("TopBar/Wave/Count"), "0");
  EXPECT_EQ(view_->playerLivesUI->GetCurrentLives(), PlayerOf(0).Lives);
  EXPECT_EQ(view_->enemyLivesUI->GetCurrentLives(), PlayerOf(1).Lives);
  client::HeroView* hero = view_->heroView.Get();
  ASSERT_TRUE(hero->HeroEntity().IsValid()) << "player 0 has a hero";
  EXPECT_TRUE(hero->IsLocked());
  EXPECT_TRUE(hero->doors->IsClosed());
  EXPECT_EQ(TextAt("TopBar/Timer/Text"), "0:00") << "the hidden timer is not refreshed";

  driver_.RunUntil([] {
    const auto waves = client::VeyBehaviour::GetWaveManager();
    return waves.has_value() && waves->HasFlag(sim::WaveManagerFlags::IsRunning);
  }, 60 * 120, "a running wave");
  // The wave's title over the board, as the HUD controller shows it.
  auto* message = view_->Owner()->Find("Message")->GetComponent<client::GameMessageView>();
  message->ShowMessage("WAVE 1", client::MessageSize::Medium, nullptr, true);
  RunScript(R"([{"step": "frames", "frames": 30}])");
  Shot("hud-player0-wave");
  EXPECT_TRUE(message->messageText->Owner()->ActiveInHierarchy());
  const auto waves = client::VeyBehaviour::GetWaveManager();
  EXPECT_EQ(TextAt("TopBar/Wave/Count"), std::to_string(waves->CurrentWave()));
  EXPECT_EQ(TextAt("TopBar/Gold/Count"), std::to_string(PlayerOf(0).Gold));
  EXPECT_FALSE(hero->IsLocked()) << "a running wave opens the portrait";
  EXPECT_FALSE(hero->doors->IsClosed());
  const auto& health = client::VeyBehaviour::Frame()->Entities().Get<sim::Health>(hero->HeroEntity());
  EXPECT_EQ(hero->healthBar->ShownTotal(), static_cast<int>(std::ceil(health.MaxHealth.ToFloat() * 10)));

  ASSERT_TRUE(view_->ToggleDebugTimer());
  RunScript(R"([{"step": "frames", "frames": 2}])");
  EXPECT_EQ(TextAt("TopBar/Timer/Text"), client::GameHudView::FormatTime(client::VeyBehaviour::GetGameplay()->GameplayTime.AsInt()));
}

// The hero portrait as a touch surface: a drag from it onto this side's path shows the drag line
// and sends the hero there on release; a drag that ends on the HUD sends nothing.
TEST_F(BotMatchGameHudTest, TheHeroIsDraggedFromItsPortraitAndADropOnTheHudIsCancelled) {
  RunScript(R"([{"step": "frames", "frames": 10}])");
  MakeGameHud();
  driver_.RunUntil([] {
    const auto waves = client::VeyBehaviour::GetWaveManager();
    return waves.has_value() && waves->HasFlag(sim::WaveManagerFlags::IsRunning);
  }, 60 * 120, "a running wave");
  RunScript(R"([{"step": "frames", "frames": 30}])");
  client::HeroView* hero = view_->heroView.Get();
  const lockstep::EntityHandle heroEntity = hero->HeroEntity();
  ASSERT_TRUE(heroEntity.IsValid());
  const engine::Vector2 portrait = Centre(*hero->portrait->Owner());
  const engine::Vector2 target = OnOwnPath();
  RunScript(R"([{"step": "dragAt", )" + Point(portrait) + R"(, "dx": )" + std::to_string(target.x - portrait.x) + R"(, "dy": )" +
            std::to_string(target.y - portrait.y) + R"(, "frames": 10, "hold": true}])");
  Shot("hud-player0-hero-dragged");
  EXPECT_TRUE(hero->IsDragging());
  EXPECT_TRUE(DragsSentFor(heroEntity).empty()) << "nothing is sent while the finger is down";
  RunScript(R"([{"step": "release"}, {"step": "frames", "frames": 4}])");
  EXPECT_FALSE(hero->IsDragging());
  EXPECT_EQ(DragsSentFor(heroEntity).size(), 1u);

  // Onto the top bar: the drag stops on the HUD and nothing more goes out.
  const engine::Vector2 topBar = Centre(*view_->Owner()->Find("TopBar/Wave"));
  RunScript(R"([{"step": "frames", "frames": 30}, {"step": "dragAt", )" + Point(portrait) + R"(, "dx": )" +
            std::to_string(topBar.x - portrait.x) + R"(, "dy": )" + std::to_string(topBar.y - portrait.y) +
            R"(, "frames": 10}, {"step": "frames", "frames": 4}])");
  EXPECT_FALSE(hero->IsDragging());
  EXPECT_EQ(DragsSentFor(heroEntity).size(), 1u);

  // The portrait took the input lock for its drag; gone, it does not keep it.
  RunScript(R"([{"step": "dragAt", )" + Point(portrait) + R"(, "dx": )" + std::to_string(target.x - portrait.x) + R"(, "dy": )" +
            std::to_string(target.y - portrait.y) + R"(, "frames": 10, "hold": true}])");
  ASSERT_TRUE(client::UserInputLock::HasLock(hero));
  engine.Destroy(view_->Owner());
  view_ = nullptr;
  tick_ = [this] { runner_->StepSeconds(1.0 / 60); };
  RunScript(R"([{"step": "release"}, {"step": "frames", "frames": 2}])");
  EXPECT_EQ(client::UserInputLock::Holder(), nullptr);
}

// Coins fly to the gold counter, glow it on arrival and go back to their pool with their bursts.
TEST_F(BotMatchGameHudTest, FlyingCoinsGlowTheGoldAndReturnToTheirPools) {
  RunScript(R"([{"step": "frames", "frames": 10}])");
  MakeGameHud();
  auto* coins = view_->Owner()->Find("GoldCoins")->GetComponent<client::FlyingGoldCoin>();
  ASSERT_NE(coins, nullptr);
  coins->Initialize(*scene_);
  RunScript(R"([{"step": "frames", "frames": 60}])");
  coins->Spawn({270, 480, 0});
  coins->Spawn({200, 400, 0});
  EXPECT_EQ(coins->CoinsOut(), 2);
  EXPECT_EQ(coins->BurstsOut(), 2);
  RunScript(R"([{"step": "frames", "frames": 40}])");
  EXPECT_EQ(coins->BurstsOut(), 0) << "bursts go back after their lifetime";
  EXPECT_EQ(coins->CoinsOut(), 2) << "still flying";
  RunScript(R"([{"step": "frames", "frames": 25}])");
  EXPECT_EQ(view_->goldAnimator->CurrentState(), "Glow");
  RunScript(R"([{"step": "frames", "frames": 30}])");
  EXPECT_EQ(coins->CoinsOut(), 0) << "coins go back once their trail has ended";
  // A death that is not of an opponent's shiny creep sends no coin.
  sim::EventDeath death{};
  death.Entity = view_->heroView->HeroEntity();
  coins->OnDeath(death);
  EXPECT_EQ(coins->CoinsOut(), 0);
  coins->Deinitialize();
}

// Emote bubbles over the HUD: this side's bubbles stand just below the top bar on the left, the
// opponent's (the bot answers an emote) on the right, none over the bar or off the screen; each
// hides once its show has run.
TEST_F(BotMatchGameHudTest, EmoteBubblesShowBelowTheTopBarOnTheirSidesAndHideAfterTheirShow) {
  RunScript(R"([{"step": "frames", "frames": 10}])");
  MakeGameHud();
  RunUntilTheFirstWave();
  RunScript(R"([{"step": "frames", "frames": 2}])");
  ASSERT_TRUE(wheel_->IsConfigured());
  ASSERT_FALSE(wheel_->IsDisabled());
  const std::vector<client::UIEmoteBase*> bubbles = {wheel_->ownEmote.Get(), wheel_->ownTaunt.Get(), wheel_->opponentEmote.Get(),
                                                     wheel_->opponentTaunt.Get()};
  const auto alpha = [](const client::UIEmoteBase* bubble) { return bubble->Owner()->GetComponent<engine::CanvasGroup>()->alpha; };
  for (const client::UIEmoteBase* bubble : bubbles) EXPECT_EQ(alpha(bubble), 0) << bubble->Owner()->Name() << " waits hidden";

  // This side's emote through the match, and its taunt as the tutorial shows one.
  wheel_->OnSelect(wheel_->_emotes[0].Get());
  driver_.RunUntil([this] { return wheel_->LastOwnEmote() != nullptr && wheel_->LastOpponentEmote() != nullptr; }, 60 * 5,
                   "the own emote and the bot's answer");
  wheel_->ShowEmote(0, wheel_->_emotes[1]->Settings());
  RunScript(R"([{"step": "frames", "frames": 20}])");
  Shot("emote-bubbles-shown");
  // The top bar's lowest edge: its own, or that of a piece hanging below it (the lives' labels).
  float barBottom = view_->Owner()->Find("TopBar")->WorldRect().y;
  const std::function<void(const engine::SceneObject&)> lowest = [&](const engine::SceneObject& object) {
    if (!object.ActiveSelf()) return;
    barBottom = std::min(barBottom, object.WorldRect().y);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) lowest(*object.Child(i));
  };
  lowest(*view_->Owner()->Find("TopBar"));
  const engine::Rect screen = view_->Owner()->WorldRect();
  struct Case {
    client::UIEmoteBase* bubble;
    bool ownSide;
  } cases[] = {{wheel_->ownEmote.Get(), true}, {wheel_->ownTaunt.Get(), true}, {wheel_->LastOpponentEmote(), false}};
  for (const Case& c : cases) {
    const std::string name = c.bubble->Owner()->Name();
    ASSERT_EQ(alpha(c.bubble), 1) << name;
    const engine::Rect r = c.bubble->Owner()->WorldRect();
    EXPECT_LE(r.y + r.height, barBottom) << name << " stays off the top bar";
    EXPECT_GE(r.y + r.height, barBottom - 24) << name << " stands just below it";
    EXPECT_GE(r.x, screen.x) << name;
    EXPECT_LE(r.x + r.width, screen.x + screen.width) << name;
    EXPECT_EQ(r.x + r.width / 2 < screen.x + screen.width / 2, c.ownSide) << name << " on its side";
  }

  RunScript(R"([{"step": "frames", "frames": 200}])");
  Shot("emote-bubbles-hidden");
  for (const client::UIEmoteBase* bubble : bubbles) EXPECT_EQ(alpha(bubble), 0) << bubble->Owner()->Name() << " hid after its show";
  EXPECT_FALSE(static_cast<client::UIEmote*>(wheel_->ownEmote.Get())->swfClipController->Owner()->ActiveSelf())
      << "the completed hide stops the emote's clip";
}

}  // namespace
