#include "simulation/rules/WaveModifierSystem.h"

#include <cstdint>
#include <vector>

#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/BotPlayerHooks.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

namespace {

// The entities holding T, in component order; collected first, since the calls made for them
// create entities and components.
template <typename T>
std::vector<EntityHandle> EntitiesWith(Frame& frame) {
  std::vector<EntityHandle> entities;
  frame.Entities().ForEach<T>([&](EntityHandle entity, T&) { entities.push_back(entity); });
  return entities;
}

}  // namespace

void WaveModifierSystem::Update(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr || gameplay->State != EGameplayState::WaveModifierSelection) return;
  struct Request {
    EntityHandle Entity;
    std::uint8_t ModifierId;
  };
  std::vector<Request> requests;
  frame.Entities().ForEach<Player>([&](EntityHandle entity, Player& player) {
    const int index = player.PlayerRef.Index();
    if (index < 0 || index >= Frame::PlayerCount) return;
    if (const auto* command = dynamic_cast<const SelectWaveModifierCommand*>(frame.GetPlayerCommand(index))) {
      requests.push_back({entity, command->ModifierId});
    }
  });
  for (const Request& request : requests) ProcessCommand(frame, request.Entity, request.ModifierId);
}

void WaveModifierSystem::ProcessCommand(Frame& frame, EntityHandle playerEntity, std::uint8_t modifierId) {
  if (WaveModifierManager* manager = WaveModifierManager::Instance(frame, playerEntity)) {
    manager->SelectModifier(frame, playerEntity, modifierId);
  }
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
// first once it exists; then every manager draws its offer, in component order.
void WaveModifierSystem::OnSelectionStart(Frame& frame) {
  if (const auto botStart = InstalledBotPlayerHooks().OnWaveModifierSelectionStart) botStart(frame);
  for (const EntityHandle entity : EntitiesWith<WaveModifierManager>(frame)) {
    if (WaveModifierManager* manager = WaveModifierManager::Instance(frame, entity)) manager->GenerateOptions(frame, entity);
  }
}

void WaveModifierSystem::OnSelectionEnd(Frame& frame) {
  for (const EntityHandle entity : EntitiesWith<WaveModifierManager>(frame)) {
    if (WaveModifierManager* manager = WaveModifierManager::Instance(frame, entity)) manager->OnSelectionEnd(frame, entity);
  }
}

void WaveModifierSystem::OnApplyEffects(Frame& frame) {
  for (const EntityHandle entity : EntitiesWith<WaveModifierManager>(frame)) {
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
