// Stage randomizers: their entities, the pair each player is given and the forwarding of their
// moments to the behaviours.

#include <cstdint>
#include <utility>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/GatheredEntities.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"
#include "simulation/rules/BehaviourOwner.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedPrototypes.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim {

using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

namespace {

using RandomizerRef = AssetRefStageRandomizerSettings;

const StageRandomizerSettings* Resolve(Frame& frame, AssetId id) {
  // An id of zero means no randomizer and is never looked up.
  return id.Value != 0 ? frame.Assets().Get<StageRandomizerSettings>(id) : nullptr;
}

// The forced randomizer when the gameplay settings name one, else the configured id.
const StageRandomizerSettings* Configured(Frame& frame, RandomizerRef forced, AssetId configured) {
  // The choice depends on whether the forced reference is set, not on whether it resolves. A
  // forced id that names no loaded settings gives null and does not fall back to the configured
  // one.
  return Resolve(frame, forced.IsValid() ? forced.Id : configured);
}

}  // namespace

EntityHandle RecordMethods<StageRandomizer>::Create(Frame& frame, const StageRandomizerSettings& settings,
                                                    PlayerIndex player) {
  return CreateBehaviourOwner<StageRandomizer>(frame, settings, player, RandomizerRef{settings.Id});
}

void RecordMethods<StageRandomizer>::Configure(Frame& frame, EntityHandle entity) {
  const ConfigurationValue* tree = GetConfigurationValue(frame, frame.Assets(), entity);
  // Without a tree the behaviour keeps the values it already has.
  if (tree != nullptr) Self().Behavior.Configure(frame, entity, *tree, 0);
}

void RecordMethods<StageRandomizer>::Run(Frame& frame, EntityHandle entity, std::int32_t order) {
  StageRandomizer& self = Self();
  // The 1 is the level, unlike the 0 used when configuring; `order` is passed through to the
  // behaviour unchanged.
  self.Behavior.Run(frame, entity, self.Player, 1, order);
}

void RecordMethods<StageRandomizer>::Reset(Frame& frame) { Self().Behavior.OnReset(frame); }

void RecordMethods<StageRandomizer>::OnUnitSpawn(Frame& frame, EntityHandle entity, EntityHandle unit) {
  Self().Behavior.OnUnitSpawn(frame, entity, unit);
}

void RecordMethods<StageRandomizer>::OnUnitDeath(Frame& frame, EntityHandle entity, EntityHandle deadUnit,
                                                 EntityHandle killer) {
  StageRandomizer& self = Self();
  // Uses the same level as Run. The killer and the owning player are both handed on, so the
  // behaviour can tell whose unit fell to whom.
  self.Behavior.OnUnitDeath(frame, entity, deadUnit, killer, self.Player, 1);
}

void RecordMethods<StageRandomizer>::OnHolderBought(Frame& frame, EntityHandle holder, PlayerIndex holderPlayer) {
  // The behaviour receives the holder and its buyer but neither this randomizer's entity nor its
  // player.
  Self().Behavior.OnHolderBought(frame, holder, holderPlayer);
}

void RecordMethods<StageRandomizer>::OnTowerBought(Frame& frame, EntityHandle entity, EntityHandle tower,
                                                   PlayerIndex towerPlayer) {
  StageRandomizer& self = Self();
  // Two players are passed: first the randomizer's owner, then the tower's buyer. They may differ,
  // since no purchase is filtered out here.
  self.Behavior.OnTowerBought(frame, entity, self.Player, tower, towerPlayer);
}

void RecordMethods<StageRandomizer>::Deinitialize(Frame& frame, EntityHandle entity) {
  StageRandomizer& self = Self();
  self.Behavior.Deinitialize(frame, entity, self.Player);
}

// Manager.

const StageRandomizerSettings* RecordMethods<StageRandomizerManager>::GetPositiveStageRandomizer(Frame& frame) {
  const GameplaySettings* gameplay = rules::GameplaySettingsOf(frame);
  // Without gameplay settings the result is null even when the match configuration names a
  // randomizer.
  if (gameplay == nullptr) return nullptr;
  return Configured(frame, gameplay->ForcePositiveRandomizer, frame.Config().StagePositiveRandomizerId);
}

const StageRandomizerSettings* RecordMethods<StageRandomizerManager>::GetNegativeStageRandomizer(Frame& frame) {
  const GameplaySettings* gameplay = rules::GameplaySettingsOf(frame);
  if (gameplay == nullptr) return nullptr;
  return Configured(frame, gameplay->ForceNegativeRandomizer, frame.Config().StageNegativeRandomizerId);
}

void RecordMethods<StageRandomizerManager>::GetRandomizerForEditor(Frame& frame, const StageRandomizerSettings*& positive,
                                                                   const StageRandomizerSettings*& negative) {
  positive = nullptr;
  negative = nullptr;
  // A pair another player's set-up drew already; later managers win.
  frame.Entities().ForEach<StageRandomizerManager>([&](EntityHandle, StageRandomizerManager& manager) {
    // Each half is taken separately, and an unset reference does not clear what an earlier manager
    // gave. If one manager holds N1 and P1 and a later one N2 and P2, the result is N2 and P2.
    if (manager.NegativeLocalEditorSettings.IsValid()) negative = Resolve(frame, manager.NegativeLocalEditorSettings.Id);
    if (manager.PositiveLocalEditorSettings.IsValid()) positive = Resolve(frame, manager.PositiveLocalEditorSettings.Id);
  });
  // Only a complete pair is reused. With just one half found, the code goes on to draw both anew.
  if (positive != nullptr && negative != nullptr) return;

  const GameplaySettings* gameplay = rules::GameplaySettingsOf(frame);
  std::vector<RandomizerRef> shuffled;
  // The shuffle works on a copy, so the catalogue in the settings asset keeps its order. Without
  // gameplay settings the list stays empty and both results end up null.
  if (gameplay != nullptr) shuffled = gameplay->AllStageRandomizers;
  const auto n = static_cast<std::int32_t>(shuffled.size());
  for (std::int32_t i = 0; i < n; ++i) {
    // Each step swaps entry i with one from i to the end. For four entries the requested ranges
    // are 0 to 3, 1 to 3, 2 to 3 and 3 to 3. The last draw cannot change the order, but dropping
    // it would change how many random numbers are requested from the frame.
    const std::int32_t j = MathUtils::GetRandomNumber(frame, i, n - 1);
    std::swap(shuffled[static_cast<std::size_t>(i)], shuffled[static_cast<std::size_t>(j)]);
  }

  // Discards a half pair left over from the managers, so that both halves come from this shuffle.
  positive = nullptr;
  negative = nullptr;
  for (const RandomizerRef entry : shuffled) {
    const StageRandomizerSettings* settings = Resolve(frame, entry.Id);
    // Catalogue entries that do not resolve are skipped after the shuffle, so they still cost a
    // draw.
    if (settings == nullptr) continue;
    // The null tests make the first match win. For the order negative Tower, positive P1, negative
    // N1, positive P2, the pair is N1 and P1.
    if (negative == nullptr && settings->RandomizerType == EStageRandomizerType::Negative &&
        settings->RandomizerCategory != EStageRandomizerCategory::Tower) {
      negative = settings;
    }
    // The category is tested for negatives alone; a positive randomizer of category Tower may be
    // chosen.
    if (positive == nullptr && settings->RandomizerType == EStageRandomizerType::Positive) positive = settings;
  }
  StageRandomizerManager& self = Self();
  // Recording the pair lets the next manager's set-up find it in the walk above and give its
  // player the same one. A half that was not found is stored as an empty reference, so the next
  // manager draws again.
  self.NegativeLocalEditorSettings = negative != nullptr ? RandomizerRef{negative->Id} : RandomizerRef{};
  self.PositiveLocalEditorSettings = positive != nullptr ? RandomizerRef{positive->Id} : RandomizerRef{};
}

void RecordMethods<StageRandomizerManager>::Initialize(Frame& frame, EntityHandle entity) {
  const Player* player = frame.Entities().TryGet<Player>(entity);
  // The manager has to sit on the entity that carries the Player; elsewhere nothing is created.
  if (player == nullptr) return;
  // Copied before the Create calls add entities, so that nothing later reads through the player
  // pointer.
  const PlayerIndex playerRef = player->PlayerRef;
  const StageRandomizerSettings* positive = GetPositiveStageRandomizer(frame);
  const StageRandomizerSettings* negative = GetNegativeStageRandomizer(frame);
  // One missing half replaces both: a configured positive without a configured negative is dropped
  // too, because the call starts by clearing the two outputs.
  if (positive == nullptr || negative == nullptr) GetRandomizerForEditor(frame, positive, negative);
  if (positive != nullptr) StageRandomizer::Create(frame, *positive, playerRef);
  if (negative != nullptr) StageRandomizer::Create(frame, *negative, playerRef);
}

void RecordMethods<StageRandomizerManager>::OnApplyEffect(Frame& frame, EntityHandle) {
  for (const EntityHandle entity : EntitiesWith<StageRandomizer>(frame.Entities())) {
    // Handles are gathered first and looked up again one by one, since a running behaviour may add
    // or remove entities. A randomizer that vanished in the meantime is skipped.
    if (StageRandomizer* randomizer = frame.Entities().TryGet<StageRandomizer>(entity)) randomizer->Run(frame, entity, 0);
  }
}

void RecordMethods<StageRandomizerManager>::OnResetEffects(Frame& frame, EntityHandle) {
  for (const EntityHandle entity : EntitiesWith<StageRandomizer>(frame.Entities())) {
    // Looked up anew for the same reason as in OnApplyEffect. The behaviour is reset while its
    // component and entity stay, ready for the next run.
    if (StageRandomizer* randomizer = frame.Entities().TryGet<StageRandomizer>(entity)) randomizer->Reset(frame);
  }
}

}  // namespace sim
