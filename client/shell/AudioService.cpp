/*
 * Controls the sound and music volumes of a mixer through coroutines that advance once per frame.
 * Volumes are linear, 0 to 1, and become decibels only when written to the mixer, which is also
 * where a new fade reads its starting level. Each channel has one routine handle, so a new fade
 * replaces the one still running. Initialize must come before music is played, since it finds the
 * source that the clips are set on.
 */
#include "client/shell/AudioService.h"

#include <algorithm>

#include "client/shell/Signals.h"
#include "client/shell/WaitFor.h"
#include "platform/engine/Engine.h"

namespace client {
namespace {

engine::AudioSource* FindMusicSource(engine::SceneObject& root) {
  std::vector<engine::AudioSource*> sources;
  root.GetComponentsInChildren(sources, true);
  for (auto* source : sources) {
    if (source->Owner()->Name() == "MusicSource") return source;
  }
  return nullptr;
}

float FrameTime() { return engine::Engine::Get().GetTime().DeltaTime(); }

}  // namespace

void AudioService::Initialize() {
  auto& engine = engine::Engine::Get();
  Owner()->SetParent(nullptr);
  engine.DontDestroyOnLoad(Owner());
  auto* listener = engine.CreateObject("AudioListener", Owner());
  listener->AddComponent<engine::AudioListener>();
  listener_ = listener;
  musicSource_ = FindMusicSource(*Owner());
  SetParameter(SOUNDS_VOLUME, ToDb(Option(soundsOption)));
  SetParameter(MUSIC_VOLUME, ToDb(Option(musicOption)));
  // The flag keeps a repeated Initialize from connecting the handler twice, and Deinitialize from
  // disconnecting one that was not connected.
  if (!connected_) {
    Signals::GameOptionsChanged.Connect(Signal<>::Bind(this, &AudioService::OnGameOptionsChanged));
    connected_ = true;
  }
}

void AudioService::Deinitialize() {
  // Running fades are stopped before their handles are cleared, so none goes on writing to the
  // mixer afterwards.
  engine::Engine::Get().Routines().StopAll(this);
  if (connected_) {
    Signals::GameOptionsChanged.Disconnect(Signal<>::Bind(this, &AudioService::OnGameOptionsChanged));
    connected_ = false;
  }
  soundFade_ = {};
  musicFade_ = {};
  listener_ = nullptr;
}

void AudioService::OnUpdate() {
  auto* reference = reference_.Get();
  auto* listener = listener_.Get();
  // Both references are resolved again each update, so the listener simply stays where it is while
  // either object is missing.
  if (reference != nullptr && listener != nullptr) listener->SetPosition(reference->Position());
}

float AudioService::MixerVolume(const char* parameter) const {
  float decibels = 0;
  if (m_AudioMixer != nullptr) m_AudioMixer->GetFloat(parameter, decibels);
  // Without a mixer the decibels stay 0, which reads as full volume 1.
  return FromDb(decibels);
}

void AudioService::SetParameter(const char* parameter, float decibels) {
  if (m_AudioMixer != nullptr) m_AudioMixer->SetFloat(parameter, decibels);
}

void AudioService::SetSoundsVolume(float volume) { SetParameter(SOUNDS_VOLUME, ToDb(volume)); }
void AudioService::SetMusicVolume(float volume) { SetParameter(MUSIC_VOLUME, ToDb(volume)); }

void AudioService::FadeSounds(float volume, float duration, float delay) {
  engine::RoutineScheduler::Stop(soundFade_);
  soundFade_ = {};
  soundFade_ = engine::Engine::Get().Routines().Start(this, SoundFade(volume, duration, delay));
}

engine::Routine AudioService::SoundFade(float volume, float duration, float delay) {
  // The delay runs in real time, while the fade itself advances by the engine's frame time.
  if (delay > 0) co_await WaitFor::SecondsRealtime(delay);
  if (duration <= 0) {
    SetParameter(SOUNDS_VOLUME, ToDb(volume));
    soundFade_ = {};
    co_return;
  }
  // From the mixer's volume at this moment, so a fade that replaces another goes on from where it stood.
  const float start = MixerVolume(SOUNDS_VOLUME);
  float progress = 0;
  while (progress < 1) {
    // The clamp makes the last step land exactly on the target even after a long frame: at
    // progress 0.9 a step of 0.3 gives 1, not 1.2.
    progress = std::clamp(progress + FrameTime() / duration, 0.0f, 1.0f);
    const float value = start + progress * (volume - start);
    // The option is read again on each step, so a change shows during the fade. A value of 0.5
    // with the option at 0.8 gives (0.4 - 1) * 80 = -48 dB.
    SetParameter(SOUNDS_VOLUME, (value * Option(soundsOption) - 1) * 80);
    co_await engine::NextFrame{};
  }
  soundFade_ = {};
}

void AudioService::FadeMusic(float duration, const std::string& clipName) {
  float target = 0;
  if (!clipName.empty()) {
    // A name that is not in the setup keeps target 1; a listed one takes its own volume, the first
    // match winning.
    target = 1;
    for (const auto& info : m_MusicSetup) {
      if (info.Name == clipName) {
        target = info.Volume;
        break;
      }
    }
  }
  engine::RoutineScheduler::Stop(musicFade_);
  musicFade_ = {};
  // The routine takes the clip name by value because it outlives this call and the caller's
  // string.
  musicFade_ = engine::Engine::Get().Routines().Start(this, MusicFade(target, duration, clipName));
}

engine::Routine AudioService::MusicRamp(float start, float target, float duration) {
  if (duration <= 0) {
    SetParameter(MUSIC_VOLUME, ToDb(target));
    co_return;
  }
  float progress = 0;
  while (progress < 1) {
    progress = std::clamp(progress + FrameTime() / duration, 0.0f, 1.0f);
    const float value = start + progress * (target - start);
    SetParameter(MUSIC_VOLUME, (value * Option(musicOption) - 1) * 80);
    co_await engine::NextFrame{};
  }
}

engine::Routine AudioService::MusicFade(float target, float duration, std::string clipName) {
  const float current = MixerVolume(MUSIC_VOLUME);
  // Asking for the clip that already plays at its target level changes nothing, so the music is
  // not restarted.
  if (current == target && m_CurrentMusic == clipName) co_return;
  if (current > 0) {
    if (m_CurrentMusic) {
      // Fading out and fading in each take the full duration, so a change of clip with duration 2
      // lasts about 4 seconds.
      co_await MusicRamp(current, 0, duration);
    } else {
      // With no current clip there is nothing to fade out, so the channel is muted at once.
      SetParameter(MUSIC_VOLUME, -80);
    }
  }
  if (target == 0) co_return;
  // The clip is swapped only here, with the channel silent, so the cut is not heard.
  if (!clipName.empty()) ChangeMusicClip(clipName);
  // An unknown name has just cleared the current music, and the channel stays silent.
  if (!m_CurrentMusic) co_return;
  co_await MusicRamp(0, target, duration);
  musicFade_ = {};
}

void AudioService::ChangeMusicClip(const std::string& clipName) {
  auto* source = musicSource_.Get();
  for (const auto& info : m_MusicSetup) {
    if (info.Name != clipName) continue;
    m_CurrentMusic = clipName;
    if (source != nullptr) {
      source->SetClip(info.Clip);
      source->Play();
    }
    return;
  }
  // Reached when no entry has the name: the source loses its clip and no music counts as current.
  if (source != nullptr) source->SetClip(nullptr);
  m_CurrentMusic.reset();
}

}  // namespace client
