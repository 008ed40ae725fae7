#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

// The frame's look-ups and factories of the rules' components.
namespace sim {

lockstep::EntityHandle Frame::GetPlayerEntity(lockstep::PlayerIndex playerRef) {
  const lockstep::EntityHandle found = FindPlayerEntity(playerRef);
  return found != lockstep::EntityHandle::None ? found : entities_.Create();
}

::sim::CardManager* Frame::CardManager(lockstep::PlayerIndex playerRef) {
  return entities_.TryGet<::sim::CardManager>(PlayerRefExtensions::Entity(playerRef, *this));
}

lockstep::EntityHandle Frame::CreateHolder(lockstep::PlayerIndex playerRef, lockstep::FixedVector3 position,
                                           std::uint8_t holderIndex, lockstep::FixedVector2 rallyPoint,
                                           AssetRefAnimationSettings flagAnimations,
                                           AssetRefAnimationSettings holderAnimations) {
  const lockstep::EntityHandle entity = CreateEntity(GenericHolder(), position);
  entities_.AddOrGet<Owner>(entity).Player = playerRef;
  if (auto* holder = entities_.TryGet<TowerHolder>(entity)) {
    holder->HolderIndex = holderIndex;
    holder->RallyPoint = rallyPoint;
    holder->FlagAnimations = flagAnimations;
    holder->HolderAnimations = holderAnimations;
  }
  return entity;
}

}  // namespace sim
