#pragma once

#include <cstdint>

#include "platform/lockstep/FixedPoint.h"

namespace sim {

// Numbers shared by the simulation and the client. Fixed-point values are defined by their raw
// value (raw 65536 = 1) where the decimal is not exact.
struct Constants {
  // Ticks a second of a match.
  static constexpr std::int32_t UpdateRate = 60;
  // The bot is the second player.
  static constexpr std::uint8_t BotPlayer = 1;
  // Range ellipses reach this fraction of the range along y.
  static constexpr lockstep::FixedPoint RangeMultiplier = lockstep::FixedPoint::FromRaw(49152);  // 0.75
  static constexpr std::uint8_t PathsCount = 4;
  static constexpr std::uint8_t SubPathCount = 3;
  static constexpr lockstep::FixedPoint SubPathOffset = lockstep::FixedPoint::FromRaw(11468);  // 0.17498779296875
  static constexpr lockstep::FixedPoint WaveCreepsFadeInTime = lockstep::FixedPoint::FromRaw(49152);  // 0.75
  static constexpr lockstep::FixedPoint WaveCreepsFadeOutTime = lockstep::FixedPoint::FromInt(1);
  static constexpr lockstep::FixedPoint WaveCreepsFadeOutMovTime = lockstep::FixedPoint::FromInt(2);
  static constexpr lockstep::FixedPoint TowersBuildTime = lockstep::FixedPoint::FromRaw(78643);  // 1.1999969482421875
  static constexpr lockstep::FixedPoint TowerBarrackSoldierFadeInTime = lockstep::FixedPoint::FromInt(1);
  static constexpr std::uint8_t TowersMaxAvailable = 4;
  static constexpr std::uint8_t PowersMaxAvailable = 3;
  static constexpr std::uint8_t MercenarySpellsAvailable = 3;
  static constexpr std::uint8_t EmotesAvailable = 8;
  static constexpr lockstep::FixedPoint ModifiersTickTime = lockstep::FixedPoint::FromRaw(13107);  // 0.1999969482421875
  static constexpr lockstep::FixedPoint TimeToLiveFadeOutTime = lockstep::FixedPoint::FromRaw(49152);  // 0.75
  static constexpr std::uint8_t WaveModifiersOptionCount = 3;
  // Only the client's view of held wave modifiers reads this; the simulation offers WaveModifiersOptionCount.
  static constexpr std::uint8_t WaveModifiersToShow = 2;
  static constexpr lockstep::FixedPoint WaveModifiersEnqueueWaveDelay = lockstep::FixedPoint::FromInt(3);
  static constexpr std::uint8_t StageRandomizersOptionCount = 2;
  static constexpr lockstep::FixedPoint MaxResistanceValue = lockstep::FixedPoint::FromInt(95);
  static constexpr lockstep::FixedPoint SellTowerGoldMultiplier = lockstep::FixedPoint::FromRaw(32768);  // 0.5
  static constexpr lockstep::FixedPoint MinMovementSpeed = lockstep::FixedPoint::FromRaw(13107);  // 0.1999969482421875
  static constexpr lockstep::FixedPoint MaxMovementSpeed = lockstep::FixedPoint::FromInt(10);
  static constexpr lockstep::FixedPoint MinDistanceFromRiver = lockstep::FixedPoint::FromRaw(19661);  // 0.3000030517578125
  static constexpr lockstep::FixedPoint StandingUnitTileSize = lockstep::FixedPoint::FromRaw(10483);  // 0.1599578857421875
  static constexpr lockstep::FixedPoint CooldownOnMaxSpawnCountReached = lockstep::FixedPoint::FromInt(5);
  static constexpr lockstep::FixedPoint SecondaryBoundsPercentage = lockstep::FixedPoint::FromRaw(98304);  // 1.5
};

}  // namespace sim
