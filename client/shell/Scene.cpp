/*
 * Drives a scene from component registration through loading, initialisation and per-frame updates
 * to teardown. Initialize gathers components from the owner's hierarchy and, if no frontend turned
 * up there, from a separately loaded UI scene; it then loads data and initialises everything. The
 * state gates Activate and the normal update, and the three component lists are filled together on
 * registration and emptied together in Deinitialize.
 */
#include "client/shell/Scene.h"

#include "client/analytics/AnalyticsBridge.h"
#include "client/shell/ListPool.h"
#include "client/shell/UIFrontend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace client {

std::string Scene::SceneTypeName() const { return PlainTypeName(typeid(*this)); }

void Scene::WarnMissing(const std::string& typeName) const {
  engine::Logger::LogWarning("Requied component of type " + typeName + " not found in scene " + SceneTypeName());
}

engine::CancellationToken Scene::CancellationToken() const {
  return cancellation_ ? cancellation_->Token() : engine::CancellationToken();
}

void Scene::CollectSceneComponents(engine::SceneObject& root, std::vector<ISceneComponent*>& out) {
  root.GetComponentsInChildren(out, false);
}

void Scene::RegisterComponent(ISceneComponent& component) {
  registered_.push_back(&component);
  // A component with both update interfaces lands in all three lists.
  if (auto* u = dynamic_cast<IUpdatableSceneComponent*>(&component)) updatable_.push_back(u);
  if (auto* l = dynamic_cast<ILateUpdatableSceneComponent*>(&component)) lateUpdatable_.push_back(l);
}

void Scene::RegisterComponentsOf(engine::SceneObject& root) {
  auto list = Core::ListPool<ISceneComponent*>::Get(8);
  CollectSceneComponents(root, *list);
  // The frontend is registered first, so it initialises before every other component.
  if (frontend_ == nullptr) frontend_ = RegisterComponent<UIFrontend>(*list);
  // A subclass can take components out of the list here to register them earlier; those left
  // follow in collected order.
  OnRegisterComponents(*list);
  for (ISceneComponent* c : *list) RegisterComponent(*c);
  Core::ListPool<ISceneComponent*>::Return(std::move(list));
}

engine::Routine Scene::LoadData() { co_await engine::NextFrame{}; }

engine::Routine Scene::LoadUISceneRoutine() {
  auto& scenes = engine::Engine::Get().Scenes();
  auto load = scenes.LoadSceneAsync(UISceneName(), engine::LoadSceneMode::Additive);
  engine::WaitUntil loaded([&] { return load->IsDone(); });
  co_await &loaded;
  engine::EngineScene* uiScene = load->Scene();
  auto roots = Core::ListPool<engine::SceneObject*>::Get(4);
  uiScene->GetRootObjects(*roots);
  for (engine::SceneObject* root : *roots) {
    // Moves the root under this scene's owner before the UI scene is unloaded, so that it does not
    // go away with it.
    root->SetParent(Owner(), false);
    RegisterComponentsOf(*root);
  }
  Core::ListPool<engine::SceneObject*>::Return(std::move(roots));
  auto unload = scenes.UnloadSceneAsync(uiScene);
  engine::WaitUntil unloaded([&] { return unload->IsDone(); });
  co_await &unloaded;
}

engine::Routine Scene::Initialize() {
  AnalyticsBridge::EventSceneOpen(SceneTypeName());
  RegisterComponentsOf(*Owner());
  if (frontend_ == nullptr && !UISceneName().empty()) co_await LoadUISceneRoutine();
  if (cancellation_) cancellation_->Cancel();
  // Created before LoadData, so loading code can already obtain a live token.
  cancellation_ = std::make_unique<engine::CancellationTokenSource>();
  co_await LoadData();
  OnPreInitialize();
  // Indexing with a fresh size check lets a component register others while initialising; they are
  // appended and initialised in this same loop.
  for (std::size_t i = 0; i < registered_.size(); ++i) registered_[i]->Initialize(*this);
  OnInitialize();
  state_ = EState::Initialized;
}

// The switch to Active happens inside OnActivate, so an override must call the base or set the
// state itself for normal updates to begin.
void Scene::Activate() {
  if (state_ == EState::Initialized) OnActivate();
}

void Scene::Deactivate() {
  // Finished counts here too, so OnDeactivate still runs after FinishScene; a scene that was never
  // activated is marked finished without the hook.
  if (state_ == EState::Active || state_ == EState::Finished) {
    OnDeactivate();
  } else {
    state_ = EState::Finished;
  }
}

void Scene::Deinitialize() {
  if (cancellation_) {
    cancellation_->Cancel();
    cancellation_.reset();
  }
  for (std::size_t i = 0; i < registered_.size(); ++i) registered_[i]->Deinitialize();
  registered_.clear();
  updatable_.clear();
  lateUpdatable_.clear();
  frontend_ = nullptr;
  // Runs after the lists are cleared, so GetSceneComponent finds nothing from within this hook.
  OnDeinitialize();
}

void Scene::FinishScene() {
  if (state_ == EState::Active) state_ = EState::Finished;
}

void Scene::OnUpdate_Internal(SceneContext& context) {
  if (state_ != EState::Active) return;
  if (CanUpdateComponents(context)) {
    const std::size_t count = updatable_.size();
    // The count is fixed beforehand, so components added during the pass wait for the next frame;
    // the second test covers a list that shrinks meanwhile.
    for (std::size_t i = 0; i < count && i < updatable_.size(); ++i) updatable_[i]->OnUpdate(context);
  }
  // Tested again because a component may have finished the scene during its update.
  if (state_ == EState::Active) OnUpdate();
}

void Scene::OnLateUpdate_Internal(SceneContext& context) {
  // No state test: registered components get late updates while the scene initialises and
  // after it finished, until it deinitialises.
  if (!CanUpdateComponents(context)) return;
  const std::size_t count = lateUpdatable_.size();
  for (std::size_t i = 0; i < count && i < lateUpdatable_.size(); ++i) lateUpdatable_[i]->OnLateUpdate(context);
}

}  // namespace client
