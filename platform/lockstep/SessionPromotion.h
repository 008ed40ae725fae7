#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/lockstep/SessionGame.h"

namespace lockstep {

// Promotion: a tick whose inputs all come as predicted is not stepped again as verified. Each
// predicted step that the game allows to be promoted (CanPromote) is noted with its frame's
// checksum, which is the tick's verified checksum. The predicted frame of every few ticks
// (CopyInterval), and of every kept tick, is copied into a ring of frames made at set-up; promoting
// that tick swaps the copy in as the verified frame, or as its kept frame on a kept tick. The fewer
// rollbacks came lately, the longer the interval between copies. The checksum and copy are made
// just before the predicted frame moves on (Finish), so a rollback that comes first spares them.
// Without the rings (Prepare not called) nothing is noted.
template <typename Game>
class Promotion {
 public:
  using Frame = typename Game::Frame;
  using Copy = TickFrame<Frame>;

  // Predicted ticks whose checksums are held for promotion: more than a peer predicts ahead.
  static constexpr std::size_t AheadTicks = 64;
  // A copy costs about a step, and a rollback steps again the ticks since the copy before its first
  // wrong one: half an interval on average.
  static constexpr std::int32_t MinCopyInterval = 8;
  static constexpr std::int32_t MaxCopyInterval = 64;
  static constexpr std::size_t AheadFrames = 4;

  // Every `keptInterval`-th tick's frame is kept for desync reports, so its prediction is copied.
  explicit Promotion(std::int32_t keptInterval) : keptInterval_(keptInterval) {}

  void Prepare(Game& game) {
    game_ = &game;
    ahead_.resize(AheadTicks);
    copies_.resize(AheadFrames);
    for (Copy& copy : copies_) {
      copy.Tick = -1;
      copy.Frame = game.CreateFrame();
    }
  }

  [[nodiscard]] bool Active() const { return !ahead_.empty(); }
  // Frames copied for promotion.
  [[nodiscard]] std::int32_t FrameCopies() const { return frameCopies_; }

  // The predicted tick noted but not yet checksummed (Finish); 0 for none.
  [[nodiscard]] std::int32_t Noted() const { return noted_; }
  void ForgetNoted() { noted_ = 0; }
  // Whether `tick` is noted, whole or not (an active promotion only).
  [[nodiscard]] bool HasNote(std::int32_t tick) const { return AheadOf(tick).Tick == tick; }
  // The checksum noted for `tick`, once whole.
  [[nodiscard]] std::uint64_t ChecksumOf(std::int32_t tick) const { return AheadOf(tick).Checksum; }

  // After `predicted` stepped to `tick`: notes the tick for its promotion once it is confirmed, and
  // whether its frame is copied. The note's checksum and copy are made by Finish, before the
  // predicted frame moves on or when the note is read, so a tick that is rolled back first costs
  // neither.
  void Note(std::int32_t tick, const Frame& predicted) {
    if (ahead_.empty()) return;
    Ahead& ahead = AheadOf(tick);
    ahead.Tick = -1;
    if (Copy* stale = CopyOf(tick)) stale->Tick = -1;
    if constexpr (GameCanPromote<Game>) {
      if (!game_->CanPromote(predicted)) return;
    }
    ahead.Tick = tick;
    ahead.Copy = IsCopyTick(tick);
    noted_ = tick;
  }

  // The noted tick is `predicted`'s (null only without a note): its checksum and copy, into a copy
  // no tick after `verifiedTick` needs, else the oldest.
  void Finish(const Frame* predicted, std::int32_t verifiedTick) {
    if (noted_ == 0) return;
    const std::int32_t tick = std::exchange(noted_, 0);
    Ahead& ahead = AheadOf(tick);
    if (ahead.Tick != tick) return;
    ahead.Checksum = FrameChecksumOf(*game_, *predicted);
    if (ahead.Copy) {
      Copy& copy = FreeCopy(verifiedTick);
      CopyFrame(*copy.Frame, *predicted, frameCopies_);
      copy.Tick = tick;
    }
  }

  // Whether the note of `tick` is whole: checksummed, and copied if it is to be.
  [[nodiscard]] bool IsNoted(std::int32_t tick) const {
    if (ahead_.empty() || tick == noted_ || AheadOf(tick).Tick != tick) return false;
    return !AheadOf(tick).Copy || std::any_of(copies_.begin(), copies_.end(), [tick](const Copy& copy) { return copy.Tick == tick; });
  }

  // The copy of the predicted frame of `tick`, or null.
  [[nodiscard]] Copy* CopyOf(std::int32_t tick) {
    for (Copy& copy : copies_) {
      if (copy.Tick == tick) return &copy;
    }
    return nullptr;
  }

  // Drops the notes and copies of the predicted ticks from `tick` on (to `predictedTick`), which a
  // rollback re-simulates.
  void Drop(std::int32_t tick, std::int32_t verifiedTick, std::int32_t predictedTick) {
    if (ahead_.empty()) return;
    if (noted_ >= tick) noted_ = 0;
    for (std::int32_t t = std::max(tick, verifiedTick + 1); t <= predictedTick; ++t) {
      Ahead& ahead = AheadOf(t);
      if (ahead.Tick == t) ahead.Tick = -1;
    }
    for (Copy& copy : copies_) {
      if (copy.Tick >= tick) copy.Tick = -1;
    }
  }

  // Where a rollback whose first wrong tick is `wrongFrom` starts: the latest predicted tick before
  // it whose note is whole and copied, else `verifiedTick`.
  [[nodiscard]] std::int32_t RollbackBase(std::int32_t wrongFrom, std::int32_t verifiedTick, std::int32_t predictedTick) const {
    std::int32_t from = verifiedTick;
    for (const Copy& copy : copies_) {
      if (copy.Tick > from && copy.Tick < wrongFrom && copy.Tick <= predictedTick && IsNoted(copy.Tick)) from = copy.Tick;
    }
    return from;
  }

  // A rollback's first wrong tick: the gaps between them set the copy interval.
  void NoteRollback(std::int32_t wrongTick) {
    const std::int32_t gap = std::max(wrongTick - lastRollback_, 1);
    lastRollback_ = wrongTick;
    rollbackGap_ = rollbackGap_ == 0 ? gap : (rollbackGap_ + gap) / 2;
  }

  // The interval between copies that costs least for the rollbacks seen lately: with a rollback
  // every R ticks, an interval N costs a copy every N ticks and N / 2 steps every R, least where
  // N * N = 2 * R (a copy costing about a step); N is that to the nearest power of two. The gap R
  // is the mean of the last few, or the ticks since the last rollback when longer.
  [[nodiscard]] std::int32_t CopyInterval(std::int32_t tick) const {
    const std::int64_t gap = std::max(rollbackGap_, tick - lastRollback_);
    std::int32_t interval = MinCopyInterval;
    while (interval < MaxCopyInterval && std::int64_t{interval} * interval <= gap) interval *= 2;
    return interval;
  }

 private:
  // A predicted tick's checksum, noted for its promotion, by tick in a ring.
  struct Ahead {
    std::int32_t Tick = -1;
    std::uint64_t Checksum = 0;
    // Its predicted frame is copied for the promotion.
    bool Copy = false;
  };

  [[nodiscard]] Ahead& AheadOf(std::int32_t tick) { return ahead_[static_cast<std::size_t>(tick) % AheadTicks]; }
  [[nodiscard]] const Ahead& AheadOf(std::int32_t tick) const { return ahead_[static_cast<std::size_t>(tick) % AheadTicks]; }

  // Every kept tick is copied, so a quiet match copies no more than its reports keep.
  [[nodiscard]] bool IsCopyTick(std::int32_t tick) const {
    return tick % keptInterval_ == 0 || (tick % MinCopyInterval == 0 && tick % CopyInterval(tick) == 0);
  }

  // The copy a new one goes into: one no tick needs (dropped, promoted, or of a verified tick),
  // else the oldest, whose tick is then promoted without it.
  [[nodiscard]] Copy& FreeCopy(std::int32_t verifiedTick) {
    Copy* oldest = &copies_.front();
    for (Copy& copy : copies_) {
      if (copy.Tick <= verifiedTick) return copy;
      if (copy.Tick < oldest->Tick) oldest = &copy;
    }
    return *oldest;
  }

  Game* game_ = nullptr;
  std::int32_t keptInterval_;
  std::vector<Ahead> ahead_;
  std::int32_t noted_ = 0;
  // Copies of the predicted frames of copied ticks; Tick -1 for none.
  std::vector<Copy> copies_;
  // The first wrong tick of the last rollback, and the mean gap between the last few (0 before
  // the first).
  std::int32_t lastRollback_ = 0;
  std::int32_t rollbackGap_ = 0;
  std::int32_t frameCopies_ = 0;
};

}  // namespace lockstep
