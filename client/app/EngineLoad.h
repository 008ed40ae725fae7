#pragma once

#include "client/ui/SampleViews.h"

namespace engine {
class Engine;
}

namespace client {

// The sound levels of the options view over the application's: GameOptions stores them and the
// Game's audio controller (when there is one) applies them to the music and sound masters.
class GameSoundOptions final : public ISoundOptions {
 public:
  [[nodiscard]] static GameSoundOptions& Instance();
  [[nodiscard]] float MusicVolume() const override;
  [[nodiscard]] float SoundsVolume() const override;
  void SetMusicVolume(float level) override;
  void SetSoundsVolume(float level) override;
  void Save() override;
};

// What the application sets up at engine load, before the first scene: the main-thread
// dispatcher, the widgets' sounds played through UtilsAudio::PlaySound, and the options view's
// sound levels. Safe to call again: each is set up once.
void OnEngineLoad(engine::Engine& engine);

}  // namespace client
