#pragma once

#include <cstdint>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

class Frame;

// Section weights of path tiles and the values of per-path demand records.
namespace AIExtensions {
// The floor of section weights and the scale of negative normalised demand: raw 3275 (about 0.05).
inline constexpr std::int64_t WeightFloorRaw = 3275;

// The largest weight of the tile: Center whether or not it is enabled, then the enabled Up, Down,
// Right and Left when strictly greater (ties keep the earlier).
[[nodiscard]] lockstep::FixedPoint GetHighestWeightInTile(const AITileData& tile, AITileDirection& section);
// Every enabled section of the map gets max(floor, weight - steps x decay), steps counted from
// the centre tile's section.
void SetDistanceWeight(lockstep::DictPtr<std::uint16_t, AITileData> map, Frame& frame, std::uint16_t centreTile,
                       AITileDirection centreSection, lockstep::FixedPoint weight, lockstep::FixedPoint decay);
// Section steps between two sections of two tiles on the board grid: three per whole tile between
// them, plus the steps out of the first tile, into the second and to the target section.
[[nodiscard]] std::uint16_t GetDistanceBetweenTileSections(Frame& frame, std::uint16_t sourceTile,
                                                           AITileDirection sourceSection, std::uint16_t targetTile,
                                                           AITileDirection targetSection);
[[nodiscard]] lockstep::FixedPoint GetMaximum(const AIPathWaveData& data);
void Prepare(const AIPathWaveData& data, AIPathWaveData& copy, lockstep::FixedPoint& maximum);
// Each value divided by the divisor (0 for a divisor of 0); a negative quotient is then scaled by
// raw 3275.
[[nodiscard]] AIPathWaveData Normalize(const AIPathWaveData& data, lockstep::FixedPoint divisor);
}  // namespace AIExtensions

}  // namespace sim
