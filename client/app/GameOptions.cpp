/*
 * Holds the two volume levels in static memory, where the getters read them and the setters change
 * them. The file gets new levels only through Save, which needs a Load before it because only Load
 * opens the file.
 */
#include "client/app/GameOptions.h"

#include <cmath>

#include "client/shell/Signals.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

// A NaN read from the file becomes 1.0 here; kept as a level, it would differ from itself in the
// setters' comparison and announce a change on every call.
float GameOptions::StoredLevel(const char* key) {
  const float level = file_ ? file_->GetFloat(key, 1.0f) : 1.0f;
  return std::isfinite(level) ? level : 1.0f;
}

void GameOptions::Load() {
  music_ = 1.0f;
  sounds_ = 1.0f;
  file_ = backend::DictionaryFile::Load(FileName, true);
  if (!file_) engine::Logger::LogError("GameOptions: the options file cannot be used; the levels stay at 1.0");
  music_ = StoredLevel(MusicVolumeKey);
  sounds_ = StoredLevel(SoundsVolumeKey);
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
  // Setting the current level again emits nothing, so a listener may write back the value it has
  // just read.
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
