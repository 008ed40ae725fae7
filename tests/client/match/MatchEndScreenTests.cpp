/*
 * Plays one bot match from the warmup intro to the tap that leaves the result screen. MakeViews
 * wraps the fixture's tick so that Follow runs after each one and starts the intro, then the end
 * cinematic, whose callback opens the result screen. The flags set on that path are what the test
 * waits on. The backend's answer has to be in the cache before the result screen opens.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/match/CameraSystem.h"
#include "client/match/CinematicMatchEnded.h"
#include "client/match/ClientEvents.h"
#include "client/match/MatchExit.h"
#include "client/match/VersusView.h"
#include "client/match/VictoryDefeatView.h"
#include "client/match/VeyBehaviour.h"
#include "client/backend/DataManager.h"
#include "client/backend/MatchRecords.h"
#include "client/localization/Localization.h"
#include "client/ui/LoadingView.h"
#include "simulation/rules/GeneratedRecords.h"
#include "tests/client/match/BoardScreenFixture.h"
#include "tests/client/match/FakeMatchEndHost.h"

namespace {

namespace fs = std::filesystem;
using client::VeyBehaviour;

// The bot match played to its end with the versus view, the end cinematic and the result screen
// made from their documents; the test follows the gameplay state as the HUD controller will: the
// versus intro on Warmup, and once the verified frame has ended, the cinematic and then the
// result screen with the verified result. This side builds nothing and loses.
class MatchEndScreenTest : public boardtest::BotMatchBoardTest {
 protected:
  MatchEndScreenTest() : BotMatchBoardTest(boardtest::ReadyOnlyScript()) {
    client::RegisterUiComponents();
    shotsFolder_ = "end";
    const fs::path content(BATTLE_CONTENT_DIR);
    prefabs_.AddFile("Versus", content / "prefabs/Versus.prefab");
    prefabs_.AddFile("ResultScreen", content / "prefabs/ResultScreen.prefab");
  }
  // The cache is reached through a static call and outlives the fixture, so the record the test
  // stores is taken out again and cannot reach a later test.
  ~MatchEndScreenTest() override { backend::DataManagerBase::Cache().RemoveData<backend::MatchData>(); }
  // Returns void because gtest's fatal assertions can only be used in a function that does.
  void MakeViews() {
    engine.Routines().Start(scene_, client::Localization::Init(false));
    engine::SceneObject* corners = engine.CreateObject("HudPortraits");
    corners->AddComponent<engine::Canvas>();
    // Anchors from 0 to 1 with no extra size stretch the rect over its whole parent, so the
    // portraits can be anchored to real corners.
    corners->rect.anchorMin = {0, 0};
    corners->rect.anchorMax = {1, 1};
    corners->rect.sizeDelta = {0, 0};
    hud_.hero = Portrait(*corners, "Hero", "Knight", {0, 0}, {50, 50}, 1);
    // The negative offset brings it inwards from the upper right corner, and the x scale of -1
    // mirrors it to face the hero.
    hud_.opponent = Portrait(*corners, "Opponent", "Wizard", {1, 1}, {-50, -50}, -1);
    versus_ = engine.Instantiate(*prefabs_.Find("Versus"))->GetComponent<client::VersusView>();
    screen_ = engine.Instantiate(*prefabs_.Find("ResultScreen"))->GetComponent<client::VictoryDefeatView>();
    cinematic_ = engine.CreateObject("CinematicMatchEnded")->AddComponent<client::CinematicMatchEnded>();
    ASSERT_NE(versus_, nullptr);
    ASSERT_NE(screen_, nullptr);
    cinematic_->endTime = 1;
    cinematic_->host = &hud_;
    versus_->OnInitialize(*scene_);
    screen_->OnInitialize(*scene_, &hud_);
    // The old tick is copied before tick_ is replaced; calling tick_ itself inside the lambda
    // would recurse without end. Follow comes second so that it sees the state this tick has
    // produced.
    const std::function<void()> tick = tick_;
    tick_ = [this, tick] {
      tick();
      Follow();
    };
  }
  // Runs after every tick, so each step is guarded by a flag: the warmup and the ended state last
  // for many ticks, but the intro and the cinematic may start only once.
  void Follow() {
    const sim::Gameplay* gameplay = VeyBehaviour::GetGameplay();
    if (gameplay == nullptr) return;
    if (gameplay->State == sim::EGameplayState::Warmup && !versusShown_) {
      versusShown_ = true;
      versus_->Show();
    }
    // Deactivate counts as well, so the end is still noticed when the state has already moved past
    // MatchEnd.
    const auto ended = [](const sim::Gameplay& g) {
      return g.State == sim::EGameplayState::MatchEnd || g.State == sim::EGameplayState::Deactivate;
    };
    if (ended_ || !ended(*gameplay)) return;
    auto& session = *runner_->GameSession();
    // The current frame can show an end that the verified frame has not reached. The session is
    // caught up first, and if the verified frame still has not ended, ended_ stays false and the
    // next tick tries again.
    session.CatchUp();
    const sim::Gameplay* verified = sim::Gameplay::Instance(session.VerifiedFrame());
    if (verified == nullptr || !ended(*verified)) return;
    ended_ = true;
    // Copied into the fixture because the callback below runs later, when the local pointer to the
    // verified gameplay is gone, and because the test reads the winner too.
    result_ = verified->Result;
    cinematic_->EndCinematic(result_.EndPosition.X.ToFloat(), result_.EndPosition.Y.ToFloat(), [this] {
      screenShown_ = true;
      screen_->Show(result_);
    });
  }
  static engine::Image* Portrait(engine::SceneObject& canvas, const std::string& name, const std::string& sprite, engine::Vector2 anchor,
                                 engine::Vector2 at, float scaleX) {
    engine::SceneObject* object = canvas.CreateChild(name);
    // Both anchors on one point make sizeDelta the actual size, 72 x 72, whatever the size of the
    // parent.
    object->rect.anchorMin = object->rect.anchorMax = anchor;
    object->rect.sizeDelta = {72, 72};
    object->localPosition = {at.x, at.y, 0};
    object->localScale = {scaleX, 1, 1};
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = sprite;
    return image;
  }
  // Frames without drawing, until the condition holds.
  void FastForwardUntil(const std::function<bool()>& done, int maxFrames, const char* what) {
    engine.SetPresenter(nullptr);
    for (int i = 0; i < maxFrames && !done(); ++i) driver_.RunFrames(1);
    engine.SetPresenter(&presenter_);
    ASSERT_TRUE(done()) << what;
  }
  // Gives the point that a tapAt step needs: a rect at x = 100 with width 40 yields 120.
  static engine::Vector2 Centre(const engine::SceneObject& object) {
    const engine::Rect r = object.WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  // The HUD controller's part: two portraits in the HUD's corners, which fly to the result's panels.
  matchtest::FakeMatchEndHost hud_;
  // The three views are null until MakeViews has run, and Follow uses them unchecked, so the tick
  // is wrapped only after they are made.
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
  // Connected before the warmup, because the completion can be raised while Show is still running.
  client::ClientEvents::Instance()->EventVersusCompleted.Connect(client::Signal<>::Bind(&counter, &Counter::On));
  driver_.RunUntil([this] { return versusShown_; }, 60 * 30, "the warmup");
  // The stage's camera is framed at its widest (MinZoom 1): there is nothing to zoom, so the intro
  // goes on at once and only its hide state runs.
  RunScript(R"([{"step": "frames", "frames": 12}, {"step": "screenshot", "file": "versus-player0"}])");
  EXPECT_TRUE(versus_->Owner()->ActiveSelf());
  EXPECT_EQ(completed, 1) << "the intro ended";
  RunScript(R"([{"step": "frames", "frames": 60}])");
  EXPECT_FALSE(versus_->Owner()->ActiveSelf()) << "its hide state ends with the view hidden";
  EXPECT_TRUE(client::CameraSystem::Instance()->BindCameraToBounds());
  // The counter is a local of this test, so the hub must let go of it before it is destroyed; an
  // equal binding identifies the connection.
  client::ClientEvents::Instance()->EventVersusCompleted.Disconnect(client::Signal<>::Bind(&counter, &Counter::On));

  // The backend's answer to the end report, as the HUD controller caches it before the screen.
  auto match = std::make_shared<backend::MatchData>();
  match->matchType = "pvp";
  match->trophies = -8;
  match->gold = 12;
  backend::DataManagerBase::Cache().UpdateOrAddData(match);
  // The limit is 72000 frames, twenty minutes of match at 60 frames a second.
  FastForwardUntil([this] { return screenShown_; }, 60 * 60 * 20, "the match's end and the result screen");
  EXPECT_NE(result_.Winner, 0) << "this side built nothing";
  EXPECT_EQ(screen_->canvasGroup->alpha, 1);
  // Five seconds at 60 frames a second let the screen's animation play before its texts, portraits
  // and button are checked.
  RunScript(R"([{"step": "frames", "frames": 300}, {"step": "screenshot", "file": "result-player0"}])");
  EXPECT_EQ(screen_->player->playerName->GetText(), "player 0");
  EXPECT_EQ(screen_->player->playerPortrait->sprite, "Knight");
  EXPECT_EQ(screen_->opponent->playerPortrait->sprite, "Wizard");
  EXPECT_GT(hud_.hides, 0) << "the screen's animation hid the HUD";
  // A loss keeps its minus sign after a space, while a gain gets a plus: -8 reads " -8" and 12
  // reads "+12".
  EXPECT_EQ(screen_->_trophyAmount->GetText(), " -8");
  EXPECT_EQ(screen_->_goldAmount->GetText(), "+12");
  const engine::SceneObject& exit = *screen_->buttonExit->Owner();
  EXPECT_EQ(exit.Parent()->localScale.x, 1) << "the leave button is out";
  // Measured only after the animation has brought the button out, since its parent's scale affects
  // where the tap must land.
  const engine::Vector2 at = Centre(exit);
  RunScript(R"([{"step": "tapAt", "x": )" + std::to_string(at.x) + R"(, "y": )" + std::to_string(at.y) + R"(}, {"step": "frames", "frames": 2}])");
  EXPECT_TRUE(scene_->Finished()) << "the button finished the stage scene, which returns to the main scene";
}

}  // namespace
