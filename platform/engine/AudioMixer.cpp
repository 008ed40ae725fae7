/*
 * Models sound as bookkeeping: starting a voice picks a variation, stores when it ends and logs a
 * line, and the returned handle is used to query, stop, fade or pause it. Voices run out by the
 * engine's unscaled clock, and stops and fades prune expired ones first. PlaySound is a separate
 * path that records a play without creating a voice. Playlists keep a current name and song, plus
 * a volume worked out from the clock on demand.
 */
#include "platform/engine/AudioMixer.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Object.h"

namespace engine {

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

}  // namespace

std::string SoundLogLine::Text() const {
  // Empty fields print as a dash, so a line reads like "1.50 play Click bus=UI at=- volume=0.80";
  // fades add their duration.
  std::string text = Number(time) + " " + kind + " " + name + " bus=" + (bus.empty() ? "-" : bus) +
                     " at=" + (where.empty() ? "-" : where) + " volume=" + Number(volume);
  if (kind == "fade") text += " over=" + Number(seconds);
  return text;
}

bool AudioMixer::SetFloat(const std::string& name, float decibels) {
  // Only parameters that already exist can be set; an unknown name is refused rather than created.
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  it->second = decibels;
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  decibels = it->second;
  return true;
}

bool SoundPlay::IsPlaying() const {
  if (!played_) return false;
  // Handles from voices ask the mixer, so pausing, stopping and fading show up here. The mixer
  // must still exist when this is called.
  if (mixer_ != nullptr) return mixer_->IsVoicePlaying(voice_);
  if (time_ == nullptr) return false;
  // A negative length means unknown: the sound then counts as playing only during the frame it
  // started in.
  if (length_ < 0) return time_->FrameCount() == startFrame_;
  return time_->UnscaledTime() - start_ < length_;
}

void AudioMixer::AddBus(const std::string& bus) {
  if (!bus.empty() && !HasBus(bus)) buses_.push_back(bus);
}

bool AudioMixer::HasBus(const std::string& bus) const { return std::find(buses_.begin(), buses_.end(), bus) != buses_.end(); }

void AudioMixer::AddSoundGroup(const std::string& group, std::vector<std::string> sounds, const std::string& bus, bool loop) {
  AddBus(bus);
  // Registering a group again replaces its sounds, bus and loop flag together.
  groups_[group] = Group{group, bus, std::move(sounds), loop};
}

const AudioMixer::Group* AudioMixer::FindGroup(const std::string& group) const {
  const auto it = groups_.find(group);
  if (it != groups_.end()) return &it->second;
  Logger::LogWarning("AudioMixer: no sound group '" + group + "'");
  return nullptr;
}

SoundPlay AudioMixer::PlaySound(const std::string& group, const std::string& sound, float volume) {
  SoundPlay result;
  auto it = groups_.find(group);
  if (it == groups_.end() || it->second.variations.empty()) return result;
  const auto& variations = it->second.variations;
  // With no sound named, the first variation is taken, not a random one. A name outside the
  // group's variations gives a handle that never played.
  std::string chosen = sound.empty() ? variations.front() : sound;
  if (std::find(variations.begin(), variations.end(), chosen) == variations.end()) return result;
  result.played_ = true;
  result.sound_ = chosen;
  if (auto length = lengths_.find(chosen); length != lengths_.end()) result.length_ = length->second;
  if (Engine* engine = Engine::Current()) {
    result.time_ = &engine->GetTime();
    result.start_ = result.time_->UnscaledTime();
    result.startFrame_ = result.time_->FrameCount();
  }
  plays_.push_back({group, std::move(chosen), volume * masterVolume});
  return result;
}

double AudioMixer::Now() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetTime().UnscaledTime() : 0;
}

void AudioMixer::Append(SoundLogLine line) { log_.push_back(std::move(line)); }

bool AudioMixer::Voice::Living(double now) const {
  // The end is tested before the loop flag because a fade gives a looping voice an end too. A
  // voice with neither lives only for its starting frame.
  if (end >= 0) return end > now;
  if (loop) return true;
  Engine* engine = Engine::Current();
  return engine != nullptr && engine->GetTime().FrameCount() == startFrame;
}

void AudioMixer::Prune() {
  const double now = Now();
  std::erase_if(voices_, [now](const Voice& voice) { return !voice.Living(now); });
}

SoundPlay AudioMixer::StartVoice(const std::string& group, std::string where, const SceneObject* object, float volume, float delay) {
  SoundPlay result;
  // While muted nothing is stored or logged, and the caller gets a handle that never played.
  if (muted) return result;
  const auto it = groups_.find(group);
  if (it == groups_.end()) {
    Logger::LogWarning("AudioMixer: no sound group '" + group + "'");
    return result;
  }
  const Group& found = it->second;
  // A group without variations plays under its own name, where PlaySound would refuse it.
  std::string variation = group;
  if (!found.variations.empty()) {
    std::size_t index = 0;
    // A single variation needs no draw, so it does not advance the engine's random sequence.
    if (found.variations.size() > 1 && Engine::Current() != nullptr) {
      index = static_cast<std::size_t>(Engine::Current()->GetRandom().Range(0, static_cast<int>(found.variations.size())));
    }
    variation = found.variations[index];
  }
  const double start = Now() + std::max(0.0f, delay);
  // An end of -1 stands for no known end.
  Voice voice{nextVoice_++, group, found.bus, object, where, start, -1};
  voice.loop = found.loop;
  if (Engine* engine = Engine::Current()) voice.startFrame = engine->GetTime().FrameCount();
  // At time 10 with a delay of 2 and a length of 3, the voice starts at 12 and ends at 15, and it
  // counts as living from 10 on. Looping groups get no end even when a length is known.
  if (const auto length = lengths_.find(variation); length != lengths_.end() && !found.loop) {
    voice.end = start + length->second;
    result.length_ = length->second;
  }
  voices_.push_back(voice);
  result.played_ = true;
  result.sound_ = std::move(variation);
  result.mixer_ = this;
  result.voice_ = voice.id;
  // Stamped with the start, delay included, so a delayed line can carry a later time than lines
  // logged after it.
  SoundLogLine line{start, "play", group, found.bus, std::move(where), volume * masterVolume, 0};
  // Called before the line is moved into the log; the voice is already registered by then.
  if (const auto& speaker = Speaker()) speaker(line);
  Append(std::move(line));
  return result;
}

SoundPlay AudioMixer::Play2D(const std::string& group, float volume, float delay) { return StartVoice(group, "", nullptr, volume, delay); }

SoundPlay AudioMixer::PlayAt(const std::string& group, Vector3 point, float volume, float delay) {
  return StartVoice(group, Number(point.x) + "," + Number(point.y) + "," + Number(point.z), nullptr, volume, delay);
}

SoundPlay AudioMixer::PlayOn(const std::string& group, const SceneObject& object, float volume, float delay) {
  return StartVoice(group, PathOf(object), &object, volume, delay);
}

bool AudioMixer::IsVoicePlaying(std::uint64_t voice) const {
  const double now = Now();
  // This const query cannot prune, so it checks expiry itself.
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](const Voice& v) { return v.id == voice && !v.paused && v.Living(now); });
}

void AudioMixer::Stop(const SoundPlay& play) {
  Prune();
  const auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == play.voice_; });
  // The mixer is compared as well because voice ids are counted per mixer, and another mixer's
  // handle could carry the same number.
  if (play.mixer_ != this || it == voices_.end()) return;
  Append({Now(), "stop", it->group, it->bus, it->where, 0, 0});
  voices_.erase(it);
}

void AudioMixer::FadeOut(const SoundPlay& play, float seconds) {
  Prune();
  if (play.mixer_ != this) return;
  const double end = Now() + std::max(0.0f, seconds);
  for (Voice& voice : voices_) {
    if (voice.id != play.voice_) continue;
    // A fade can only shorten a voice. At time 10, fading over 5 leaves an end of 12 alone, while
    // fading over 1 moves it to 11; a voice with no end gets one.
    if (voice.end < 0 || voice.end > end) voice.end = end;
    Append({Now(), "fade", voice.group, voice.bus, voice.where, 0, seconds});
  }
}

void AudioMixer::Pause(const SoundPlay& play) {
  for (Voice& voice : voices_) {
    // Pausing does not move the end, so a paused voice still expires on schedule.
    if (play.mixer_ == this && voice.id == play.voice_) voice.paused = true;
  }
}

void AudioMixer::StopAllOn(const SceneObject& object) {
  Prune();
  // Lines are logged before the erase because they need the voices' fields.
  for (const Voice& voice : voices_) {
    if (voice.object == &object) Append({Now(), "stop", voice.group, voice.bus, voice.where, 0, 0});
  }
  std::erase_if(voices_, [&](const Voice& v) { return v.object == &object; });
}

void AudioMixer::FadeOutOn(const std::string& group, const SceneObject& object, float seconds) {
  Prune();
  const double end = Now() + std::max(0.0f, seconds);
  for (Voice& voice : voices_) {
    if (voice.object != &object || voice.group != group) continue;
    if (!voice.Living(Now())) continue;
    // Same rule as FadeOut, applied to each voice of the group on this object; the line is logged
    // even if the end stays put.
    if (voice.end < 0 || voice.end > end) voice.end = end;
    Append({Now(), "fade", group, voice.bus, voice.where, 0, seconds});
  }
}

int AudioMixer::VoicesOn(const SceneObject& object, const std::string& group) const {
  const double now = Now();
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
    // An empty group matches all groups, and paused voices are counted.
    return v.object == &object && (group.empty() || v.group == group) && v.Living(now);
  }));
}

void AudioMixer::RegisterPlaylist(Playlist playlist) {
  std::erase_if(playlists_, [&](const Playlist& p) { return p.name == playlist.name; });
  playlists_.push_back(std::move(playlist));
}

const AudioMixer::Playlist* AudioMixer::FindPlaylist(const std::string& name) const {
  const auto it = std::find_if(playlists_.begin(), playlists_.end(), [&](const Playlist& p) { return p.name == name; });
  // Points into the vector, so it holds only until playlists are next registered.
  return it != playlists_.end() ? &*it : nullptr;
}

bool AudioMixer::StartPlaylist(const std::string& name) {
  if (FindPlaylist(name) == nullptr) return false;
  currentPlaylist_ = name;
  // A newly started playlist has no current song until PlaySong; an unknown name leaves the old
  // playlist and song in place.
  currentSong_.clear();
  return true;
}

bool AudioMixer::PlaySong(const std::string& name) {
  const Playlist* playlist = FindPlaylist(currentPlaylist_);
  if (playlist == nullptr) return false;
  // Several songs may share a name, in which case one of them is drawn at random.
  std::vector<const Song*> named;
  for (const Song& song : playlist->songs) {
    if (song.name == name) named.push_back(&song);
  }
  if (named.empty()) return false;
  std::size_t index = 0;
  if (named.size() > 1 && Engine::Current() != nullptr) {
    index = static_cast<std::size_t>(Engine::Current()->GetRandom().Range(0, static_cast<int>(named.size())));
  }
  currentSong_ = name;
  // The clip goes in the line's place field.
  Append({Now(), "song", name, "Music", named[index]->clip, named[index]->volume * playlistMasterVolume, 0});
  return true;
}

void AudioMixer::FadePlaylistVolume(float target, float seconds) {
  // Read before the fade fields are overwritten, so a new fade starts from the volume reached so
  // far. One second into a fade from 1 to 0 over 4, that is 0.75.
  fadeFrom_ = PlaylistVolume();
  fadeTo_ = target;
  fadeStart_ = Now();
  fadeLength_ = std::max(0.0f, seconds);
  Append({fadeStart_, "fade", currentPlaylist_, "Music", "", target, seconds});
}

float AudioMixer::PlaylistVolume() const {
  const double elapsed = Now() - fadeStart_;
  // A fade of no length jumps to its target, which also avoids dividing by zero below.
  if (fadeLength_ <= 0 || elapsed >= fadeLength_) return fadeTo_;
  return fadeFrom_ + (fadeTo_ - fadeFrom_) * static_cast<float>(std::max(0.0, elapsed) / fadeLength_);
}

std::string AudioMixer::LogText() const {
  std::string text;
  for (const SoundLogLine& line : log_) text += line.Text() + "\n";
  return text;
}

std::function<void(const SoundLogLine&)>& AudioMixer::Speaker() {
  // One speaker shared by all mixers, empty until someone assigns it.
  static std::function<void(const SoundLogLine&)> speaker;
  return speaker;
}

std::string AudioMixer::PathOf(const SceneObject& object) {
  std::string path = object.Name();
  // Climbs to the root, putting each parent in front, as in "Root/Panel/Button".
  for (const SceneObject* parent = object.Parent(); parent != nullptr; parent = parent->Parent()) path = parent->Name() + "/" + path;
  return path;
}

}  // namespace engine
