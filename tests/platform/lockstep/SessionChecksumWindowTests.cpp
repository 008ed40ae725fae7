#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/lockstep/SessionChecksumWindow.h"

namespace lockstep {
namespace {

// One checksum noted in a window, compared as a session compares it: at once, and for a remote
// one only when the window takes it.
struct Noted {
  bool Remote;
  std::int32_t Tick;
  std::uint64_t Checksum;
  // The verified tick as a remote checksum comes; whether the window takes it.
  std::int32_t Verified = 0;
  bool Taken = true;
};
Noted Local(std::int32_t tick, std::uint64_t checksum) { return {false, tick, checksum}; }
Noted Remote(std::int32_t tick, std::uint64_t checksum, std::int32_t verified, bool taken = true) {
  return {true, tick, checksum, verified, taken};
}

struct Report {
  std::int32_t Tick;
  std::uint64_t Local;
  std::uint64_t Remote;
  std::vector<std::uint8_t> Snapshot;
  bool operator==(const Report&) const = default;
};
void PrintTo(const Report& r, std::ostream* out) { *out << "tick " << r.Tick << ": " << r.Local << " against " << r.Remote; }

// The snapshot a report holds: the tick's, made only for a report.
std::vector<std::uint8_t> SnapshotOf(std::int32_t tick) { return {static_cast<std::uint8_t>(tick), 0xAB}; }

// A window of 4 ticks either side of the verified one, in a ring of 16 entries.
TEST(ChecksumWindow, ReportsADifferenceOnceBothChecksumsOfATickAreThereWithinTheWindow) {
  constexpr std::int32_t History = 4;
  struct Case {
    const char* Name;
    std::vector<Noted> Notes;
    std::vector<Report> Reports;
  };
  const Case cases[] = {
      {"equal, local first", {Local(3, 7), Remote(3, 7, 3)}, {}},
      {"equal, remote first", {Remote(3, 7, 1), Local(3, 7)}, {}},
      {"different, local first", {Local(3, 7), Remote(3, 8, 3)}, {{3, 7, 8, SnapshotOf(3)}}},
      {"different, remote first, ahead of the verified tick", {Remote(5, 8, 1), Local(5, 7)}, {{5, 7, 8, SnapshotOf(5)}}},
      {"a repeated remote checksum keeps the first", {Remote(3, 7, 2), Remote(3, 8, 2, false), Local(3, 7)}, {}},
      {"a local checksum alone waits", {Local(3, 7), Local(4, 9)}, {}},
      {"a late remote checksum at the window's edge", {Local(3, 7), Remote(3, 8, 6)}, {{3, 7, 8, SnapshotOf(3)}}},
      {"a remote checksum past the window's back is dropped", {Local(3, 7), Remote(3, 8, 7, false)}, {}},
      {"an early remote checksum at the window's edge", {Remote(8, 8, 4), Local(8, 7)}, {{8, 7, 8, SnapshotOf(8)}}},
      {"a remote checksum past the window's front is dropped", {Remote(9, 8, 4, false), Local(9, 7)}, {}},
      {"a remote checksum of tick 0 is dropped", {Remote(0, 8, 0, false), Local(0, 7)}, {}},
      // Tick 1 waits for the peer's and leaves the window; tick 17 takes its entry.
      {"a tick that left the window gives its entry to the next one there",
       {Local(1, 7), Remote(17, 5, 13), Local(17, 6), Remote(1, 8, 17, false)},
       {{17, 6, 5, SnapshotOf(17)}}},
      {"each tick is compared alone",
       {Local(2, 1), Local(3, 1), Remote(3, 2, 3), Remote(2, 1, 3), Local(4, 5), Remote(4, 6, 4)},
       {{3, 1, 2, SnapshotOf(3)}, {4, 5, 6, SnapshotOf(4)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ChecksumWindow window(History);
    std::vector<Report> reports;
    window.OnMismatch([&](std::int32_t tick, std::uint64_t local, std::uint64_t remote, const std::vector<std::uint8_t>& snapshot) {
      reports.push_back({tick, local, remote, snapshot});
    });
    std::int32_t snapshots = 0;
    const auto snapshot = [&](std::int32_t tick) {
      return [&snapshots, tick] {
        ++snapshots;
        return SnapshotOf(tick);
      };
    };
    for (const Noted& note : c.Notes) {
      if (!note.Remote) {
        window.NoteLocal(note.Tick, note.Checksum);
        window.Compare(note.Tick, snapshot(note.Tick));
        continue;
      }
      const bool taken = window.NoteRemote(note.Tick, note.Checksum, note.Verified);
      EXPECT_EQ(taken, note.Taken) << "tick " << note.Tick << " at verified tick " << note.Verified;
      if (taken) window.Compare(note.Tick, snapshot(note.Tick));
    }
    EXPECT_EQ(reports, c.Reports);
    EXPECT_EQ(snapshots, static_cast<std::int32_t>(c.Reports.size())) << "a snapshot is made for a report only";
  }
}

// Without a consumer a difference takes no snapshot; without a window (a local session's) nothing
// is held or compared.
TEST(ChecksumWindow, NothingIsSnapshottedWithoutAConsumerOrComparedWithoutAWindow) {
  std::int32_t snapshots = 0;
  const auto snapshot = [&] {
    ++snapshots;
    return std::vector<std::uint8_t>{};
  };
  ChecksumWindow unheard(4);
  unheard.NoteLocal(3, 7);
  ASSERT_TRUE(unheard.NoteRemote(3, 8, 3));
  unheard.Compare(3, snapshot);
  ChecksumWindow none;
  std::int32_t reports = 0;
  none.OnMismatch([&](std::int32_t, std::uint64_t, std::uint64_t, const std::vector<std::uint8_t>&) { ++reports; });
  none.NoteLocal(3, 7);
  EXPECT_FALSE(none.NoteRemote(3, 8, 3));
  none.Compare(3, snapshot);
  EXPECT_EQ(snapshots, 0);
  EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace lockstep
