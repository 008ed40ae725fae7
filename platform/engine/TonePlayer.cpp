/*
 * Opens an SDL audio device in queue mode and pushes a short, fading sine wave to it for each
 * accepted Play. A failed open only logs a warning and leaves device_ at 0, which turns Play and
 * the destructor into no-ops.
 */
#include "platform/engine/TonePlayer.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/Logger.h"

namespace engine {

namespace {
constexpr float ToneSeconds = 0.12f;
constexpr float ToneVolume = 0.2f;
}  // namespace

TonePlayer::TonePlayer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Logger::LogWarning(std::string("No audio output: ") + SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = rate_;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Logger::LogWarning(std::string("No audio output: ") + SDL_GetError());
    // Undoes the init above, since the destructor returns early when device_ is 0.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_ = have.freq;
  // SDL opens devices paused; without this the queue would never drain.
  SDL_PauseAudioDevice(device_, 0);
}

TonePlayer::~TonePlayer() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

float TonePlayer::PitchOf(const std::string& name) {
  std::uint32_t hash = 2166136261u;
  // The cast gives the same hash whether char is signed or not; the product wraps at 32 bits.
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Semitone steps 0 to 24: 0 gives 220 Hz, 12 gives 440, 24 gives 880.
  return 220.0f * std::pow(2.0f, static_cast<float>(hash % 25) / 12.0f);
}

void TonePlayer::Play(const std::string& name) {
  if (device_ == 0) return;
  // One second of mono floats, 176400 bytes at 44100 Hz.
  if (SDL_GetQueuedAudioSize(device_) > static_cast<std::uint32_t>(rate_) * sizeof(float)) return;
  const float pitch = PitchOf(name);
  const int count = static_cast<int>(ToneSeconds * static_cast<float>(rate_));
  std::vector<float> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate_);
    // Falls linearly from 1 to almost 0, so the tone does not end in a click.
    const float envelope = 1.0f - static_cast<float>(i) / static_cast<float>(count);
    samples[static_cast<std::size_t>(i)] = ToneVolume * envelope * std::sin(2 * std::numbers::pi_v<float> * pitch * t);
  }
  SDL_QueueAudio(device_, samples.data(), static_cast<std::uint32_t>(samples.size() * sizeof(float)));
}

}  // namespace engine
