#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/match/FlashEffects.h"
#include "client/match/OnslaughtAlerts.h"
#include "client/match/WavePortals.h"
#include "platform/engine/ObjectTweens.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

using boardtest::BotMatchBoardTest;

bool AnyOpen(const client::WavePortalsSystem& portals) {
  return std::any_of(portals.Portals().begin(), portals.Portals().end(),
                     [](const engine::Ref<client::PortalRender>& p) { return p->GetState() == client::PortalRender::State::On; });
}

TEST_F(BotMatchBoardTest, ThePortalsOfTheSampleStageOpenForTheWaveAndTheAlertsCoverTheirHalves) {
  shotsFolder_ = "wave-alerts";
  RunScript(R"([{"step": "frames", "frames": 2}])");
  auto* portals = engine.FindObjectOfType<client::WavePortalsSystem>();
  ASSERT_NE(portals, nullptr);
  ASSERT_EQ(portals->Portals().size(), 2U) << "the entry's portal and its mirror";
  EXPECT_FALSE(AnyOpen(*portals));

  int frames = 0;
  while (!AnyOpen(*portals) && frames < 4000) {
    RunScript(R"([{"step": "frames", "frames": 10}])");
    frames += 10;
  }
  ASSERT_TRUE(AnyOpen(*portals)) << "no portal opened in " << frames << " frames";
  EXPECT_TRUE(portals->Initialized());
  RunScript(R"([{"step": "frames", "frames": 20}, {"step": "screenshot", "file": "portal-open"}])");
  // Every portal closes again within its open time once the wave's creeps are out.
  bool closed = false;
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
  EXPECT_TRUE(engine::ObjectTweens::IsTweening(*onslaught->Effect()->_topEffect->spriteRenderer->Owner()));
  onslaught->Effect()->StopPreEffect(1);

  // The last-life alert on this side's half, evaluated by hand with the system's own pass off.
  auto* nearExit = engine.FindObjectOfType<client::CreepNearExitSystem>();
  ASSERT_NE(nearExit, nullptr);
  nearExit->SetEnabled(false);
  client::ExitCandidate creep;
  creep.owner = 1;
  creep.hasHealth = true;
  creep.hasFollowPath = true;
  creep.distanceToExit = lockstep::FixedPoint::FromInt(1);
  nearExit->Evaluate({creep}, {1, 3}, 0);
  RunScript(R"([{"step": "frames", "frames": 2}, {"step": "screenshot", "file": "last-life-alert"}])");
  EXPECT_TRUE(engine::ObjectTweens::IsTweening(*nearExit->Overlay(0)->spriteRenderer->Owner()));
  EXPECT_FALSE(engine::ObjectTweens::IsTweening(*nearExit->Overlay(1)->spriteRenderer->Owner()));
}

}  // namespace
