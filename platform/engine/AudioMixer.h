#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {

// The audio mixer model: exposed volume parameters in decibels, and named sound groups whose
// plays are recorded (there is no audio device here).
class AudioMixer {
 public:
  void ExposeParameter(const std::string& name, float decibels = 0) { parameters_[name] = decibels; }
  // False for a parameter that is not exposed.
  bool SetFloat(const std::string& name, float decibels);
  bool GetFloat(const std::string& name, float& decibels) const;

  struct Play {
    std::string group;
    std::string sound;
    float volume;
  };
  void AddSoundGroup(const std::string& group, std::vector<std::string> sounds) { groups_[group] = std::move(sounds); }
  // Plays a sound of a group (the first, or the named one); false for an unknown group or sound.
  bool PlaySound(const std::string& group, const std::string& sound = "", float volume = 1);
  [[nodiscard]] const std::vector<Play>& Plays() const { return plays_; }
  float masterVolume = 1;

 private:
  std::map<std::string, float> parameters_;
  std::map<std::string, std::vector<std::string>> groups_;
  std::vector<Play> plays_;
};

}  // namespace engine
