#include "platform/lockstep/Transport.h"

#include <algorithm>

namespace lockstep {

InProcessLink::InProcessLink(std::int32_t delay, std::int32_t jitter, std::uint64_t seed)
    : delay_(std::max(delay, 0)), jitter_(std::max(jitter, 0)), random_(FrameRandom::FromSeed(seed)) {
  // The messages usually in flight, made at set-up with room for a command, so that a session step
  // on either side allocates nothing.
  for (int side = 0; side < 2; ++side) {
    inbox_[side].reserve(ReservedMessages);
    spare_[side].resize(PreparedMessages);
    spare_[side].reserve(ReservedMessages);
    for (SessionMessage& message : spare_[side]) message.Commands.reserve(ReservedCommandBytes);
  }
  endpoints_[0] = std::make_unique<End>(*this, 0);
  endpoints_[1] = std::make_unique<End>(*this, 1);
}

void InProcessLink::End::Send(const SessionMessage& message) {
  const int to = 1 - side_;
  const std::int32_t hold = link_.delay_ + link_.random_.NextInclusive(0, link_.jitter_);
  // The copy goes into a delivered message's buffers, which keep their capacity.
  SessionMessage copy;
  if (auto& spare = link_.spare_[to]; !spare.empty()) {
    copy = std::move(spare.back());
    spare.pop_back();
  } else {
    copy.Commands.reserve(ReservedCommandBytes);
  }
  copy.Type = message.Type;
  copy.Tick = message.Tick;
  copy.Player = message.Player;
  copy.Commands.assign(message.Commands.begin(), message.Commands.end());
  copy.PlayerData.assign(message.PlayerData.begin(), message.PlayerData.end());
  copy.HasPlayerData = message.HasPlayerData;
  copy.Checksum = message.Checksum;
  link_.inbox_[to].push_back({link_.clock_[to] + hold, std::move(copy)});
}

std::size_t InProcessLink::End::Receive(std::vector<SessionMessage>& arrived) {
  auto& inbox = link_.inbox_[side_];
  auto& spare = link_.spare_[side_];
  const std::int32_t now = ++link_.clock_[side_];
  // Delivers the due messages in order and closes the gaps they leave, in place. A delivered
  // message trades buffers with the entry of `arrived` it overwrites; those go to the spares.
  std::size_t count = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < inbox.size(); ++i) {
    if (inbox[i].DueAt <= now) {
      if (count < arrived.size()) {
        std::swap(arrived[count], inbox[i].Message);
        spare.push_back(std::move(inbox[i].Message));
      } else {
        arrived.push_back(std::move(inbox[i].Message));
      }
      ++count;
    } else {
      if (kept != i) inbox[kept] = std::move(inbox[i]);
      ++kept;
    }
  }
  inbox.resize(kept, Pending{0, {}});
  return count;
}

}  // namespace lockstep
