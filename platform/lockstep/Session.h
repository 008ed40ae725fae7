#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/Transport.h"

namespace lockstep {

struct SessionConfig {
  std::int32_t UpdateRate = 60;
  std::int32_t PlayerCount = 2;
  // Ticks between closing a local input and the tick it applies to.
  std::int32_t InputDelay = 0;
  // Verified ticks whose snapshot waits for the peer's checksum, for desync reports.
  std::int32_t SnapshotHistory = 64;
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
//
// Two frames matter: the verified frame (every player's input known up to its tick) and the
// predicted frame (missing remote inputs predicted as none). A remote input that contradicts a
// prediction rolls the predicted frame back to the verified one and re-simulates it. A local
// session has every player local, so every frame is verified and nothing is predicted.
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

  // Queues a local player's command; one command applies per player and tick, in order.
  void SendCommand(std::int32_t player, std::vector<std::uint8_t> command) {
    RequireLocal(player);
    pending_[static_cast<std::size_t>(player)].Commands.push_back(std::move(command));
  }

  // Sends a local player's data with that player's next input.
  void SetPlayerData(std::int32_t player, std::vector<std::uint8_t> data) {
    RequireLocal(player);
    pending_[static_cast<std::size_t>(player)].PlayerData = std::move(data);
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

  [[nodiscard]] const Frame& VerifiedFrame() const { return *verified_; }
  [[nodiscard]] const Frame& PredictedFrame() const { return predictedValid_ ? *predicted_ : *verified_; }
  [[nodiscard]] std::int32_t VerifiedTick() const { return game_->TickOf(*verified_); }
  [[nodiscard]] std::int32_t PredictedTick() const { return predictedTick_; }
  [[nodiscard]] std::int32_t Rollbacks() const { return rollbacks_; }
  [[nodiscard]] std::int32_t ResimulatedTicks() const { return resimulated_; }
  [[nodiscard]] const SessionConfig& Config() const { return config_; }

 private:
  struct PendingInput {
    std::deque<std::vector<std::uint8_t>> Commands;
    std::optional<std::vector<std::uint8_t>> PlayerData;
  };
  struct KnownInput {
    std::vector<std::uint8_t> Command;
    std::optional<std::vector<std::uint8_t>> PlayerData;
    [[nodiscard]] bool IsEmpty() const { return Command.empty() && !PlayerData.has_value(); }
  };
  // Inputs of one tick by player; absent means not known yet.
  using TickInputs = std::vector<std::optional<KnownInput>>;

  Session(Game& game, SessionConfig config, std::vector<bool> local, Transport* transport)
      : game_(&game), config_(config), local_(std::move(local)), transport_(transport),
        pending_(static_cast<std::size_t>(config.PlayerCount)) {
    if (config_.PlayerCount < 1 || config_.UpdateRate < 1 || config_.InputDelay < 0) {
      throw std::invalid_argument("session configuration out of range");
    }
    verified_ = game_->CreateFrame();
    predicted_ = game_->CreateFrame();
    // The ticks before the first input that local players can close carry no input.
    for (std::int32_t tick = 1; tick <= config_.InputDelay; ++tick) {
      for (std::int32_t p = 0; p < config_.PlayerCount; ++p) {
        if (IsLocal(p)) StoreLocal(tick, p, KnownInput{});
      }
    }
  }

  [[nodiscard]] bool IsLocal(std::int32_t player) const { return local_[static_cast<std::size_t>(player)]; }

  void RequireLocal(std::int32_t player) const {
    if (player < 0 || player >= config_.PlayerCount || !IsLocal(player)) throw std::out_of_range("player is not local");
  }

  TickInputs& InputsAt(std::int32_t tick) {
    auto [it, added] = inputs_.try_emplace(tick);
    if (added) it->second.resize(static_cast<std::size_t>(config_.PlayerCount));
    return it->second;
  }

  void StoreLocal(std::int32_t tick, std::int32_t player, KnownInput input) {
    if (transport_ != nullptr) {
      SessionMessage message;
      message.Type = SessionMessage::Kind::Input;
      message.Tick = tick;
      message.Player = player;
      message.Commands = input.Command;
      message.HasPlayerData = input.PlayerData.has_value();
      if (input.PlayerData) message.PlayerData = *input.PlayerData;
      transport_->Send(message);
    }
    InputsAt(tick)[static_cast<std::size_t>(player)] = std::move(input);
  }

  void CloseLocalInputs(std::int32_t tick) {
    for (std::int32_t p = 0; p < config_.PlayerCount; ++p) {
      if (!IsLocal(p)) continue;
      auto& pending = pending_[static_cast<std::size_t>(p)];
      KnownInput input;
      if (!pending.Commands.empty()) {
        input.Command = std::move(pending.Commands.front());
        pending.Commands.pop_front();
      }
      input.PlayerData = std::move(pending.PlayerData);
      pending.PlayerData.reset();
      StoreLocal(tick, p, std::move(input));
    }
  }

  // Peer input is outside input: messages for players that are not remote, for ticks already
  // verified, or repeating a known input are dropped.
  void Receive() {
    if (transport_ == nullptr) return;
    for (auto& message : transport_->Receive()) {
      if (message.Type == SessionMessage::Kind::Checksum) {
        remoteChecksums_[message.Tick] = message.Checksum;
        CompareChecksum(message.Tick);
        continue;
      }
      if (message.Player < 0 || message.Player >= config_.PlayerCount || IsLocal(message.Player)) continue;
      if (message.Tick <= VerifiedTick()) continue;
      auto& slot = InputsAt(message.Tick)[static_cast<std::size_t>(message.Player)];
      if (slot.has_value()) continue;
      KnownInput input;
      input.Command = std::move(message.Commands);
      if (message.HasPlayerData) input.PlayerData = std::move(message.PlayerData);
      const bool contradicts = !input.IsEmpty();
      slot = std::move(input);
      // The predicted frame assumed no input for this tick.
      if (contradicts && message.Tick <= predictedTick_) rollbackFrom_ = std::min(rollbackFrom_, message.Tick);
    }
  }

  [[nodiscard]] bool AllKnown(std::int32_t tick) {
    auto it = inputs_.find(tick);
    if (it == inputs_.end()) return false;
    return std::all_of(it->second.begin(), it->second.end(), [](const auto& input) { return input.has_value(); });
  }

  void StepWith(Frame& frame, std::int32_t tick, bool verified) {
    auto& known = InputsAt(tick);
    std::vector<PlayerTickInput> inputs(known.size());
    for (std::size_t p = 0; p < known.size(); ++p) {
      if (!known[p]) continue;
      inputs[p].Command = known[p]->Command;
      inputs[p].PlayerData = known[p]->PlayerData ? &*known[p]->PlayerData : nullptr;
    }
    game_->Step(frame, inputs, verified);
  }

  void AdvanceVerified(std::int32_t limit) {
    while (VerifiedTick() < limit && AllKnown(VerifiedTick() + 1)) {
      const std::int32_t tick = VerifiedTick() + 1;
      StepWith(*verified_, tick, true);
      auto snapshot = game_->Snapshot(*verified_);
      const std::uint64_t checksum = game_->Checksum(snapshot);
      if (transport_ != nullptr) {
        localChecksums_[tick] = {checksum, std::move(snapshot)};
        SessionMessage message;
        message.Type = SessionMessage::Kind::Checksum;
        message.Tick = tick;
        message.Checksum = checksum;
        transport_->Send(message);
      }
      if (onVerified_) onVerified_(tick, checksum);
      CompareChecksum(tick);
    }
  }

  void AdvancePredicted(std::int32_t target) {
    predictedTick_ = target;
    const std::int32_t verifiedTick = VerifiedTick();
    if (verifiedTick >= target) {
      predictedValid_ = false;
      rollbackFrom_ = NoRollback;
      return;
    }
    const bool mustResimulate = !predictedValid_ || rollbackFrom_ != NoRollback;
    if (mustResimulate) {
      if (predictedValid_) ++rollbacks_;
      *predicted_ = *verified_;
      for (std::int32_t tick = verifiedTick + 1; tick <= target; ++tick) {
        StepWith(*predicted_, tick, false);
        if (tick < target) ++resimulated_;
      }
      predictedValid_ = true;
      rollbackFrom_ = NoRollback;
    } else {
      StepWith(*predicted_, target, false);
    }
  }

  void CompareChecksum(std::int32_t tick) {
    auto local = localChecksums_.find(tick);
    auto remote = remoteChecksums_.find(tick);
    if (local == localChecksums_.end() || remote == remoteChecksums_.end()) return;
    if (local->second.Checksum != remote->second && onMismatch_) {
      onMismatch_(tick, local->second.Checksum, remote->second, local->second.Bytes);
    }
    localChecksums_.erase(local);
    remoteChecksums_.erase(remote);
  }

  void Prune() {
    const std::int32_t verifiedTick = VerifiedTick();
    inputs_.erase(inputs_.begin(), inputs_.upper_bound(verifiedTick));
    // Checksums the peer has not answered are kept for the snapshot history's span.
    const std::int32_t keepFrom = verifiedTick - config_.SnapshotHistory;
    localChecksums_.erase(localChecksums_.begin(), localChecksums_.lower_bound(keepFrom));
    remoteChecksums_.erase(remoteChecksums_.begin(), remoteChecksums_.lower_bound(keepFrom));
  }

  struct VerifiedSnapshot {
    std::uint64_t Checksum;
    std::vector<std::uint8_t> Bytes;
  };
  static constexpr std::int32_t NoRollback = INT32_MAX;

  Game* game_;
  SessionConfig config_;
  std::vector<bool> local_;
  Transport* transport_;
  std::vector<PendingInput> pending_;
  std::unique_ptr<Frame> verified_;
  std::unique_ptr<Frame> predicted_;
  bool predictedValid_ = false;
  std::int32_t predictedTick_ = 0;
  std::int32_t rollbackFrom_ = NoRollback;
  std::map<std::int32_t, TickInputs> inputs_;
  std::map<std::int32_t, VerifiedSnapshot> localChecksums_;
  std::map<std::int32_t, std::uint64_t> remoteChecksums_;
  __int128 accumulator_ = 0;
  std::int32_t rollbacks_ = 0;
  std::int32_t resimulated_ = 0;
  bool shutDown_ = false;
  VerifiedCallback onVerified_;
  MismatchCallback onMismatch_;
};

}  // namespace lockstep
