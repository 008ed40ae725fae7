#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/match/GameHudView.h"
#include "client/match/GameMessageView.h"
#include "client/match/UserInputLock.h"
#include "client/match/HudPieces.h"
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

}  // namespace
