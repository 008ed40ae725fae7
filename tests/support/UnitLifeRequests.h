#pragma once

// Records what the layers below the life cycle ask of a unit's life (the signals UnitSystemSignalsOnly
// answers in a match), each request as text, and runs a test's check at the moment it is raised.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim::testing {

// A recorder's requests as text, in the order raised, and the test's check run at each.
class RequestLog {
 public:
  std::vector<std::string> Raised;
  // Run at each request, as it is raised: what the test expects to hold at that moment.
  std::function<void(Frame&, const std::string&)> AtRequest;

 protected:
  void Record(Frame& f, std::string text) {
    if (AtRequest) AtRequest(f, text);
    Raised.push_back(std::move(text));
  }
};

// The systems with a new recorder appended, `recorder` pointing to it: a fixture's static, set
// before its base builds the frame.
template <typename Recorder, typename... Args>
std::vector<SystemPtr> WithRecorder(std::vector<SystemPtr> systems, Recorder*& recorder, Args&&... args) {
  auto made = std::make_unique<Recorder>(std::forward<Args>(args)...);
  recorder = made.get();
  systems.push_back(std::move(made));
  return systems;
}

class UnitLifeRequests : public ListedSystem,
                         public RequestLog,
                         public ISignalInitializeUnit,
                         public ISignalInitializeSpawn,
                         public ISignalStopBehaviour,
                         public ISignalSetUnitStunned,
                         public ISignalDisappearEntity,
                         public ISignalReappearEntity,
                         public ISignalRunBehaviourNow,
                         public ISignalCastAbility,
                         public ISignalOnUnitDamageReceived,
                         public ISignalOnDeathAnimationCompleted,
                         public ISignalOnUnitDestinationReached,
                         public ISignalRemoveModifiersByPlayer {
 public:
  UnitLifeRequests() : ListedSystem("UnitLifeRequests", lockstep::SystemKind::SignalOnly) {}

  // An entity as the texts name it: "#<index>".
  static std::string Name(EntityHandle entity) { return "#" + std::to_string(entity.Index); }
  static std::string Name(PlayerIndex player) { return "p" + std::to_string(player.Index()); }

  void InitializeUnit(Frame& f, EntityHandle entity, PlayerIndex owner, lockstep::AssetId settings, std::uint8_t level,
                      EntityHandle source, std::uint8_t upgradeLevel, ESpawnerType spawnerType) override {
    Record(f, "InitializeUnit " + Name(entity) + " " + Name(owner) + " settings " + std::to_string(settings.Value) +
                  " level " + std::to_string(level) + " source " + Name(source) + " upgrade " +
                  std::to_string(upgradeLevel) + " spawner " + std::to_string(static_cast<int>(spawnerType)));
  }
  void InitializeSpawn(Frame& f, EntityHandle entity, FixedPoint duration, lockstep::FrameBool showProgressBar,
                       lockstep::FrameBool hideChildren, lockstep::FrameBool playStartAnimation,
                       lockstep::FrameBool ignoreSpawnAnimation) override {
    Record(f, "InitializeSpawn " + Name(entity) + " duration " + std::to_string(duration.Raw) + " flags " +
                  std::to_string(static_cast<bool>(showProgressBar)) + std::to_string(static_cast<bool>(hideChildren)) +
                  std::to_string(static_cast<bool>(playStartAnimation)) +
                  std::to_string(static_cast<bool>(ignoreSpawnAnimation)));
  }
  void StopBehaviour(Frame& f, EntityHandle entity, std::int32_t index) override {
    Record(f, "StopBehaviour " + Name(entity) + " " + std::to_string(index));
  }
  void SetUnitStunned(Frame& f, EntityHandle entity, lockstep::FrameBool stunned) override {
    Record(f, "SetUnitStunned " + Name(entity) + (stunned ? " on" : " off"));
  }
  void DisappearEntity(Frame& f, EntityHandle entity, lockstep::FrameBool destroyWithDelay) override {
    Record(f, "DisappearEntity " + Name(entity) + (destroyWithDelay ? " delayed" : ""));
  }
  void ReappearEntity(Frame& f, EntityHandle entity) override { Record(f, "ReappearEntity " + Name(entity)); }
  void RunBehaviourNow(Frame& f, EntityHandle entity, std::int32_t index, PlayerIndex owner) override {
    Record(f, "RunBehaviourNow " + Name(entity) + " " + std::to_string(index) + " " + Name(owner));
  }
  void CastAbility(Frame& f, EntityHandle entity, std::int32_t index) override {
    Record(f, "CastAbility " + Name(entity) + " " + std::to_string(index));
  }
  void OnUnitDamageReceived(Frame& f, EntityHandle entity) override { Record(f, "OnUnitDamageReceived " + Name(entity)); }
  void OnDeathAnimationCompleted(Frame& f, EntityHandle entity) override {
    Record(f, "OnDeathAnimationCompleted " + Name(entity));
  }
  void OnUnitDestinationReached(Frame& f, EntityHandle entity) override {
    Record(f, "OnUnitDestinationReached " + Name(entity));
  }
  void RemoveModifiersByPlayer(Frame& f, EntityHandle entity, PlayerIndex player) override {
    Record(f, "RemoveModifiersByPlayer " + Name(entity) + " " + Name(player));
  }
};

}  // namespace sim::testing
