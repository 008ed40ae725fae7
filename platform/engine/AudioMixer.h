#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Time;

// What PlaySound gives back: false when nothing played. It reads as playing for the sound's
// length in unscaled time of the engine that was current when it started; a sound without a
// known length plays for the frame it started in only, and one started with no engine never
// reads as playing. Poll it only while that engine lives.
class SoundPlay {
 public:
  SoundPlay() = default;
  [[nodiscard]] explicit operator bool() const { return played_; }
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] const std::string& Sound() const { return sound_; }
  // Seconds; negative when the length is not known.
  [[nodiscard]] double Length() const { return length_; }

 private:
  friend class AudioMixer;
  bool played_ = false;
  std::string sound_;
  double length_ = -1;
  const Time* time_ = nullptr;
  double start_ = 0;
  std::uint64_t startFrame_ = 0;
};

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
  // The sound's length in seconds, for the play results of later plays.
  void SetSoundLength(const std::string& sound, double seconds) { lengths_[sound] = seconds; }
  // Plays a sound of a group (the first, or the named one); a false result for an unknown group
  // or sound.
  SoundPlay PlaySound(const std::string& group, const std::string& sound = "", float volume = 1);
  [[nodiscard]] const std::vector<Play>& Plays() const { return plays_; }
  float masterVolume = 1;

 private:
  std::map<std::string, float> parameters_;
  std::map<std::string, std::vector<std::string>> groups_;
  std::map<std::string, double> lengths_;
  std::vector<Play> plays_;
};

}  // namespace engine
