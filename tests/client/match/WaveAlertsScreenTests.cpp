/*
 * Plays bot matches on the board screen and checks what announces a wave: portals opening, tents
 * smoking, the onslaught warning and the alert for creeps near an exit. Tests advance the match
 * with short JSON scripts and poll until an event happens or a frame budget runs out, as the frame
 * on which it happens is not fixed. One helper compares what the alerts read with the match's own
 * calculations. The tent test first puts a small content catalogue in place, and the last test
 * swaps in the onslaught stage with nobody defending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/match/BanditTents.h"
#include "client/match/ContentPreloader.h"
#include "client/match/FlashEffects.h"
#include "client/match/OnslaughtAlerts.h"
#include "client/match/PlayerManager.h"
#include "client/match/WavePortals.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/ObjectTweens.h"
#include "simulation/rules/WaveManagerMethods.h"
#include "simulation/targeting/FollowPathMethods.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

using boardtest::BotMatchBoardTest;

// Also false for an empty list, so the test checks the number of portals before relying on it.
bool AnyOpen(const client::WavePortalsSystem& portals) {
  return std::any_of(portals.Portals().begin(), portals.Portals().end(),
                     [](const engine::Ref<client::PortalRender>& p) { return p->GetState() == client::PortalRender::State::On; });
}

// The alerts' reads of the predicted frame agree with the match's own operations, run on a copy.
void ExpectTheAlertsReadTheFrameAsTheMatchDoes() {
  const sim::Frame& frame = *client::VeyBehaviour::Frame();
  // The match's operations get this copy, so running them cannot alter the frame being shown.
  sim::Frame copy(frame);
  const std::vector<client::ExitCandidate> units = client::CreepNearExitSystem::CandidatesOf(frame);
  // Candidates are paired with units by position, which holds only while CandidatesOf lists them
  // in ForEach order. A unit without a path still takes up a slot.
  std::size_t index = 0;
  int followers = 0;
  copy.Entities().ForEach<sim::Unit>([&](lockstep::EntityHandle entity, const sim::Unit&) {
    // Guards the indexing when there are too few candidates; the comparison after the loop catches
    // too many.
    ASSERT_LT(index, units.size());
    const client::ExitCandidate& unit = units[index++];
    const auto* follow = copy.Entities().TryGet<sim::FollowPath>(entity);
    EXPECT_EQ(unit.hasFollowPath, follow != nullptr);
    if (follow == nullptr) return;
    ++followers;
    // Compares the raw fixed-point values, so the two distances must agree exactly, without
    // tolerance.
    EXPECT_EQ(unit.distanceToExit.Raw, follow->GetDistanceToExit(copy, entity).Raw);
  });
  EXPECT_EQ(index, units.size());
  EXPECT_GT(followers, 0) << "creeps walk their paths";

  const auto wave = client::OnslaughtSystem::WaveStateOf(frame);
  ASSERT_TRUE(wave.has_value());
  const sim::WaveManager& manager = *sim::WaveManager::Instance(copy);
  EXPECT_EQ(wave->currentWave, manager.CurrentWave());
  // Done takes both conditions: a wave that has completed while some of its creeps are alive does
  // not count.
  EXPECT_EQ(wave->waveDone, manager.WaveCompleted() && manager.AllWaveCreepsAreDead(copy));
  // One player's side may already be clear; this fails only when both are.
  EXPECT_FALSE(manager.AllWaveCreepsAreDead(copy, lockstep::PlayerIndex::FromIndex(0)) &&
               manager.AllWaveCreepsAreDead(copy, lockstep::PlayerIndex::FromIndex(1)))
      << "the wave's creeps are out";
  EXPECT_FALSE(wave->ownWaveDone[0] && wave->ownWaveDone[1]);
}

TEST_F(BotMatchBoardTest, ThePortalsOfTheSampleStageOpenForTheWaveAndTheAlertsCoverTheirHalves) {
  shotsFolder_ = "wave-alerts";
  RunScript(R"([{"step": "frames", "frames": 2}])");
  auto* portals = engine.FindObjectOfType<client::WavePortalsSystem>();
  ASSERT_NE(portals, nullptr);
  ASSERT_EQ(portals->Portals().size(), 2U) << "the entry's portal and its mirror";
  EXPECT_FALSE(AnyOpen(*portals));

  int frames = 0;
  // Ten frames at a time, so at most 400 rounds before the assertion below reports the budget as
  // spent.
  while (!AnyOpen(*portals) && frames < 4000) {
    RunScript(R"([{"step": "frames", "frames": 10}])");
    frames += 10;
  }
  ASSERT_TRUE(AnyOpen(*portals)) << "no portal opened in " << frames << " frames";
  EXPECT_TRUE(portals->Initialized());
  RunScript(R"([{"step": "frames", "frames": 20}, {"step": "screenshot", "file": "portal-open"}])");
  // Called while a portal is open because it needs creeps on the board: it expects at least one
  // path follower and a side that is not yet clear. Its ASSERTs leave only the helper, so the test
  // carries on after them.
  ExpectTheAlertsReadTheFrameAsTheMatchDoes();
  // Every portal closes again within its open time once the wave's creeps are out.
  bool closed = false;
  // Allows up to 2000 frames, 200 rounds of ten, and stops at the first round with no portal open.
  for (int i = 0; i < 200 && !closed; ++i) {
    RunScript(R"([{"step": "frames", "frames": 10}])");
    closed = !AnyOpen(*portals);
  }
  EXPECT_TRUE(closed);

  // The sample match runs no onslaught: its system stays quiet.
  auto* onslaught = engine.FindObjectOfType<client::OnslaughtSystem>();
  ASSERT_NE(onslaught, nullptr);
  EXPECT_EQ(onslaught->GetState(), client::OnslaughtSystem::EState::None);
  ASSERT_NE(onslaught->Effect(), nullptr);

  // The onslaught warning on the opponent's half, drawn by the effect the stage made.
  onslaught->Effect()->ShowPreEffect(1);
  RunScript(R"([{"step": "frames", "frames": 2}, {"step": "screenshot", "file": "onslaught-warning"}])");
  // Read before StopPreEffect, while the warning should still be animating.
  EXPECT_TRUE(engine::ObjectTweens::IsTweening(*onslaught->Effect()->_topEffect->spriteRenderer->Owner()));
  onslaught->Effect()->StopPreEffect(1);

  // The last-life alert on this side's half, evaluated by hand with the system's own pass off.
  auto* nearExit = engine.FindObjectOfType<client::CreepNearExitSystem>();
  ASSERT_NE(nearExit, nullptr);
  // The script below runs further frames, in which the system's own pass would judge the real
  // creeps and could replace the result of the manual call.
  nearExit->SetEnabled(false);
  client::ExitCandidate creep;
  creep.owner = 1;
  creep.hasHealth = true;
  creep.hasFollowPath = true;
  creep.distanceToExit = lockstep::FixedPoint::FromInt(1);
  // A creep owned by player 1, one unit from its exit, must animate overlay 0 and leave overlay 1
  // still.
  nearExit->Evaluate({creep}, {1, 3}, 0);
  RunScript(R"([{"step": "frames", "frames": 2}, {"step": "screenshot", "file": "last-life-alert"}])");
  EXPECT_TRUE(engine::ObjectTweens::IsTweening(*nearExit->Overlay(0)->spriteRenderer->Owner()));
  EXPECT_FALSE(engine::ObjectTweens::IsTweening(*nearExit->Overlay(1)->spriteRenderer->Owner()));
}

// The content's smoke entries in a catalogue of their own, set as the preloader's while it lives.
class FeedbackCatalogue {
 public:
  FeedbackCatalogue() {
    namespace fs = std::filesystem;
    const fs::path content(BATTLE_CONTENT_DIR);
    // The folder carries the running test's name, so tests do not share one. current_test_info()
    // is null outside a test, so the object has to be created inside one.
    const fs::path root = fs::path(::testing::TempDir()) / ("board-feedback-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears bundles and cache left by an earlier run; a folder that does not exist is no error.
    fs::remove_all(root);
    for (const char* folder : {"prefabs/feedback", "settings/feedback"}) {
      fs::create_directories(root / "content" / folder);
      fs::copy(content / folder, root / "content" / folder, fs::copy_options::recursive);
    }
    // The order is fixed: the copied folders are packed into bundles, and only then is the
    // catalogue opened on them. Initialize returns an operation that may still be pending, which
    // is why Ready is asked after a frame.
    engine::PackBundles(root / "content", root / "bundles");
    catalog_ = std::make_unique<engine::ContentCatalog>(root / "bundles", root / "cache");
    init_ = catalog_->Initialize();
    client::ContentPreloader::Catalog() = catalog_.get();
  }
  // The preloader holds a plain pointer to catalog_, so it is cleared before the member is
  // destroyed.
  ~FeedbackCatalogue() { client::ContentPreloader::Catalog() = nullptr; }
  // A copy's destructor would clear the preloader's pointer while the first object was still in
  // use.
  FeedbackCatalogue(const FeedbackCatalogue&) = delete;
  FeedbackCatalogue& operator=(const FeedbackCatalogue&) = delete;
  // Read, once the engine has run a frame.
  [[nodiscard]] bool Ready() const { return init_->status == engine::ContentOperation::Status::Succeeded; }

 private:
  std::unique_ptr<engine::ContentCatalog> catalog_;
  std::shared_ptr<engine::ContentOperation> init_;
};

TEST_F(BotMatchBoardTest, TheSampleStagesTentsSmokeAsTheirCreepsLeaveOnBothHalves) {
  shotsFolder_ = "wave-alerts";
  // Must be a named object: a temporary would be destroyed at the end of the statement and take
  // the catalogue away again.
  const FeedbackCatalogue catalogue;
  RunScript(R"([{"step": "frames", "frames": 2}])");
  ASSERT_TRUE(catalogue.Ready());
  auto* tents = engine.FindObjectOfType<client::BanditTentsController>();
  ASSERT_NE(tents, nullptr);
  ASSERT_EQ(tents->Tents().size(), 2U) << "a tent at the entry and at its mirror";
  // What the match scene does once its content is loaded.
  tents->OnGameAssetsLoaded();
  for (int i = 0; i < 30 && !tents->AssetsLoaded(); ++i) RunScript(R"([{"step": "frames", "frames": 1}])");
  ASSERT_TRUE(tents->AssetsLoaded());
  ASSERT_NE(tents->SmokeAnimation(), nullptr);

  // Each tent's clip plays its spawn sequence from the first creep that leaves it.
  const auto shaken = [&](std::size_t i) { return tents->Tents()[i]->swfAnimator->sequence == client::BanditTentsController::SpawnAnimation; };
  bool shot = false;
  // Runs until both tents have played their spawn sequence. The smoke check sits inside the body
  // after the frames, so smoke that appears in the same step as the last tent's sequence is still
  // captured. The extra frames for the screenshot are not counted in the budget.
  for (int frames = 0; frames < 4000 && !(shaken(0) && shaken(1)); frames += 2) {
    RunScript(R"([{"step": "frames", "frames": 2}])");
    if (!shot && tents->FeedbackCount() > 0) {
      RunScript(R"([{"step": "frames", "frames": 3}, {"step": "screenshot", "file": "tent-smoke"}])");
      shot = true;
    }
  }
  EXPECT_TRUE(shot) << "no tent smoked";
  EXPECT_TRUE(shaken(0) && shaken(1)) << "both players' creeps leave their tents";
  // Every smoke goes back to the pool once its animation is over.
  RunScript(R"([{"step": "frames", "frames": 60}])");
  // After the 60 frames above, up to 1000 more are allowed for the remaining smoke to be returned.
  for (int i = 0; i < 100 && tents->FeedbackCount() > 0; ++i) RunScript(R"([{"step": "frames", "frames": 10}])");
  EXPECT_EQ(tents->FeedbackCount(), 0U) << "the wave's creeps are all out";
}

}  // namespace

namespace {

// The onslaught stage with nobody defending: every creep walks to its exit.
class UndefendedOnslaughtTest : public BotMatchBoardTest {
 protected:
  UndefendedOnslaughtTest() : BotMatchBoardTest(boardtest::ReadyOnlyScript(), Onslaught()) {}
  // Static because it is called for the base constructor's argument, before this object exists. It
  // uses EXPECT because a fatal ASSERT returns without a value, which does not compile in a
  // function that returns one.
  static battle::StageSetup Onslaught() {
    battle::StageSetup setup;
    EXPECT_EQ(battle::ResolveStage(battle::testing::Content(), "onslaught", 1, setup), "");
    return setup;
  }
};

TEST_F(UndefendedOnslaughtTest, ACreepNearTheExitOfAPlayerWithLivesToSpareRaisesNoAlert) {
  RunScript(R"([{"step": "frames", "frames": 2}])");
  auto* nearExit = engine.FindObjectOfType<client::CreepNearExitSystem>();
  ASSERT_NE(nearExit, nullptr);
  int frames = 0;
  // The flag reports that a creep is near the exit and is separate from the overlay's animation,
  // so waiting for it proves the situation arose.
  while (!nearExit->ExitFlag(0) && frames < 2000) {
    RunScript(R"([{"step": "frames", "frames": 5}])");
    frames += 5;
  }
  ASSERT_TRUE(nearExit->ExitFlag(0)) << "no creep neared this side's exit in " << frames << " frames";
  // Confirms the premise: with fewer than two lives left, the still overlays checked next would
  // not show what the test claims.
  EXPECT_GE(client::PlayerManager::GetPlayer(lockstep::PlayerIndex::FromIndex(0))->Lives, 2);
  EXPECT_FALSE(engine::ObjectTweens::IsTweening(*nearExit->Overlay(0)->spriteRenderer->Owner()));
  EXPECT_FALSE(engine::ObjectTweens::IsTweening(*nearExit->Overlay(1)->spriteRenderer->Owner()));
}

}  // namespace
