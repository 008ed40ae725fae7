/*
 * Chooses and plays the background music for the active scene. LateUpdate waits until the scene's
 * data is there, then ConfigureSoundManager builds one playlist from the menu or terrain settings
 * and starts it. Songs are found again by name, so SongName, _terrainName and the playlist must
 * agree: the terrain name has to be set before songs are named or looked up. After that,
 * EventPlayMusic changes the phase and PlayPhaseSong picks a matching song, until ReloadPlaylist
 * clears _init and the setup runs again.
 */
#include "client/match/StageMusicSystem.h"

#include <algorithm>
#include <cctype>

#include "client/backend/Analytics.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineScene.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedAssets.h"

namespace client {

namespace {

std::string Lower(std::string text) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes outside ASCII.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// These texts become the endings of song names. Any value other than Battle or Boss counts as
// "prebattle".
const char* PhaseName(sim::EStagePhaseType phase) {
  switch (phase) {
    case sim::EStagePhaseType::Battle:
      return "battle";
    case sim::EStagePhaseType::Boss:
      return "boss";
    default:
      return "prebattle";
  }
}

// False when there is no engine or no active scene, in which case LateUpdate keeps waiting for a
// frame.
bool IsMenuScene() {
  engine::Engine* engine = engine::Engine::Current();
  const engine::EngineScene* scene = engine != nullptr ? engine->Scenes().ActiveScene() : nullptr;
  return scene != nullptr && (scene->Name() == "StartScene" || scene->Name() == "MainScene");
}

}  // namespace

void StageMusicSystem::Initialize() {
  // A second call must not create another listener object.
  if (initialized_) return;
  initialized_ = true;
  engine::Engine& engine = engine::Engine::Get();
  listener_ = engine.CreateObject("AudioListener", Owner());
  listener_->AddComponent<engine::AudioListener>();
  // An existing manager is kept, along with whatever is already registered on its mixer.
  if (SoundManager::Instance() == nullptr) engine.CreateObject("SoundManager", Owner())->AddComponent<SoundManager>();
}

// With the default prefix, terrain "forest" and phase Boss give "terrain_forest_boss". The prefix
// is used as it stands; only the terrain part is lowered, in FindAudioSettings.
std::string StageMusicSystem::SongName(sim::EStagePhaseType phase) const {
  return terrainPrefix + "_" + _terrainName + "_" + PhaseName(phase);
}

void StageMusicSystem::PlayMusic(sim::EStagePhaseType phase) {
  // Stored even when no song can be played, so CurrentPhase() follows the announcement and not the
  // sound.
  _currentPhase = phase;
  PlayPhaseSong();
}

void StageMusicSystem::PlaySong(const std::string& name) { SoundManagerPlaylistHandler::PlaySong(name); }

void StageMusicSystem::StopMusic(float fadeOut) { SoundManagerPlaylistHandler::FadeOutCurrentSong(fadeOut); }

void StageMusicSystem::ResumeMusic(float fadeIn) { SoundManagerPlaylistHandler::FadeInCurrentSong(fadeIn); }

void StageMusicSystem::SetSoundsVolume(float volume) {
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->masterVolume = volume;
}

void StageMusicSystem::SetMusicVolume(float volume) {
  if (engine::AudioMixer* mixer = SoundManager::Mixer()) mixer->playlistMasterVolume = volume;
}

void StageMusicSystem::OnEnable() {
  if (subscribed_) return;
  // The handler captures this, so the subscription must end before the object does; OnDisable,
  // OnDestroy and the destructor all see to that. The subscribed_ flag makes repeated calls
  // harmless.
  lockstep::EventDispatcher::Default().Subscribe<sim::EventPlayMusic>(this, [this](const sim::EventPlayMusic& event) {
    PlayMusic(event.StagePhase);
  });
  subscribed_ = true;
}

void StageMusicSystem::OnDisable() {
  if (subscribed_) lockstep::EventDispatcher::Default().Unsubscribe(this);
  subscribed_ = false;
}

void StageMusicSystem::LateUpdate() {
  if (_init) return;
  const sim::Frame* frame = Frame();
  // Outside the menus the terrain comes from the frame, so configuring without one would use up
  // the single setup on an unknown terrain.
  if (frame == nullptr && !IsMenuScene()) return;
  ConfigureSoundManager(frame);
}

// Besides returning the songs, this sets _terrainName for a stage, so it must run before SongName
// is used. The result points into offlineSettings or the catalogue and is not owned by the caller.
const std::vector<SoundGroupTemplates::MusicEntry>* StageMusicSystem::FindAudioSettings(bool menuScene, const sim::Frame* frame) {
  const SoundGroupTemplates& catalogue = SoundGroupTemplates::Global();
  if (menuScene) return offlineSettings.empty() ? &catalogue.OfflineMusic() : &offlineSettings;
  const sim::StageSettings* stage = frame != nullptr ? sim::rules::StageSettingsOf(*frame) : nullptr;
  if (stage == nullptr || !stage->Terrain.IsValid()) return nullptr;
  const lockstep::Asset* asset = frame->Assets().Find(stage->Terrain.Id);
  const auto* terrain = frame->Assets().Get<sim::TerrainSettings>(stage->Terrain);
  if (asset == nullptr || terrain == nullptr) return nullptr;
  // A terrain named "Desert" becomes "desert", and an unnamed one "forest". The catalogue lookup
  // below uses the asset's path instead, so the name affects song names only.
  _terrainName = terrain->Name.empty() ? "forest" : Lower(terrain->Name);
  return catalogue.TerrainMusic(asset->Path);
}

void StageMusicSystem::ConfigureSoundManager(const sim::Frame* frame) {
  // Set before anything can return early, so a setup that finds no settings or no mixer is not
  // repeated every frame; ReloadPlaylist asks for another try.
  _init = true;
  _currentPhase = sim::EStagePhaseType::PreBattle;
  const bool menuScene = IsMenuScene();
  if (menuScene) _terrainName = "start";
  const SoundGroupTemplates& catalogue = SoundGroupTemplates::Global();
  for (const std::string& name : menuSoundGroups.empty() ? catalogue.MenuTemplates() : menuSoundGroups) {
    catalogue.Instantiate(name, _debugParent);
  }
  engine::AudioMixer::Playlist playlist{playlistName, {}};
  const auto* settings = FindAudioSettings(menuScene, frame);
  if (settings == nullptr) {
    backend::AnalyticsBridge::LogError("AudioSettings not found");
  } else {
    for (const auto& entry : *settings) {
      // Entries of the same phase get the same song name and differ in clip, loop, pitch and
      // volume.
      playlist.songs.push_back({SongName(static_cast<sim::EStagePhaseType>(entry.Type)), entry.Clip, entry.Loop, entry.Pitch, entry.Volume});
    }
  }
  engine::AudioMixer* mixer = SoundManager::Mixer();
  if (mixer == nullptr) return;
  // Clearing comes first so that it cannot remove the playlist registered next. Registration must
  // in turn precede StartPlaylist, which refers to it by name.
  mixer->ClearPlaylists();
  mixer->RegisterPlaylist(std::move(playlist));
  mixer->StartPlaylist(playlistName);
  PlayPhaseSong();
}

// Without a playlist or a song for the phase it returns early and requests no change, so what is
// playing is left as it is.
void StageMusicSystem::PlayPhaseSong() {
  const engine::AudioMixer* mixer = SoundManager::Mixer();
  const engine::AudioMixer::Playlist* playlist = mixer != nullptr ? mixer->FindPlaylist(playlistName) : nullptr;
  if (playlist == nullptr) return;
  const std::string wanted = SongName(_currentPhase);
  _tmpSongList.clear();
  for (const auto& song : playlist->songs) {
    // Matches anywhere in the name. The underscore before the phase keeps phases apart:
    // "terrain_forest_battle" does not occur in "terrain_forest_prebattle".
    if (song.name.find(wanted) != std::string::npos) _tmpSongList.push_back(song.name);
  }
  if (_tmpSongList.empty()) return;
  // The result is used directly as an index, so it has to stay below the list's size; the empty
  // list was ruled out above.
  const int pick = engine::Engine::Get().GetRandom().Range(0, static_cast<int>(_tmpSongList.size()));
  SoundManagerPlaylistHandler::PlaySong(_tmpSongList[static_cast<std::size_t>(pick)]);
}

}  // namespace client
