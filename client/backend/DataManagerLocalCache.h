#pragma once

#include <string>

#include "client/backend/DataCache.h"

namespace backend {

// The four static catalogues (card requirement configuration, card catalogue, trophy road,
// experience road) kept between runs in the save game's local catalogue file, under the version
// key of the admin settings they were fetched with.
class DataManagerLocalCache {
 public:
  // The build environment's name, the first part of the version key. The application sets it
  // from its version settings (which live above this layer); empty by default, as shipped.
  static std::string& Environment();

  [[nodiscard]] static DataCache& Cache();
  // Environment() followed by the cached admin settings' version; absent parts count as empty.
  [[nodiscard]] static std::string GetVersion();
  // Whether the version key differs from the one the save game remembers.
  [[nodiscard]] static bool CheckIsNewVersion();
  // Reads the file; when it was read and its version is the current key, installs the four
  // catalogues into their managers.
  static void LoadLocalData();
  // Under a new version key: writes the catalogues the managers hold now (no missions) and
  // resets the rate-us count, whether or not the write succeeded.
  static void SaveLocalData();
};

}  // namespace backend
