#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/match/CameraSystem.h"
#include "client/match/CinematicMatchEnded.h"
#include "client/match/ClientEvents.h"
#include "client/match/MatchEndHost.h"
#include "client/match/MatchExit.h"
#include "client/match/VersusView.h"
#include "client/match/VictoryDefeatView.h"
#include "client/match/VeyBehaviour.h"
#include "client/ui/LoadingView.h"
#include "simulation/rules/GeneratedRecords.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

namespace fs = std::filesystem;
using client::VeyBehaviour;

struct NoHud : client::IMatchEndHost {
  client::MatchEndMedals Medals() const override { return {}; }
  std::string OpponentName() const override { return "Bot"; }
  bool UseRenderTextureOptimization() const override { return false; }
  void HideHud() override {}
  engine::Image* HeroPortrait() const override { return nullptr; }
  std::string HeroPortraitAliveSprite() const override { return "hero-portrait"; }
  engine::Image* OpponentPortrait() const override { return nullptr; }
  void ShowSpotlight(engine::Vector3, float, float) override {}
};

// The bot match played to its end with the versus view, the end cinematic and the result screen
// made from their documents; the test follows the gameplay state as the HUD controller will: the
// versus intro on Warmup, and once the verified frame has ended, the cinematic and then the
// result screen with the verified result. This side builds nothing and loses.
class MatchEndScreenTest : public boardtest::BotMatchBoardTest {
 protected:
  MatchEndScreenTest() : BotMatchBoardTest(ReadyOnly()) {
    client::RegisterUiComponents();
    shotsFolder_ = "end";
    const fs::path content(BATTLE_CONTENT_DIR);
    prefabs_.AddFile("Versus", content / "prefabs/Versus.prefab");
    prefabs_.AddFile("ResultScreen", content / "prefabs/ResultScreen.prefab");
  }
  ~MatchEndScreenTest() override { client::MatchExit::TutorialCompleted() = nullptr; }
  static battle::MatchInputs ReadyOnly() {
    auto script = battle::ParseScript(R"([
      {"tick": 1, "player": 0, "command": "PlayerReady"},
      {"tick": 1, "player": 1, "command": "PlayerReady"}])", "ready", battle::testing::Content());
    EXPECT_TRUE(script.Ok());
    return battle::MatchInputs(script.Parsed);
  }
  void MakeViews() {
    versus_ = engine.Instantiate(*prefabs_.Find("Versus"))->GetComponent<client::VersusView>();
    screen_ = engine.Instantiate(*prefabs_.Find("ResultScreen"))->GetComponent<client::VictoryDefeatView>();
    cinematic_ = engine.CreateObject("CinematicMatchEnded")->AddComponent<client::CinematicMatchEnded>();
    ASSERT_NE(versus_, nullptr);
    ASSERT_NE(screen_, nullptr);
    cinematic_->endTime = 1;
    cinematic_->host = &hud_;
    versus_->OnInitialize(*scene_);
    screen_->OnInitialize(*scene_, &hud_);
    const std::function<void()> tick = tick_;
    tick_ = [this, tick] {
      tick();
      Follow();
    };
  }
  void Follow() {
    const sim::Gameplay* gameplay = VeyBehaviour::GetGameplay();
    if (gameplay == nullptr) return;
    if (gameplay->State == sim::EGameplayState::Warmup && !versusShown_) {
      versusShown_ = true;
      versus_->Show();
    }
    const auto ended = [](const sim::Gameplay& g) {
      return g.State == sim::EGameplayState::MatchEnd || g.State == sim::EGameplayState::Deactivate;
    };
    if (ended_ || !ended(*gameplay)) return;
    auto& session = *runner_->GameSession();
    session.CatchUp();
    const sim::Gameplay* verified = sim::Gameplay::Instance(session.VerifiedFrame());
    if (verified == nullptr || !ended(*verified)) return;
    ended_ = true;
    result_ = verified->Result;
    cinematic_->EndCinematic(result_.EndPosition.X.ToFloat(), result_.EndPosition.Y.ToFloat(), [this] {
      screenShown_ = true;
      screen_->Show(result_);
    });
  }
  // Frames without drawing, until the condition holds.
  void FastForwardUntil(const std::function<bool()>& done, int maxFrames, const char* what) {
    engine.SetPresenter(nullptr);
    for (int i = 0; i < maxFrames && !done(); ++i) driver_.RunFrames(1);
    engine.SetPresenter(&presenter_);
    ASSERT_TRUE(done()) << what;
  }
  static engine::Vector2 Centre(const engine::SceneObject& object) {
    const engine::Rect r = object.WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  NoHud hud_;
  client::VersusView* versus_ = nullptr;
  client::VictoryDefeatView* screen_ = nullptr;
  client::CinematicMatchEnded* cinematic_ = nullptr;
  bool versusShown_ = false;
  bool ended_ = false;
  bool screenShown_ = false;
  sim::VeyGameResult result_{};
};

TEST_F(MatchEndScreenTest, TheVersusIntroOpensTheBotMatchAndTheResultScreenClosesItBackToTheMainScene) {
  RunScript(R"([{"step": "frames", "frames": 1}])");
  MakeViews();
  int completed = 0;
  struct Counter {
    int* count;
    void On() { ++*count; }
  } counter{&completed};
  client::ClientEvents::Instance()->EventVersusCompleted.Connect(client::Signal<>::Bind(&counter, &Counter::On));
  driver_.RunUntil([this] { return versusShown_; }, 60 * 30, "the warmup");
  RunScript(R"([{"step": "frames", "frames": 50}, {"step": "screenshot", "file": "versus-player0"}])");
  EXPECT_TRUE(versus_->Owner()->ActiveSelf());
  EXPECT_TRUE(versus_->IsRunning());
  RunScript(R"([{"step": "frames", "frames": 120}])");
  EXPECT_EQ(completed, 1) << "the intro ended";
  EXPECT_FALSE(versus_->Owner()->ActiveSelf()) << "its hide state ends with the view hidden";
  EXPECT_TRUE(client::CameraSystem::Instance()->BindCameraToBounds());
  client::ClientEvents::Instance()->EventVersusCompleted.Disconnect(client::Signal<>::Bind(&counter, &Counter::On));

  FastForwardUntil([this] { return screenShown_; }, 60 * 60 * 20, "the match's end and the result screen");
  EXPECT_NE(result_.Winner, 0) << "this side built nothing";
  EXPECT_EQ(screen_->canvasGroup->alpha, 1);
  RunScript(R"([{"step": "frames", "frames": 300}, {"step": "screenshot", "file": "result-player0"}])");
  EXPECT_EQ(screen_->player->playerName->GetText(), "player 0");
  const engine::SceneObject& exit = *screen_->buttonExit->Owner();
  EXPECT_EQ(exit.Parent()->localScale.x, 1) << "the leave button is out";
  const engine::Vector2 at = Centre(exit);
  RunScript(R"([{"step": "tapAt", "x": )" + std::to_string(at.x) + R"(, "y": )" + std::to_string(at.y) + R"(}, {"step": "frames", "frames": 2}])");
  EXPECT_TRUE(scene_->Finished()) << "the button finished the stage scene, which returns to the main scene";
}

}  // namespace
