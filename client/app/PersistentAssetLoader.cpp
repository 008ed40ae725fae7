/*
 * Starts loads through the content catalog, polls them in Update and holds the finished ones for
 * later requests. Each callback waits in its own entry together with its load, so replacing the
 * stored load of an address does not lose the earlier caller's answer.
 */
#include "client/app/PersistentAssetLoader.h"

#include "client/app/ContentDownloadTool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

void PersistentAssetLoader::OnInit() { engine::Engine::Get().DontDestroyOnLoad(Owner()); }

void PersistentAssetLoader::LoadAssetAsync(const std::string& address, Loaded onLoaded) {
  engine::ContentCatalog* content = ContentDownloadTool::Catalog();
  // A succeeded load calls back before this method returns, even when there is no catalog.
  if (auto it = _loadedAssets.find(address); it != _loadedAssets.end() && it->second->status == engine::ContentOperation::Status::Succeeded) {
    if (onLoaded) onLoaded(it->second->asset);
    return;
  }
  if (content == nullptr) {
    engine::Logger::LogError("Failed to load asset at address: " + address);
    return;
  }
  auto load = content->LoadAssetAsync(address);
  // The replaced load is released once, now or when it completes.
  if (auto it = _loadedAssets.find(address); it != _loadedAssets.end()) {
    auto replaced = it->second;
    // A load still running has a waiting entry that needs its asset, so its release is left to
    // Update.
    if (replaced->IsDone()) content->Release(replaced);
    else _replaced.push_back(replaced);
  }
  _loadedAssets[address] = load;
  _waiting.push_back({load, address, std::move(onLoaded)});
}

void PersistentAssetLoader::Update() {
  engine::ContentCatalog* content = ContentDownloadTool::Catalog();
  for (std::size_t i = 0; i < _waiting.size();) {
    Waiting& w = _waiting[i];
    if (!w.load->IsDone()) {
      ++i;
      continue;
    }
    // The entry is moved out and erased before the callback runs, because the callback may request
    // another asset and grow _waiting, which would invalidate the reference. The index stays, as
    // the next entry has moved into its place.
    Waiting done = std::move(w);
    _waiting.erase(_waiting.begin() + static_cast<std::ptrdiff_t>(i));
    if (done.load->status == engine::ContentOperation::Status::Succeeded) {
      if (done.onLoaded) done.onLoaded(done.load->asset);
    } else {
      engine::Logger::LogError("Failed to load asset at address: " + done.address);
    }
  }
  // Runs after the callbacks above, so a replaced load has delivered its asset before it is
  // released.
  std::erase_if(_replaced, [content](const std::shared_ptr<engine::ContentOperation>& op) {
    if (!op->IsDone()) return false;
    if (content != nullptr) content->Release(op);
    return true;
  });
}

void PersistentAssetLoader::ReleaseAll() {
  engine::ContentCatalog* content = ContentDownloadTool::Catalog();
  if (content != nullptr) {
    for (auto& [address, op] : _loadedAssets) content->Release(op);
    for (auto& op : _replaced) content->Release(op);
  }
  _loadedAssets.clear();
  _replaced.clear();
  // Dropping the waiting entries means that the callbacks of unfinished loads are not called any
  // more.
  _waiting.clear();
}

}  // namespace client
