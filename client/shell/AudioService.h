#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Audio.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/Routine.h"

namespace client {

// Drives a mixer's sound-effects and music volumes (fades in decibels), keeps the audio listener
// at a reference point and switches between named music clips with a volume per clip.
class AudioService : public engine::Component {
 public:
  static constexpr const char* SOUNDS_VOLUME = "SoundsVolume";
  static constexpr const char* MUSIC_VOLUME = "MusicVolume";

  struct MusicInfo {
    std::string Name;
    float Volume = 1;
    std::shared_ptr<const engine::AudioClip> Clip;
  };

  // Authored.
  engine::AudioMixer* m_AudioMixer = nullptr;
  std::vector<MusicInfo> m_MusicSetup;
  // The player's sound and music option levels (0..1), read from the options above this layer by
  // whoever creates the service; 1 while unset.
  std::function<float()> soundsOption;
  std::function<float()> musicOption;

  // 1 is 0 dB, 0 is -80 dB.
  [[nodiscard]] static float ToDb(float volume) { return (volume - 1) * 80; }
  [[nodiscard]] static float FromDb(float decibels) { return decibels / 80 + 1; }

  // Detaches the object to survive scene changes, adds the listener child, finds the
  // "MusicSource" descendant and sets both volumes from the options.
  void Initialize();
  void Deinitialize();
  // Moves the listener to the reference transform, when one is set.
  void OnUpdate();
  void SetReferenceTransform(engine::SceneObject* reference) { reference_ = reference; }
  void SetSoundsVolume(float volume);
  void SetMusicVolume(float volume);
  // Stops a running sound fade and starts one to the volume, after a real-time delay.
  void FadeSounds(float volume, float duration, float delay);
  // Fades the current music out and the named clip in at its volume; an empty name fades to
  // silence and keeps the clip.
  void FadeMusic(float duration, const std::string& clipName);
  void ChangeMusicClip(const std::string& clipName);
  void OnGameOptionsChanged() {}

  [[nodiscard]] const std::optional<std::string>& CurrentMusic() const { return m_CurrentMusic; }
  [[nodiscard]] engine::SceneObject* Listener() const { return listener_.Get(); }
  [[nodiscard]] engine::AudioSource* MusicSource() const { return musicSource_.Get(); }
  [[nodiscard]] bool IsFadingSounds() const { return soundFade_.IsRunning(); }
  [[nodiscard]] bool IsFadingMusic() const { return musicFade_.IsRunning(); }

 private:
  engine::Routine SoundFade(float volume, float duration, float delay);
  engine::Routine MusicFade(float target, float duration, std::string clipName);
  engine::Routine MusicRamp(float start, float target, float duration);
  [[nodiscard]] float MixerVolume(const char* parameter) const;
  void SetParameter(const char* parameter, float decibels);
  [[nodiscard]] float Option(const std::function<float()>& option) const { return option ? option() : 1.0f; }

  engine::Ref<engine::AudioSource> musicSource_;
  engine::Ref<engine::SceneObject> listener_;
  engine::Ref<engine::SceneObject> reference_;
  engine::RoutineHandle soundFade_;
  engine::RoutineHandle musicFade_;
  std::optional<std::string> m_CurrentMusic;
  bool connected_ = false;
};

}  // namespace client
