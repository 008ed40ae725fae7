/*
 * Gives view tests a simulation frame without systems, so the simulation state holds just what the
 * test writes, with the real view updater running over it. A test spawns entities, chooses its
 * side with PlayAs, edits their components, calls ShowFrame and then inspects the scene objects
 * through the accessors. The look table, view assets, template source and local player are
 * process-wide; the constructor prepares the first three, PlayAs sets the last, and the destructor
 * resets them.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/match/Animators.h"
#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "client/match/EntityBindings.h"
#include "client/match/InMatchComponents.h"
#include "client/match/ViewLooks.h"
#include "client/shell/Scene.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/support/FrameSession.h"
#include "tests/support/ViewDocuments.h"

namespace viewstest {

using battle::testing::FrameSession;
using battle::testing::UnitViewDocument;

inline lockstep::FixedPoint Fx(float v) { return lockstep::FixedPoint::FromFloat(v); }
inline lockstep::FixedVector3 Fx3(float x, float y, float z) { return {Fx(x), Fx(y), Fx(z)}; }

// Empty scene hooks, enough for the view updater to be initialised with a scene.
class StageScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// One frame without systems whose entities and animation assets the test makes, the stage
// scene's view updater over it, and this side's session as player 0 or 1.
class ViewsFixture : public enginetest::EngineFixture {
 protected:
  // The two view ids are keys into names_, which leads to a prefab. UnitAnimations is instead the
  // id of a real asset placed in assets_, and SpawnUnit points its animators at it.
  static constexpr lockstep::AssetId UnitView{7001};
  static constexpr lockstep::AssetId ProjectileView{7002};
  static constexpr lockstep::AssetId UnitAnimations{7101};

  ViewsFixture() {
    client::RegisterInMatchComponents();
    client::ViewLooks::Global().Clear();
    // The names tie in with UnitAnimationsAsset: "test/unit-animations" is that asset's Path, and
    // WalkDown and WalkUp are its animations' names. Renaming one side alone breaks the link.
    client::ViewLooks::Global().Load(nlohmann::json::parse(R"({
      "clips": {"unit": {"frameRate": 24, "sequences": [["WalkDown", 24], ["WalkUp", 24], ["Idle", 12]]}},
      "animations": {"test/unit-animations": {"clip": "unit", "sortingLayer": "Units", "sortingLayerOrder": 3}}
    })"));
    client::ViewAssets::Reset();
    assets_.Add(UnitAnimationsAsset());
    context_ = std::make_unique<sim::SimulationContext>(sim::RuntimeConfig{}, std::vector<sim::SystemPtr>{}, 60, &assets_);
    frame_ = std::make_unique<sim::Frame>(*context_);
    AddView(UnitView, UnitViewDocument("Unit"));
    AddView(ProjectileView, UnitViewDocument("Projectile", true));
    // Resolves in two steps, id to name to prefab: 7001 gives "view7001", then the document added
    // under it. An id that was not added gives null. The lookup happens at call time, so a view
    // added later by a test is found too.
    client::Entities::Templates() = [this](lockstep::AssetId asset) -> const engine::SceneObject* {
      const auto it = names_.find(asset.Value);
      return it == names_.end() ? nullptr : prefabs_.Find(it->second);
    };
    engine::SceneObject* stage = engine.CreateObject("Stage");
    scene_ = stage->AddComponent<StageScene>();
    entities_ = engine.CreateObject("Entities", stage)->AddComponent<client::Entities>();
    entities_->Initialize(*scene_);
  }
  // The template function captures this fixture, so it must be removed before the fixture's
  // members go away.
  ~ViewsFixture() override {
    client::Entities::Templates() = nullptr;
    client::Entities::LocalPlayer = -1;
    client::ViewAssets::Reset();
    client::ViewLooks::Global().Clear();
  }

  // Walking down (id 0) and up (id 1), each its own facing of WALK1; the up variant carries an
  // attack point.
  static std::unique_ptr<sim::AnimationSettings> UnitAnimationsAsset() {
    auto settings = std::make_unique<sim::AnimationSettings>();
    settings->Id = UnitAnimations;
    settings->Path = "test/unit-animations";
    settings->Flags = sim::AnimationFlags::FlipToDirection;
    settings->groups.push_back({"Walk", sim::ANIMATION_NAME_ENUM::WALK1, 2, 1});
    sim::Animation down;
    down.Id = 0;
    down.Name = "WalkDown";
    down.animationName = sim::ANIMATION_NAME_ENUM::WALK1;
    down.Direction = 0;
    down.Duration = lockstep::FixedPoint::FromInt(1);
    // The copy carries over the animation name and duration, so only id, name and direction need
    // changing. The attack point is added after the copy and therefore stays off the down variant.
    sim::Animation up = down;
    up.Id = 1;
    up.Name = "WalkUp";
    up.Direction = 1;
    sim::AttachPoint attack;
    attack.Type = sim::EAttachPoint::Attack;
    attack.Position = {lockstep::FixedPoint::FromRatio(1, 2), lockstep::FixedPoint::Zero(), lockstep::FixedPoint::FromInt(1)};
    up.AttachPoints.push_back(attack);
    // The order matches the ids: id 0 is at position 0 and id 1 at position 1.
    settings->animations = {down, up};
    return settings;
  }

  void AddView(lockstep::AssetId asset, const nlohmann::json& document) {
    const std::string name = "view" + std::to_string(asset.Value);
    prefabs_.Add(name, document);
    names_[asset.Value] = name;
  }
  // Adds nothing but the view component; an entity that needs a position and an animation comes
  // from SpawnUnit.
  lockstep::EntityHandle Spawn(lockstep::AssetId view) {
    const lockstep::EntityHandle entity = frame_->Entities().Create();
    frame_->Entities().AddOrGet<sim::View>(entity).ViewAsset = view;
    return entity;
  }

  // Plays as player `local`: the default session and the updater's local player.
  void PlayAs(std::int32_t local) {
    // Assigning destroys the previous session, so the scene context is pointed at the new one
    // straight away. The session and the global local player are set together because both say
    // which side is playing.
    session_ = std::make_unique<FrameSession>(*frame_, local);
    context_scene_.Session = session_.get();
    client::Entities::LocalPlayer = local;
  }

  // The animator starts looped with Alpha at 1 and refers to its settings by id; a test then
  // changes it through AnimatorOf.
  lockstep::EntityHandle SpawnUnit(lockstep::AssetId view = UnitView) {
    const lockstep::EntityHandle entity = Spawn(view);
    frame_->Entities().AddOrGet<sim::VeyTransform>(entity);
    sim::Animator& animator = frame_->Entities().AddOrGet<sim::Animator>(entity);
    animator.AnimationSettings = sim::AssetRefBaseAnimationSettings{UnitAnimations};
    animator.Alpha = lockstep::FixedPoint::FromInt(1);
    animator.Looped = true;
    return entity;
  }
  sim::Animator& AnimatorOf(lockstep::EntityHandle entity) { return frame_->Entities().Get<sim::Animator>(entity); }
  sim::VeyTransform& TransformOf(lockstep::EntityHandle entity) { return frame_->Entities().Get<sim::VeyTransform>(entity); }

  // The views follow the frame, then the scene framework's update and late update run.
  void ShowFrame() {
    // Comes first so that the two updates already work on views matched to the current frame.
    entities_->Synchronize(*frame_);
    entities_->OnUpdate(context_scene_);
    entities_->OnLateUpdate(context_scene_);
  }

  // The cast is unchecked: it relies on the updater's views being client::Entity objects. The
  // result is null when FindView finds none.
  client::Entity* ViewOf(lockstep::EntityHandle entity) const { return static_cast<client::Entity*>(entities_->FindView(entity)); }
  template <typename T>
  T* Part(lockstep::EntityHandle entity) const {
    client::Entity* view = ViewOf(entity);
    return view != nullptr ? view->Owner()->GetComponentInChildren<T>(true) : nullptr;
  }
  // Needs an entity that already has a view, so call ShowFrame first. Part checks for a missing
  // view; this and AnimatorObject dereference it directly.
  engine::SceneObject* Body(lockstep::EntityHandle entity) const { return ViewOf(entity)->Owner()->Find("Body"); }
  engine::SceneObject* AnimatorObject(lockstep::EntityHandle entity) const { return ViewOf(entity)->Owner()->Find("Body/Animator"); }
  engine::VectorAnimationPlayer* Clip(lockstep::EntityHandle entity) const { return Part<engine::VectorAnimationPlayer>(entity); }

  // Declaration order matters on destruction, which runs backwards: the session goes before the
  // frame it was made from, the frame before its context, and the context before the assets it was
  // given by address.
  lockstep::AssetDatabase assets_;
  std::unique_ptr<sim::SimulationContext> context_;
  std::unique_ptr<sim::Frame> frame_;
  std::unique_ptr<FrameSession> session_;
  engine::PrefabLibrary prefabs_;
  std::map<std::uint64_t, std::string> names_;
  StageScene* scene_ = nullptr;
  client::Entities* entities_ = nullptr;
  client::SceneContext context_scene_;
};

}  // namespace viewstest
