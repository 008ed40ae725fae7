/*
 * Stores each tick's inputs by player until the step reads them. Local and peer inputs both reach
 * their row through Find, which picks the ring for near ticks and the overflow map for far ones. A
 * far tick's inputs move into the ring when Find first asks for it within OpenRingTicks of the
 * verified tick. The flags decide whether bytes count, so old bytes may stay in a reused slot.
 */
#include "platform/lockstep/SessionInputRing.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace lockstep {

namespace {
constexpr std::size_t ReservedQueueSlots = 4;
}  // namespace

CommandQueue::CommandQueue() : slots_(ReservedQueueSlots) {
  for (auto& slot : slots_) slot.reserve(InputRing::ReservedCommandBytes);
}

void CommandQueue::Push(std::span<const std::uint8_t> command) {
  if (size_ == slots_.size()) {
    // Full: the oldest goes first again, then room for one more.
    std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
    // Growing without the rotation would break the wrap: with 4 full slots and head 2, the new
    // command would land in (2 + 4) % 5 = 1, which still holds a waiting one.
    head_ = 0;
    slots_.emplace_back();
  }
  slots_[(head_ + size_) % slots_.size()].assign(command.begin(), command.end());
  ++size_;
}

InputRing::InputRing(std::vector<bool> local, std::int32_t keptTicks)
    : local_(std::move(local)), players_(static_cast<std::int32_t>(local_.size())), keptTicks_(keptTicks) {
  // A power of two lets Slot mask instead of divide: 10 kept ticks need 266 slots and get 512.
  const std::size_t ringTicks = std::bit_ceil(static_cast<std::size_t>(OpenRingTicks + keptTicks_));
  mask_ = ringTicks - 1;
  ticks_.assign(ringTicks, 0);
  states_.resize(ringTicks * static_cast<std::size_t>(players_));
  bytes_.resize(states_.size());
  // Every slot meets its first command long after set-up; a longer command grows it once.
  for (InputBytes& input : bytes_) input.Command.reserve(ReservedCommandBytes);
  stepInputs_.resize(static_cast<std::size_t>(players_));
}

void InputRing::Open(std::int32_t tick) {
  ticks_[Slot(tick)] = tick;
  const TickInputs inputs = Held(tick);
  const auto players = static_cast<std::size_t>(players_);
  std::fill(inputs.State, inputs.State + players, InputState{});
  if (auto far = overflow_.find(tick); far != overflow_.end()) {
    for (std::size_t p = 0; p < players; ++p) {
      inputs.State[p] = far->second.State[p];
      // The slot's old buffers go into the map entry and are freed with it by the erase below.
      std::swap(inputs.Bytes[p], far->second.Bytes[p]);
    }
    overflow_.erase(far);
  }
}

InputRing::TickInputs InputRing::FindFar(std::int32_t tick, bool create) {
  if (!create) {
    auto far = overflow_.find(tick);
    return far == overflow_.end() ? TickInputs{} : TickInputs{far->second.State.data(), far->second.Bytes.data()};
  }
  auto [far, added] = overflow_.try_emplace(tick);
  if (added) {
    far->second.State.resize(static_cast<std::size_t>(players_));
    far->second.Bytes.resize(static_cast<std::size_t>(players_));
  }
  // Map nodes do not move, so these pointers survive inserts of other ticks, until this tick is
  // erased.
  return {far->second.State.data(), far->second.Bytes.data()};
}

void InputRing::StoreLocal(std::int32_t tick, std::int32_t verifiedTick, std::int32_t player, std::span<const std::uint8_t> command,
                           const std::vector<std::uint8_t>* playerData) {
  const TickInputs inputs = Find(tick, verifiedTick, true);
  if (inputs.State == nullptr) return;
  InputState& state = inputs.State[player];
  state.Known = true;
  state.HasCommand = !command.empty();
  state.HasPlayerData = playerData != nullptr;
  if (state.HasCommand) inputs.Bytes[player].Command.assign(command.begin(), command.end());
  if (state.HasPlayerData) inputs.Bytes[player].PlayerData.assign(playerData->begin(), playerData->end());
}

PeerInput InputRing::TakePeerInput(SessionMessage& message, std::int32_t verifiedTick, std::int32_t maxLead) {
  // Checked first because the player number comes from the message and indexes both local_ and the
  // tick's row.
  if (message.Player < 0 || message.Player >= players_ || IsLocal(message.Player)) return PeerInput::Refused;
  if (message.Tick <= verifiedTick) return PeerInput::Refused;
  // Widened to 64 bits so an extreme tick cannot overflow the subtraction; done before Find, which
  // would create an overflow entry for it.
  if (static_cast<std::int64_t>(message.Tick) - verifiedTick > std::min(maxLead, MaxPeerLeadTicks)) return PeerInput::Refused;
  const TickInputs inputs = Find(message.Tick, verifiedTick, true);
  if (inputs.State == nullptr) return PeerInput::Refused;
  InputState& state = inputs.State[message.Player];
  // The first input stands; a repeat is refused before the swaps, leaving its message's buffers
  // untouched.
  if (state.Known) return PeerInput::Refused;
  state.Known = true;
  state.HasCommand = !message.Commands.empty();
  state.HasPlayerData = message.HasPlayerData;
  if (state.HasCommand) inputs.Bytes[message.Player].Command.swap(message.Commands);
  if (state.HasPlayerData) inputs.Bytes[message.Player].PlayerData.swap(message.PlayerData);
  return state.IsEmpty() ? PeerInput::None : PeerInput::Some;
}

}  // namespace lockstep
