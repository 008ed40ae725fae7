#include "platform/lockstep/Transport.h"

#include <algorithm>

namespace lockstep {

InProcessLink::InProcessLink(std::int32_t delay, std::int32_t jitter, std::uint64_t seed)
    : delay_(std::max(delay, 0)), jitter_(std::max(jitter, 0)), random_(FrameRandom::FromSeed(seed)) {
  // The messages usually in flight, made at set-up with room for a command, so that a session step
  // on either side allocates nothing.
  for (auto& inbox : inbox_) {
    inbox.resize(PreparedMessages);
    for (Pending& pending : inbox) pending.Message.Commands.reserve(ReservedCommandBytes);
  }
  endpoints_[0] = std::make_unique<End>(*this, 0);
  endpoints_[1] = std::make_unique<End>(*this, 1);
}

void InProcessLink::End::Send(const SessionMessage& message) {
  const int to = 1 - side_;
  const std::int32_t hold = link_.delay_ + link_.random_.NextInclusive(0, link_.jitter_);
  auto& inbox = link_.inbox_[to];
  std::size_t& inFlight = link_.inFlight_[to];
  if (inFlight == inbox.size()) inbox.emplace_back().Message.Commands.reserve(ReservedCommandBytes);
  // The copy goes into the buffers of a delivered message, which keep their capacity.
  Pending& pending = inbox[inFlight++];
  pending.DueAt = link_.clock_[to] + hold;
  SessionMessage& copy = pending.Message;
  copy.Type = message.Type;
  copy.Tick = message.Tick;
  copy.Player = message.Player;
  copy.Commands.assign(message.Commands.begin(), message.Commands.end());
  copy.PlayerData.assign(message.PlayerData.begin(), message.PlayerData.end());
  copy.HasPlayerData = message.HasPlayerData;
  copy.Checksum = message.Checksum;
}

std::size_t InProcessLink::End::Receive(std::vector<SessionMessage>& arrived) {
  auto& inbox = link_.inbox_[side_];
  std::size_t& inFlight = link_.inFlight_[side_];
  const std::int32_t now = ++link_.clock_[side_];
  // Delivers the due messages in order and closes the gaps they leave, in place. A delivered
  // message trades buffers with the entry of `arrived` it overwrites, and its entry keeps those.
  std::size_t count = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < inFlight; ++i) {
    if (inbox[i].DueAt <= now) {
      if (count == arrived.size()) arrived.emplace_back();
      std::swap(arrived[count], inbox[i].Message);
      ++count;
    } else {
      if (kept != i) std::swap(inbox[kept], inbox[i]);
      ++kept;
    }
  }
  inFlight = kept;
  return count;
}

}  // namespace lockstep
