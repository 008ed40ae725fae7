#include "simulation/rules/WaveModifierSystem.h"

#include <cstdint>
#include <array>
#include <cstddef>
#include <span>

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/GatheredEntities.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/CommandsOfTick.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

namespace {

// The gameplay systems' group is enabled (a list without the group, as in tests, counts as enabled).
bool GameplaySystemsRun(const Frame& frame) {
  const std::int32_t group = frame.Context().Systems().IndexOf(VeyGameplaySystemGroup::GroupName);
  return group < 0 || frame.IsSystemEnabledInHierarchy(group);
}

}  // namespace

void WaveModifierSystem::Update(Frame& frame) {
  if (!TickHasCommands(frame)) return;
  TakeSelections(frame);
  // The selection pauses the gameplay systems: what they take is refused, with its line, while it
  // lasts. Nothing runs between this system and them, so their group's bit now is the one the walk reads.
  if (!GameplaySystemsRun(frame)) {
    for (const GameplayCommands family : {GameplayCommands::Cards, GameplayCommands::Emotes, GameplayCommands::Towers,
                                          GameplayCommands::Drags, GameplayCommands::Taps}) {
      RefuseGameplayCommands(frame, family);
    }
  }
}

void WaveModifierSystem::TakeSelections(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr || gameplay->State != EGameplayState::WaveModifierSelection) {
    for (int index = 0; index < Frame::PlayerCount; ++index) {
      if (dynamic_cast<const SelectWaveModifierCommand*>(frame.GetPlayerCommand(index)) != nullptr) {
        RefuseForState("Wave modifier selection refused", gameplay);
      }
    }
    return;
  }
  struct Request {
    EntityHandle Entity;
    std::uint8_t ModifierId;
  };
  // One a player with a command at most: a fixed array, so a tick allocates nothing.
  std::array<Request, Frame::PlayerCount> requests{};
  std::size_t count = 0;
  frame.Entities().ForEach<Player>([&](EntityHandle entity, Player& player) {
    const int index = player.PlayerRef.Index();
    if (index < 0 || index >= Frame::PlayerCount || count == requests.size()) return;
    if (const auto* command = dynamic_cast<const SelectWaveModifierCommand*>(frame.GetPlayerCommand(index))) {
      requests[count++] = {entity, command->ModifierId};
    }
  });
  for (const Request& request : std::span<const Request>(requests.data(), count)) ProcessCommand(frame, request.Entity, request.ModifierId);
}

void WaveModifierSystem::ProcessCommand(Frame& frame, EntityHandle playerEntity, std::uint8_t modifierId) {
  WaveModifierManager* manager = WaveModifierManager::Instance(frame, playerEntity);
  if (manager == nullptr) {
    lockstep::Log::Error("Wave modifier selection refused: the player has no wave modifier manager");
    return;
  }
  manager->SelectModifier(frame, playerEntity, modifierId);
}

void WaveModifierSystem::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  switch (newState) {
    case EGameplayState::Match: OnApplyEffects(frame); break;
    case EGameplayState::WaveModifierSelection: OnSelectionStart(frame); break;
    case EGameplayState::WaveCountdown: OnSelectionEnd(frame); break;
    default: break;
  }
}

// The bots' own selection start (which fills their priority lists) belongs to the bot and comes
// first; then every manager draws its offer, in component order.
void WaveModifierSystem::OnSelectionStart(Frame& frame) {
  frame.Signals().OnWaveModifierSelectionStart();
  for (const EntityHandle entity : EntitiesWith<WaveModifierManager>(frame.Entities())) {
    if (WaveModifierManager* manager = WaveModifierManager::Instance(frame, entity)) manager->GenerateOptions(frame, entity);
  }
}

void WaveModifierSystem::OnSelectionEnd(Frame& frame) {
  for (const EntityHandle entity : EntitiesWith<WaveModifierManager>(frame.Entities())) {
    if (WaveModifierManager* manager = WaveModifierManager::Instance(frame, entity)) manager->OnSelectionEnd(frame, entity);
  }
}

void WaveModifierSystem::OnApplyEffects(Frame& frame) {
  for (const EntityHandle entity : EntitiesWith<WaveModifierManager>(frame.Entities())) {
    if (WaveModifierManager* manager = WaveModifierManager::Instance(frame, entity)) manager->OnApplyEffect(frame, entity);
  }
}

// No modifier is added while a unit event is forwarded, so the walk's references stay valid.
void WaveModifierSystem::OnSpawnCompleted(Frame& frame, EntityHandle entity) {
  frame.Entities().ForEach<WaveModifier>(
      [&](EntityHandle owner, WaveModifier& modifier) { modifier.OnUnitSpawn(frame, owner, entity); });
}

void WaveModifierSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) {
  frame.Entities().ForEach<WaveModifier>(
      [&](EntityHandle owner, WaveModifier& modifier) { modifier.OnUnitDeath(frame, owner, entity, killer); });
}

void WaveModifierSystem::OnRemoved(Frame& frame, EntityHandle, WaveModifierManager* component) {
  component->Deinitialize(frame);
}

void WaveModifierSystem::OnRemoved(Frame& frame, EntityHandle entity, WaveModifier* component) {
  component->Deinitialize(frame, entity);
}

}  // namespace sim
