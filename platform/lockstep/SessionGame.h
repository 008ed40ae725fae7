#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lockstep {

// One player's input for one tick, as the game's step receives it.
struct PlayerTickInput {
  // The encoded command of the tick; empty for none.
  std::span<const std::uint8_t> Command;
  // Player data that arrived for this tick, or null.
  const std::vector<std::uint8_t>* PlayerData = nullptr;
};

// What a session's parts ask of a game beyond its required members (listed at Session), with the
// defaults of the optional ones.
template <typename Game>
inline constexpr bool GameCanPromote = requires(Game& game, const typename Game::Frame& f) {
  { game.CanPromote(f) } -> std::convertible_to<bool>;
};

// Checksum(Snapshot(frame)), without the snapshot where the game can.
template <typename Game>
[[nodiscard]] std::uint64_t FrameChecksumOf(Game& game, const typename Game::Frame& frame) {
  if constexpr (requires(Game& g, const typename Game::Frame& f) { g.FrameChecksum(f); }) {
    return game.FrameChecksum(frame);
  } else {
    return game.Checksum(game.Snapshot(frame));
  }
}

// A verified tick stepped again on a copy, to rebuild its frame: raising nothing where the game can.
template <typename Game>
void RestepFrame(Game& game, typename Game::Frame& frame, std::span<const PlayerTickInput> inputs) {
  if constexpr (requires(Game& g, typename Game::Frame& f, std::span<const PlayerTickInput> in) { g.Restep(f, in); }) {
    game.Restep(frame, inputs);
  } else {
    game.Step(frame, inputs, true);
  }
}

// A frame copied at a tick.
template <typename F>
struct TickFrame {
  std::int32_t Tick = 0;
  std::unique_ptr<F> Frame;
};

// A frame copy, counted: a copy costs about a step.
template <typename Frame>
void CopyFrame(Frame& to, const Frame& from, std::int32_t& copies) {
  to = from;
  ++copies;
}

}  // namespace lockstep
