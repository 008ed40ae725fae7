#pragma once

#include <cstdint>
#include <string>

namespace engine {

// A short sine tone per sound on the default audio output (SDL2), its pitch drawn from the
// sound's name: what a window plays in place of the sounds' clips. Opening is the caller's
// choice; headless runs never make one.
class TonePlayer {
 public:
  TonePlayer();
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;
  [[nodiscard]] bool IsOpen() const { return device_ != 0; }
  // Queues the tone; nothing when the device did not open or a second of sound is already queued.
  void Play(const std::string& name);
  // 220 to 880 Hz, the same for the same name.
  [[nodiscard]] static float PitchOf(const std::string& name);

 private:
  std::uint32_t device_ = 0;
  int rate_ = 44100;
};

}  // namespace engine
