/*
 * Turns lock-step messages into session frames for the client and back, reusing its buffers
 * between calls.
 */
#include "platform/realtime/SessionTransport.h"

#include "platform/realtime/Wire.h"

namespace realtime {

SessionTransport::SessionTransport(Client& client) : client_(client) {}

void SessionTransport::Send(const lockstep::SessionMessage& message) {
  wire::WriteSession(message, out_);
  payloadSent_ += message.Commands.size() + message.PlayerData.size();
  client_.SendSessionMessage(out_);
}

std::size_t SessionTransport::Receive(std::vector<lockstep::SessionMessage>& arrived) {
  const std::size_t count = client_.TakeSessionFrames(frames_);
  std::size_t taken = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (taken == arrived.size()) arrived.emplace_back();
    try {
      wire::ReadSession(frames_[i], arrived[taken]);
      ++taken;
    } catch (const wire::WireError&) {
      // taken stays put, so the next frame overwrites this half-filled entry; only the first taken
      // entries of arrived are valid.
      ++dropped_;
    }
  }
  return taken;
}

}  // namespace realtime
