/*
 * Fades the alpha of an object's graphics and sprites through the engine's tween manager. A
 * registry records which tween ids belong to which object, so tweens can be stopped or queried by
 * object. Every public call prunes the registry first, leaving only active tweens of the current
 * manager.
 */
#include "platform/engine/ObjectTweens.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"

namespace engine {

namespace {

// The running tween of one object; a looping one moves to a new id at every leg.
struct Running {
  // Used only to compare addresses, never to reach the object, which may be gone.
  const SceneObject* object = nullptr;
  TweenManager* manager = nullptr;
  std::shared_ptr<int> id;
};

std::vector<Running>& Registry() {
  static std::vector<Running> running;
  return running;
}

// Forgets finished tweens and those of another engine's manager.
void Prune(TweenManager& current) {
  // The manager is compared first, because an id means something only to the manager that issued
  // it.
  std::erase_if(Registry(), [&](const Running& r) { return r.manager != &current || !current.IsActive(*r.id); });
}

// Touches the object's own components, not its children's, and leaves red, green and blue alone.
void SetAlpha(SceneObject& object, float alpha) {
  std::vector<Graphic*> graphics;
  object.GetComponents(graphics);
  for (Graphic* graphic : graphics) graphic->color.a = alpha;
  std::vector<SpriteRenderer*> sprites;
  object.GetComponents(sprites);
  for (SpriteRenderer* sprite : sprites) sprite->color.a = alpha;
}

int StartLeg(TweenManager& tweens, const Ref<SceneObject>& target, float from, float to, float duration, Ease ease,
             std::function<void()> onComplete) {
  // The callback holds a weak reference, so a step that comes after the object is destroyed does
  // nothing.
  Tween& tween = tweens.To(from, to, duration, [target](float value) {
    if (SceneObject* object = target.Get()) SetAlpha(*object, value);
  });
  tween.SetEase(ease);
  if (onComplete) tween.OnComplete(std::move(onComplete));
  return tween.Id();
}

// The completion callback of a looping tween. Its id is the same shared integer as in the registry
// entry, so storing a new leg's id there lets Kill and IsTweening follow the loop.
struct YoyoLeg {
  Ref<SceneObject> target;
  TweenManager* manager;
  std::shared_ptr<int> id;
  float from, to, duration;
  Ease ease;
  void operator()() const {
    // With the object destroyed no further leg starts, which ends the loop.
    if (target.Get() == nullptr) return;
    YoyoLeg back = *this;
    std::swap(back.from, back.to);
    *id = StartLeg(*manager, target, back.from, back.to, duration, ease, back);
  }
};

}  // namespace

// Does not stop fades already running on the object; call Kill first when the new one should
// replace them.
int ObjectTweens::Alpha(SceneObject& object, float from, float to, float duration, Ease ease, std::function<void()> onComplete) {
  TweenManager& tweens = Engine::Get().Tweens();
  Prune(tweens);
  const int id = StartLeg(tweens, Ref<SceneObject>(&object), from, to, duration, ease, std::move(onComplete));
  Registry().push_back({&object, &tweens, std::make_shared<int>(id)});
  return id;
}

void ObjectTweens::AlphaYoyo(SceneObject& object, float from, float to, float duration, Ease ease) {
  TweenManager& tweens = Engine::Get().Tweens();
  Prune(tweens);
  // Created before the first leg because the callback needs the shared integer before the leg's id
  // is known.
  auto id = std::make_shared<int>(0);
  // The first leg's completion starts the way back, whose completion starts the next leg.
  YoyoLeg next{Ref<SceneObject>(&object), &tweens, id, to, from, duration, ease};
  *id = StartLeg(tweens, next.target, from, to, duration, ease, next);
  Registry().push_back({&object, &tweens, id});
}

// Returns how many tweens were stopped. The second prune drops their entries.
int ObjectTweens::Kill(const SceneObject& object) {
  TweenManager& tweens = Engine::Get().Tweens();
  Prune(tweens);
  int killed = 0;
  for (const Running& r : Registry()) {
    if (r.object == &object && tweens.Kill(*r.id)) ++killed;
  }
  Prune(tweens);
  return killed;
}

bool ObjectTweens::IsTweening(const SceneObject& object) {
  TweenManager& tweens = Engine::Get().Tweens();
  Prune(tweens);
  // After the prune, an entry for this address means a tween is still active.
  return std::ranges::any_of(Registry(), [&](const Running& r) { return r.object == &object; });
}

}  // namespace engine
