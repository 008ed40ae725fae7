/*
 * Connects game code to the one AudioMixer held by the registered SoundManager, and turns a JSON
 * settings document into sound groups and music lists. Load checks the document and fills the
 * catalogue; Instantiate later registers one template's groups on the mixer, while music lists are
 * handed out as plain data. The play, stop and fade helpers ask SoundManager::Mixer() for the
 * mixer at each call and store no pointer to it, so without a manager they do nothing.
 * SoundManagerAudioHandler also remembers the last sound it started, which its pause, stop and
 * fade calls act on.
 */
#include "client/match/SoundHelpers.h"

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineScene.h"
#include "platform/engine/Logger.h"

namespace client {

// The first manager to wake takes the slot. A later one leaves it alone, so its own mixer is not
// the one Mixer() returns.
void SoundManager::Awake() {
  if (instance_ == nullptr) instance_ = this;
}

// Repeats the release for a manager deleted without an OnDestroy call, so instance_ cannot point
// to a dead object. A second release changes nothing.
SoundManager::~SoundManager() { OnDestroy(); }

void SoundManager::OnDestroy() {
  // The comparison keeps a surplus manager from unregistering the active one when it goes.
  if (instance_ == this) instance_ = nullptr;
}

namespace {

// Copies a JSON list of texts. An empty list is valid, but a single element that is not a text
// rejects the whole list; where becomes the start of the error message.
std::vector<std::string> Names(const engine::Json& entry, const std::string& where) {
  if (!entry.is_array()) throw std::runtime_error(where + ": expected a list of names");
  std::vector<std::string> names;
  for (const auto& name : entry) {
    if (!name.is_string()) throw std::runtime_error(where + ": expected a list of names");
    names.push_back(name.get<std::string>());
  }
  return names;
}

// The match is exact and case-sensitive: "Boss" gives 2, "boss" throws. StageMusicSystem casts
// these numbers to sim::EStagePhaseType, so they must stay equal to that enum's values.
std::int32_t PhaseOf(const std::string& name, const std::string& where) {
  if (name == "PreBattle") return 0;
  if (name == "Battle") return 1;
  if (name == "Boss") return 2;
  throw std::runtime_error(where + ": unknown phase '" + name + "'");
}

std::vector<SoundGroupTemplates::MusicEntry> Music(const engine::Json& entry, const std::string& where) {
  if (!entry.is_array()) throw std::runtime_error(where + ": expected a list of songs");
  std::vector<SoundGroupTemplates::MusicEntry> music;
  for (const auto& song : entry) {
    if (!song.is_object()) throw std::runtime_error(where + ": expected a song object");
    // A missing key takes the default given here, while a key holding an unfit type makes the JSON
    // library throw. The catch rewords only those library errors; PhaseOf's runtime_error passes
    // through with its own message.
    try {
      SoundGroupTemplates::MusicEntry read;
      read.Type = PhaseOf(song.value("Type", std::string("PreBattle")), where);
      read.Clip = song.value("Clip", std::string());
      read.Loop = song.value("Loop", true);
      read.Pitch = song.value("Pitch", 1.0f);
      read.Volume = song.value("Volume", 1.0f);
      music.push_back(std::move(read));
    } catch (const nlohmann::json::exception&) {
      throw std::runtime_error(where + ": Type and Clip are texts, Loop a boolean, Pitch and Volume numbers");
    }
  }
  return music;
}

// Returns a reference into the document or to the caller's fallback, never a copy, so both must
// outlive the result. That is why Load keeps its empty values in named locals.
const engine::Json& Section(const engine::Json& document, const char* name, const engine::Json& empty) {
  const auto it = document.find(name);
  return it != document.end() ? *it : empty;
}

}  // namespace

SoundGroupTemplates& SoundGroupTemplates::Global() {
  static SoundGroupTemplates templates;
  return templates;
}

void SoundGroupTemplates::Load(const engine::Json& document) {
  // Needed before the lookups: find on a value that is not an object finds nothing, so a list at
  // the top would otherwise load as an empty catalogue.
  if (!document.is_object()) throw std::runtime_error("sound groups: expected an object");
  const engine::Json emptyList = engine::Json::array();
  const engine::Json emptyObject = engine::Json::object();
  // All parsing goes into this local object, which replaces the current catalogue only in the last
  // statement. A throw anywhere before that leaves the old content whole.
  SoundGroupTemplates read;
  read.buses_ = Names(Section(document, "buses", emptyList), "buses");
  read.menuTemplates_ = Names(Section(document, "menuTemplates", emptyList), "menuTemplates");
  const engine::Json& templates = Section(document, "templates", emptyObject);
  if (!templates.is_object()) throw std::runtime_error("templates: expected an object");
  for (const auto& [name, groups] : templates.items()) {
    const std::string where = "template '" + name + "'";
    if (!groups.is_array()) throw std::runtime_error(where + ": expected a list of groups");
    // Creates the entry even when the list of groups is empty, so Has() is true for such a
    // template and Instantiate makes an object without adding groups.
    auto& entries = read.templates_[name];
    for (const auto& group : groups) {
      if (!group.is_object() || !group.contains("group") || !group["group"].is_string()) {
        throw std::runtime_error(where + ": each group has a name");
      }
      GroupEntry entry;
      entry.group = group["group"].get<std::string>();
      try {
        entry.bus = group.value("bus", std::string());
        // The negative default means that no length was authored; Instantiate then leaves the
        // sound's length alone.
        entry.length = group.value("length", -1.0);
        entry.loop = group.value("loop", false);
      } catch (const nlohmann::json::exception&) {
        throw std::runtime_error(where + ": bus is a text, length a number, loop a boolean");
      }
      if (group.contains("variations")) entry.variations = Names(group["variations"], where + " variations");
      // A group without variations plays under its own name: {"group": "Click"} ends with
      // variations ["Click"], an empty bus, length -1 and no loop.
      if (entry.variations.empty()) entry.variations.push_back(entry.group);
      entries.push_back(std::move(entry));
    }
  }
  const engine::Json& terrains = Section(document, "terrainMusic", emptyObject);
  if (!terrains.is_object()) throw std::runtime_error("terrainMusic: expected an object");
  for (const auto& [terrain, songs] : terrains.items()) read.terrainMusic_[terrain] = Music(songs, "music of '" + terrain + "'");
  read.offlineMusic_ = Music(Section(document, "offlineMusic", emptyList), "offlineMusic");
  *this = std::move(read);
}

// Turns both read and format errors into one log line, so a caller gets no exception derived from
// std::exception and cannot tell from the call that loading failed.
void SoundGroupTemplates::LoadFile(const std::filesystem::path& path) {
  try {
    Load(engine::ReadJsonFile(path));
  } catch (const std::exception& error) {
    engine::Logger::LogError("Sound groups not loaded from " + path.string() + ": " + error.what());
  }
}

void SoundGroupTemplates::Clear() { *this = SoundGroupTemplates{}; }

// The name is checked before the mixer, so an unknown template is logged even when there is no
// sound manager. Nothing is registered and no object is made in either failing case.
engine::SceneObject* SoundGroupTemplates::Instantiate(const std::string& name, engine::SceneObject* parent) const {
  engine::AudioMixer* mixer = SoundManager::Mixer();
  const auto it = templates_.find(name);
  if (it == templates_.end()) {
    engine::Logger::LogError("No sound-group template '" + name + "'");
    return nullptr;
  }
  if (mixer == nullptr) return nullptr;
  // The whole catalogue's buses are added first, not just those this template uses, so that the
  // groups below can refer to them by name.
  for (const std::string& bus : buses_) mixer->AddBus(bus);
  for (const GroupEntry& entry : it->second) {
    mixer->AddSoundGroup(entry.group, entry.variations, entry.bus, entry.loop);
    // Zero counts as an authored length. The length belongs to the group entry but is set on each
    // variation: length 2.5 with variations A and B gives 2.5 to both.
    if (entry.length >= 0) {
      for (const std::string& variation : entry.variations) mixer->SetSoundLength(variation, entry.length);
    }
  }
  return engine::Engine::Get().CreateObject(name, parent);
}

// The pointer leads into the catalogue's own map, so it must not be kept across Load or Clear. The
// path has to match the document's key exactly.
const std::vector<SoundGroupTemplates::MusicEntry>* SoundGroupTemplates::TerrainMusic(const std::string& terrainPath) const {
  const auto it = terrainMusic_.find(terrainPath);
  return it != terrainMusic_.end() ? &it->second : nullptr;
}

bool UtilsAudio::IsMuted() {
  const engine::AudioMixer* mixer = SoundManager::Mixer();
  return mixer == nullptr || mixer->muted;
}

engine::SoundPlay UtilsAudio::PlaySound(const std::string& name) { return PlaySound(name, 0.0f); }

engine::SoundPlay UtilsAudio::PlaySound(const std::string& name, float delay) {
  if (IsMuted()) return {};
  // Mixer() needs no null check here because IsMuted() already returns true when there is no
  // mixer.
  return SoundManager::Mixer()->Play2D(name, 1, delay);
}

engine::SoundPlay UtilsAudio::PlaySound(const std::string& name, engine::Vector2 position) {
  engine::AudioMixer* mixer = SoundManager::Mixer();
  return mixer != nullptr ? mixer->PlayAt(name, {position.x, position.y, 0}) : engine::SoundPlay{};
}

engine::SoundPlay UtilsAudio::PlaySoundOnTransform(const std::string& name, const engine::SceneObject& object, float delay) {
  engine::AudioMixer* mixer = SoundManager::Mixer();
  return mixer != nullptr ? mixer->PlayOn(name, object, 1, delay) : engine::SoundPlay{};
}

void UtilsAudio::StopAllSoundsOfTransform(const engine::SceneObject& object) {
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->StopAllOn(object);
}

void UtilsAudio::StopSoundOnTransform(const std::string& name, const engine::SceneObject& object) {
  // Passes a fade time of 0.3, whereas StopAllSoundsOfTransform hands the mixer no fade time.
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->FadeOutOn(name, object, DEFAULT_FADEOUT);
}

void SoundManagerPlaylistHandler::PlaySong(const std::string& clipName) {
  engine::AudioMixer* mixer = SoundManager::Mixer();
  if (mixer != nullptr && !clipName.empty()) mixer->PlaySong(clipName);
}

// Only the playlist volume moves, to 0; no stop is requested. FadeInCurrentSong brings it back to
// 1, not to a level set earlier through SetCurrentPlaylistVolume.
void SoundManagerPlaylistHandler::FadeOutCurrentSong(float time) {
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->FadePlaylistVolume(0, time);
}

void SoundManagerPlaylistHandler::FadeInCurrentSong(float time) {
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->FadePlaylistVolume(1, time);
}

void SoundManagerPlaylistHandler::SetCurrentPlaylistVolume(float volume) {
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->FadePlaylistVolume(volume, 0.1f);
}

void SoundManagerAudioHandler::SetSoundName(const std::string& name) {
  if (name.empty()) return;
  _soundName = name;
  // Until the next successful start, Stop and FadeAndStop have nothing to act on.
  _playedSound = {};
}

// Shared by both Play overloads: a null position plays in 2D, otherwise the sound is placed at x
// and y with z set to 0.
void SoundManagerAudioHandler::Start(const engine::Vector3* position) {
  if (!AudioPlaybackEnabled || UtilsAudio::IsMuted() || _soundName.empty()) return;
  // The dereference relies on the IsMuted() check above, which also covers a missing manager.
  engine::AudioMixer& mixer = *SoundManager::Mixer();
  engine::SoundPlay played = position != nullptr ? mixer.PlayAt(_soundName, {position->x, position->y, 0}) : mixer.Play2D(_soundName);
  // A start that yields no sound keeps the previous handle, so the controls still refer to the
  // last sound that did start.
  if (played) _playedSound = std::move(played);
}

void SoundManagerAudioHandler::Play() { Start(nullptr); }

// Reads the position once and passes a point, not the object, to the mixer.
// UtilsAudio::PlaySoundOnTransform passes the object itself.
void SoundManagerAudioHandler::Play(const engine::SceneObject& transform) {
  const engine::Vector3 position = transform.Position();
  Start(&position);
}

void SoundManagerAudioHandler::Pause() {
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->Pause(_playedSound);
}

void SoundManagerAudioHandler::Stop() {
  if (engine::AudioMixer* mixer = SoundManager::Mixer(); mixer != nullptr && _playedSound) mixer->Stop(_playedSound);
}

void SoundManagerAudioHandler::UpdatePitch(float pitch) {
  if (_playedSound) pitch_ = pitch;
}

void SoundManagerAudioHandler::ResetPitch() {
  if (_playedSound) pitch_ = 1;
}

void SoundManagerAudioHandler::FadeAndStop() {
  if (!_playedSound) return;
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->FadeOut(_playedSound, 1);
}

bool SoundManagerAudioHandler::IsPlaying() const { return _playedSound.IsPlaying(); }

}  // namespace client
