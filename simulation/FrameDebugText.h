#pragma once

// A frame's state as text, and the first difference between two frames: what a desync report
// names. It sees every component kind, so it sits above the subsystems.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "simulation/core/Frame.h"

namespace sim {

// One value of the frame. Scopes come in walk order: the frame's tick, the entities by index
// (each with its components in type-id order), the globals, then each player's data.
struct FrameTextLine {
  enum class ScopeKind : std::uint8_t { Frame, Entity, Globals, PlayerData };
  ScopeKind Kind = ScopeKind::Frame;
  // The entity (Entity), the player (PlayerData), else 0.
  lockstep::EntityHandle Entity{};
  std::int32_t Player = 0;
  // The component's type id for Entity lines, -1 otherwise.
  std::int32_t ComponentId = -1;
  std::string Component;  // "Health", "FrameGlobals", "RuntimePlayer"
  std::string Field;      // "Stats[2].Value"; a heap list's elements as "Towers[0]"
  std::string Value;

  [[nodiscard]] std::string Scope() const;
};

[[nodiscard]] std::vector<FrameTextLine> FrameTextLines(const Frame& frame);
// One line per value: "entity 12:1  Health.Current = 100".
[[nodiscard]] std::string FrameText(const Frame& frame);

struct FrameDifference {
  std::string Scope;      // "entity 12:1", "globals", "player 0 data", "frame"
  std::string Component;  // empty when a whole entity differs
  std::string Field;      // empty when a whole component or entity differs
  std::string First;      // the value in the first frame, or what it holds there
  std::string Second;
  // "entity 12:1, component Health, field Current: 100 in local, 90 in peer 1"
  [[nodiscard]] std::string Describe(const std::string& firstName, const std::string& secondName) const;
};

// The first value, component or entity, in walk order, by which the frames differ; none when their
// texts agree (their snapshots may still differ where the text does not look: the heap's block
// layout and free lists, entities without components).
[[nodiscard]] std::optional<FrameDifference> FirstFrameDifference(const Frame& first, const Frame& second);

// The first byte at which two snapshots differ, or none when they are equal.
[[nodiscard]] std::optional<std::size_t> FirstDifferentByte(std::span<const std::uint8_t> first,
                                                            std::span<const std::uint8_t> second);

}  // namespace sim
