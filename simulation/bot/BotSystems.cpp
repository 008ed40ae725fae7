/*
 * Ties the bot components' frame resources to their lifetime, keeps the bot's tick counter, and
 * lists the bot systems for registration. Blackboards are laid out when added, and blackboards and
 * reasoners are freed when removed. The timer depends on OnInit having stored the nominal tick
 * length before Update compares against it.
 */
#include "simulation/bot/BotSystems.h"

#include "simulation/bot/Blackboard.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

void BotComponentSystem::OnAdded(Frame&, EntityHandle, UTAgent*) {}

void BotComponentSystem::OnRemoved(Frame& frame, EntityHandle, UTAgent* component) {
  component->UtilityReasoner.Free(frame);
}

void BotComponentSystem::OnAdded(Frame& frame, EntityHandle entity, AIBlackboardComponent* component) {
  // A component added without a board is left as it is; there is no layout to initialise it from
  // yet.
  if (!component->Board.IsValid()) return;
  if (const auto* layout = frame.Assets().Get<AIBlackboard>(component->Board)) {
    AIBlackboardExtensions::Initialize(frame, *layout, *component, entity);
  }
}

void BotComponentSystem::OnRemoved(Frame& frame, EntityHandle, AIBlackboardComponent* component) {
  component->Free(frame);
}

void BotTimerSystem::OnInit(Frame& frame) {
  const std::int32_t rate = frame.UpdateRate();
  // The raw division truncates: at rate 30 it gives 65536 / 30 = 2184. Rate 0 gives 0 rather than
  // a division by zero.
  frame.Globals().BotTimerData.OriginalDeltaTime =
      lockstep::FixedPoint::FromRaw(rate == 0 ? 0 : lockstep::FixedPoint::One / rate);
}

void BotTimerSystem::Update(Frame& frame) {
  BotTimerData& timer = frame.Globals().BotTimerData;
  const lockstep::FixedPoint delta = frame.DeltaTime();
  // Ordinary ticks are counted whole, because the truncated length would fall short: 2184 x 30 is
  // 65520, not 65536.
  if (delta == timer.OriginalDeltaTime) {
    ++timer.ElapsedTicks;
    return;
  }
  // A tick of another length counts as its share of nominal ticks: raw delta x rate / 65536.
  timer.ElapsedPartialTicks = timer.ElapsedPartialTicks + lockstep::FixedPoint::FromRaw(delta.Raw * frame.UpdateRate());
  if (timer.ElapsedPartialTicks.Raw >= lockstep::FixedPoint::One) {
    // Moves whole ticks over and keeps the fraction: at rate 30 a raw delta of 3276 adds 98280,
    // which is one tick with 32744 left for later.
    const std::int64_t whole = timer.ElapsedPartialTicks.Raw >> lockstep::FixedPoint::FractionalBits;
    timer.ElapsedTicks += static_cast<std::int32_t>(whole);
    timer.ElapsedPartialTicks = lockstep::FixedPoint::FromRaw(timer.ElapsedPartialTicks.Raw - (whole << lockstep::FixedPoint::FractionalBits));
  }
}

void AddBotSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"BotComponentSystem", &MakeSystem<BotComponentSystem>},
      {"BotTimerSystem", &MakeSystem<BotTimerSystem>},
      {"AISetupSystem", &MakeSystem<AISetupSystem>},
      {"AIManagerSystem", &MakeSystem<AIManagerSystem>},
      {"AIBotSystem", &MakeSystem<AIBotSystem>},
      {"AIBotUnitSystem", &MakeSystem<AIBotUnitSystem>},
      {"AIWaveManagerSystem", &MakeSystem<AIWaveManagerSystem>},
      {"AIUtilityManagerSystem", &MakeSystem<AIUtilityManagerSystem>},
  });
}

}  // namespace sim
