#include "simulation/rules/GameplaySystem.h"

#include <algorithm>
#include <cstdint>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

void GameplaySystem::OnInit(Frame& frame) {
  OnMapChanged(frame, lockstep::AssetId{});
  // A map may already carry the singleton; otherwise it is created zeroed.
  if (Gameplay::Instance(frame) == nullptr) {
    const EntityHandle entity = frame.Entities().Create();
    frame.Entities().Add<Gameplay>(entity);
  }
  Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr) {
    lockstep::Log::Error("Gameplay not found");
    return;
  }
  gameplay->Initialize(frame);
}

void GameplaySystem::Update(Frame& frame) {
  if (Gameplay* gameplay = Gameplay::Instance(frame)) gameplay->Update(frame);
}

void GameplaySystem::OnMapChanged(Frame&, lockstep::AssetId) {}

void GameplaySystem::OnPlayerDataSet(Frame& frame, PlayerIndex player) {
  if (Gameplay* gameplay = Gameplay::Instance(frame)) gameplay->PlayerDataSet(frame, player);
}

void GameplaySystem::AddPlayerGold(Frame& frame, PlayerIndex player, std::int32_t gold) {
  Player* paid = nullptr;
  frame.Entities().ForEach<Player>([&](EntityHandle, Player& component) {
    if (component.PlayerRef == player) paid = &component;
  });
  if (paid != nullptr) paid->Gold = static_cast<std::uint16_t>(std::clamp<std::int64_t>(std::int64_t{paid->Gold} + gold, 0, 65535));
}

}  // namespace sim
