/*
 * Sizes the checksum ring and takes in a peer's checksum at most once per held tick, within the
 * window around the verified tick.
 */
#include "platform/lockstep/SessionChecksumWindow.h"

#include <algorithm>
#include <bit>

namespace lockstep {

// A history of 10 asks for 21 slots and gets 32, since Slot masks with the size minus one.
ChecksumWindow::ChecksumWindow(std::int32_t history)
    : history_(history), checks_(std::bit_ceil(static_cast<std::size_t>(std::max(history, 1)) * 2 + 1)) {}

bool ChecksumWindow::NoteRemote(std::int32_t tick, std::uint64_t checksum, std::int32_t verifiedTick) {
  if (checks_.empty() || tick < 1 || tick <= verifiedTick - history_ || tick > verifiedTick + history_) return false;
  Check& check = At(tick);
  if (check.HasRemote) return false;
  check.HasRemote = true;
  check.Remote = checksum;
  return true;
}

}  // namespace lockstep
