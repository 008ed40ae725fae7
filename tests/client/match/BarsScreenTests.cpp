// The bot match of the sample stage with its health bars and hit pops on screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/match/DamageFeedback.h"
#include "client/match/HealthBars.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

using boardtest::BotMatchBoardTest;

class BarsScreenTest : public BotMatchBoardTest {
 protected:
  // The health bars drawn: their object active and their health sprite on.
  [[nodiscard]] std::vector<const client::HealthBar*> ShownBars() const {
    std::vector<client::HealthBar*> bars;
    engine.FindObjectsOfType(bars);
    std::vector<const client::HealthBar*> shown;
    for (const client::HealthBar* bar : bars) {
      if (bar->Owner()->ActiveInHierarchy() && bar->healthSprite.Get() != nullptr && bar->healthSprite->Enabled()) shown.push_back(bar);
    }
    return shown;
  }
};

// The sample content gives its hits no pop kind and its units no attach points, so the match
// raises no pop of its own: the test puts a critical pop over a damaged unit at its bar's height.
TEST_F(BarsScreenTest, DamagedUnitsCarryHealthBarsAndAHitPopsOverOne) {
  shotsFolder_ = "bars";
  StartScene();
  auto* pops = engine.FindObjectOfType<client::PopSystem>();
  auto* bars = engine.FindObjectOfType<client::HealthBarSystem>();
  ASSERT_NE(pops, nullptr) << "the stage document places the pop system";
  ASSERT_NE(bars, nullptr);
  int frames = 0;
  for (; frames < 4000 && ShownBars().size() < 2; ++frames) driver_.RunFrames(1);
  ASSERT_GE(ShownBars().size(), 2u) << "no damaged units in " << frames << " frames";
  RunScript(R"([{"step": "frames", "frames": 12}, {"step": "screenshot", "file": "bars-player0"}])");

  const sim::Frame& frame = *client::VeyBehaviour::Frame();
  lockstep::EntityHandle hit;
  frame.Entities().ForEach<sim::Health>([&](lockstep::EntityHandle entity, const sim::Health&) {
    const client::HealthBar* bar = bars->BarOf(entity);
    if (!hit.IsValid() && bar != nullptr && bar->healthSprite->Enabled()) hit = entity;
  });
  ASSERT_TRUE(hit.IsValid());
  const engine::Vector3 at = bars->BarOf(hit)->Owner()->Position();
  pops->ShowPop(hit, {at.x, at.y + 0.5f + 0.15f, at.y}, sim::PopType::Critical);
  ASSERT_NE(pops->FeedbackOf(hit), nullptr);
  RunScript(R"([{"step": "frames", "frames": 4}, {"step": "screenshot", "file": "bars-player0-pop"}])");
  for (const client::HealthBar* bar : ShownBars()) {
    EXPECT_GT(bar->CurrentFill(), 0) << "a drawn bar is filled";
    EXPECT_LT(bar->CurrentFill(), 1) << "a drawn bar is over a damaged unit";
  }
  RunScript(R"([{"step": "frames", "frames": 60}])");
  EXPECT_EQ(pops->FeedbackOf(hit), nullptr) << "the pop's animation ended it";
  ExpectEverySeenClipDrawn();
}

}  // namespace
