#include "platform/lockstep/Transport.h"

#include <algorithm>

namespace lockstep {

InProcessLink::InProcessLink(std::int32_t delay, std::int32_t jitter, std::uint64_t seed)
    : delay_(std::max(delay, 0)), jitter_(std::max(jitter, 0)), random_(FrameRandom::FromSeed(seed)) {
  endpoints_[0] = std::make_unique<End>(*this, 0);
  endpoints_[1] = std::make_unique<End>(*this, 1);
}

void InProcessLink::End::Send(const SessionMessage& message) {
  const int to = 1 - side_;
  const std::int32_t hold = link_.delay_ + link_.random_.NextInclusive(0, link_.jitter_);
  link_.inbox_[to].push_back({link_.clock_[to] + hold, message});
}

void InProcessLink::End::Receive(std::vector<SessionMessage>& arrived) {
  auto& inbox = link_.inbox_[side_];
  const std::int32_t now = ++link_.clock_[side_];
  // Delivers the due messages in order and closes the gaps they leave, in place.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < inbox.size(); ++i) {
    if (inbox[i].DueAt <= now) {
      arrived.push_back(std::move(inbox[i].Message));
    } else {
      if (kept != i) inbox[kept] = std::move(inbox[i]);
      ++kept;
    }
  }
  inbox.resize(kept, Pending{0, {}});
}

}  // namespace lockstep
