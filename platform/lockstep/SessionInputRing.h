#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/lockstep/SessionGame.h"
#include "platform/lockstep/Transport.h"

namespace lockstep {

// Commands waiting for their tick, first in first out, in buffers that are kept and reused.
class CommandQueue {
 public:
  CommandQueue();
  [[nodiscard]] bool Empty() const { return size_ == 0; }
  void Push(std::span<const std::uint8_t> command);
  // The oldest command, valid until the next Push.
  [[nodiscard]] std::span<const std::uint8_t> Pop() {
    const auto& front = slots_[head_];
    head_ = (head_ + 1) % slots_.size();
    --size_;
    return front;
  }

 private:
  std::vector<std::vector<std::uint8_t>> slots_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};

// What peer input the ring took: refused (for a player that is not remote, a tick already verified
// or further ahead than a peer may be, or repeating a known input), known as none, or known with a command or player data.
enum class PeerInput : std::uint8_t { Refused, None, Some };

// Every tick's inputs by player, in a ring by tick: the OpenRingTicks ticks past the verified one,
// and behind it the verified ticks that are stepped again (desync reports, promoted ticks). Inputs
// of ticks further ahead (a peer far ahead) wait in an overflow map until the ring reaches them.
// What is known of an input is read every tick and held apart from its bytes, which are read only
// where there are some: most inputs are none, so a tick's step seldom reaches the bytes. The
// buffers are kept, so reuse allocates nothing.
//
// The ring does not keep the verified tick: each call that depends on it is given it.
class InputRing {
 public:
  struct InputState {
    bool Known = false;
    bool HasCommand = false;
    bool HasPlayerData = false;
    [[nodiscard]] bool IsEmpty() const { return !HasCommand && !HasPlayerData; }
  };
  struct InputBytes {
    std::vector<std::uint8_t> Command;
    std::vector<std::uint8_t> PlayerData;
  };
  // A tick's inputs by player; null for none.
  struct TickInputs {
    InputState* State = nullptr;
    InputBytes* Bytes = nullptr;
  };

  // Ticks of inputs held in the ring past the verified one.
  static constexpr std::int32_t OpenRingTicks = 256;
  // The farthest a peer's input may be past the verified tick: far beyond any match's length, it
  // bounds what a peer's messages can make the overflow hold.
  static constexpr std::int32_t MaxPeerLeadTicks = 1 << 16;
  static constexpr std::size_t ReservedCommandBytes = 64;

  // One flag a player, set for those whose inputs this side closes; `keptTicks` verified ticks'
  // inputs are held behind the verified one.
  InputRing(std::vector<bool> local, std::int32_t keptTicks);

  [[nodiscard]] std::int32_t Players() const { return players_; }
  [[nodiscard]] bool IsLocal(std::int32_t player) const { return local_[static_cast<std::size_t>(player)]; }
  // Verified ticks whose inputs the ring holds; 0 for none.
  [[nodiscard]] std::int32_t KeptTicks() const { return keptTicks_; }

  // The inputs of a tick past the verified one, by player: in the ring while they fit, else in the
  // overflow map (made there when `create`). None for a verified tick.
  [[nodiscard]] TickInputs Find(std::int32_t tick, std::int32_t verifiedTick, bool create) {
    if (tick <= verifiedTick) return {};
    if (tick - verifiedTick > OpenRingTicks) return FindFar(tick, create);
    // The tick a slot held before is older than any the ring keeps.
    if (ticks_[Slot(tick)] != tick) Open(tick);
    return Held(tick);
  }
  // The ring's inputs of a tick it holds (Holds).
  [[nodiscard]] TickInputs Held(std::int32_t tick) {
    const std::size_t at = Slot(tick) * static_cast<std::size_t>(players_);
    return {&states_[at], &bytes_[at]};
  }
  [[nodiscard]] bool Holds(std::int32_t tick) const { return ticks_[Slot(tick)] == tick; }

  // A local player's input, copied into kept buffers; a verified tick's is dropped.
  void StoreLocal(std::int32_t tick, std::int32_t verifiedTick, std::int32_t player, std::span<const std::uint8_t> command,
                  const std::vector<std::uint8_t>* playerData);
  // A peer's input message: its buffers are traded with the ring's, so the message keeps buffers
  // for the transport to fill next time.
  // Ticks more than `maxLead` past the verified one are refused.
  PeerInput TakePeerInput(SessionMessage& message, std::int32_t verifiedTick, std::int32_t maxLead = MaxPeerLeadTicks);

  // Whether a tick's inputs (null for none yet) are all known.
  [[nodiscard]] bool AllKnown(const TickInputs& inputs) const {
    if (inputs.State == nullptr) return false;
    return std::all_of(inputs.State, inputs.State + players_, [](const InputState& input) { return input.Known; });
  }
  // The step's inputs from a tick's known ones, valid until the next call; a player whose input is
  // not known has none.
  [[nodiscard]] std::span<const PlayerTickInput> StepInputs(const TickInputs& known) {
    for (std::size_t p = 0; p < stepInputs_.size(); ++p) {
      stepInputs_[p] = PlayerTickInput{};
      if (known.State == nullptr || !known.State[p].Known) continue;
      if (known.State[p].HasCommand) stepInputs_[p].Command = known.Bytes[p].Command;
      if (known.State[p].HasPlayerData) stepInputs_[p].PlayerData = &known.Bytes[p].PlayerData;
    }
    return stepInputs_;
  }

  // Drops the overflow's verified ticks.
  void Prune(std::int32_t verifiedTick) {
    if (!overflow_.empty()) overflow_.erase(overflow_.begin(), overflow_.upper_bound(verifiedTick));
  }

 private:
  // The inputs of a tick the ring does not hold yet, by player.
  struct FarInputs {
    std::vector<InputState> State;
    std::vector<InputBytes> Bytes;
  };

  [[nodiscard]] std::size_t Slot(std::int32_t tick) const { return static_cast<std::size_t>(tick) & mask_; }
  // Gives a slot to `tick`: no input known, or those the overflow held for it.
  void Open(std::int32_t tick);
  [[nodiscard]] TickInputs FindFar(std::int32_t tick, bool create);

  std::vector<bool> local_;
  std::int32_t players_;
  std::int32_t keptTicks_;
  std::size_t mask_;
  // The tick each ring slot holds, and the slots' inputs by player.
  std::vector<std::int32_t> ticks_;
  std::vector<InputState> states_;
  std::vector<InputBytes> bytes_;
  std::map<std::int32_t, FarInputs> overflow_;
  std::vector<PlayerTickInput> stepInputs_;
};

}  // namespace lockstep
