#include "client/match/ShaderController.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace client {

namespace {

bool Listed(const ShaderList& list, const ShaderLogic* effect) { return std::find(list.begin(), list.end(), effect) != list.end(); }

}  // namespace

ShaderController::ShaderController() {
  _shadersPool.poolOptions = SceneObjectPool::IgnoreTemplatePoolable | SceneObjectPool::AddPoolableBehaviour;
}

void ShaderController::OnDestroy() { _shadersPool.Clear(true); }

ShaderList& ShaderController::CopyOf(const ShaderList& list) {
  if (copiesInUse_ == _toRemove.size()) _toRemove.emplace_back();
  ShaderList& copy = _toRemove[copiesInUse_++];
  copy.assign(list.begin(), list.end());
  return copy;
}

void ShaderController::ReleaseCopy(ShaderList& copy) {
  copy.clear();
  --copiesInUse_;
}

ShaderLogic::CompletedCallback ShaderController::Completion() {
  return [this](ShaderLogic& instance) { OnShaderCompleted(instance); };
}

bool ShaderController::CheckShouldAdd(const ShaderLogic& templateLogic, const ShaderList& list) {
  return std::none_of(list.begin(), list.end(), [&](const ShaderLogic* effect) {
    return effect != nullptr && !effect->IsFinished() && effect->_ID == templateLogic._ID;
  });
}

ShaderLogic* ShaderController::GetShaderByName(const ShaderList& list, const std::string& name) {
  for (ShaderLogic* effect : list) {
    if (effect != nullptr && !effect->IsFinished() && effect->Owner()->Name() == name) return effect;
  }
  return nullptr;
}

ShaderLogic* ShaderController::AddShader(IShaderAnimator* animator, const engine::SceneObject* templateObject, bool applyToSubunits) {
  if (animator == nullptr || templateObject == nullptr) return nullptr;
  // Checked on the template, so a template that could never run takes nothing from a pool.
  if (templateObject->GetComponent<ShaderLogic>() == nullptr) return nullptr;
  engine::SceneObject* object = _shadersPool.Get(templateObject);
  auto* instance = object->GetComponent<ShaderLogic>();
  if (instance == nullptr) {
    _shadersPool.Put(templateObject, object);
    return nullptr;
  }
  instance->SetTemplate(templateObject);
  // Set on a new instance only: names are the look-up key of RemoveShader, and a pooled
  // instance keeps its own.
  if (object->Name() != templateObject->Name()) object->SetName(templateObject->Name());
  if (instance->PoolingKey() != templateObject->Name()) instance->SetPoolingKey(templateObject->Name());
  // Kept under the view, so the effects live and go with the view that pools them.
  if (object->Parent() != Owner()) object->SetParent(Owner(), false);
  animator->Shaders().push_back(instance);
  instance->Init(animator, applyToSubunits);
  animator->MakeEffect(*instance);
  return instance;
}

void ShaderController::RemoveShader(IShaderAnimator* animator, const ShaderLogic* shader) {
  if (animator == nullptr || shader == nullptr) return;
  ShaderLogic* found = GetShaderByName(animator->Shaders(), shader->Owner()->Name());
  if (found == nullptr) return;
  // Marked first: an effect finished without the mark would never run its end fade.
  found->SetFinished(true);
  found->Finish(Completion());
}

void ShaderController::OnShaderCompleted(ShaderLogic& instance) {
  if (IShaderAnimator* animator = instance.GetAnimator()) {
    animator->ReleaseEffect(instance);
    ShaderList& list = animator->Shaders();
    if (auto it = std::find(list.begin(), list.end(), &instance); it != list.end()) list.erase(it);
  }
  if (!_shadersPool.Put(instance.Template(), instance.Owner())) DestroyShader(instance);
}

void ShaderController::ShadersUpdate(IShaderAnimator* animator) {
  if (animator == nullptr) return;
  ShaderList& list = animator->Shaders();
  for (std::size_t i = 0; i < list.size();) {
    ShaderLogic* effect = list[i];
    if (effect != nullptr) effect->UpdateShader(animator);
    // A completed effect has left the list; the next one now stands at i.
    if (i < list.size() && list[i] == effect) ++i;
  }
}

void ShaderController::DestroyShader(ShaderLogic& instance) { engine::Engine::Get().Destroy(instance.Owner()); }

void ShaderController::OnEntityRemoved(engine::SceneObject* view) {
  if (view == nullptr) return;
  auto* animator = view->GetComponentInChildren<IShaderAnimator>(true);
  if (animator == nullptr) return;
  ShaderList& list = animator->Shaders();
  for (ShaderLogic* effect : list) {
    if (effect != nullptr) DestroyShader(*effect);
  }
  list.clear();
}

bool ShaderController::TryAddShader(IShaderAnimator& animator, const engine::SceneObject* templateObject, bool applyToSubunits) {
  if (templateObject == nullptr) return false;
  const auto* templateLogic = templateObject->GetComponent<ShaderLogic>();
  if (templateLogic == nullptr || !CheckShouldAdd(*templateLogic, animator.Shaders())) return false;
  return AddShader(&animator, templateObject, applyToSubunits) != nullptr;
}

namespace {
// Gives a walked copy back even when a callback throws.
template <typename Release>
struct CopyLease {
  Release release;
  ~CopyLease() { release(); }
};
template <typename Release>
CopyLease(Release) -> CopyLease<Release>;
}  // namespace

bool ShaderController::TryRemoveShader(IShaderAnimator& animator, const engine::SceneObject* templateObject) {
  if (templateObject == nullptr) return false;
  const auto* templateLogic = templateObject->GetComponent<ShaderLogic>();
  if (templateLogic == nullptr) return false;
  // Walks a copy: an effect without an end fade completes, and leaves the list, in this call.
  ShaderList& effects = CopyOf(animator.Shaders());
  const CopyLease lease{[this, &effects] { ReleaseCopy(effects); }};
  bool matched = false;
  for (ShaderLogic* effect : effects) {
    if (effect != nullptr && effect->_ID == templateLogic->_ID && !effect->IsFinished()) {
      animator.RemoveShader(*effect);
      // An animator that did not forward the removal: the effect still fades out and goes back.
      if (!effect->IsFinished()) {
        effect->SetFinished(true);
        effect->Finish(Completion());
      }
      matched = true;
    }
    animator.ResetAlpha();
  }
  return matched;
}

void ShaderController::RemoveAllShaders(IShaderAnimator& animator) {
  ShaderList& effects = CopyOf(animator.Shaders());
  const CopyLease lease{[this, &effects] { ReleaseCopy(effects); }};
  ShaderList& list = animator.Shaders();
  for (ShaderLogic* effect : effects) {
    if (effect == nullptr) continue;
    if (!effect->IsFinished()) animator.RemoveShader(*effect);
    if (!Listed(list, effect)) continue;
    if (!effect->HasCompletionCallback()) {
      effect->SetFinished(true);
      effect->Finish(Completion());
    }
    if (Listed(list, effect)) effect->CompleteNow();
  }
  list.clear();
}

}  // namespace client
