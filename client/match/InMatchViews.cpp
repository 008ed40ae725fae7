/*
 * Connects the predicted simulation frame to the HUD clock and to two debug components. The time
 * reader goes into a function slot that UIViewHUD exposes statically, so one
 * InstallMatchTimeReader call serves every HUD. The debug components act only while a predicted
 * frame exists and the game has started.
 */
#include "client/match/InMatchViews.h"

#include "client/ui/SampleViews.h"
#include "platform/engine/Engine.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/WaveLevelMethods.h"
#include "simulation/units/CreepLevelMultipliers.h"

namespace client {

std::optional<double> MatchTimeOf(const SceneContext& context) {
  sim::Frame* frame = context.PredictedFrame<sim::Frame>();
  if (frame == nullptr) return std::nullopt;
  const sim::Gameplay* gameplay = sim::Gameplay::Instance(*frame);
  if (gameplay == nullptr) return std::nullopt;
  // StateTime is a raw fixed-point number, so a Raw of one and a half times One reads as 1.5.
  return static_cast<double>(gameplay->StateTime.Raw) / static_cast<double>(lockstep::FixedPoint::One);
}

void InstallMatchTimeReader() { UIViewHUD::MatchTimeReader() = [](const SceneContext& context) { return MatchTimeOf(context); }; }

void CreepLevelsTest::OnUpdate(SceneContext& context) {
  sim::Frame* frame = context.PredictedFrame<sim::Frame>();
  if (frame == nullptr || !context.GameStarted() || avgCardLevel == previous_) return;
  sim::WaveLevelManager* manager = sim::WaveLevelManager::Instance(*frame);
  const sim::GameplaySettings* settings = sim::rules::GameplaySettingsOf(*frame);
  if (manager == nullptr || settings == nullptr) return;
  manager->multipliers = sim::CreepLevelMultipliersExtensions::SetMultipliersByAverageCardLevel(
      manager->multipliers, *frame, avgCardLevel, settings->CreepLevelMultipliers);
  // Recorded only after the multipliers are written, so a change made while the manager or the
  // settings are absent is tried again on the next update.
  previous_ = avgCardLevel;
}

void TestMemoryLeaks::OnUpdate(SceneContext& context) {
  if (context.PredictedFrame<sim::Frame>() == nullptr || !context.GameStarted()) return;
  if (engine::Engine::Get().GetInput().GetKeyDown(engine::Key::Q)) lockstep::RunningSession::ShutdownAll();
}

}  // namespace client
