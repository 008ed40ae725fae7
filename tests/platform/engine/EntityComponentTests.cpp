/*
 * Checks that an EntityComponent's own hooks run when its internal calls are made and not from the
 * engine's life cycle, and that the owner's name is cached. CountingPart turns each hook into a
 * string, so one comparison covers both order and context.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/EntityComponent.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using enginetest::EngineFixture;

struct CountingContext : engine::EntityUpdateContext {
  int frame = 0;
};

// Notes its entity hooks and, on updates, the frame of the context it was handed.
class CountingPart : public engine::EntityComponent {
 public:
  std::vector<std::string> hooks;

 protected:
  void OnInitialize() override { hooks.push_back("init"); }
  void OnActivate() override { hooks.push_back("activate"); }
  void OnUpdate(engine::EntityUpdateContext& context) override {
    // The hook receives the base type and converts it back, so the caller must pass a
    // CountingContext.
    hooks.push_back("update " + std::to_string(context.As<CountingContext>().frame));
  }
  void OnLateUpdate(engine::EntityUpdateContext& context) override {
    hooks.push_back("late " + std::to_string(context.As<CountingContext>().frame));
  }
  void OnDeactivate() override { hooks.push_back("deactivate"); }
  void OnDeinitialize() override { hooks.push_back("deinit"); }
};

class EntityComponentTests : public EngineFixture {};

TEST_F(EntityComponentTests, OnlyTheBoundViewDrivesTheHooksAndTheContextReachesThemAsItsOwnType) {
  engine::SceneObject* object = engine.CreateObject("Tower");
  auto* part = object->AddComponent<CountingPart>();
  // Any component can be the view here. It gets no log and so records nothing.
  auto* view = object->AddComponent<enginetest::Recorder>();
  Step();
  // Frames and a switch off and on would fire the engine's own hooks, which is what the entity
  // hooks must not follow.
  object->SetActive(false);
  object->SetActive(true);
  Step();
  EXPECT_TRUE(part->hooks.empty()) << "the engine's own life cycle does not reach the entity hooks";
  EXPECT_EQ(part->BoundView(), nullptr);

  CountingContext context;
  context.frame = 7;
  // Binds the view, which was null until now, before the other calls are made in life-cycle order.
  part->Initialize_Internal(view);
  part->Activate_Internal();
  part->Update_Internal(context);
  part->LateUpdate_Internal(context);
  part->Deactivate_Internal();
  part->Deinitialize_Internal();
  EXPECT_EQ(part->hooks, (std::vector<std::string>{"init", "activate", "update 7", "late 7", "deactivate", "deinit"}));
  EXPECT_EQ(part->BoundView(), view);
}

TEST_F(EntityComponentTests, OwnerAndNameAreFetchedOnceThenKept) {
  auto* part = engine.CreateObject("Tower")->AddComponent<CountingPart>();
  // This first read fills the cache, so it has to come before the rename. Afterwards the old name
  // is still returned.
  EXPECT_EQ(part->CachedName(), "Tower");
  part->Owner()->SetName("Renamed");
  EXPECT_EQ(part->CachedName(), "Tower");
  EXPECT_EQ(part->CachedObject(), part->Owner());
}

}  // namespace
