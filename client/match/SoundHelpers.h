#pragma once

// The thin layer over the sound manager (the scene's one AudioMixer) that the menus, screens and
// the match play their sounds through.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/AudioMixer.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace client {

// The sound manager: the mixer that every sound of the application goes through. One at a time;
// it lives as long as its object (the Game object's sound-manager child in the application).
class SoundManager final : public engine::Component {
 public:
  [[nodiscard]] static SoundManager* Instance() { return instance_; }
  [[nodiscard]] static engine::AudioMixer* Mixer() { return instance_ != nullptr ? &instance_->mixer : nullptr; }
  ~SoundManager() override;
  void Awake() override;
  void OnDestroy() override;
  engine::AudioMixer mixer;

 private:
  static inline SoundManager* instance_ = nullptr;
};

// The authored sound-group templates: each names groups with their bus and variations. A
// template instantiated becomes a scene object of its name and registers its groups with the
// sound manager. Read from a settings document:
//   {"buses": [...], "templates": {"Name": [{"group", "bus", "variations", "length", "loop"}]},
//    "menuTemplates": [...], "terrainMusic": {"terrain path": [{"Type", "Clip", ...}]},
//    "offlineMusic": [...]}
class SoundGroupTemplates {
 public:
  struct GroupEntry {
    std::string group;
    std::string bus;
    std::vector<std::string> variations;
    double length = -1;
    bool loop = false;
  };
  struct MusicEntry {
    std::int32_t Type = 0;  // sim::EStagePhaseType
    std::string Clip;
    bool Loop = true;
    float Pitch = 1;
    float Volume = 1;
  };
  [[nodiscard]] static SoundGroupTemplates& Global();
  // Throws std::runtime_error for a malformed document (nothing is kept then).
  void Load(const engine::Json& document);
  // Logs and keeps what it had when the file cannot be read.
  void LoadFile(const std::filesystem::path& path);
  void Clear();

  [[nodiscard]] bool Has(const std::string& name) const { return templates_.contains(name); }
  // The template's object (under the parent, or at the active scene's root), its groups added to
  // the sound manager; none for an unknown template (logged) or without a sound manager.
  engine::SceneObject* Instantiate(const std::string& name, engine::SceneObject* parent) const;
  [[nodiscard]] const std::vector<std::string>& Buses() const { return buses_; }
  [[nodiscard]] const std::vector<std::string>& MenuTemplates() const { return menuTemplates_; }
  // The music of a terrain settings asset (by its path); none for an unknown one.
  [[nodiscard]] const std::vector<MusicEntry>* TerrainMusic(const std::string& terrainPath) const;
  [[nodiscard]] const std::vector<MusicEntry>& OfflineMusic() const { return offlineMusic_; }

 private:
  std::vector<std::string> buses_;
  std::map<std::string, std::vector<GroupEntry>> templates_;
  std::vector<std::string> menuTemplates_;
  std::map<std::string, std::vector<MusicEntry>> terrainMusic_;
  std::vector<MusicEntry> offlineMusic_;
};

// Static sound helpers over the sound manager.
struct UtilsAudio {
  static constexpr float DEFAULT_FADEOUT = 0.3f;
  // No sound manager, or its mixer is muted.
  [[nodiscard]] static bool IsMuted();
  // Without position at volume 1; none while muted.
  static engine::SoundPlay PlaySound(const std::string& name);
  static engine::SoundPlay PlaySound(const std::string& name, float delay);
  // In 3D at (x, y, 0), volume 1; the mute is the sound manager's.
  static engine::SoundPlay PlaySound(const std::string& name, engine::Vector2 position);
  static engine::SoundPlay PlaySoundOnTransform(const std::string& name, const engine::SceneObject& object, float delay = 0);
  static void StopAllSoundsOfTransform(const engine::SceneObject& object);
  static void StopSoundOnTransform(const std::string& name, const engine::SceneObject& object);
};

// The stage playlist's helpers; each does nothing without a sound manager.
struct SoundManagerPlaylistHandler {
  static void PlaySong(const std::string& clipName);
  static void FadeOutCurrentSong(float time);
  static void FadeInCurrentSong(float time);
  // Fades to the volume over 0.1 s.
  static void SetCurrentPlaylistVolume(float volume);
};

// A handle on one named sound.
class SoundManagerAudioHandler {
 public:
  static inline bool AudioPlaybackEnabled = true;
  SoundManagerAudioHandler() = default;
  explicit SoundManagerAudioHandler(const std::string& soundName) { SetSoundName(soundName); }
  virtual ~SoundManagerAudioHandler() = default;
  // Sets the name (an empty one is ignored) and forgets the played sound.
  void SetSoundName(const std::string& name);
  virtual void Play();
  virtual void Play(const engine::SceneObject& transform);
  virtual void Pause();
  virtual void Stop();
  virtual void UpdatePitch(float pitch);
  virtual void ResetPitch();
  // Fades the played sound out over 1 s and stops it then.
  virtual void FadeAndStop();
  [[nodiscard]] virtual bool IsPlaying() const;
  [[nodiscard]] float Pitch() const { return pitch_; }

 private:
  void Start(const engine::Vector3* position);
  std::string _soundName;
  engine::SoundPlay _playedSound;
  float pitch_ = 1;
};

// The interface sounds of the menus, reward screens and match screens.
struct SfxsStringIds {
  static constexpr const char* ArenaUnlockedImpactSfx = "UI_Arena_Unlock_Impact";
  static constexpr const char* ArenaUnlockedFanfareSfx = "UI_Arena_Unlock_Fanfare";
  static constexpr const char* UI_chest_loop = "UI_chest_loop";
  static constexpr const char* UI_CurrencySpawn = "UI_CurrencySpawn";
  static constexpr const char* UI_Star_Arrived = "UI_Star_Arrived";
  static constexpr const char* UI_Currency_Added = "UI_Currency_Added";
  static constexpr const char* UI_Unlocked_Chest = "UI_Unlocked_Chest";
  static constexpr const char* UI_Level_Up_Fanfare = "UI_Level_Up_Fanfare";
  static constexpr const char* UI_Missions_Reached = "UI_Missions_Reached";
  static constexpr const char* UI_Missions_Claimed = "UI_Missions_Claimed";
  static constexpr const char* UI_Vs_SwordsImpact = "UI_Vs_SwordsImpact";
  static constexpr const char* UI_Vs_Electricity = "UI_Vs_Electricity";
  static constexpr const char* UI_Vs_Card_Enter = "UI_Vs_Card_Enter";
  static constexpr const char* UI_Summon_riftColumnSpawn = "UI_Summon_riftColumnSpawn";
  static constexpr const char* UI_Summon_riftLegendaryBeams = "UI_Summon_riftLegendaryBeams";
  static constexpr const char* UI_Summon_riftLoop = "UI_Summon_riftLoop";
  static constexpr const char* UI_Summon_riftMagicSpawn = "UI_Summon_riftMagicSpawn";
  static constexpr const char* UI_Summon_riftPortalSpawn = "UI_Summon_riftPortalSpawn";
  static constexpr const char* UI_Summon_riftSpinLoop = "UI_Summon_riftSpinLoop";
  static constexpr const char* UI_Summon_rifWindDown = "UI_Summon_rifWindDown";
  static constexpr const char* UI_Summon_rifWindUp = "UI_Summon_rifWindUp";
  static constexpr const char* Roulette_Spin = "Roulette_Spin";
  static constexpr const char* Roulette_Selection = "Roulette_Selection";
  static constexpr const char* Victory_Achievement = "Victory_Achievement";
  static constexpr const char* Victory_Counter = "Victory_Counter";
  static constexpr const char* Victory_Heart = "Victory_Heart";
  static constexpr const char* Victory_Loop = "Victory_Loop";
  static constexpr const char* Victory_Star = "Victory_Star";
};

}  // namespace client
