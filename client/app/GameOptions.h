#pragma once

#include <optional>
#include <string>

#include "client/backend/DictionaryFile.h"

namespace client {

// The player's music and sound-effects levels for the run, kept as floats in the enciphered
// key/value file "GameOptions" of the persistent folder. Every change is announced through
// Signals::GameOptionsChanged.
class GameOptions {
 public:
  static constexpr const char* FileName = "GameOptions";
  static constexpr const char* MusicVolumeKey = "MusicVolume";
  static constexpr const char* SoundsVolumeKey = "SoundsVolume";

  // Both levels to 1.0, then the file's values (missing, non-float or non-finite ones keep 1.0);
  // creates an empty file when there is none; announces the change.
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
  static float StoredLevel(const char* key);
  static inline std::optional<backend::DictionaryFile> file_;
  static inline float music_ = 1.0f;
  static inline float sounds_ = 1.0f;
};

}  // namespace client
