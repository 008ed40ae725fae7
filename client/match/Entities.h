#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "client/match/Entity.h"
#include "client/shell/Scene.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/EntityViewUpdater.h"
#include "simulation/core/Frame.h"

namespace engine {
class PrefabLibrary;
class SceneObject;
}  // namespace engine

namespace client {

// The match's frames as the view updater reads them.
struct MatchViewSource {
  using Frame = sim::Frame;
  template <typename F>
  static void ForEachView(const Frame& frame, F&& visit) {
    frame.Entities().ForEach<sim::View>([&](lockstep::EntityHandle entity, const sim::View& view) { visit(entity, view.ViewAsset); });
  }
  static bool Exists(const Frame& frame, lockstep::EntityHandle entity) { return frame.Entities().Exists(entity); }
  // Every match frame loads its map first, into an empty entity table: slot s is entity s - 1 of
  // the first version.
  static lockstep::EntityHandle MapEntity(const Frame& /*frame*/, std::int32_t slot) { return {slot - 1, 1}; }
};

// The stage scene's entity view updater: pools the views per view asset, lets a destroyed entity's
// view linger and slide away before it goes back, updates the live views from the scene
// framework, announces every view created and destroyed (Signals), and knows the local player.
// Views are synchronised with the default session's predicted frame once per engine frame
// (LateUpdate), whether the scene is active or not; their components are updated only while it is.
class Entities : public engine::Component,
                 public lockstep::EntityViewUpdater<MatchViewSource>,
                 public IUpdatableSceneComponent,
                 public ILateUpdatableSceneComponent {
 public:
  // The template a view asset's views are made from; null when it has none.
  using TemplateSource = std::function<const engine::SceneObject*(lockstep::AssetId viewAsset)>;

  // This client's player index; -1 until set and after the stage scene ends.
  static inline std::int32_t LocalPlayer = -1;
  // This client's Player entity; none until set.
  static inline lockstep::EntityHandle LocalPlayerEntity = lockstep::EntityHandle::None;

  // Setting: where view templates come from (the application sets it); none makes no views.
  static TemplateSource& Templates();
  // The templates of the view assets in `assets`: each asset's prefab in `prefabs`. Both must
  // outlive the source.
  [[nodiscard]] static TemplateSource TemplatesFrom(const lockstep::AssetDatabase& assets, const engine::PrefabLibrary& prefabs);

  // The cached updater while it is alive; otherwise the first found in the loaded scenes, inactive
  // objects included, which is then cached.
  [[nodiscard]] static Entities* Instance();

  // Refused (false, nothing changes) when the index is not one of the default session's local
  // players or the predicted frame has no Player of it yet; else sets LocalPlayer and
  // LocalPlayerEntity and emits Signals::LocalPlayerChanged.
  bool SetLocalPlayer(std::int32_t index);

  void Initialize(Scene& scene) override;
  void Deinitialize() override;
  void OnUpdate(SceneContext& context) override;
  void OnLateUpdate(SceneContext& context) override;

  // Views made so far, pooled, lingering and live: the scene objects this updater instantiated.
  [[nodiscard]] std::int32_t InstantiatedCount() const { return instantiated_; }
  [[nodiscard]] std::size_t LingeringCount() const { return m_DelayedReturns.size(); }
  [[nodiscard]] std::size_t PooledCount(lockstep::AssetId viewAsset) const;

 protected:
  void LateUpdate() override;

  View* CreateViewInstance(lockstep::AssetId asset, const std::optional<lockstep::FixedVector3>& position,
                           const std::optional<lockstep::FixedQuaternion>& rotation) override;
  void DestroyViewInstance(View& view) override;
  void ActivateMapView(View& view, const std::optional<lockstep::FixedVector3>& position,
                       const std::optional<lockstep::FixedQuaternion>& rotation) override;
  void DisableMapView(View& view) override;

 private:
  // A destroyed entity's view on its way back to the pool.
  struct DelayedCacheReturn {
    Entity* Target;
    float Delay;  // seconds still to wait
    engine::Vector3 StartPosition;
  };

  void ReturnToPool(Entity& view);

  Scene* m_Scene = nullptr;
  std::map<std::uint64_t, std::vector<Entity*>> m_FreeInstances;
  // Records are values: the list keeps its capacity, so they are recycled without a spare stack.
  std::vector<DelayedCacheReturn> m_DelayedReturns;
  std::set<std::uint64_t> missingTemplates_;
  std::int32_t instantiated_ = 0;
  bool mapViewsAdded_ = false;
};

}  // namespace client
