/*
 * Joins the widgets and the options view to the application at engine load. Sound requests from
 * widgets go to the sound player, and the options view reads and changes its levels through one
 * static object that passes them to GameOptions and the running game's audio controller.
 */
#include "client/app/EngineLoad.h"

#include "client/app/Game.h"
#include "client/app/GameOptions.h"
#include "client/match/SoundHelpers.h"
#include "client/match/StageMusicSystem.h"
#include "client/shell/MainThreadDispatcher.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {

void PlayUiSound(const std::string& name) { (void)UtilsAudio::PlaySound(name); }

StageMusicSystem* AudioController() {
  Game* game = Game::Instance();
  return game == nullptr ? nullptr : game->AudioController();
}

}  // namespace

GameSoundOptions& GameSoundOptions::Instance() {
  static GameSoundOptions options;
  return options;
}

float GameSoundOptions::MusicVolume() const { return GameOptions::MusicVolume(); }
float GameSoundOptions::SoundsVolume() const { return GameOptions::SoundsVolume(); }

void GameSoundOptions::SetMusicVolume(float level) {
  // With no game or controller yet, the level is still stored below and just not applied.
  if (StageMusicSystem* audio = AudioController()) audio->SetMusicVolume(level);
  GameOptions::SetMusicVolume(level);
}

void GameSoundOptions::SetSoundsVolume(float level) {
  if (StageMusicSystem* audio = AudioController()) audio->SetSoundsVolume(level);
  GameOptions::SetSoundsVolume(level);
}

void GameSoundOptions::Save() { GameOptions::Save(); }

void OnEngineLoad(engine::Engine& engine) {
  MainThreadDispatcher::Install(engine);
  const auto play = Signal<const std::string&>::Bind(&PlayUiSound);
  // Removing an equal binding first keeps a repeated call from connecting twice, which would play
  // each widget sound double.
  UiSound::PlayRequested().Disconnect(play);
  UiSound::PlayRequested().Connect(play);
  UIViewOptions::SharedOptions = &GameSoundOptions::Instance();
}

}  // namespace client
