#pragma once

#include <cstdint>
#include <memory>

#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "tests/tools/battle/SampleMatch.h"
#include "tools/battle/MatchRunner.h"

namespace session_tests {

// The sample stage played with its towers script for 20 ticks on a local two-player session, and
// two copies of the predicted frame there, to serve as the predicted and the verified frame. The
// match the frames belong to lives as long as the fixture.
class SampleMatchFrames {
 protected:
  void PlaySampleMatch() {
    setup_ = std::make_unique<battle::StageSetup>(battle::testing::Sample());
    inputs_ = std::make_unique<battle::MatchInputs>(battle::testing::SampleTowersScript());
    match_ = std::make_unique<sim::SimulationContext>(setup_->Config, sim::SystemSetup::CreateSystems(), 60,
                                                      &battle::testing::Content());
    game_ = std::make_unique<battle::RunnerGame>(*match_, *setup_->Map);
    auto session = battle::RunnerSession::Local(*game_, lockstep::SessionConfig{60, 2, 0, 64});
    for (std::int32_t tick = 1; tick <= 20; ++tick) {
      for (std::int32_t p = 0; p < 2; ++p) inputs_->Feed(session, tick, p);
      session.Step();
    }
    predicted_ = std::make_unique<sim::Frame>(session.PredictedFrame());
    verified_ = std::make_unique<sim::Frame>(session.PredictedFrame());
  }

  std::unique_ptr<battle::StageSetup> setup_;
  std::unique_ptr<battle::MatchInputs> inputs_;
  std::unique_ptr<sim::SimulationContext> match_;
  std::unique_ptr<battle::RunnerGame> game_;
  std::unique_ptr<sim::Frame> predicted_;
  std::unique_ptr<sim::Frame> verified_;
};

}  // namespace session_tests
