#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Time;
class AudioMixer;
class SceneObject;

// What PlaySound gives back: false when nothing played. A play of the mixer's voices (Play,
// PlayAt, PlayOn) reads as playing while its voice lives in that mixer; an older group play reads
// as playing for the sound's length in unscaled time of the engine that was current when it
// started, and one without a known length for the frame it started in only. Poll it only while
// that engine and mixer live.
class SoundPlay {
 public:
  SoundPlay() = default;
  [[nodiscard]] explicit operator bool() const { return played_; }
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] const std::string& Sound() const { return sound_; }
  // Seconds; negative when the length is not known.
  [[nodiscard]] double Length() const { return length_; }
  // The mixer's voice; 0 for a group play without one.
  [[nodiscard]] std::uint64_t Voice() const { return voice_; }

 private:
  friend class AudioMixer;
  bool played_ = false;
  std::string sound_;
  double length_ = -1;
  const Time* time_ = nullptr;
  double start_ = 0;
  std::uint64_t startFrame_ = 0;
  const AudioMixer* mixer_ = nullptr;
  std::uint64_t voice_ = 0;
};

// One line of the mixer's sound log: a play, stop, fade or song, at unscaled engine time.
struct SoundLogLine {
  double time = 0;
  std::string kind;   // "play", "stop", "fade", "song"
  std::string name;   // group, or song for "song" and the playlist's fades
  std::string bus;    // the group's bus; "Music" for the playlist
  std::string where;  // "x,y,z", an object path, or empty
  float volume = 1;   // the volume played at, or a fade's target
  float seconds = 0;  // a fade's length
  [[nodiscard]] std::string Text() const;
};

// The audio mixer model: exposed volume parameters in decibels; buses; named sound groups of
// variations, each on a bus; voices played without position, at a point or on a scene object;
// playlists of named songs; volume fades on the engine's unscaled clock; mute. There is no audio
// device: every play, stop, fade and song is a line of the sound log, and Speaker() hears each
// play of every mixer (a window's tone player).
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
  struct Group {
    std::string name;
    std::string bus;  // empty: no bus
    std::vector<std::string> variations;
    bool loop = false;
  };
  void AddBus(const std::string& bus);
  [[nodiscard]] bool HasBus(const std::string& bus) const;
  // A group on a bus (empty: none); a bus not added yet is added. Adding a group again replaces it.
  // A voice of a looping group plays until stopped; any other one for its variation's length, or
  // for the frame it started in when the length is not known.
  void AddSoundGroup(const std::string& group, std::vector<std::string> sounds, const std::string& bus = "", bool loop = false);
  // The group; none, with a warning in the engine's log, for an unknown one.
  [[nodiscard]] const Group* FindGroup(const std::string& group) const;
  [[nodiscard]] bool HasGroup(const std::string& group) const { return groups_.contains(group); }
  // The sound's length in seconds, for the play results of later plays.
  void SetSoundLength(const std::string& sound, double seconds) { lengths_[sound] = seconds; }
  // Plays a sound of a group (the first, or the named one) without a voice; a false result for an
  // unknown group or sound. Recorded in Plays() only.
  SoundPlay PlaySound(const std::string& group, const std::string& sound = "", float volume = 1);
  [[nodiscard]] const std::vector<Play>& Plays() const { return plays_; }

  // A voice of the group: a variation drawn with the engine's random generator (the first without
  // an engine), started after `delay` seconds. None while muted or for an unknown group.
  SoundPlay Play2D(const std::string& group, float volume = 1, float delay = 0);
  SoundPlay PlayAt(const std::string& group, Vector3 point, float volume = 1, float delay = 0);
  // Attached to the object: it can be stopped with the object's sounds.
  SoundPlay PlayOn(const std::string& group, const SceneObject& object, float volume = 1, float delay = 0);
  [[nodiscard]] bool IsVoicePlaying(std::uint64_t voice) const;
  // Stops the play's voice at once; nothing for one that ended.
  void Stop(const SoundPlay& play);
  void StopAllOn(const SceneObject& object);
  // The play's voice fades to 0 over `seconds` and stops then.
  void FadeOut(const SoundPlay& play, float seconds);
  // A paused voice stays but reads as not playing.
  void Pause(const SoundPlay& play);
  // Fades the group's voices on the object to 0 over `seconds` and stops them then.
  void FadeOutOn(const std::string& group, const SceneObject& object, float seconds);
  // Living voices on the object (of the group, or of any group for an empty name).
  [[nodiscard]] int VoicesOn(const SceneObject& object, const std::string& group = "") const;

  struct Song {
    std::string name;
    std::string clip;
    bool loop = true;
    float pitch = 1;
    float volume = 1;
  };
  struct Playlist {
    std::string name;
    std::vector<Song> songs;
  };
  void ClearPlaylists() { playlists_.clear(); }
  void RegisterPlaylist(Playlist playlist);
  [[nodiscard]] const Playlist* FindPlaylist(const std::string& name) const;
  // Starts the registered playlist (nothing plays until a song is asked for); false when unknown.
  bool StartPlaylist(const std::string& name);
  [[nodiscard]] const std::string& CurrentPlaylist() const { return currentPlaylist_; }
  // A song of that name in the current playlist, drawn with the engine's random generator among
  // songs sharing the name; false, and nothing logged, without one.
  bool PlaySong(const std::string& name);
  [[nodiscard]] const std::string& CurrentSong() const { return currentSong_; }
  // The playlist's volume goes from its present value to `target` over `seconds`.
  void FadePlaylistVolume(float target, float seconds);
  [[nodiscard]] float PlaylistVolume() const;

  [[nodiscard]] const std::vector<SoundLogLine>& Log() const { return log_; }
  // The log, a line each.
  [[nodiscard]] std::string LogText() const;
  void ClearLog() { log_.clear(); }

  // "a/b/c": the object's name under its parents'.
  [[nodiscard]] static std::string PathOf(const SceneObject& object);

  float masterVolume = 1;
  float playlistMasterVolume = 1;
  bool muted = false;
  // Empty: plays are only logged.
  static std::function<void(const SoundLogLine&)>& Speaker();

 private:
  struct Voice {
    std::uint64_t id = 0;
    std::string group;
    std::string bus;
    const SceneObject* object = nullptr;  // compared only: the object may be gone
    std::string where;
    double start = 0;
    double end = -1;  // negative: until stopped, or the start frame's end (see startFrame)
    std::uint64_t startFrame = 0;
    bool loop = false;
    bool paused = false;
    [[nodiscard]] bool Living(double now) const;
  };
  [[nodiscard]] static double Now();
  SoundPlay StartVoice(const std::string& group, std::string where, const SceneObject* object, float volume, float delay);
  void Append(SoundLogLine line);
  void Prune();

  std::map<std::string, float> parameters_;
  std::vector<std::string> buses_;
  std::map<std::string, Group> groups_;
  std::map<std::string, double> lengths_;
  std::vector<Play> plays_;
  std::vector<Voice> voices_;
  std::uint64_t nextVoice_ = 1;
  std::vector<Playlist> playlists_;
  std::string currentPlaylist_;
  std::string currentSong_;
  float fadeFrom_ = 1;
  float fadeTo_ = 1;
  double fadeStart_ = 0;
  double fadeLength_ = 0;
  std::vector<SoundLogLine> log_;
};

}  // namespace engine
