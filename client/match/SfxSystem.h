#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/match/SoundHelpers.h"
#include "client/match/VeyBehaviour.h"
#include "simulation/units/GeneratedRecords.h"

namespace client::Audio {

// Plays the simulation's sound requests that the local player should hear: every sound on the
// local half, sounds on the opponent's half only on the "Global" bus or while the opponent has no
// living wave creeps (never on the "Local" bus), nothing before the match proper. Loads the sound
// groups of both decks, the terrain and (for strong players) the colosseum once the game has
// started; plays the local player's tower sounds; stops looping sounds with their effect.
class SfxSystem final : public VeyBehaviour {
 public:
  struct CustomSfxData {
    engine::SoundPlay play;
    lockstep::EntityHandle entity;
  };
  // Parent of instantiated sound-group templates; none: the active scene's root.
  static inline engine::SceneObject* _debugParent = nullptr;
  // Whether the colosseum's sounds load (the stages manager installs it); empty: they do.
  static std::function<bool()>& CanLoadColiseumSounds();

  // y > 0 for local player 1, y < 0 for local player 0.
  [[nodiscard]] static bool IsLocalSound(float x, float y);

  ~SfxSystem() override { OnDestroy(); }
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  void OnPlaySfx(const sim::SfxInfo& sfx);
  void OnRemoveSfx(const sim::SfxInfo& sfx);
  void OnTowerAction(lockstep::PlayerIndex player, const char* sound);
  void OnVisualEffectRemoved(lockstep::EntityHandle entity);

  [[nodiscard]] bool GroupsLoaded() const { return init; }
  [[nodiscard]] const std::vector<std::string>& GroupsAdded() const { return dynamicsGroupsAdded; }
  [[nodiscard]] std::size_t LoopsPlaying() const { return loopableSfxList.size(); }

 private:
  // True once the terrain's groups are in (the stage settings exist).
  bool LoadSoundGroups(const sim::Frame& frame);
  void AddTemplates(const std::vector<std::string>& templates);
  void Play(const sim::Frame& frame, const sim::SfxInfo& sfx);

  bool init = false;
  bool subscribed_ = false;
  std::vector<sim::SfxInfo> pendingSfxList;
  std::vector<CustomSfxData> loopableSfxList;
  std::vector<std::string> dynamicsGroupsAdded;
};

}  // namespace client::Audio
