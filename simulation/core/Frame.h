#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Checksum.h"
#include "platform/lockstep/Command.h"
#include "platform/lockstep/EntityStore.h"
#include "platform/lockstep/EventQueue.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/Systems.h"
#include "simulation/core/ComponentRegistration.h"
#include "simulation/core/Constants.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/core/RuntimeConfig.h"
#include "simulation/core/RuntimePlayer.h"
#include "simulation/core/Signals.h"
#include "simulation/core/StepScratch.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Components of the layers above whose addresses the frame's look-up cache keeps for their layers'
// look-ups (rules::GameplayOf, rules::PlayerOf).
struct Gameplay;
struct Player;

class FrameSignals;

// A system answering the added or removed hook of one component kind, with its list position.
struct ComponentHookHandler {
  void* Handler;  // the ISignalOnComponentAdded<T> or ISignalOnComponentRemoved<T> of the kind
  std::int32_t SystemIndex;
};

// What a match keeps beside its frames: built once per session, shared by every frame of it, never
// copied or rolled back. The system list holds no frame state; whether a system is enabled lives in
// each frame's globals.
class SimulationContext {
 public:
  // `assets` must outlive the context; an empty database when none is given.
  SimulationContext(RuntimeConfig config, std::vector<SystemPtr> roots, std::int32_t updateRate = Constants::UpdateRate,
                    const lockstep::AssetDatabase* assets = nullptr);

  [[nodiscard]] const RuntimeConfig& Config() const { return config_; }
  [[nodiscard]] const lockstep::SystemList<Frame>& Systems() const { return systems_; }
  [[nodiscard]] const SignalHandlers& Signals() const { return signals_; }
  [[nodiscard]] std::int32_t UpdateRate() const { return updateRate_; }
  [[nodiscard]] const std::vector<ComponentHookHandler>& AddedHooks(std::int32_t typeId) const { return added_[static_cast<std::size_t>(typeId)]; }
  [[nodiscard]] const std::vector<ComponentHookHandler>& RemovedHooks(std::int32_t typeId) const { return removed_[static_cast<std::size_t>(typeId)]; }
  // The command types of the wire, the game's after the framework's.
  [[nodiscard]] const lockstep::CommandFactory& Commands() const { return commands_; }
  // The match's data assets: read-only, shared by every frame.
  [[nodiscard]] const lockstep::AssetDatabase& Assets() const { return assets_ != nullptr ? *assets_ : noAssets_; }
  // The events raised by the session's frames, waiting for the client's dispatch.
  [[nodiscard]] lockstep::EventQueue& Events() const { return events_; }

  // Reused by Frame::Checksum so that a checksum allocates nothing: the streaming hash and the
  // writer that feeds it. One checksum at a time per context.
  struct ChecksumScratch {
    lockstep::StreamChecksum Hash;
    lockstep::BitStream Writer = lockstep::BitStream::Writer(Hash);
  };
  [[nodiscard]] ChecksumScratch& Checksums() const { return *checksums_; }
  // The working objects of this session's steps (search lists and the like).
  [[nodiscard]] StepScratch& Scratch() const { return *scratch_; }

 private:
  RuntimeConfig config_;
  const lockstep::AssetDatabase* assets_;
  lockstep::AssetDatabase noAssets_;
  lockstep::CommandFactory commands_;
  mutable lockstep::EventQueue events_;
  std::int32_t updateRate_;
  lockstep::SystemList<Frame> systems_;
  SignalHandlers signals_;
  std::vector<std::vector<ComponentHookHandler>> added_;
  std::vector<std::vector<ComponentHookHandler>> removed_;
  std::unique_ptr<ChecksumScratch> checksums_ = std::make_unique<ChecksumScratch>();
  std::unique_ptr<StepScratch> scratch_ = std::make_unique<StepScratch>();
};

class GameplayBaseSettings;
class StageSettings;
class TerrainSettings;
class BotSettings;
class AISettings;

// The settings assets the layers' look-ups find for a frame (rules::GameplaySettingsOf,
// bot::BotSettingsOf, ...), cached on the frame object: not serialised, not copied, not rolled
// back. A look-up that finds nothing caches nothing, so the next one searches again.
struct SettingsCache {
  const ::sim::GameplayBaseSettings* Gameplay = nullptr;  // a GameplaySettings of the rules
  const ::sim::StageSettings* Stage = nullptr;
  const ::sim::TerrainSettings* Terrain = nullptr;
  const ::sim::BotSettings* Bot = nullptr;
  const ::sim::AISettings* AI = nullptr;
};

// The rules' singleton and player look-ups (rules::GameplayOf, rules::PlayerOf), cached on the
// frame object under the entity store's layout stamp:
// a component's address holds while the stamp is unchanged, and every add, removal, copy and read
// of the store renews it, so a cached answer is always the one a search would give. A cached
// pointer handed out marks its kind as reached (EntityStore::DataReached), as the store's own
// accessors do, so a write through it drops the kind's kept checksum hash. Not state: neither
// copied nor serialised.
struct LookupCache {
  static constexpr std::size_t MaxPlayers = 4;
  std::uint64_t GameplayStamp = 0;  // 0: never a layout stamp
  ::sim::Gameplay* Gameplay = nullptr;
  std::uint64_t PlayersStamp = 0;
  // Every Player component in entity order; PlayerCount above MaxPlayers: not cached.
  std::size_t PlayerCount = 0;
  std::array<lockstep::EntityHandle, MaxPlayers> PlayerEntities{};
  std::array<::sim::Player*, MaxPlayers> Players{};
};

// The complete simulation state of one tick, with the session context beside it.
class Frame {
 public:
  static constexpr std::int32_t PlayerCount = 2;

  // A frame before its first tick: globals seeded from the configuration, every system enabled.
  explicit Frame(const SimulationContext& context);
  // Copies the state (entities, components, heap, globals, player data, tick); the copy starts
  // with empty settings caches and no commands.
  Frame(const Frame& other);
  // Copies the state; this frame keeps its own settings caches.
  Frame& operator=(const Frame& other);
  ~Frame() = default;

  [[nodiscard]] const SimulationContext& Context() const { return *context_; }
  [[nodiscard]] std::int32_t Number() const { return number_; }
  [[nodiscard]] bool IsVerified() const { return verified_; }
  [[nodiscard]] bool IsPredicted() const { return !verified_; }
  [[nodiscard]] lockstep::FixedPoint DeltaTime() const { return globals_.DeltaTime; }
  [[nodiscard]] std::int32_t UpdateRate() const { return context_->UpdateRate(); }
  [[nodiscard]] const RuntimeConfig& Config() const { return context_->Config(); }
  [[nodiscard]] const lockstep::AssetDatabase& Assets() const { return context_->Assets(); }

  [[nodiscard]] FrameGlobals& Globals() { return globals_; }
  [[nodiscard]] const FrameGlobals& Globals() const { return globals_; }
  [[nodiscard]] lockstep::EntityStore& Entities() { return entities_; }
  [[nodiscard]] const lockstep::EntityStore& Entities() const { return entities_; }
  [[nodiscard]] lockstep::FrameHeap& Heap() { return heap_; }
  [[nodiscard]] const lockstep::FrameHeap& Heap() const { return heap_; }
  [[nodiscard]] SettingsCache& Settings() { return settings_; }
  [[nodiscard]] LookupCache& Lookups() { return lookups_; }

  // The player's data as last set for this frame; defaults until the player's data arrives.
  // Throws std::out_of_range for a player outside the match.
  [[nodiscard]] RuntimePlayer& GetPlayerData(std::int32_t player);
  [[nodiscard]] const RuntimePlayer& GetPlayerData(std::int32_t player) const;
  // Stores `input` in the player's slot; throws std::out_of_range("player") outside 0 and 1,
  // leaving the frame unchanged.
  void SetPlayerInput(std::int32_t player, const Input& input);

  // The player's command for the tick being simulated, decoded once per tick; null when the player
  // sent none or sent bytes that are not a command (refused with a log line).
  [[nodiscard]] const lockstep::PlayerCommand* GetPlayerCommand(std::int32_t player) const;

  // Systems by list position.
  void SystemEnable(std::int32_t systemIndex);
  void SystemDisable(std::int32_t systemIndex);
  [[nodiscard]] bool IsSystemEnabledInHierarchy(std::int32_t systemIndex) const;

  [[nodiscard]] FrameSignals Signals();
  // The session's event queue; raise through the sim::events helpers with IsVerified() and Number().
  [[nodiscard]] lockstep::EventQueue& Events() const { return context_->Events(); }

  // The state walked through the stream: the entities (their structure, then the component
  // bytes), the tick, the heap, the globals and the players' data. Reading replaces this frame's
  // state.
  void Serialize(lockstep::BitStream& stream);
  // The 64-bit checksum of the state: one hash over the walk of Serialize with the component
  // bytes replaced by the entity store's per-kind hashes (EntityStore::HashData) and the heap's
  // bytes by its tables' hash and its containers' (FrameHeap::WriteChecksum). No copy is built;
  // the entities' structure, each kind's components and each heap container are hashed again
  // only after they changed or were reached mutably.
  [[nodiscard]] std::uint64_t Checksum();
  // Empty when every entity and frame-heap handle held by the components and the globals is one
  // the state could hold: none, an entity slot's current or an earlier version, a live collection
  // of the handle's type. Otherwise what the first bad handle is and where it was found.
  [[nodiscard]] std::string CheckHandles() const;

  // One tick: applies the players' data and commands, runs the systems, destroys what the tick
  // marked for destruction.
  struct PlayerTick {
    std::span<const std::uint8_t> Command;
    const std::vector<std::uint8_t>* PlayerData = nullptr;
  };
  void Step(std::span<const PlayerTick> players, bool verified);

  // Component hooks, called by the store through the registry's trampolines.
  template <typename T>
  void RunAddedHooks(lockstep::EntityHandle entity, T* component);
  template <typename T>
  void RunRemovedHooks(lockstep::EntityHandle entity, T* component);

 private:
  void CopyState(const Frame& other);
  // Serialize after the entities.
  void SerializeAfterEntities(lockstep::BitStream& stream);
  // The globals and the players' data, which follow the heap.
  void SerializeAfterHeap(lockstep::BitStream& stream);
  // The player's `Player` component exists and is initialised.
  [[nodiscard]] bool IsPlayerSetUp(lockstep::PlayerIndex playerRef) const;
  // Raises OnPlayerDataSet under the guard of TickErrors.h; a failed raise changes nothing.
  void RaisePlayerDataSet(lockstep::PlayerIndex player);

  const SimulationContext* context_;
  std::int32_t number_ = 0;
  bool verified_ = true;
  lockstep::EntityStore entities_;
  lockstep::FrameHeap heap_;
  FrameGlobals globals_{};
  std::array<RuntimePlayer, PlayerCount> players_;
  // The tick's decoded commands, which live in decoded_ during the step; null outside it.
  std::array<const lockstep::PlayerCommand*, PlayerCount> commands_{};
  // Not state: neither copied nor serialised.
  std::array<lockstep::CommandFactory::Decoded, PlayerCount> decoded_;
  SettingsCache settings_;
  LookupCache lookups_;
};

template <typename T>
void Frame::RunAddedHooks(lockstep::EntityHandle entity, T* component) {
  for (const auto& hook : context_->AddedHooks(TypeIdOf<T>())) {
    if (IsSystemEnabledInHierarchy(hook.SystemIndex)) {
      static_cast<ISignalOnComponentAdded<T>*>(hook.Handler)->OnAdded(*this, entity, component);
    }
  }
}

template <typename T>
void Frame::RunRemovedHooks(lockstep::EntityHandle entity, T* component) {
  for (const auto& hook : context_->RemovedHooks(TypeIdOf<T>())) {
    if (IsSystemEnabledInHierarchy(hook.SystemIndex)) {
      static_cast<ISignalOnComponentRemoved<T>*>(hook.Handler)->OnRemoved(*this, entity, component);
    }
  }
}

}  // namespace sim
