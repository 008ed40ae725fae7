// The units' view factories and parent links: they need only the units' own records.

#include "simulation/units/UnitFactories.h"

#include "simulation/core/Frame.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// The link is stored on the child. An existing Parent is initialised again instead of a second one
// being added, so a child has one parent at a time.
void AddChild(Frame& frame, lockstep::EntityHandle parentEntity, lockstep::EntityHandle childEntity, EAttachPoint attachPoint,
              ChildLinkOptions options) {
  frame.Entities().AddOrGet<Parent>(childEntity).Initialize(frame, parentEntity, childEntity, attachPoint, options);
}

void DestroyChildrenNonDynamic(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  if (auto* children = store.TryGet<Children>(entity)) children->DestroyChildrenNonDynamic(frame);
}

lockstep::EntityHandle CreateView(Frame& frame, const ViewSettings& view, lockstep::EntityHandle target,
                                  lockstep::EntityPrototypeRef defaultPrototype) {
  auto& store = frame.Entities();
  // May be null; the view then comes from the default prototype and gets no Animator here.
  const AnimationSettings* animation = AnimationSettingsExtensions::GetAnimation(frame, view.Animations, target);
  // True only with a non-null animation, which the uses of ownPrototype below rely on.
  const bool ownPrototype = animation != nullptr && HasFlag(animation->Type, AnimationSettingsType::Prototype);
  const lockstep::EntityHandle entity = definitions::CreateEntity(frame, ownPrototype ? animation->EntityPrototype : defaultPrototype,
                                                           lockstep::FixedVector3{});
  // The animation's duration replaces the particle's custom lifetime only when the entity came
  // from the animation's own prototype, and a particle that declares its own custom lifetime keeps
  // it.
  if (ownPrototype && animation->FxDuration.Raw > 0) {
    if (auto* particle = store.TryGet<Particle>(entity); particle != nullptr && !particle->HasCustomTTLAfterProjectileArrives) {
      particle->CustomTTLAfterProjectileArrives = animation->FxDuration;
    }
  }
  // Type is a set of flags, so one animation can supply both the prototype above and the Animator
  // here.
  if (animation != nullptr && HasFlag(animation->Type, AnimationSettingsType::Swf)) {
    store.AddOrGet<Animator>(entity).Initialize(frame, entity, *animation);
  }
  return entity;
}

lockstep::EntityHandle CreateEntity(Frame& frame, const ViewSettings& view, lockstep::FixedVector3 position,
                                    lockstep::EntityHandle target, lockstep::EntityPrototypeRef defaultPrototype) {
  auto& store = frame.Entities();
  const lockstep::EntityHandle entity = CreateView(frame, view, target, defaultPrototype);
  // CreateView places the entity at a default vector, so the real position is written afterwards;
  // a prototype without a transform gets one.
  store.AddOrGet<VeyTransform>(entity).Position = position;
  return entity;
}

lockstep::EntityHandle CreateProjectile(Frame& frame, const ViewSettings& view, lockstep::EntityHandle target,
                                        lockstep::FixedVector3 position, std::uint8_t variation) {
  const lockstep::EntityHandle entity = CreateEntity(frame, view, position, target, definitions::GenericProjectile(frame));
  // The Animator may come from CreateView or from the prototype, so it is looked up on the
  // finished entity. Without one the variation has no effect.
  if (auto* animator = frame.Entities().TryGet<Animator>(entity)) animator->PlayIdleLooped(frame, variation);
  return entity;
}

}  // namespace sim
