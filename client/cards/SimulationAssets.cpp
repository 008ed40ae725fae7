/*
 * Keeps one process-wide database pointer in a function-local static; Set replaces it, and Get
 * returns the current one.
 */
#include "client/cards/SimulationAssets.h"

namespace client {

namespace {
const lockstep::AssetDatabase*& Installed() {
  static const lockstep::AssetDatabase* database = nullptr;
  return database;
}
}  // namespace

const lockstep::AssetDatabase* SimulationAssets::Get() { return Installed(); }
void SimulationAssets::Set(const lockstep::AssetDatabase* database) { Installed() = database; }

}  // namespace client
