/*
 * Keeps the views of a match: it makes or reuses them for simulation entities, places them, and
 * takes them back. LateUpdate hands the predicted frame to Synchronize, while OnUpdate and
 * OnLateUpdate drive the live views. Created views are pooled by view asset, and a view with a
 * destroy delay passes through m_DelayedReturns before it reaches its pool. Views placed in the
 * stage scene are switched on and off instead of pooled. The local player fields are shared state
 * that other classes read, and Deinitialize clears them.
 */
#include "client/match/Entities.h"

#include <algorithm>
#include <string>

#include "client/match/ViewLooks.h"
#include "client/shell/Signals.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/definitions/GeneratedAssets.h"

namespace client {

namespace {

engine::Vector3 ToEngine(const lockstep::FixedVector3& v) { return {v.X.ToFloat(), v.Y.ToFloat(), v.Z.ToFloat()}; }
engine::Quaternion ToEngine(const lockstep::FixedQuaternion& q) { return {q.X.ToFloat(), q.Y.ToFloat(), q.Z.ToFloat(), q.W.ToFloat()}; }

// Sets the object's world position and rotation when both are given.
void Place(engine::SceneObject& object, const std::optional<lockstep::FixedVector3>& position,
           const std::optional<lockstep::FixedQuaternion>& rotation) {
  if (!position || !rotation) return;
  object.SetPosition(ToEngine(*position));
  engine::Quaternion parent = object.Parent() != nullptr ? object.Parent()->Rotation() : engine::Quaternion{};
  // For a unit quaternion the conjugate is the inverse. Multiplying by it cancels the parent's
  // rotation, so the object ends up with the given rotation in world space.
  parent = {-parent.x, -parent.y, -parent.z, parent.w};
  object.localRotation = parent * ToEngine(*rotation);
}

engine::Ref<Entities>& Cached() {
  static engine::Ref<Entities> cached;
  return cached;
}

}  // namespace

Entities::TemplateSource& Entities::Templates() {
  static TemplateSource source;
  return source;
}

Entities::TemplateSource Entities::TemplatesFrom(const lockstep::AssetDatabase& assets, const engine::PrefabLibrary& prefabs) {
  // The returned function holds references, so the database and the library must outlive its use
  // as the template source.
  return [&assets, &prefabs](lockstep::AssetId viewAsset) -> const engine::SceneObject* {
    const auto* asset = assets.Get<sim::EntityViewAsset>(viewAsset);
    return asset != nullptr ? prefabs.Find(asset->Prefab) : nullptr;
  };
}

Entities* Entities::Instance() {
  // A cached reference that no longer resolves falls through to a new search, so a later match
  // finds its own object.
  if (Entities* cached = Cached().Get()) return cached;
  engine::Engine* engine = engine::Engine::Current();
  if (engine == nullptr) return nullptr;
  Entities* found = engine->FindObjectOfType<Entities>(true);
  Cached() = found;
  return found;
}

bool Entities::SetLocalPlayer(std::int32_t index) {
  const lockstep::RunningSession* session = lockstep::RunningSession::Default();
  if (session == nullptr) return false;
  const auto& local = session->LocalPlayers();
  // Only a player that this session runs locally may be chosen. The static fields change after all
  // checks have passed, so a failed call leaves the previous player in place.
  if (std::find(local.begin(), local.end(), index) == local.end()) return false;
  const sim::Frame* frame = session->PredictedFrame<sim::Frame>();
  if (frame == nullptr) return false;
  lockstep::EntityHandle found = lockstep::EntityHandle::None;
  frame->Entities().ForEach<sim::PlayerFields>([&](lockstep::EntityHandle entity, const sim::PlayerFields& player) {
    if (!found.IsValid() && player.PlayerRef.Index() == index) found = entity;
  });
  if (!found.IsValid()) return false;
  LocalPlayer = index;
  LocalPlayerEntity = found;
  Signals::LocalPlayerChanged.Emit(index, found);
  return true;
}

void Entities::Initialize(Scene& scene) {
  m_Scene = &scene;
  // The scan runs once per object, so a later Initialize only updates the scene pointer.
  if (mapViewsAdded_) return;
  mapViewsAdded_ = true;
  // The views placed in the stage scene itself, switched on while their map entity exists.
  std::vector<Entity*> placed;
  if (const engine::EngineScene* owner = scene.Owner() != nullptr ? scene.Owner()->Scene() : nullptr) {
    for (std::size_t i = 0; i < owner->RootCount(); ++i) owner->Root(i)->GetComponentsInChildren(placed, true);
  }
  for (Entity* view : placed) {
    if (view->MapSlot > 0 && !view->IsMapView()) AddMapView(*view, view->MapSlot);
  }
}

void Entities::Deinitialize() {
  // The match's look-ups of its assets' engine-side wrappers go with it.
  ViewAssets::Reset();
  // The -1 also makes the next OnUpdate with local players choose the first of them again.
  LocalPlayer = -1;
  LocalPlayerEntity = lockstep::EntityHandle::None;
}

void Entities::OnUpdate(SceneContext& context) {
  if (LocalPlayer == -1 && context.Session != nullptr && !context.Session->LocalPlayers().empty()) {
    SetLocalPlayer(context.Session->LocalPlayers().front());
  }
  const float dt = engine::Engine::Get().GetTime().DeltaTime();
  // Runs backwards because a finished record is replaced by the last one. With records 0 to 2,
  // ending 1 moves record 2 into its place, and 2 has already been counted down in this pass.
  for (std::size_t i = m_DelayedReturns.size(); i-- > 0;) {
    DelayedCacheReturn& record = m_DelayedReturns[i];
    record.Delay -= dt;
    // Taken before the record is overwritten below, since ReturnToPool still needs this view.
    Entity& view = *record.Target;
    if (record.Delay <= 0) {
      record = m_DelayedReturns.back();
      m_DelayedReturns.pop_back();
      ReturnToPool(view);
      continue;
    }
    // It stands still for DestroyMoveDelay seconds, then slides the whole offset by the end.
    const float span = view.DestroyDelay - view.DestroyMoveDelay;
    if (span > 0 && record.Delay <= span) {
      // With a delay of 3 and a move delay of 1 the span is 2: the view rests until 2 seconds
      // remain, and at 1 second left t is 0.5, half the offset.
      const float t = 1 - record.Delay / span;
      view.Owner()->SetPosition(record.StartPosition + view.DestroyMoveOffset * t);
    }
  }
  for (View* view : LiveViews()) static_cast<Entity*>(view)->Update_Internal(context);
}

void Entities::OnLateUpdate(SceneContext& context) {
  for (View* view : LiveViews()) static_cast<Entity*>(view)->LateUpdate_Internal(context);
}

std::size_t Entities::PooledCount(lockstep::AssetId viewAsset) const {
  const auto it = m_FreeInstances.find(viewAsset.Value);
  return it == m_FreeInstances.end() ? 0 : it->second.size();
}

void Entities::LateUpdate() {
  const lockstep::RunningSession* session = lockstep::RunningSession::Default();
  if (session == nullptr) return;
  if (const sim::Frame* frame = session->PredictedFrame<sim::Frame>()) Synchronize(*frame);
}

Entities::View* Entities::CreateViewInstance(lockstep::AssetId asset, const std::optional<lockstep::FixedVector3>& position,
                                             const std::optional<lockstep::FixedQuaternion>& rotation) {
  std::vector<Entity*>& free = m_FreeInstances[asset.Value];
  Entity* view = nullptr;
  if (free.empty()) {
    const engine::SceneObject* made = Templates() ? Templates()(asset) : nullptr;
    const Entity* shape = made != nullptr ? made->GetComponent<Entity>() : nullptr;
    if (shape == nullptr) {
      // The insert succeeds only the first time, so a missing template is logged once per asset
      // and not on each attempt.
      if (missingTemplates_.insert(asset.Value).second) {
        engine::Logger::LogError("Entities: no view template with an Entity for view asset " + std::to_string(asset.Value));
      }
      return nullptr;
    }
    engine::SceneObject* object = engine::Engine::Get().Instantiate(*made, Owner());
    view = object->GetComponent<Entity>();
    ++instantiated_;
    // A new instance is initialised once; one from the pool skips this and only goes through
    // Activate below.
    view->Initialize(m_Scene);
  } else {
    view = free.back();
    free.pop_back();
  }
  engine::SceneObject& object = *view->Owner();
  // A pooled view is still inactive here, so it does not appear at its old place first. Without
  // both a position and a rotation it keeps its last ones.
  Place(object, position, rotation);
  object.SetActive(true);
  view->Activate();
  Signals::EntityCreated.Emit(view);
  return view;
}

void Entities::DestroyViewInstance(View& view) {
  Entity& entity = static_cast<Entity&>(view);
  if (entity.DestroyDelay > 0) {
    // The view stays active during the delay, and its present position is kept as the start of the
    // slide.
    m_DelayedReturns.push_back({&entity, entity.DestroyDelay, entity.Owner()->Position()});
  } else {
    ReturnToPool(entity);
  }
  // Sent at once, even when the return to the pool is still to come.
  Signals::EntityDestroyed.Emit(&entity);
}

void Entities::ActivateMapView(View& view, const std::optional<lockstep::FixedVector3>& position,
                               const std::optional<lockstep::FixedQuaternion>& rotation) {
  Entity& entity = static_cast<Entity&>(view);
  Place(*entity.Owner(), position, rotation);
  entity.Owner()->SetActive(true);
  // Map views are initialised on each activation and deinitialised when disabled, unlike pooled
  // ones.
  entity.Initialize(m_Scene);
  Signals::EntityCreated.Emit(&entity);
}

void Entities::DisableMapView(View& view) {
  Entity& entity = static_cast<Entity&>(view);
  entity.Deinitialize();
  Signals::EntityDestroyed.Emit(&entity);
  entity.Owner()->SetActive(false);
}

void Entities::ReturnToPool(Entity& view) {
  // Filed under the view's own asset id, the key under which CreateViewInstance looks for a free
  // instance.
  m_FreeInstances[view.ViewAsset().Value].push_back(&view);
  view.Deactivate();
  view.Owner()->SetActive(false);
}

}  // namespace client
