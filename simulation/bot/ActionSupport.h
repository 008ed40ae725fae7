#pragma once

// Small helpers shared by the bot's action files.

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim::botactions {

// An entry the asset leaves unnamed is not written.
template <typename T>
void Write(Frame& frame, AIBlackboardComponent& blackboard, const AIBlackboardValueKey& key, T value) {
  if (!key.Key.empty()) blackboard.Set(frame, key.Key, value);
}

[[nodiscard]] inline bool Exists(Frame& frame, lockstep::EntityHandle entity) {
  return entity.IsValid() && frame.Entities().Exists(entity);
}

[[nodiscard]] inline lockstep::FixedPoint Gold(const Player& player) { return lockstep::FixedPoint::FromInt(player.Gold); }

// The bot entity's blackboard and state; either may be null.
struct BotAgent {
  AIBlackboardComponent* Board = nullptr;
  AIBot* Bot = nullptr;
};

[[nodiscard]] inline BotAgent AgentOf(Frame& frame, lockstep::EntityHandle entity) {
  if (!Exists(frame, entity)) return {};
  return {frame.Entities().TryGet<AIBlackboardComponent>(entity), frame.Entities().TryGet<AIBot>(entity)};
}

}  // namespace sim::botactions
