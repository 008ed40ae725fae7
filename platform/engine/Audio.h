#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

// A named clip. There is no audio device: a clip is its name and length, and sources record
// what they play.
struct AudioClip {
  std::string name;
  double length = 0;  // seconds
};

// Plays one clip at a time. Changing the clip stops what was playing; a source without a clip
// plays nothing.
class AudioSource : public Component {
 public:
  [[nodiscard]] const std::shared_ptr<const AudioClip>& Clip() const { return clip_; }
  void SetClip(std::shared_ptr<const AudioClip> clip);
  void Play();
  void Stop() { playing_ = false; }
  [[nodiscard]] bool IsPlaying() const { return playing_ && clip_ != nullptr; }
  // Names of the clips each Play started, in order.
  [[nodiscard]] const std::vector<std::string>& Played() const { return played_; }
  float volume = 1;
  bool loop = false;

 private:
  std::shared_ptr<const AudioClip> clip_;
  bool playing_ = false;
  std::vector<std::string> played_;
};

// Where sounds are heard from: its object's position.
class AudioListener : public Component {};

}  // namespace engine
