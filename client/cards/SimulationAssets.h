#pragma once

#include "platform/lockstep/AssetDatabase.h"

namespace client {

// The simulation's data assets as the client reads them outside a match (bot and stage set-up,
// card look-ups): installed once by the application after loading the content. Not owned.
struct SimulationAssets {
  // Null until installed.
  [[nodiscard]] static const lockstep::AssetDatabase* Get();
  static void Set(const lockstep::AssetDatabase* database);
};

}  // namespace client
