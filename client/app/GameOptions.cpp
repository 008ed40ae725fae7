#include "client/app/GameOptions.h"

#include "client/shell/Signals.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

std::string& GameOptions::Folder() {
  static std::string folder;
  return folder;
}

void GameOptions::Load() {
  music_ = 1.0f;
  sounds_ = 1.0f;
  std::filesystem::path folder = Folder();
  if (folder.empty()) {
    engine::Engine* e = engine::Engine::Current();
    folder = e != nullptr ? e->GetDevice().persistentDataPath : ".";
  }
  file_ = std::make_unique<KeyValueFile>(folder / FileName);
  if (!file_->Open()) engine::Logger::LogError("GameOptions: the options file cannot be read; the levels stay at 1.0");
  music_ = file_->GetFloat(MusicVolumeKey, music_);
  sounds_ = file_->GetFloat(SoundsVolumeKey, sounds_);
  Signals::GameOptionsChanged.Emit();
}

void GameOptions::Save() {
  if (!file_) return;
  file_->SetFloat(MusicVolumeKey, music_);
  file_->SetFloat(SoundsVolumeKey, sounds_);
  file_->Save();
}

void GameOptions::Reset() {
  if (file_) {
    file_->Clear();
    file_->Save();
  }
  music_ = 1.0f;
  sounds_ = 1.0f;
  Signals::GameOptionsChanged.Emit();
}

void GameOptions::LoadDefaultValues() {
  music_ = 1.0f;
  sounds_ = 1.0f;
}

float GameOptions::MusicVolume() { return music_; }
float GameOptions::SoundsVolume() { return sounds_; }

void GameOptions::SetMusicVolume(float value) {
  if (value == music_) return;
  music_ = value;
  Signals::GameOptionsChanged.Emit();
}

void GameOptions::SetSoundsVolume(float value) {
  if (value == sounds_) return;
  sounds_ = value;
  Signals::GameOptionsChanged.Emit();
}

void GameOptions::Unload() {
  file_.reset();
  LoadDefaultValues();
}

}  // namespace client
