#pragma once

#include <string>
#include <vector>

#include "client/match/SoundHelpers.h"
#include "client/match/VeyBehaviour.h"
#include "simulation/core/GeneratedRecords.h"

namespace client {

// The music, under the persistent Game object: builds the playlist of the current terrain (or
// of the menus) with one song per authored entry, named terrain_<terrain>_<phase>, plays the
// song of the phase the simulation announces, fades the music and sets the master volumes.
class StageMusicSystem final : public VeyBehaviour {
 public:
  std::string playlistName = "StagePlaylist";
  std::string terrainPrefix = "terrain";
  // The music of the start and main scenes; empty: the sound catalogue's offline music.
  std::vector<SoundGroupTemplates::MusicEntry> offlineSettings;
  // Sound-group templates instantiated at every configuration; empty: the catalogue's.
  std::vector<std::string> menuSoundGroups;
  // Parent of instantiated sound-group templates; none: the active scene's root.
  static inline engine::SceneObject* _debugParent = nullptr;

  // Once, by Game when it wakes: the listener object and, when none exists, the sound manager.
  void Initialize();
  void PlayMusic(sim::EStagePhaseType phase);
  void PlaySong(const std::string& name);
  void StopMusic(float fadeOut);
  void ResumeMusic(float fadeIn);
  // The playlist is built again for the current scene in the next late update.
  void ReloadPlaylist() { _init = false; }
  void SetSoundsVolume(float volume);
  void SetMusicVolume(float volume);

  [[nodiscard]] bool IsInitialized() const { return initialized_; }
  [[nodiscard]] bool IsConfigured() const { return _init; }
  [[nodiscard]] sim::EStagePhaseType CurrentPhase() const { return _currentPhase; }
  [[nodiscard]] const std::string& TerrainName() const { return _terrainName; }
  // terrainPrefix_terrain_phase, lower case.
  [[nodiscard]] std::string SongName(sim::EStagePhaseType phase) const;

  // Builds and starts the playlist of the active scene (of the frame's terrain in a stage) and
  // plays the PreBattle song; the late update calls it once per scene with the predicted frame.
  void ConfigureSoundManager(const sim::Frame* frame);

  ~StageMusicSystem() override { OnDisable(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { OnDisable(); }
  void LateUpdate() override;

 private:
  // The songs of the current scene; none (reported) when no settings are found.
  const std::vector<SoundGroupTemplates::MusicEntry>* FindAudioSettings(bool menuScene, const sim::Frame* frame);
  void PlayPhaseSong();

  bool initialized_ = false;
  bool _init = false;
  bool subscribed_ = false;
  sim::EStagePhaseType _currentPhase = sim::EStagePhaseType::PreBattle;
  std::string _terrainName;
  std::vector<std::string> _tmpSongList;
  engine::SceneObject* listener_ = nullptr;
};

}  // namespace client
