#pragma once

#include <memory>
#include <string>

#include "client/app/KeyValueFile.h"

namespace client {

// The player's music and sound-effects levels for the run, kept in the file "GameOptions" of
// the persistent folder. Every change is announced through Signals::GameOptionsChanged.
class GameOptions {
 public:
  static constexpr const char* FileName = "GameOptions";
  static constexpr const char* MusicVolumeKey = "MusicVolume";
  static constexpr const char* SoundsVolumeKey = "SoundsVolume";

  // The folder of the options file; empty: the device's persistent folder.
  static std::string& Folder();

  // Both levels to 1.0, then the file's values (missing keys keep 1.0); creates an empty file
  // when there is none; announces the change.
  static void Load();
  // Writes both levels; before Load it does nothing.
  static void Save();
  // Empties and saves the file, both levels to 1.0, announces the change.
  static void Reset();
  // Both levels to 1.0, silently, file untouched.
  static void LoadDefaultValues();

  [[nodiscard]] static float MusicVolume();
  [[nodiscard]] static float SoundsVolume();
  // A different value (exact comparison) is stored and announced; the file is not written.
  static void SetMusicVolume(float value);
  static void SetSoundsVolume(float value);

  // Forgets the open file and sets both levels to 1.0, as at process start (tests).
  static void Unload();

 private:
  static inline std::unique_ptr<KeyValueFile> file_;
  static inline float music_ = 1.0f;
  static inline float sounds_ = 1.0f;
};

}  // namespace client
