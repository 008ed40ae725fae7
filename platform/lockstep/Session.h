#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/SessionChecksumWindow.h"
#include "platform/lockstep/SessionGame.h"
#include "platform/lockstep/SessionInputRing.h"
#include "platform/lockstep/SessionKeptFrames.h"
#include "platform/lockstep/SessionPromotion.h"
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
  // A peer predicts at most this many ticks past the verified one: further steps stall
  // (StalledSteps) until the late peer's inputs come, and a remote tick past the input ring is
  // dropped. 0: no limit.
  std::int32_t MaxPredictionTicks = 0;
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
//   void Restore(Frame&, std::span<const std::uint8_t>);  a frame from its portable form (LocalFrom)
//
// A checksum is computed only where it is read: on every verified tick of a peer session (it goes
// to the peer, and waits in the ChecksumWindow for the peer's), and in a local session only while
// an OnVerified consumer is set.
//
// After warm-up a step allocates nothing of its own: inputs are kept in an InputRing by tick
// (reusing their buffers), which also holds those of the verified ticks a desync report may need.
// Those reports rebuild their tick's frame from a verified frame kept every KeptFrameInterval ticks
// (KeptFrames, copies into a ring of frames made at set-up), so a tick costs no frame copy; the
// snapshot bytes are made only when a mismatch is found.
//
// Two frames matter: the verified frame (every player's input known up to its tick) and the
// predicted frame (missing remote inputs predicted as none). A remote input that contradicts a
// prediction rolls the predicted frame back to the verified one and re-simulates it. A local
// session has every player local, so every frame is verified and nothing is predicted.
//
// A peer whose game allows it promotes confirmed predictions (Promotion) instead of stepping them
// again as verified. A rollback keeps the notes of the ticks before the first wrong one and
// re-simulates from the latest copy among them, else from the verified frame. Between copies the
// verified frame stays behind and catches up only where it is needed (a rollback, a tick the game
// does not let be promoted, a desync report, CatchUp): by taking over the predicted frame when that
// is at the verified tick, else by stepping the promoted ticks again from the last copy or kept
// frame, raising nothing.
template <typename Game>
class Session {
 public:
  using Frame = typename Game::Frame;
  using MismatchCallback = ChecksumWindow::MismatchCallback;
  using VerifiedCallback = std::function<void(std::int32_t tick, std::uint64_t checksum)>;

  [[nodiscard]] static Session Local(Game& game, SessionConfig config) {
    std::vector<bool> local(static_cast<std::size_t>(config.PlayerCount), true);
    return Session(game, config, std::move(local), nullptr);
  }

  // A local session that goes on from a frame in its portable form (Game::Restore reads it, and
  // may throw): its first step simulates the tick after the frame's.
  [[nodiscard]] static Session LocalFrom(Game& game, SessionConfig config, std::span<const std::uint8_t> frame) {
    std::vector<bool> local(static_cast<std::size_t>(config.PlayerCount), true);
    return Session(game, config, std::move(local), nullptr, &frame);
  }

  [[nodiscard]] static Session Peer(Game& game, SessionConfig config, std::int32_t localPlayer, Transport& transport) {
    if (localPlayer < 0 || localPlayer >= config.PlayerCount) throw std::out_of_range("localPlayer");
    std::vector<bool> local(static_cast<std::size_t>(config.PlayerCount), false);
    local[static_cast<std::size_t>(localPlayer)] = true;
    return Session(game, config, std::move(local), &transport);
  }

  Session(Session&&) noexcept = default;

  void OnVerified(VerifiedCallback callback) { onVerified_ = std::move(callback); }
  void OnChecksumMismatch(MismatchCallback callback) { checks_.OnMismatch(std::move(callback)); }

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
    if (config_.MaxPredictionTicks > 0 && transport_ != nullptr && predictedTick_ + 1 - verifiedTick_ > config_.MaxPredictionTicks) {
      // Too far ahead of the late peer: take in what came and wait.
      AdvanceVerified(predictedTick_);
      if (predictedTick_ + 1 - verifiedTick_ > config_.MaxPredictionTicks) {
        ++stalled_;
        inputs_.Prune(verifiedTick_);
        return;
      }
    }
    const std::int32_t target = predictedTick_ + 1;
    CloseLocalInputs(target + config_.InputDelay);
    AdvanceVerified(target);
    AdvancePredicted(target);
    inputs_.Prune(verifiedTick_);
  }

  void Shutdown() {
    shutDown_ = true;
    transport_ = nullptr;
  }

  // Brings the verified frame up to the verified tick: after promotions it stays behind until a
  // step needs it or this is called.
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
      CopyFrame(*verified_, kept_.At(base), frameCopies_);
      from = base;
    }
    for (std::int32_t t = from + 1; t <= verifiedTick_; ++t) {
      RestepFrame(*game_, *verified_, inputs_.StepInputs(inputs_.Held(t)));
      --promotions_;
      ++catchUpSteps_;
    }
  }
  // Whether the verified frame is at the verified tick. A local session's always is; a promoting
  // peer's is after CatchUp.
  [[nodiscard]] bool CaughtUp() const { return game_->TickOf(*verified_) == verifiedTick_; }

  // The frame of the verified tick; throws std::logic_error while it is behind (CaughtUp).
  [[nodiscard]] const Frame& VerifiedFrame() const {
    if (!CaughtUp()) throw std::logic_error("the verified frame is behind the verified tick: CatchUp first");
    return *verified_;
  }
  [[nodiscard]] const Frame& PredictedFrame() const { return predictedValid_ ? *predicted_ : VerifiedFrame(); }
  [[nodiscard]] std::int32_t VerifiedTick() const { return verifiedTick_; }
  [[nodiscard]] std::int32_t PredictedTick() const { return predictedTick_; }
  [[nodiscard]] std::int32_t Rollbacks() const { return rollbacks_; }
  [[nodiscard]] std::int32_t ResimulatedTicks() const { return resimulated_; }
  // Steps that waited because prediction reached MaxPredictionTicks.
  [[nodiscard]] std::int32_t StalledSteps() const { return stalled_; }
  // Verified ticks taken over from the predicted frame and never stepped as verified.
  [[nodiscard]] std::int32_t Promotions() const { return promotions_; }
  // Promoted ticks stepped again after all, to bring the verified frame up (CatchUp).
  [[nodiscard]] std::int32_t CatchUpSteps() const { return catchUpSteps_; }
  // Frames copied: predictions for their promotion, kept frames, and the frames a rollback, a
  // catch-up or a desync report starts from.
  [[nodiscard]] std::int32_t FrameCopies() const { return frameCopies_ + kept_.Copies() + promotion_.FrameCopies(); }
  [[nodiscard]] const SessionConfig& Config() const { return config_; }
  // The players this side plays, ascending: every player of a local session, one of a peer's.
  [[nodiscard]] const std::vector<std::int32_t>& LocalPlayers() const { return localPlayers_; }

 private:
  struct PendingInput {
    CommandQueue Commands;
    bool HasPlayerData = false;
    std::vector<std::uint8_t> PlayerData;
  };
  // Messages a step may receive at once, made at set-up; more grow the list.
  static constexpr std::size_t ReservedMessages = 64;
  static constexpr std::int32_t NoRollback = INT32_MAX;

  // A peer's desync reports read the inputs of the verified ticks of the checksum window and of the
  // kept frame before it.
  [[nodiscard]] static std::int32_t KeptTicks(const SessionConfig& config, const Transport* transport) {
    if (transport == nullptr || config.SnapshotHistory <= 0) return 0;
    return config.SnapshotHistory + config.KeptFrameInterval + 1;
  }

  Session(Game& game, SessionConfig config, std::vector<bool> local, Transport* transport,
          const std::span<const std::uint8_t>* initialFrame = nullptr)
      : game_(&game), config_(Checked(config)), transport_(transport), pending_(static_cast<std::size_t>(config.PlayerCount)),
        inputs_(std::move(local), KeptTicks(config, transport)), kept_(config.KeptFrameInterval),
        promotion_(config.KeptFrameInterval) {
    for (std::int32_t p = 0; p < config_.PlayerCount; ++p) {
      if (inputs_.IsLocal(p)) localPlayers_.push_back(p);
    }
    verified_ = game_->CreateFrame();
    if (initialFrame != nullptr) {
      if constexpr (requires(Frame& frame) { game.Restore(frame, *initialFrame); }) {
        game_->Restore(*verified_, *initialFrame);
      } else {
        throw std::logic_error("the game restores no frame");
      }
    }
    verifiedTick_ = game_->TickOf(*verified_);
    predictedTick_ = verifiedTick_;
    // A local session never predicts; a peer's predicted frame is made here, not in a tick.
    if (transport_ != nullptr) predicted_ = game_->CreateFrame();
    if (transport_ != nullptr) {
      received_.resize(ReservedMessages);
      for (SessionMessage& message : received_) message.Commands.reserve(InputRing::ReservedCommandBytes);
      outgoing_.Commands.reserve(InputRing::ReservedCommandBytes);
      checksumMessage_.Type = SessionMessage::Kind::Checksum;
      checks_ = ChecksumWindow(config_.SnapshotHistory);
      if (config_.SnapshotHistory > 0) kept_.Prepare(game, config_.SnapshotHistory, *verified_);
      // A promoted tick is stepped again from the verified inputs the ring keeps, so promotion needs them.
      if (GameCanPromote<Game> && inputs_.KeptTicks() > 0) promotion_.Prepare(game);
    }
    // The ticks before the first input that local players can close carry no input.
    for (std::int32_t tick = verifiedTick_ + 1; tick <= verifiedTick_ + config_.InputDelay; ++tick) {
      for (std::int32_t p = 0; p < config_.PlayerCount; ++p) {
        if (inputs_.IsLocal(p)) StoreLocal(tick, p, {}, nullptr);
      }
    }
  }

  [[nodiscard]] static const SessionConfig& Checked(const SessionConfig& config) {
    if (config.PlayerCount < 1 || config.UpdateRate < 1 || config.InputDelay < 0 || config.KeptFrameInterval < 1) {
      throw std::invalid_argument("session configuration out of range");
    }
    return config;
  }

  void RequireLocal(std::int32_t player) const {
    if (player < 0 || player >= config_.PlayerCount || !inputs_.IsLocal(player)) throw std::out_of_range("player is not local");
  }

  // Sends a local input (in an outgoing message that keeps its buffers) and stores it in the ring.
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
    inputs_.StoreLocal(tick, verifiedTick_, player, command, playerData);
  }

  void CloseLocalInputs(std::int32_t tick) {
    for (std::int32_t p = 0; p < config_.PlayerCount; ++p) {
      if (!inputs_.IsLocal(p)) continue;
      auto& pending = pending_[static_cast<std::size_t>(p)];
      const std::span<const std::uint8_t> command = pending.Commands.Empty() ? std::span<const std::uint8_t>{} : pending.Commands.Pop();
      StoreLocal(tick, p, command, pending.HasPlayerData ? &pending.PlayerData : nullptr);
      pending.HasPlayerData = false;
    }
  }

  // Peer input is outside input: the ring drops what it refuses (TakePeerInput), and the window the
  // checksums it cannot hold.
  void Receive() {
    if (transport_ == nullptr) return;
    // The messages keep the buffers they are handed back with (traded with the input ring's) for
    // the transport to fill next time.
    const std::size_t arrived = transport_->Receive(received_);
    for (std::size_t i = 0; i < arrived; ++i) {
      SessionMessage& message = received_[i];
      if (message.Type == SessionMessage::Kind::Checksum) {
        if (checks_.NoteRemote(message.Tick, message.Checksum, verifiedTick_)) CompareChecksum(message.Tick);
        continue;
      }
      // The predicted frame assumed no input for this tick.
      if (inputs_.TakePeerInput(message, verifiedTick_, peerLead_) == PeerInput::Some && message.Tick <= predictedTick_) {
        rollbackFrom_ = std::min(rollbackFrom_, message.Tick);
      }
    }
  }

  void StepWith(Frame& frame, std::int32_t tick, bool verified) {
    game_->Step(frame, inputs_.StepInputs(inputs_.Find(tick, verifiedTick_, true)), verified);
  }

  void FinishNote() { promotion_.Finish(predicted_.get(), verifiedTick_); }

  // Tick `tick`, now confirmed, was predicted on the inputs that came and noted for promotion, and
  // the verified frame can still be stepped up to it from the verified inputs' ring.
  [[nodiscard]] bool MayPromote(std::int32_t tick) const {
    if (!promotion_.Active() || !predictedValid_ || rollbackFrom_ <= tick || predictedTick_ < tick) return false;
    if (!promotion_.HasNote(tick)) return false;
    return tick - CatchUpBase() < inputs_.KeptTicks();
  }

  // The tick the verified frame catches up from: its own, or a later kept one's.
  [[nodiscard]] std::int32_t CatchUpBase() const {
    const std::int32_t from = game_->TickOf(*verified_);
    return kept_.Active() ? std::max(from, kept_.LastKept()) : from;
  }

  void AdvanceVerified(std::int32_t limit) {
    while (verifiedTick_ < limit) {
      const std::int32_t tick = verifiedTick_ + 1;
      const InputRing::TickInputs known = inputs_.Find(tick, verifiedTick_, false);
      if (!inputs_.AllKnown(known)) break;
      const bool promoted = MayPromote(tick);
      if (promoted) {
        ++promotions_;
        if (tick == promotion_.Noted()) FinishNote();
        if constexpr (requires(Game& game) { game.Promote(tick); }) game_->Promote(tick);
        // The promoted copy of a kept tick becomes its kept frame, which spares copying the verified one.
        if (auto* copy = promotion_.CopyOf(tick)) {
          if (kept_.IsKeptTick(tick)) {
            kept_.Adopt(tick, copy->Frame);
          } else {
            std::swap(verified_, copy->Frame);
          }
          copy->Tick = -1;
        }
      } else {
        if (tick == promotion_.Noted()) promotion_.ForgetNoted();
        CatchUp();
        game_->Step(*verified_, inputs_.StepInputs(known), true);
      }
      verifiedTick_ = tick;
      kept_.KeepIfDue(tick, [this]() -> const Frame& {
        CatchUp();
        return *verified_;
      });
      // A local session without a consumer has nobody to read the checksum.
      if (transport_ == nullptr && !onVerified_) continue;
      const std::uint64_t checksum = promoted ? promotion_.ChecksumOf(tick) : FrameChecksumOf(*game_, *verified_);
      if (transport_ != nullptr) {
        checks_.NoteLocal(tick, checksum);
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
      promotion_.ForgetNoted();
      return;
    }
    const bool mustResimulate = !predictedValid_ || rollbackFrom_ != NoRollback;
    if (!mustResimulate) {
      FinishNote();
      predictedTick_ = target;
      StepWith(*predicted_, target, false);
      promotion_.Note(target, *predicted_);
      return;
    }
    if (predicted_ == nullptr) predicted_ = game_->CreateFrame();
    if (predictedValid_) {
      ++rollbacks_;
      promotion_.NoteRollback(rollbackFrom_);
    }
    // The predicted ticks before the first wrong one keep their notes; a rollback starts from the
    // copy of the last of them, else from the verified frame, caught up: a copy of its state (its
    // arena), then the re-simulation.
    const std::int32_t wrongFrom = predictedValid_ ? rollbackFrom_ : verifiedTick_ + 1;
    promotion_.Drop(wrongFrom, verifiedTick_, predictedTick_);
    const std::int32_t from = promotion_.RollbackBase(wrongFrom, verifiedTick_, predictedTick_);
    if (from > verifiedTick_) {
      CopyFrame(*predicted_, *promotion_.CopyOf(from)->Frame, frameCopies_);
    } else {
      CatchUp();
      CopyFrame(*predicted_, *verified_, frameCopies_);
    }
    predictedTick_ = target;
    for (std::int32_t tick = from + 1; tick <= target; ++tick) {
      FinishNote();
      StepWith(*predicted_, tick, false);
      // A tick before the wrong one is stepped as before, and keeps its note.
      if (tick >= wrongFrom || !promotion_.IsNoted(tick)) promotion_.Note(tick, *predicted_);
      if (tick < target) ++resimulated_;
    }
    predictedValid_ = true;
    rollbackFrom_ = NoRollback;
  }

  void CompareChecksum(std::int32_t tick) {
    checks_.Compare(tick, [this, tick] {
      const Frame* frame = FrameOfVerifiedTick(tick);
      return frame != nullptr ? game_->Snapshot(*frame) : std::vector<std::uint8_t>{};
    });
  }

  // The verified frame of a tick of the checksum window: the verified frame itself, caught up, or
  // a kept or rebuilt one; null when the tick is out of reach.
  [[nodiscard]] const Frame* FrameOfVerifiedTick(std::int32_t tick) {
    if (tick == verifiedTick_) {
      CatchUp();
      return verified_.get();
    }
    return kept_.Rebuild(tick, verifiedTick_, inputs_);
  }

  Game* game_;
  SessionConfig config_;
  Transport* transport_;
  std::vector<PendingInput> pending_;
  InputRing inputs_;
  std::vector<std::int32_t> localPlayers_;
  ChecksumWindow checks_;
  KeptFrames<Game> kept_;
  Promotion<Game> promotion_;
  std::unique_ptr<Frame> verified_;
  // The verified tick; the verified frame may be behind it after promotions (CatchUp).
  std::int32_t verifiedTick_ = 0;
  std::unique_ptr<Frame> predicted_;
  bool predictedValid_ = false;
  std::int32_t predictedTick_ = 0;
  std::int32_t rollbackFrom_ = NoRollback;
  std::vector<SessionMessage> received_;
  SessionMessage outgoing_;
  SessionMessage checksumMessage_;
  __int128 accumulator_ = 0;
  std::int32_t rollbacks_ = 0;
  std::int32_t resimulated_ = 0;
  std::int32_t stalled_ = 0;
  // How far past the verified tick a peer's input is taken.
  std::int32_t peerLead_ = config_.MaxPredictionTicks > 0 ? InputRing::OpenRingTicks : InputRing::MaxPeerLeadTicks;
  std::int32_t promotions_ = 0;
  std::int32_t catchUpSteps_ = 0;
  // Copies of the session's own: the frames a rollback or a catch-up starts from.
  std::int32_t frameCopies_ = 0;
  bool shutDown_ = false;
  VerifiedCallback onVerified_;
};

}  // namespace lockstep
