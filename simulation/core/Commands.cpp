/*
 * Gives each player command its stream layout and registers the commands with the lockstep command
 * factories. Each Serialize hands its fields to the bit stream one after another with nothing in
 * between to mark them, so changing a field's order or type changes the layout that all peers must
 * share. AddCommandFactoriesUser appends the commands behind the framework's own, and its call
 * order fixes their positions.
 */
#include "simulation/core/Commands.h"

#include <cassert>

#include "platform/lockstep/RecordSupport.h"

namespace sim {

void PlayerReadyCommand::Serialize(lockstep::BitStream&) {}

void UseCardCommand::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(CardIndex);
  lockstep::SerializeValue(stream, Position);
}

void UseMercenaryCardCommand::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(CardIndex);
  lockstep::SerializeValue(stream, Position);
}

void UseEmoteCommand::Serialize(lockstep::BitStream& stream) { stream.Serialize(EmoteIndex); }

void BuyTowerCommand::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(Holder);
  // Only the id inside the asset reference is streamed: 64 bits for Holder and 64 for the id make
  // up the 128.
  stream.Serialize(Tower.Id);
}

void SellTowerCommand::Serialize(lockstep::BitStream& stream) { stream.Serialize(Tower); }

void UpgradeTowerCommand::Serialize(lockstep::BitStream& stream) { stream.Serialize(Tower); }

void BuyHolderCommand::Serialize(lockstep::BitStream& stream) { stream.Serialize(Holder); }

void UnlockTowerSkillCommand::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(Tower);
  stream.Serialize(UnlockableSkillIndex);
}

void DragDraggableCommand::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(Entity);
  lockstep::SerializeValue(stream, WorldPosition);
  stream.Serialize(Tile);
}

void SelectWaveModifierCommand::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(Player);
  stream.Serialize(ModifierId);
}

void TapCommand::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(Entity);
  lockstep::SerializeValue(stream, WorldPosition);
}

// All six fields are streamed whatever Type holds, so the size is fixed: 32 + 64 + 32 + 64 + 64 +
// 128 = 384 bits.
void TutorialCommand::Serialize(lockstep::BitStream& stream) {
  stream.Serialize(Type);
  stream.Serialize(Value);
  stream.Serialize(Player);
  stream.Serialize(Entity);
  stream.Serialize(AssetRef);
  lockstep::SerializeValue(stream, Position);
}

void TutorialBotAICommand::Serialize(lockstep::BitStream& stream) { stream.Serialize(DisableUnitsAI); }

namespace DeterministicCommandSetup {

void AddCommandFactoriesUser(lockstep::CommandFactory& factories, const RuntimeConfig& /*gameConfig*/,
                             lockstep::AssetId /*simulationConfig*/) {
  // The positions below count on from the entries already there, so another count would shift them
  // all. With NDEBUG defined this check disappears.
  assert(factories.Count() == 2 && "the game's commands follow the framework's two");
  // Call order is position: PlayerReadyCommand gets 3, UseCardCommand 4, TutorialBotAICommand 16.
  // A command inserted in between moves all those after it.
  factories.Add<PlayerReadyCommand>("PlayerReadyCommand");
  factories.Add<UseCardCommand>("UseCardCommand");
  factories.Add<UseMercenaryCardCommand>("UseMercenaryCardCommand");
  factories.Add<UseEmoteCommand>("UseEmoteCommand");
  factories.Add<BuyTowerCommand>("BuyTowerCommand");
  factories.Add<SellTowerCommand>("SellTowerCommand");
  factories.Add<UpgradeTowerCommand>("UpgradeTowerCommand");
  factories.Add<BuyHolderCommand>("BuyHolderCommand");
  factories.Add<UnlockTowerSkillCommand>("UnlockTowerSkillCommand");
  factories.Add<DragDraggableCommand>("DragDraggableCommand");
  factories.Add<SelectWaveModifierCommand>("SelectWaveModifierCommand");
  factories.Add<TapCommand>("TapCommand");
  factories.Add<TutorialCommand>("TutorialCommand");
  factories.Add<TutorialBotAICommand>("TutorialBotAICommand");
}

}  // namespace DeterministicCommandSetup

}  // namespace sim
