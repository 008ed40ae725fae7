#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "simulation/core/GeneratedRecords.h"

namespace client {

// The deck brought into a match: one hero, up to Constants::TowersMaxAvailable towers and
// Constants::PowersMaxAvailable powers, each with its level (0: empty), and the booster level.
struct DeckInfo {
  sim::HeroCardInfo Hero{};
  std::vector<sim::PowerCardInfo> Powers;
  std::vector<sim::TowerCardInfo> Towers;
  std::uint8_t BoosterLevel = 1;

  // Whether the player has left the training arena; installed by the stages manager. Empty:
  // false (the training arena's smaller minimum applies).
  static std::function<bool()>& TrainingArenaCompleted();
  // Whether the first-time experience is completed; installed by the stages manager. Empty: false.
  static std::function<bool()>& FTUECompleted();

  // Sets the hero, replacing any.
  void AddCard(const sim::HeroCardInfo& hero);
  // Appends; a full list reports the error through analytics and ignores the card.
  void AddCard(const sim::TowerCardInfo& tower);
  void AddCard(const sim::PowerCardInfo& power);

  // A hero, and at least 3 powers and 4 towers once the training arena is completed (1 and 3
  // before).
  [[nodiscard]] bool IsValid() const;
  // True once the training arena is completed; before: a hero, a power and a tower.
  [[nodiscard]] bool HasMinimumCards() const;
  // A hero, a power and 3 towers, whatever the arena.
  [[nodiscard]] bool IsValidDebug() const;
  // The mean level of the powers, towers and hero whose level is not 0; 0 for none.
  [[nodiscard]] float GetAvgCardLevel() const;
  // Every card level becomes at most `level`.
  void SetDeckCapLevel(std::uint8_t level);
  void SetBoosterCapLevel(std::uint8_t level);

};

}  // namespace client
