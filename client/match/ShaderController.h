#pragma once

#include <deque>
#include <string>

#include "client/match/ShaderAnimator.h"
#include "client/match/ShaderLogic.h"
#include "client/shell/SceneObjectPool.h"
#include "platform/engine/Object.h"

namespace client {

// The pool and driver of one view's shader effects: an animator adds it to its own object and
// passes itself to every call. Instances are pooled per template object and kept under the
// controller's object; an effect stays in the animator's list while it fades out and leaves it,
// back to its pool, when it completes.
class ShaderController : public engine::Component {
 public:
  ShaderController();

  // False when an unfinished effect of the list has the template's id (a finishing one may be
  // replaced while it fades out).
  [[nodiscard]] static bool CheckShouldAdd(const ShaderLogic& templateLogic, const ShaderList& list);

  // An instance of the template from its pool, appended to the animator's list, initialised and
  // handed to the animator's MakeEffect. None, and nothing taken, for no animator, no template or
  // a template without a ShaderLogic.
  ShaderLogic* AddShader(IShaderAnimator* animator, const engine::SceneObject* templateObject, bool applyToSubunits);
  // Finishes the first unfinished effect of the list named like the given one (and marks it
  // finished); nothing for none.
  void RemoveShader(IShaderAnimator* animator, const ShaderLogic* shader);
  // The completion callback of every effect: takes it out of its animator's list (after the
  // animator's ReleaseEffect) and back to its template's pool, or destroys it without one.
  void OnShaderCompleted(ShaderLogic& instance);
  // One update of every effect of the list, in order; an effect that completes during the walk
  // does not make the next one miss its update.
  void ShadersUpdate(IShaderAnimator* animator);
  void DestroyShader(ShaderLogic& instance);
  // Destroys every effect of the animator on the view (or under it) and empties its list.
  void OnEntityRemoved(engine::SceneObject* view);
  void OnAddedToWorld(engine::SceneObject* view) { OnEntityRemoved(view); }

  // The animator's own operations, which it forwards here.
  // Adds the template's effect unless an unfinished one of its id runs; whether one was added.
  bool TryAddShader(IShaderAnimator& animator, const engine::SceneObject* templateObject, bool applyToSubunits = false);
  // Asks the animator to remove every unfinished effect of the template's id, marks each
  // finished, and forces the next alpha after every element. The effects stay listed until they
  // complete. Whether any matched.
  bool TryRemoveShader(IShaderAnimator& animator, const engine::SceneObject* templateObject);
  // Removes every effect and completes each in this call (the view is being let go): the list is
  // empty afterwards and every instance is back in its pool.
  void RemoveAllShaders(IShaderAnimator& animator);

  // The first unfinished effect of the list whose object has that name; none without one.
  [[nodiscard]] static ShaderLogic* GetShaderByName(const ShaderList& list, const std::string& name);
  [[nodiscard]] SceneObjectPoolDictionary& Pools() { return _shadersPool; }

 protected:
  void OnDestroy() override;

 private:
  // A reused copy of a list, walked while completions edit the list itself.
  ShaderList& CopyOf(const ShaderList& list);
  void ReleaseCopy(ShaderList& copy);
  [[nodiscard]] ShaderLogic::CompletedCallback Completion();

  SceneObjectPoolDictionary _shadersPool;
  // Stable under growth: a nested walk takes the next list while an outer one is in use.
  std::deque<ShaderList> _toRemove;
  std::size_t copiesInUse_ = 0;
};

}  // namespace client
