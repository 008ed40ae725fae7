/*
 * Keeps one asset per non-zero id in an ordered map; a refused asset is destroyed with the
 * parameter that carried it.
 */
#include "platform/lockstep/AssetDatabase.h"

namespace lockstep {

bool AssetDatabase::Add(std::unique_ptr<Asset> asset) {
  if (asset == nullptr || asset->Id.Value == 0) return false;
  return assets_.try_emplace(asset->Id.Value, std::move(asset)).second;
}

const Asset* AssetDatabase::Find(AssetId id) const {
  auto it = assets_.find(id.Value);
  return it == assets_.end() ? nullptr : it->second.get();
}

}  // namespace lockstep
