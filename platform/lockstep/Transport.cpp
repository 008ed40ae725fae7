#include "platform/lockstep/Transport.h"

#include <algorithm>
#include <bit>

namespace lockstep {

InProcessLink::InProcessLink(std::int32_t delay, std::int32_t jitter, std::uint64_t seed)
    : delay_(std::max(delay, 0)), jitter_(std::max(jitter, 0)), random_(FrameRandom::FromSeed(seed)) {
  // The messages usually in flight, made at set-up with room for a command, so that a session step
  // on either side allocates nothing.
  const auto calls = std::bit_ceil(static_cast<std::size_t>(delay_) + static_cast<std::size_t>(jitter_) + 1);
  for (int side = 0; side < 2; ++side) {
    messages_[side].resize(PreparedMessages);
    free_[side].reserve(PreparedMessages);
    for (std::size_t i = 0; i < PreparedMessages; ++i) {
      messages_[side][i].Commands.reserve(ReservedCommandBytes);
      free_[side].push_back(static_cast<std::uint32_t>(PreparedMessages - 1 - i));
    }
    due_[side].resize(calls);
    for (auto& due : due_[side]) due.reserve(PreparedMessages);
  }
  endpoints_[0] = std::make_unique<End>(*this, 0);
  endpoints_[1] = std::make_unique<End>(*this, 1);
}

void InProcessLink::End::Send(const SessionMessage& message) {
  const int to = 1 - side_;
  const std::int32_t hold = link_.delay_ + link_.random_.NextInclusive(0, link_.jitter_);
  auto& messages = link_.messages_[to];
  auto& free = link_.free_[to];
  if (free.empty()) {
    free.push_back(static_cast<std::uint32_t>(messages.size()));
    messages.emplace_back().Commands.reserve(ReservedCommandBytes);
  }
  const std::uint32_t entry = free.back();
  free.pop_back();
  // Due on the receiver's next call at the earliest.
  auto& ring = link_.due_[to];
  ring[static_cast<std::size_t>(link_.clock_[to] + std::max(hold, 1)) & (ring.size() - 1)].push_back(entry);
  // The copy goes into the buffers of a delivered message, which keep their capacity.
  SessionMessage& copy = messages[entry];
  copy.Type = message.Type;
  copy.Tick = message.Tick;
  copy.Player = message.Player;
  copy.Commands.assign(message.Commands.begin(), message.Commands.end());
  copy.PlayerData.assign(message.PlayerData.begin(), message.PlayerData.end());
  copy.HasPlayerData = message.HasPlayerData;
  copy.Checksum = message.Checksum;
}

std::size_t InProcessLink::End::Receive(std::vector<SessionMessage>& arrived) {
  auto& messages = link_.messages_[side_];
  auto& free = link_.free_[side_];
  auto& ring = link_.due_[side_];
  const std::int32_t now = ++link_.clock_[side_];
  // Every earlier call took the messages due on it, so those due now are all that have arrived. A
  // delivered message trades buffers with the entry of `arrived` it overwrites, and its entry keeps
  // those for a next send.
  auto& due = ring[static_cast<std::size_t>(now) & (ring.size() - 1)];
  const std::size_t count = due.size();
  if (arrived.size() < count) arrived.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    swap(arrived[i], messages[due[i]]);
    free.push_back(due[i]);
  }
  due.clear();
  return count;
}

}  // namespace lockstep
