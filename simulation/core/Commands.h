#pragma once

// The game's player commands. Each record's Serialize walks its fields in declaration order, which
// is their stream order; every field starts at zero.

#include <cstdint>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Command.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/core/RuntimeConfig.h"

namespace sim {

// Writes nothing.
struct PlayerReadyCommand final : lockstep::PlayerCommandOf<PlayerReadyCommand> {
  void Serialize(lockstep::BitStream& stream) override;
};

// 136 bits.
struct UseCardCommand final : lockstep::PlayerCommandOf<UseCardCommand> {
  std::uint8_t CardIndex = 0;  // slot of the power hand
  lockstep::FixedVector2 Position{};  // board position

  void Serialize(lockstep::BitStream& stream) override;
};

// 136 bits.
struct UseMercenaryCardCommand final : lockstep::PlayerCommandOf<UseMercenaryCardCommand> {
  std::uint8_t CardIndex = 0;  // mercenary slot
  lockstep::FixedVector2 Position{};

  void Serialize(lockstep::BitStream& stream) override;
};

// 8 bits.
struct UseEmoteCommand final : lockstep::PlayerCommandOf<UseEmoteCommand> {
  std::uint8_t EmoteIndex = 0;  // emote slot 0 to 7

  void Serialize(lockstep::BitStream& stream) override;
};

// 128 bits.
struct BuyTowerCommand final : lockstep::PlayerCommandOf<BuyTowerCommand> {
  lockstep::EntityHandle Holder{};  // the tower holder
  AssetRefTowerSettings Tower{};  // the deck tower to build

  void Serialize(lockstep::BitStream& stream) override;
};

// 64 bits.
struct SellTowerCommand final : lockstep::PlayerCommandOf<SellTowerCommand> {
  lockstep::EntityHandle Tower{};

  void Serialize(lockstep::BitStream& stream) override;
};

// 64 bits.
struct UpgradeTowerCommand final : lockstep::PlayerCommandOf<UpgradeTowerCommand> {
  lockstep::EntityHandle Tower{};

  void Serialize(lockstep::BitStream& stream) override;
};

// 64 bits.
struct BuyHolderCommand final : lockstep::PlayerCommandOf<BuyHolderCommand> {
  lockstep::EntityHandle Holder{};  // a blocked holder to unblock

  void Serialize(lockstep::BitStream& stream) override;
};

// 96 bits.
struct UnlockTowerSkillCommand final : lockstep::PlayerCommandOf<UnlockTowerSkillCommand> {
  lockstep::EntityHandle Tower{};
  std::int32_t UnlockableSkillIndex = 0;

  void Serialize(lockstep::BitStream& stream) override;
};

// 224 bits.
struct DragDraggableCommand final : lockstep::PlayerCommandOf<DragDraggableCommand> {
  lockstep::EntityHandle Entity{};  // the dragged unit
  lockstep::FixedVector2 WorldPosition{};
  std::int32_t Tile = 0;  // the board tile under the drop point

  void Serialize(lockstep::BitStream& stream) override;
};

// 40 bits.
struct SelectWaveModifierCommand final : lockstep::PlayerCommandOf<SelectWaveModifierCommand> {
  lockstep::PlayerIndex Player{};
  std::uint8_t ModifierId = 0;  // the chosen option

  void Serialize(lockstep::BitStream& stream) override;
};

// 192 bits.
struct TapCommand final : lockstep::PlayerCommandOf<TapCommand> {
  lockstep::EntityHandle Entity{};  // the tapped entity
  lockstep::FixedVector2 WorldPosition{};

  void Serialize(lockstep::BitStream& stream) override;
};

// 384 bits.
struct TutorialCommand final : lockstep::PlayerCommandOf<TutorialCommand> {
  std::int32_t Type = 0;  // an ETutorialCommandType value
  lockstep::FixedPoint Value{};
  std::int32_t Player = 0;  // a player index, or negative for every player
  lockstep::EntityHandle Entity{};
  lockstep::AssetId AssetRef{};
  lockstep::FixedVector2 Position{};

  void Serialize(lockstep::BitStream& stream) override;
};

// 1 bit.
struct TutorialBotAICommand final : lockstep::PlayerCommandOf<TutorialBotAICommand> {
  bool DisableUnitsAI = false;

  void Serialize(lockstep::BitStream& stream) override;
};

namespace DeterministicCommandSetup {

// Appends the game's 14 commands, PlayerReadyCommand to TutorialBotAICommand, at positions 3 to 16
// after the framework's two. Neither configuration is consulted: every match registers the same
// list. Precondition (asserted): factories holds only the framework's entries.
void AddCommandFactoriesUser(lockstep::CommandFactory& factories, const RuntimeConfig& gameConfig,
                             lockstep::AssetId simulationConfig);

}  // namespace DeterministicCommandSetup

}  // namespace sim
