#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lockstep {

// Checksums of verified ticks, local and remote, by tick in a ring; a tick's entry lives until both
// are known and compared, or until the tick leaves the window of `history` ticks around the
// verified one. Without a window (a local session) nothing is held or compared.
class ChecksumWindow {
 public:
  // A verified checksum differs from the peer's: the tick, both checksums, the local snapshot.
  using MismatchCallback =
      std::function<void(std::int32_t tick, std::uint64_t local, std::uint64_t remote, const std::vector<std::uint8_t>& snapshot)>;

  ChecksumWindow() = default;
  explicit ChecksumWindow(std::int32_t history);

  void OnMismatch(MismatchCallback callback) { onMismatch_ = std::move(callback); }

  // This side's checksum of a verified tick.
  void NoteLocal(std::int32_t tick, std::uint64_t checksum) {
    if (checks_.empty()) return;
    Check& check = At(tick);
    check.HasLocal = true;
    check.Local = checksum;
  }
  // The peer's checksum of a tick; false when it is dropped: outside the window (it would overwrite
  // an entry still waiting, and the peer's ticks are never that far from ours) or a repeat.
  [[nodiscard]] bool NoteRemote(std::int32_t tick, std::uint64_t checksum, std::int32_t verifiedTick);

  // Once both checksums of `tick` are known: reports them if they differ, with `snapshot()` (the
  // local frame's snapshot of that tick, taken only for a report), and frees the entry.
  template <typename Snapshot>
  void Compare(std::int32_t tick, Snapshot&& snapshot) {
    if (checks_.empty()) return;
    Check& check = checks_[Slot(tick)];
    if (check.Tick != tick || !check.HasLocal || !check.HasRemote) return;
    if (check.Local != check.Remote && onMismatch_) onMismatch_(tick, check.Local, check.Remote, snapshot());
    check = Check{};
  }

 private:
  struct Check {
    std::int32_t Tick = 0;
    bool HasLocal = false;
    bool HasRemote = false;
    std::uint64_t Local = 0;
    std::uint64_t Remote = 0;
  };

  [[nodiscard]] std::size_t Slot(std::int32_t tick) const { return static_cast<std::size_t>(tick) & (checks_.size() - 1); }
  // The entry of `tick`, made afresh over an older tick's.
  [[nodiscard]] Check& At(std::int32_t tick) {
    Check& check = checks_[Slot(tick)];
    if (check.Tick != tick) check = Check{tick};
    return check;
  }

  std::int32_t history_ = 0;
  std::vector<Check> checks_;
  MismatchCallback onMismatch_;
};

}  // namespace lockstep
