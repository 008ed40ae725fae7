#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/shell/Singleton.h"
#include "platform/engine/ContentCatalog.h"

namespace client {

// Loads single assets by address once and keeps them until the application quits.
class PersistentAssetLoader : public SingletonBehaviour<PersistentAssetLoader> {
 public:
  using Loaded = std::function<void(const nlohmann::json&)>;

  // A finished load of the address answers at once; otherwise a new load starts and replaces
  // the stored one, which is released. A failed load is logged and onLoaded is not called.
  void LoadAssetAsync(const std::string& address, Loaded onLoaded = {});
  void ReleaseAll();
  [[nodiscard]] std::size_t LoadedCount() const { return _loadedAssets.size(); }


 protected:
  // Marks the object to survive scene loads.
  void OnInit() override;
  void Update() override;
  void OnApplicationQuit() override { ReleaseAll(); }
  void OnDestroy() override { ReleaseAll(); }

 private:
  struct Waiting {
    std::shared_ptr<engine::ContentOperation> load;
    std::string address;
    Loaded onLoaded;
  };
  std::map<std::string, std::shared_ptr<engine::ContentOperation>> _loadedAssets;
  std::vector<Waiting> _waiting;
  // Loads replaced while running, released when they complete.
  std::vector<std::shared_ptr<engine::ContentOperation>> _replaced;
};

}  // namespace client
