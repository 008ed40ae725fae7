#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/Transport.h"

namespace lockstep {

struct SessionConfig {
  std::int32_t UpdateRate = 60;
  std::int32_t PlayerCount = 2;
  // Ticks between closing a local input and the tick it applies to.
  std::int32_t InputDelay = 0;
  // Verified ticks whose checksum waits for the peer's, for desync reports.
  std::int32_t SnapshotHistory = 64;
  // A desync report rebuilds its tick's frame from the verified frame kept every this many ticks
  // and the inputs since.
  std::int32_t KeptFrameInterval = 16;
};

// One player's input for one tick, as the game's step receives it.
struct PlayerTickInput {
  // The encoded command of the tick; empty for none.
  std::span<const std::uint8_t> Command;
  // Player data that arrived for this tick, or null.
  const std::vector<std::uint8_t>* PlayerData = nullptr;
};

// Runs a game's frames in lock-step. Game provides:
//   using Frame = ...;                                   copy-assignable: assignment copies the state
//   std::unique_ptr<Frame> CreateFrame();                the frame before its first tick
//   void Step(Frame&, std::span<const PlayerTickInput>, bool verified);   one tick
//   std::vector<std::uint8_t> Snapshot(const Frame&);    the frame's portable form
//   std::uint64_t Checksum(std::span<const std::uint8_t> snapshot);
//   std::int32_t TickOf(const Frame&);                   the last simulated tick, 0 before the first
// and optionally
//   std::uint64_t FrameChecksum(const Frame&);           Checksum(Snapshot(frame)) without the snapshot
//   void Restep(Frame&, std::span<const PlayerTickInput>);   a verified tick stepped again to rebuild
//                                                        its frame, raising nothing (else Step is used)
//   bool CanPromote(const Frame&);                       the predicted frame, once its inputs are
//                                                        confirmed, is the verified one (else never)
//   void Promote(std::int32_t tick);                     tick is verified by promotion, unstepped:
//                                                        what its verified step would raise is due
//
// A checksum is computed only where it is read: on every verified tick of a peer session (it goes
// to the peer), and in a local session only while an OnVerified consumer is set.
//
// After warm-up a step allocates nothing of its own: inputs are kept in a ring by tick (reusing
// their buffers), which also keeps those of the verified ticks a desync report may need. Those
// reports rebuild their tick's frame from a verified frame kept every KeptFrameInterval ticks
// (copies into a ring of frames made at set-up), so a tick costs no frame copy; the snapshot
// bytes are made only when a mismatch is found.
//
// Two frames matter: the verified frame (every player's input known up to its tick) and the
// predicted frame (missing remote inputs predicted as none). A remote input that contradicts a
// prediction rolls the predicted frame back to the verified one and re-simulates it. A local
// session has every player local, so every frame is verified and nothing is predicted.
//
// Promotion: a tick whose inputs all come as predicted is not stepped again as verified. Each
// predicted step that the game allows to be promoted (CanPromote) notes its frame's checksum, and
// that is the tick's verified checksum. The predicted frame of every few ticks, and of every kept
// tick (KeptFrameInterval), is copied (into a ring of frames made at set-up), and promoting that
// tick swaps the copy in as the verified frame, or as its kept frame on a kept tick. The fewer
// rollbacks came lately, the longer the interval between copies (CopyInterval). The checksum and copy
// are made just before the predicted frame moves on, so a rollback that comes first spares them;
// a rollback keeps the notes of the ticks before the first wrong one and re-simulates from the
// latest copy among them, else from the verified frame. Between copies the verified frame stays
// behind and catches up only when it is read (a rollback, a tick the game does not let be
// promoted, a desync report, VerifiedFrame): by taking over the predicted frame when that is at
// the verified tick, else by stepping the promoted ticks again from the last copy or kept frame,
// raising nothing.
template <typename Game>
class Session {
 public:
  using Frame = typename Game::Frame;
  // A verified checksum differs from the peer's: the tick, both checksums, the local snapshot.
  using MismatchCallback =
      std::function<void(std::int32_t tick, std::uint64_t local, std::uint64_t remote, const std::vector<std::uint8_t>& snapshot)>;
  using VerifiedCallback = std::function<void(std::int32_t tick, std::uint64_t checksum)>;

  [[nodiscard]] static Session Local(Game& game, SessionConfig config) {
    std::vector<bool> local(static_cast<std::size_t>(config.PlayerCount), true);
    return Session(game, config, std::move(local), nullptr);
  }

  [[nodiscard]] static Session Peer(Game& game, SessionConfig config, std::int32_t localPlayer, Transport& transport) {
    if (localPlayer < 0 || localPlayer >= config.PlayerCount) throw std::out_of_range("localPlayer");
    std::vector<bool> local(static_cast<std::size_t>(config.PlayerCount), false);
    local[static_cast<std::size_t>(localPlayer)] = true;
    return Session(game, config, std::move(local), &transport);
  }

  Session(Session&&) noexcept = default;

  void OnVerified(VerifiedCallback callback) { onVerified_ = std::move(callback); }
  void OnChecksumMismatch(MismatchCallback callback) { onMismatch_ = std::move(callback); }

  // Queues a copy of a local player's command; one command applies per player and tick, in order.
  void SendCommand(std::int32_t player, std::span<const std::uint8_t> command) {
    RequireLocal(player);
    pending_[static_cast<std::size_t>(player)].Commands.Push(command);
  }
  void SendCommand(std::int32_t player, const std::vector<std::uint8_t>& command) {
    SendCommand(player, std::span<const std::uint8_t>(command));
  }

  // Sends a local player's data with that player's next input.
  void SetPlayerData(std::int32_t player, std::span<const std::uint8_t> data) {
    RequireLocal(player);
    auto& pending = pending_[static_cast<std::size_t>(player)];
    pending.HasPlayerData = true;
    pending.PlayerData.assign(data.begin(), data.end());
  }
  void SetPlayerData(std::int32_t player, const std::vector<std::uint8_t>& data) {
    SetPlayerData(player, std::span<const std::uint8_t>(data));
  }

  // Fixed-step accumulator: runs as many whole steps as the elapsed seconds hold.
  void Update(FixedPoint seconds) {
    if (shutDown_ || seconds.Raw <= 0) return;
    accumulator_ += static_cast<__int128>(seconds.Raw) * config_.UpdateRate;
    while (accumulator_ >= FixedPoint::One) {
      accumulator_ -= FixedPoint::One;
      Step();
    }
  }

  // One step: exchange inputs, advance the verified frame as far as inputs are known, and move the
  // predicted frame one tick on (re-simulating it when a prediction was wrong).
  void Step() {
    if (shutDown_) return;
    Receive();
    const std::int32_t target = predictedTick_ + 1;
    CloseLocalInputs(target + config_.InputDelay);
    AdvanceVerified(target);
    AdvancePredicted(target);
    Prune();
  }

  void Shutdown() {
    shutDown_ = true;
    transport_ = nullptr;
  }

  // Brings the verified frame up to the verified tick first; a session is never a const object, the
  // const only says that what the frame stands for does not change.
  [[nodiscard]] const Frame& VerifiedFrame() const {
    const_cast<Session*>(this)->CatchUp();
    return *verified_;
  }
  [[nodiscard]] const Frame& PredictedFrame() const { return predictedValid_ ? *predicted_ : VerifiedFrame(); }
  [[nodiscard]] std::int32_t VerifiedTick() const { return verifiedTick_; }
  [[nodiscard]] std::int32_t PredictedTick() const { return predictedTick_; }
  [[nodiscard]] std::int32_t Rollbacks() const { return rollbacks_; }
  [[nodiscard]] std::int32_t ResimulatedTicks() const { return resimulated_; }
  // Verified ticks taken over from the predicted frame and never stepped as verified.
  [[nodiscard]] std::int32_t Promotions() const { return promotions_; }
  // Promoted ticks stepped again after all, to bring the verified frame up (CatchUp).
  [[nodiscard]] std::int32_t CatchUpSteps() const { return catchUpSteps_; }
  // Frames copied: predictions for their promotion, kept frames, and the frames a rollback, a
  // catch-up or a desync report starts from.
  [[nodiscard]] std::int32_t FrameCopies() const { return frameCopies_; }
  [[nodiscard]] const SessionConfig& Config() const { return config_; }

 private:
  // Commands waiting for their tick, first in first out, in buffers that are kept and reused.
  class CommandQueue {
   public:
    CommandQueue() : slots_(ReservedQueueSlots) {
      for (auto& slot : slots_) slot.reserve(ReservedCommandBytes);
    }
    [[nodiscard]] bool Empty() const { return size_ == 0; }
    void Push(std::span<const std::uint8_t> command) {
      if (size_ == slots_.size()) {
        // Full: the oldest goes first again, then room for one more.
        std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_), slots_.end());
        head_ = 0;
        slots_.emplace_back();
      }
      slots_[(head_ + size_) % slots_.size()].assign(command.begin(), command.end());
      ++size_;
    }
    // The oldest command, valid until the next Push.
    [[nodiscard]] std::span<const std::uint8_t> Pop() {
      const auto& front = slots_[head_];
      head_ = (head_ + 1) % slots_.size();
      --size_;
      return front;
    }

   private:
    std::vector<std::vector<std::uint8_t>> slots_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
  };
  struct PendingInput {
    CommandQueue Commands;
    bool HasPlayerData = false;
    std::vector<std::uint8_t> PlayerData;
  };
  // One player's input for one tick: what is known of it, read every tick and held apart from its
  // bytes, which are read only where there are some. Most inputs are none, so a tick's step seldom
  // reaches the bytes; their buffers are kept, so reuse allocates nothing.
  struct InputState {
    bool Known = false;
    bool HasCommand = false;
    bool HasPlayerData = false;
    [[nodiscard]] bool IsEmpty() const { return !HasCommand && !HasPlayerData; }
  };
  struct InputBytes {
    std::vector<std::uint8_t> Command;
    std::vector<std::uint8_t> PlayerData;
  };
  // A tick's inputs by player; null for none.
  struct TickInputs {
    InputState* State = nullptr;
    InputBytes* Bytes = nullptr;
  };
  // The inputs of a tick the ring does not hold yet, by player.
  struct FarInputs {
    std::vector<InputState> State;
    std::vector<InputBytes> Bytes;
  };
  // Ticks of inputs held in the ring past the verified one.
  static constexpr std::int32_t OpenRingTicks = 256;
  static constexpr std::size_t ReservedCommandBytes = 64;
  static constexpr std::size_t ReservedQueueSlots = 4;
  // Messages a step may receive at once, made at set-up; more grow the list.
  static constexpr std::size_t ReservedMessages = 64;
  // Predicted ticks whose checksums are held for promotion: more than a peer predicts ahead.
  static constexpr std::size_t AheadTicks = 64;
  // The predicted frame is copied for its promotion every few ticks (CopyInterval), into a ring of
  // AheadFrames, and on every kept tick. A copy costs about a step, and a rollback steps again the
  // ticks since the copy before its first wrong one: half an interval on average.
  static constexpr std::int32_t MinCopyInterval = 8;
  static constexpr std::int32_t MaxCopyInterval = 64;
  static constexpr std::size_t AheadFrames = 4;
  static constexpr bool GameCanPromote = requires(Game& game, const Frame& f) {
    { game.CanPromote(f) } -> std::convertible_to<bool>;
  };

  Session(Game& game, SessionConfig config, std::vector<bool> local, Transport* transport)
      : game_(&game), config_(config), local_(std::move(local)), transport_(transport),
        pending_(static_cast<std::size_t>(config.PlayerCount)) {
    if (config_.PlayerCount < 1 || config_.UpdateRate < 1 || config_.InputDelay < 0 || config_.KeptFrameInterval < 1) {
      throw std::invalid_argument("session configuration out of range");
    }
    verified_ = game_->CreateFrame();
    verifiedTick_ = game_->TickOf(*verified_);
    // A local session never predicts; a peer's predicted frame is made here, not in a tick.
    if (transport_ != nullptr) predicted_ = game_->CreateFrame();
    // A peer's desync reports read the inputs of the verified ticks of the checksum window and of
    // the kept frame before it.
    if (transport_ != nullptr && config_.SnapshotHistory > 0) keptTicks_ = config_.SnapshotHistory + config_.KeptFrameInterval + 1;
    const std::size_t ringTicks = std::bit_ceil(static_cast<std::size_t>(OpenRingTicks + keptTicks_));
    ringMask_ = ringTicks - 1;
    ringTicks_.assign(ringTicks, 0);
    ringStates_.resize(ringTicks * static_cast<std::size_t>(config_.PlayerCount));
    ringBytes_.resize(ringStates_.size());
    // Every slot meets its first command long after set-up; a longer command grows it once.
    for (InputBytes& input : ringBytes_) input.Command.reserve(ReservedCommandBytes);
    stepInputs_.resize(static_cast<std::size_t>(config_.PlayerCount));
    if (transport_ != nullptr) {
      received_.resize(ReservedMessages);
      for (SessionMessage& message : received_) message.Commands.reserve(ReservedCommandBytes);
      outgoing_.Commands.reserve(ReservedCommandBytes);
      checksumMessage_.Type = SessionMessage::Kind::Checksum;
      checks_.resize(std::bit_ceil(static_cast<std::size_t>(std::max(config_.SnapshotHistory, 1)) * 2 + 1));
      if (config_.SnapshotHistory > 0) PrepareReports();
      // A promoted tick is stepped again from the verified inputs the ring keeps, so promotion needs them.
      if (GameCanPromote && keptTicks_ > 0) {
        ahead_.resize(AheadTicks);
        aheadFrames_.resize(AheadFrames);
        for (Kept& kept : aheadFrames_) {
          kept.Tick = -1;
          kept.Frame = game_->CreateFrame();
        }
      }
    }
    // The ticks before the first input that local players can close carry no input.
    for (std::int32_t tick = 1; tick <= config_.InputDelay; ++tick) {
      for (std::int32_t p = 0; p < config_.PlayerCount; ++p) {
        if (IsLocal(p)) StoreLocal(tick, p, {}, nullptr);
      }
    }
  }

  [[nodiscard]] bool IsLocal(std::int32_t player) const { return local_[static_cast<std::size_t>(player)]; }

  void RequireLocal(std::int32_t player) const {
    if (player < 0 || player >= config_.PlayerCount || !IsLocal(player)) throw std::out_of_range("player is not local");
  }

  // Copies into buffers that keep their capacity: the input ring's and the outgoing message's.
  void StoreLocal(std::int32_t tick, std::int32_t player, std::span<const std::uint8_t> command,
                  const std::vector<std::uint8_t>* playerData) {
    if (transport_ != nullptr) {
      outgoing_.Type = SessionMessage::Kind::Input;
      outgoing_.Tick = tick;
      outgoing_.Player = player;
      outgoing_.Commands.assign(command.begin(), command.end());
      outgoing_.HasPlayerData = playerData != nullptr;
      outgoing_.PlayerData.clear();
      if (playerData != nullptr) outgoing_.PlayerData.assign(playerData->begin(), playerData->end());
      transport_->Send(outgoing_);
    }
    const TickInputs inputs = FindInputs(tick, true);
    if (inputs.State == nullptr) return;
    InputState& state = inputs.State[player];
    state.Known = true;
    state.HasCommand = !command.empty();
    state.HasPlayerData = playerData != nullptr;
    if (state.HasCommand) inputs.Bytes[player].Command.assign(command.begin(), command.end());
    if (state.HasPlayerData) inputs.Bytes[player].PlayerData.assign(playerData->begin(), playerData->end());
  }

  void CloseLocalInputs(std::int32_t tick) {
    for (std::int32_t p = 0; p < config_.PlayerCount; ++p) {
      if (!IsLocal(p)) continue;
      auto& pending = pending_[static_cast<std::size_t>(p)];
      const std::span<const std::uint8_t> command = pending.Commands.Empty() ? std::span<const std::uint8_t>{} : pending.Commands.Pop();
      StoreLocal(tick, p, command, pending.HasPlayerData ? &pending.PlayerData : nullptr);
      pending.HasPlayerData = false;
    }
  }

  // Peer input is outside input: messages for players that are not remote, for ticks already
  // verified or too far ahead to be held, or repeating a known input are dropped.
  void Receive() {
    if (transport_ == nullptr) return;
    // The messages keep the buffers they are handed back with (swapped out of the input ring) for
    // the transport to fill next time.
    const std::size_t arrived = transport_->Receive(received_);
    for (std::size_t i = 0; i < arrived; ++i) {
      SessionMessage& message = received_[i];
      if (message.Type == SessionMessage::Kind::Checksum) {
        ReceiveChecksum(message.Tick, message.Checksum);
        continue;
      }
      if (message.Player < 0 || message.Player >= config_.PlayerCount || IsLocal(message.Player)) continue;
      if (message.Tick <= verifiedTick_) continue;
      const TickInputs inputs = FindInputs(message.Tick, true);
      if (inputs.State == nullptr) continue;
      InputState& state = inputs.State[message.Player];
      if (state.Known) continue;
      state.Known = true;
      state.HasCommand = !message.Commands.empty();
      state.HasPlayerData = message.HasPlayerData;
      if (state.HasCommand) inputs.Bytes[message.Player].Command.swap(message.Commands);
      if (state.HasPlayerData) inputs.Bytes[message.Player].PlayerData.swap(message.PlayerData);
      // The predicted frame assumed no input for this tick.
      if (!state.IsEmpty() && message.Tick <= predictedTick_) rollbackFrom_ = std::min(rollbackFrom_, message.Tick);
    }
  }

  // Whether a tick's inputs (null for none yet) are all known.
  [[nodiscard]] bool AllKnown(const TickInputs& inputs) const {
    if (inputs.State == nullptr) return false;
    return std::all_of(inputs.State, inputs.State + config_.PlayerCount, [](const InputState& input) { return input.Known; });
  }

  // The step's inputs from a tick's known ones; a player whose input is not known has none.
  void FillStepInputs(const TickInputs& known) {
    for (std::size_t p = 0; p < stepInputs_.size(); ++p) {
      stepInputs_[p] = PlayerTickInput{};
      if (known.State == nullptr || !known.State[p].Known) continue;
      if (known.State[p].HasCommand) stepInputs_[p].Command = known.Bytes[p].Command;
      if (known.State[p].HasPlayerData) stepInputs_[p].PlayerData = &known.Bytes[p].PlayerData;
    }
  }

  void StepWith(Frame& frame, std::int32_t tick, bool verified) {
    FillStepInputs(FindInputs(tick, true));
    game_->Step(frame, stepInputs_, verified);
  }

  // A verified tick stepped again on a copy, to rebuild its frame for a report.
  void Restep(Frame& frame, const TickInputs& known) {
    FillStepInputs(known);
    if constexpr (requires(Game& game, Frame& f, std::span<const PlayerTickInput> in) { game.Restep(f, in); }) {
      game_->Restep(frame, stepInputs_);
    } else {
      game_->Step(frame, stepInputs_, true);
    }
  }

  // Tick `tick`, now confirmed, was predicted on the inputs that came and noted for promotion, and
  // the verified frame can still be stepped up to it from the verified inputs' ring.
  [[nodiscard]] bool MayPromote(std::int32_t tick) {
    if (ahead_.empty() || !predictedValid_ || rollbackFrom_ <= tick || predictedTick_ < tick) return false;
    if (AheadOf(tick).Tick != tick) return false;
    return tick - CatchUpBase() < keptTicks_;
  }

  // A predicted tick's checksum, noted for its promotion, by tick in a ring.
  struct Ahead {
    std::int32_t Tick = -1;
    std::uint64_t Checksum = 0;
    // Its predicted frame is copied for the promotion.
    bool Copy = false;
  };

  // A frame copied at a tick.
  struct Kept {
    std::int32_t Tick = 0;
    std::unique_ptr<typename Game::Frame> Frame;
  };

  // The copy of the predicted frame of `tick`, or null.
  [[nodiscard]] Kept* CopyOf(std::int32_t tick) {
    for (Kept& copy : aheadFrames_) {
      if (copy.Tick == tick) return &copy;
    }
    return nullptr;
  }
  // The copy a new one goes into: one no tick needs (dropped, promoted, or of a verified tick),
  // else the oldest, whose tick is then promoted without it.
  [[nodiscard]] Kept& FreeCopy() {
    Kept* oldest = &aheadFrames_.front();
    for (Kept& copy : aheadFrames_) {
      if (copy.Tick <= verifiedTick_) return copy;
      if (copy.Tick < oldest->Tick) oldest = &copy;
    }
    return *oldest;
  }
  [[nodiscard]] Kept& KeptFrameOf(std::int32_t tick) {
    return kept_[static_cast<std::size_t>(tick / config_.KeptFrameInterval) % kept_.size()];
  }
  // The promoted copy of a kept tick becomes its kept frame, which spares copying the verified one.
  [[nodiscard]] bool KeepsAheadCopy(std::int32_t tick) const { return tick % config_.KeptFrameInterval == 0; }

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
  // Every kept tick is copied, so a quiet match copies no more than its reports keep.
  [[nodiscard]] bool IsCopyTick(std::int32_t tick) const {
    return tick % config_.KeptFrameInterval == 0 || (tick % MinCopyInterval == 0 && tick % CopyInterval(tick) == 0);
  }
  // A rollback's first wrong tick: the gaps between them set the copy interval.
  void NoteRollback(std::int32_t wrongTick) {
    const std::int32_t gap = std::max(wrongTick - lastRollback_, 1);
    lastRollback_ = wrongTick;
    rollbackGap_ = rollbackGap_ == 0 ? gap : (rollbackGap_ + gap) / 2;
  }
  [[nodiscard]] Ahead& AheadOf(std::int32_t tick) { return ahead_[static_cast<std::size_t>(tick) % AheadTicks]; }

  // After the predicted frame stepped to `tick`: notes the tick for its promotion once it is
  // confirmed, and whether its frame is copied. The note's checksum and copy are made by
  // FinishNote, before the predicted frame moves on or when the note is read, so a tick that is
  // rolled back first costs neither.
  void NoteAhead(std::int32_t tick) {
    if (ahead_.empty()) return;
    Ahead& ahead = AheadOf(tick);
    ahead.Tick = -1;
    if (Kept* stale = CopyOf(tick)) stale->Tick = -1;
    if constexpr (GameCanPromote) {
      if (!game_->CanPromote(*predicted_)) return;
    }
    ahead.Tick = tick;
    ahead.Copy = IsCopyTick(tick);
    noted_ = tick;
  }

  // The noted tick is the predicted frame's: its checksum and copy.
  void FinishNote() {
    if (noted_ == 0) return;
    const std::int32_t tick = std::exchange(noted_, 0);
    Ahead& ahead = AheadOf(tick);
    if (ahead.Tick != tick) return;
    ahead.Checksum = ChecksumOf(*predicted_);
    if (ahead.Copy) {
      Kept& copy = FreeCopy();
      CopyFrame(*copy.Frame, *predicted_);
      copy.Tick = tick;
    }
  }

  // Whether the note of `tick` is whole: checksummed, and copied if it is to be.
  [[nodiscard]] bool IsNoted(std::int32_t tick) {
    if (ahead_.empty() || tick == noted_ || AheadOf(tick).Tick != tick) return false;
    return !AheadOf(tick).Copy || CopyOf(tick) != nullptr;
  }

  // Drops the notes and copies of the predicted ticks from `tick` on, which a rollback re-simulates.
  void DropNotes(std::int32_t tick) {
    if (ahead_.empty()) return;
    if (noted_ >= tick) noted_ = 0;
    for (std::int32_t t = std::max(tick, verifiedTick_ + 1); t <= predictedTick_; ++t) {
      Ahead& ahead = AheadOf(t);
      if (ahead.Tick == t) ahead.Tick = -1;
    }
    for (Kept& copy : aheadFrames_) {
      if (copy.Tick >= tick) copy.Tick = -1;
    }
  }

  // The latest predicted tick before `wrongFrom` whose note is whole and copied, else the verified one.
  [[nodiscard]] std::int32_t RollbackBase(std::int32_t wrongFrom) {
    std::int32_t from = verifiedTick_;
    for (const Kept& copy : aheadFrames_) {
      if (copy.Tick > from && copy.Tick < wrongFrom && copy.Tick <= predictedTick_ && IsNoted(copy.Tick)) from = copy.Tick;
    }
    return from;
  }

  // The tick the verified frame catches up from: its own, or a later kept one's.
  [[nodiscard]] std::int32_t CatchUpBase() {
    const std::int32_t from = game_->TickOf(*verified_);
    return kept_.empty() ? from : std::max(from, lastKept_);
  }

  // Brings the verified frame up to the verified tick after promotions: takes over the predicted
  // frame when that is at the verified tick, else steps the promoted ticks again from itself or
  // from a copy of a later kept frame.
  void CatchUp() {
    std::int32_t from = game_->TickOf(*verified_);
    if (from == verifiedTick_) return;
    if (predictedValid_ && game_->TickOf(*predicted_) == verifiedTick_ && rollbackFrom_ > verifiedTick_) {
      FinishNote();
      std::swap(verified_, predicted_);
      predictedValid_ = false;
      return;
    }
    if (const std::int32_t base = CatchUpBase(); base != from) {
      CopyFrame(*verified_, *KeptFrameOf(base).Frame);
      from = base;
    }
    for (std::int32_t t = from + 1; t <= verifiedTick_; ++t) {
      Restep(*verified_, RingInputs(t));
      --promotions_;
      ++catchUpSteps_;
    }
  }

  void CopyFrame(Frame& to, const Frame& from) {
    to = from;
    ++frameCopies_;
  }

  [[nodiscard]] std::uint64_t ChecksumOf(const Frame& frame) {
    if constexpr (requires(Game& game, const Frame& f) { game.FrameChecksum(f); }) {
      return game_->FrameChecksum(frame);
    } else {
      return game_->Checksum(game_->Snapshot(frame));
    }
  }

  void AdvanceVerified(std::int32_t limit) {
    while (verifiedTick_ < limit) {
      const std::int32_t tick = verifiedTick_ + 1;
      const TickInputs known = FindInputs(tick, false);
      if (!AllKnown(known)) break;
      const bool promoted = MayPromote(tick);
      if (promoted) {
        ++promotions_;
        if (tick == noted_) FinishNote();
        if constexpr (requires(Game& game) { game.Promote(tick); }) game_->Promote(tick);
        if (Kept* copy = CopyOf(tick)) {
          if (KeepsAheadCopy(tick)) {
            Kept& kept = KeptFrameOf(tick);
            std::swap(kept.Frame, copy->Frame);
            kept.Tick = tick;
          } else {
            std::swap(verified_, copy->Frame);
          }
          copy->Tick = -1;
        }
      } else {
        if (tick == noted_) noted_ = 0;
        CatchUp();
        FillStepInputs(known);
        game_->Step(*verified_, stepInputs_, true);
      }
      verifiedTick_ = tick;
      KeepForReport(tick);
      // A local session without a consumer has nobody to read the checksum.
      if (transport_ == nullptr && !onVerified_) continue;
      const std::uint64_t checksum = promoted ? AheadOf(tick).Checksum : ChecksumOf(*verified_);
      if (transport_ != nullptr) {
        Check& check = CheckAt(tick);
        check.HasLocal = true;
        check.Local = checksum;
        checksumMessage_.Tick = tick;
        checksumMessage_.Checksum = checksum;
        transport_->Send(checksumMessage_);
      }
      if (onVerified_) onVerified_(tick, checksum);
      CompareChecksum(tick);
    }
  }

  void AdvancePredicted(std::int32_t target) {
    if (verifiedTick_ >= target) {
      // The verified tick reached the prediction's: a confirmed predicted frame becomes the verified one.
      CatchUp();
      predictedTick_ = target;
      predictedValid_ = false;
      rollbackFrom_ = NoRollback;
      noted_ = 0;
      return;
    }
    const bool mustResimulate = !predictedValid_ || rollbackFrom_ != NoRollback;
    if (!mustResimulate) {
      FinishNote();
      predictedTick_ = target;
      StepWith(*predicted_, target, false);
      NoteAhead(target);
      return;
    }
    if (predicted_ == nullptr) predicted_ = game_->CreateFrame();
    if (predictedValid_) {
      ++rollbacks_;
      NoteRollback(rollbackFrom_);
    }
    // The predicted ticks before the first wrong one keep their notes; a rollback starts from the
    // copy of the last of them, else from the verified frame, caught up: a copy of its state (its
    // arena), then the re-simulation.
    const std::int32_t wrongFrom = predictedValid_ ? rollbackFrom_ : verifiedTick_ + 1;
    DropNotes(wrongFrom);
    const std::int32_t from = RollbackBase(wrongFrom);
    if (from > verifiedTick_) {
      CopyFrame(*predicted_, *CopyOf(from)->Frame);
    } else {
      CatchUp();
      CopyFrame(*predicted_, *verified_);
    }
    predictedTick_ = target;
    for (std::int32_t tick = from + 1; tick <= target; ++tick) {
      FinishNote();
      StepWith(*predicted_, tick, false);
      // A tick before the wrong one is stepped as before, and keeps its note.
      if (tick >= wrongFrom || !IsNoted(tick)) NoteAhead(tick);
      if (tick < target) ++resimulated_;
    }
    predictedValid_ = true;
    rollbackFrom_ = NoRollback;
  }

  // Checksums of verified ticks, local and remote, by tick in a ring; a tick's entry lives until
  // both are known or the tick leaves the window of SnapshotHistory ticks around the verified one.
  struct Check {
    std::int32_t Tick = 0;
    bool HasLocal = false;
    bool HasRemote = false;
    std::uint64_t Local = 0;
    std::uint64_t Remote = 0;
  };

  [[nodiscard]] Check& CheckAt(std::int32_t tick) {
    Check& check = checks_[static_cast<std::size_t>(tick) & (checks_.size() - 1)];
    if (check.Tick != tick) check = Check{tick};
    return check;
  }

  void ReceiveChecksum(std::int32_t tick, std::uint64_t checksum) {
    // A checksum outside the window would overwrite an entry still waiting: the peer's ticks are
    // never that far from ours, so such a message is dropped.
    const std::int32_t verifiedTick = verifiedTick_;
    if (tick < 1 || tick <= verifiedTick - config_.SnapshotHistory || tick > verifiedTick + config_.SnapshotHistory) return;
    Check& check = CheckAt(tick);
    if (check.HasRemote) return;
    check.HasRemote = true;
    check.Remote = checksum;
    CompareChecksum(tick);
  }

  void CompareChecksum(std::int32_t tick) {
    if (checks_.empty()) return;  // a local session has no peer to compare with
    Check& check = checks_[static_cast<std::size_t>(tick) & (checks_.size() - 1)];
    if (check.Tick != tick || !check.HasLocal || !check.HasRemote) return;
    if (check.Local != check.Remote && onMismatch_) {
      const Frame* frame = FrameOfVerifiedTick(tick);
      onMismatch_(tick, check.Local, check.Remote, frame != nullptr ? game_->Snapshot(*frame) : std::vector<std::uint8_t>{});
    }
    check = Check{};
  }

  // What a desync report of any tick of the checksum window needs beside the inputs of its verified
  // ticks (kept in the input ring): the verified frame of every KeptFrameInterval-th tick, in a ring
  // made at set-up. The frames start as copies of the first one, so copying into them grows them
  // only as far as the match does.
  void PrepareReports() {
    const auto interval = static_cast<std::size_t>(config_.KeptFrameInterval);
    const auto history = static_cast<std::size_t>(config_.SnapshotHistory);
    kept_.resize((history + interval - 1) / interval + 2);
    for (Kept& kept : kept_) kept.Frame = game_->CreateFrame();
    kept_[0].Tick = 0;
    CopyFrame(*kept_[0].Frame, *verified_);
    for (std::size_t i = 1; i < kept_.size(); ++i) kept_[i].Tick = -1;
  }

  // Called once `tick` is verified: every KeptFrameInterval-th verified frame is copied, unless its
  // promoted copy is kept already.
  void KeepForReport(std::int32_t tick) {
    // Every tick is verified in turn, so the next kept one is an interval past the last.
    if (kept_.empty() || tick != lastKept_ + config_.KeptFrameInterval) return;
    if (Kept& kept = KeptFrameOf(tick); kept.Tick != tick) {
      CatchUp();
      CopyFrame(*kept.Frame, *verified_);
      kept.Tick = tick;
    }
    lastKept_ = tick;
  }

  // The verified frame of a tick of the checksum window: the verified frame itself, a kept one, or
  // one rebuilt by stepping a copy of the nearest kept frame before it again (the step is
  // deterministic); null when the tick is out of reach.
  [[nodiscard]] const Frame* FrameOfVerifiedTick(std::int32_t tick) {
    if (tick == verifiedTick_) {
      CatchUp();
      return verified_.get();
    }
    if (kept_.empty() || tick < 0 || tick > verifiedTick_) return nullptr;
    const std::int32_t base = tick - tick % config_.KeptFrameInterval;
    const Kept& kept = KeptFrameOf(base);
    if (kept.Tick != base) return nullptr;
    if (base == tick) return kept.Frame.get();
    for (std::int32_t t = base + 1; t <= tick; ++t) {
      if (ringTicks_[static_cast<std::size_t>(t) & ringMask_] != t) return nullptr;
    }
    if (rebuilt_ == nullptr) rebuilt_ = game_->CreateFrame();
    CopyFrame(*rebuilt_, *kept.Frame);
    for (std::int32_t t = base + 1; t <= tick; ++t) {
      Restep(*rebuilt_, RingInputs(t));
    }
    return rebuilt_.get();
  }

  // The ring's inputs of a tick, by player. The ring holds the OpenRingTicks ticks past the verified
  // one and, behind it, the keptTicks_ verified ones desync reports and promoted ticks step again.
  [[nodiscard]] TickInputs RingInputs(std::int32_t tick) {
    const std::size_t at = (static_cast<std::size_t>(tick) & ringMask_) * static_cast<std::size_t>(config_.PlayerCount);
    return {&ringStates_[at], &ringBytes_[at]};
  }

  // Inputs of ticks past the verified one by player: in the ring while they fit, else (a peer far
  // ahead) in the overflow map until the ring reaches them. None for a verified tick.
  [[nodiscard]] TickInputs FindInputs(std::int32_t tick, bool create) {
    const std::int32_t verifiedTick = verifiedTick_;
    if (tick <= verifiedTick) return {};
    const auto players = static_cast<std::size_t>(config_.PlayerCount);
    if (tick - verifiedTick <= OpenRingTicks) {
      // The tick a slot held before is older than any the ring keeps.
      const TickInputs inputs = RingInputs(tick);
      if (std::int32_t& slotTick = ringTicks_[static_cast<std::size_t>(tick) & ringMask_]; slotTick != tick) {
        slotTick = tick;
        std::fill(inputs.State, inputs.State + players, InputState{});
        if (auto far = overflow_.find(tick); far != overflow_.end()) {
          for (std::size_t p = 0; p < players; ++p) {
            inputs.State[p] = far->second.State[p];
            std::swap(inputs.Bytes[p], far->second.Bytes[p]);
          }
          overflow_.erase(far);
        }
      }
      return inputs;
    }
    if (!create) {
      auto far = overflow_.find(tick);
      return far == overflow_.end() ? TickInputs{} : TickInputs{far->second.State.data(), far->second.Bytes.data()};
    }
    auto [far, added] = overflow_.try_emplace(tick);
    if (added) {
      far->second.State.resize(players);
      far->second.Bytes.resize(players);
    }
    return {far->second.State.data(), far->second.Bytes.data()};
  }

  void Prune() {
    if (!overflow_.empty()) overflow_.erase(overflow_.begin(), overflow_.upper_bound(verifiedTick_));
  }

  static constexpr std::int32_t NoRollback = INT32_MAX;

  Game* game_;
  SessionConfig config_;
  std::vector<bool> local_;
  Transport* transport_;
  std::vector<PendingInput> pending_;
  std::unique_ptr<Frame> verified_;
  // The verified tick; the verified frame may be behind it after promotions (CatchUp).
  std::int32_t verifiedTick_ = 0;
  std::unique_ptr<Frame> predicted_;
  bool predictedValid_ = false;
  std::int32_t predictedTick_ = 0;
  std::int32_t rollbackFrom_ = NoRollback;
  // Verified ticks whose inputs the ring keeps; 0 without desync reports.
  std::int32_t keptTicks_ = 0;
  std::size_t ringMask_ = 0;
  // The tick each ring slot holds, and the slots' inputs by player.
  std::vector<std::int32_t> ringTicks_;
  std::vector<InputState> ringStates_;
  std::vector<InputBytes> ringBytes_;
  std::map<std::int32_t, FarInputs> overflow_;
  std::vector<PlayerTickInput> stepInputs_;
  std::vector<SessionMessage> received_;
  SessionMessage outgoing_;
  SessionMessage checksumMessage_;
  std::vector<Check> checks_;
  std::vector<Kept> kept_;
  // The last verified tick kept (a multiple of KeptFrameInterval), whose kept frame is there.
  std::int32_t lastKept_ = 0;
  std::unique_ptr<Frame> rebuilt_;
  std::vector<Ahead> ahead_;
  // The predicted tick noted but not yet checksummed (FinishNote); 0 for none.
  std::int32_t noted_ = 0;
  // Copies of the predicted frames of copied ticks; Tick -1 for none.
  std::vector<Kept> aheadFrames_;
  // The first wrong tick of the last rollback, and the mean gap between the last few (0 before
  // the first).
  std::int32_t lastRollback_ = 0;
  std::int32_t rollbackGap_ = 0;
  __int128 accumulator_ = 0;
  std::int32_t rollbacks_ = 0;
  std::int32_t resimulated_ = 0;
  std::int32_t promotions_ = 0;
  std::int32_t catchUpSteps_ = 0;
  std::int32_t frameCopies_ = 0;
  bool shutDown_ = false;
  VerifiedCallback onVerified_;
  MismatchCallback onMismatch_;
};

}  // namespace lockstep
