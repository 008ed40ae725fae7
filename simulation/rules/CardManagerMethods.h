#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"
#include "simulation/rules/PowerMethods.h"

namespace sim {

class Frame;
class GameplaySettings;

struct CardManager;
struct PowerCardInfo;
struct PowerState;

// A player's hand of power cards and, in the coin-farm event, of mercenary powers, with their
// cooldowns.
template <>
struct RecordMethods<CardManager> : RecordSelf<CardManager> {
  // The card manager on the entity of that player's Player; null when there is none.
  [[nodiscard]] static CardManager* Instance(Frame& frame, lockstep::PlayerIndex player);
  [[nodiscard]] static const CardManager* Instance(const Frame& frame, lockstep::PlayerIndex player);

  // Builds the hands: one ready entry per power card in deck order and, in the coin-farm event,
  // the mercenary hand at the match's mercenary level. Lists the manager already holds are freed.
  void Initialize(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex player,
                  const std::vector<PowerCardInfo>& powers, const GameplaySettings& settings);
  // Counts the cooldowns down by the tick's delta time; nothing during a tutorial pause.
  void Update(Frame& frame, lockstep::EntityHandle entity);
  // Frees the three lists and empties their handles.
  void Deinitialize(Frame& frame);

  // Casts power card cardIndex at position after the checks; a refusal logs one line and changes
  // nothing.
  void UseCard(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex owner, std::uint8_t cardIndex,
               lockstep::FixedVector2 position);
  // Casts mercenary power cardIndex (coin-farm event only) and pays its cost; position is mirrored
  // in y for player 1. Lack of gold refuses without a line.
  void UseMercenaryCard(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex owner,
                        std::uint8_t cardIndex, lockstep::FixedVector2 position);

  // Moves the multiplier of power powerIndex by percentage points, never below the floor set by
  // GameplaySettings::MaxSpellCooldownReduction, rescaling the running cooldown; returns the change
  // applied in percentage points (0 for a bad index or a zero percentage, changing nothing).
  lockstep::FixedPoint AddSpellCooldownPercentage(Frame& frame, std::int32_t powerIndex, lockstep::FixedPoint percentage,
                                                  std::optional<bool> showFeedback = std::nullopt);
  void RemoveSpellCooldownPercentage(Frame& frame, std::int32_t powerIndex, lockstep::FixedPoint percentage,
                                     std::optional<bool> showFeedback = std::nullopt);
  // While set, a cast restarts every other power's cooldown too.
  void SetSingleCast(bool value);

  // The first mercenary power; all zero without one.
  [[nodiscard]] PowerState GetMercenaryPower(Frame& frame) const;
  // The lowest index whose cooldown is over; -1 and false when none is.
  bool TryGetRandomAvailablePowerIndex(Frame& frame, std::int32_t& index) const;
};

}  // namespace sim
