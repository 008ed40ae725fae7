/*
 * Checks the wrapper components that let scene objects carry the framework's own component kinds,
 * from authored JSON through refreshing to the baked prototype. Each wrapper holds a prototype:
 * Refresh copies the object's state into it as far as the wrapper's flags allow, and
 * CreatePrototype hands it out for baking. Building a scene from a document refreshes nothing, so
 * the tests call Refresh themselves, whereas exporting a scene to a map is expected to refresh
 * first. The fixture gives each test its own assets, registry and scene. The last test carries
 * baked prototypes on to a match frame, which must reject them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineScene.h"
#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/authoring/GeneratedPrototypeWriters.h"
#include "simulation/authoring/engine/EngineSide.h"
#include "simulation/authoring/engine/GeneratedEntityComponents.h"
#include "simulation/authoring/engine/SceneExport.h"

namespace sim::authoring {
namespace {

using lockstep::FixedPoint;

// The framework's wrappers need no content: their prototypes name no asset.
class FrameworkWrappersTest : public ::testing::Test {
 protected:
  // The body runs after the member initialisers, so both arguments are complete objects here
  // although they are declared further down.
  FrameworkWrappersTest() { RegisterEngineSide(registry_, assets_); }

  // The one wrapper of a scene root built from a document holding only it.
  EntityComponentBase<>& Author(const std::string& type, const std::string& prototype) {
    // The prototype is pasted in unquoted, so it must itself be valid JSON, such as {}; the type
    // is put between quotes here.
    const auto document = nlohmann::json::parse(R"({"roots": [{"name": "R", "components": [{"type": ")" + type +
                                                R"(", "Prototype": )" + prototype + "}]}]}");
    registry_.BuildScene(document, scene_);
    // New roots go to the end. A test that authors several wrappers into the one scene needs the
    // last root, since Root(0) would keep returning its first wrapper.
    auto* wrapper = dynamic_cast<EntityComponentBase<>*>(scene_.Root(scene_.RootCount() - 1)->ComponentAt(0));
    // The cast gives null for a component that is not a wrapper. A throw is needed because gtest's
    // ASSERT macros only work in functions returning void.
    if (wrapper == nullptr) throw std::runtime_error(type + " is no wrapper");
    return *wrapper;
  }

  // Both lookups find nothing, so no asset resolves in these tests. Declared ahead of the registry
  // and the scene, the assets are built before them and destroyed after them.
  AuthoringAssets assets_{[](std::string_view) { return std::nullopt; }, [](lockstep::AssetId) { return std::nullopt; }};
  engine::ComponentRegistry registry_;
  engine::EngineScene scene_{"test", 1};
};

// With its flags off, a wrapper's Refresh leaves its prototype whatever the object does.
template <typename W, typename Move>
void ExpectRefreshLeavesThePrototype(W& wrapper, Move move) {
  // A copy, not a reference: Refresh works on the wrapper in place, and a reference would end up
  // compared with itself.
  const auto before = wrapper.Prototype;
  move();
  wrapper.Refresh();
  EXPECT_EQ(wrapper.Prototype, before) << W::TypeName << ": both flags off";
}

// Degrees as the transform's fixed point holds them, to a float's precision.
void ExpectDegrees(FixedPoint actual, float degrees, const char* why) {
  // The tolerance covers float rounding in the rotation; one raw step of the fixed point is far
  // finer, 1/65536 or about 0.000015.
  EXPECT_NEAR(actual.ToFloat(), degrees, 1e-3) << why;
}

TEST_F(FrameworkWrappersTest, EachWrapperAuthoredOnASceneObjectBakesItsOwnKindsPrototype) {
  // One row per framework kind. Rows authored as {} expect an empty object back, so fields at
  // their defaults are not written; rows with values expect exactly those fields, with numbers as
  // strings.
  struct Case {
    const char* wrapper;
    const char* prototype;  // as the scene document authors it
    const char* baked;      // the baked prototype as the map document writes it
  } cases[] = {
      {"EntityComponentPhysicsBody2D", "{}", R"({"PhysicsBody2D": {}})"},
      {"EntityComponentPhysicsBody3D", "{}", R"({"PhysicsBody3D": {}})"},
      {"EntityComponentPhysicsCollider2D", "{}", R"({"PhysicsCollider2D": {}})"},
      {"EntityComponentPhysicsCollider3D", "{}", R"({"PhysicsCollider3D": {}})"},
      {"EntityComponentPhysicsCallbacks2D", "{}", R"({"PhysicsCallbacks2D": {}})"},
      {"EntityComponentPhysicsCallbacks3D", "{}", R"({"PhysicsCallbacks3D": {}})"},
      {"EntityComponentCharacterController2D", "{}", R"({"CharacterController2D": {}})"},
      {"EntityComponentCharacterController3D", "{}", R"({"CharacterController3D": {}})"},
      {"EntityComponentNavMeshPathfinder", R"({"InitialTargetNavMeshName": "Lanes"})",
       R"({"NavMeshPathfinder": {"InitialTargetNavMeshName": "Lanes"}})"},
      {"EntityComponentNavMeshSteeringAgent", "{}", R"({"NavMeshSteeringAgent": {}})"},
      {"EntityComponentNavMeshAvoidanceAgent", "{}", R"({"NavMeshAvoidanceAgent": {}})"},
      {"EntityComponentNavMeshAvoidanceObstacle", "{}", R"({"NavMeshAvoidanceObstacle": {}})"},
      {"EntityComponentTransform2D", R"({"Position": ["1.5", "-2"], "Rotation": "90"})",
       R"({"Transform2D": {"Position": ["1.5", "-2"], "Rotation": "90"}})"},
      {"EntityComponentTransform2DVertical", R"({"Position": "-3", "Height": "0.25"})",
       R"({"Transform2DVertical": {"Position": "-3", "Height": "0.25"}})"},
  };
  const auto converter = AuthoredEntityConverter::ForEntityAsset(nullptr);
  std::set<std::int32_t> typeIds;
  for (const auto& c : cases) {
    auto& wrapper = Author(c.wrapper, c.prototype);
    // Cutting the shared prefix off the wrapper's name leaves the kind: EntityComponentTransform2D
    // gives Transform2D, and its prototype type is then Transform2D_Prototype.
    const std::string kind = std::string(c.wrapper).substr(std::string(EntityComponentBase<>::ExpectedTypeNamePrefix).size());
    EXPECT_EQ(wrapper.PrototypeType(), kind + "_Prototype") << c.wrapper;
    EXPECT_EQ(PrototypeTypeOfWrapper(c.wrapper), kind + "_Prototype") << c.wrapper;

    const auto baked = wrapper.CreatePrototype(converter);
    // Compares addresses, not values: two calls must return the same object, so a change made
    // through one result shows in the other.
    EXPECT_EQ(baked.get(), wrapper.CreatePrototype(converter).get()) << c.wrapper << ": the stored prototype itself";
    EXPECT_EQ(baked->ComponentName(), kind) << c.wrapper;
    EXPECT_LT(baked->ComponentTypeId(), 0) << c.wrapper << ": not a kind of the match frame";
    typeIds.insert(baked->ComponentTypeId());
    JsonWriter writer(assets_.Name);
    EXPECT_EQ(WriteComponentPrototype(*baked, writer), nlohmann::json::parse(c.baked)) << c.wrapper;
  }
  // The set drops duplicates, so two kinds sharing an id would make it smaller than the table.
  EXPECT_EQ(typeIds.size(), std::size(cases)) << "one type id per kind";
}

// Wrappers added in code, with no document read, must match what an empty document entry means: a
// default prototype, flags on and no nav-mesh reference.
TEST_F(FrameworkWrappersTest, FreshWrappersHoldTheDefaultPrototypeAndSetEveryAutoFlag) {
  auto* object = scene_.CreateRoot("R");
  const auto* planar = object->AddComponent<EntityComponentTransform2D>();
  const auto* vertical = object->AddComponent<EntityComponentTransform2DVertical>();
  const auto* pathfinder = object->AddComponent<EntityComponentNavMeshPathfinder>();
  EXPECT_EQ(planar->Prototype, Transform2D_Prototype{});
  EXPECT_TRUE(planar->AutoSetPosition && planar->AutoSetRotation);
  EXPECT_EQ(vertical->Prototype, Transform2DVertical_Prototype{});
  EXPECT_TRUE(vertical->AutoSetPosition && vertical->AutoSetHeight);
  EXPECT_EQ(pathfinder->Prototype, NavMeshPathfinder_Prototype{});
  EXPECT_TRUE(pathfinder->InitialTargetNavMeshReference.IsNull());
}

// Walks one transform through three states: both flags on, rotation off, then both off. The
// prototype carries over between the steps, so each expectation for a switched-off flag relies on
// the value left by the step before.
TEST_F(FrameworkWrappersTest, ThePlanarTransformFollowsTheObjectsPositionAndRotationAsItsFlagsSay) {
  auto* parent = scene_.CreateRoot("Parent");
  parent->localPosition = {2.0f, 0.5f, 0};
  parent->localRotation = engine::Quaternion::EulerZ(30);
  auto* child = parent->CreateChild("Child");
  child->localPosition = {0.5f, -3.0f, 7.0f};
  child->localRotation = engine::Quaternion::EulerZ(60);
  auto* transform = child->AddComponent<EntityComponentTransform2D>();

  transform->Refresh();
  // Raw values count 1/65536, so 163840 is 2.5. The position is the plain sum of the offsets, 2 +
  // 0.5 and 0.5 - 3; the parent's 30 degree turn does not swing the child's offset.
  EXPECT_EQ(transform->Prototype.Position, (lockstep::FixedVector2{FixedPoint::FromRaw(163840), FixedPoint::FromRaw(-163840)}))
      << "(2.5, -2.5): the scene position, z left out";
  ExpectDegrees(transform->Prototype.Rotation, 90, "the parent's turn and the child's own");

  child->localRotation = engine::Quaternion::EulerZ(-120);
  transform->Refresh();
  // The turns add up to 30 - 120 = -90, which is stored as 270.
  ExpectDegrees(transform->Prototype.Rotation, 270, "a turn below zero reads from 0 to 360");

  transform->AutoSetRotation = false;
  child->localPosition = {1.0f, 1.0f, 0};
  child->localRotation = engine::Quaternion::EulerZ(0);
  transform->Refresh();
  // 2 + 1 = 3 and 0.5 + 1 = 1.5, which is raw 98304. The rotation would now be 30 if it still
  // followed, so 270 below shows that its flag holds it.
  EXPECT_EQ(transform->Prototype.Position, (lockstep::FixedVector2{FixedPoint::FromInt(3), FixedPoint::FromRaw(98304)}))
      << "the position still follows";
  ExpectDegrees(transform->Prototype.Rotation, 270, "the rotation is left");

  transform->AutoSetPosition = false;
  ExpectRefreshLeavesThePrototype(*transform, [&] {
    child->localPosition = {9, 9, 9};
    child->localRotation = engine::Quaternion::EulerZ(45);
  });
}

// Position and height have separate flags, so the test switches them off one after the other, each
// time moving both inputs.
TEST_F(FrameworkWrappersTest, TheVerticalTransformFollowsMinusTheSceneDepthAndTheGlobalHeightScale) {
  auto* parent = scene_.CreateRoot("Parent");
  parent->localPosition = {0, 0, 1.0f};
  parent->localScale = {5.0f, 2.0f, 1.0f};
  auto* child = parent->CreateChild("Child");
  child->localPosition = {4.0f, 4.0f, 2.5f};
  child->localScale = {1.0f, 1.5f, 1.0f};
  auto* transform = child->AddComponent<EntityComponentTransform2DVertical>();

  transform->Refresh();
  // The depths add up to 1 + 2.5 = 3.5, and the sign flips: -3.5 x 65536 = -229376.
  EXPECT_EQ(transform->Prototype.Position, FixedPoint::FromRaw(-229376)) << "-3.5: minus the scene z";
  // Only the y scales count, 2 x 1.5 = 3; the parent's x scale of 5 would show up if the wrong
  // axis were read.
  EXPECT_EQ(transform->Prototype.Height, FixedPoint::FromInt(3)) << "the parent's y scale times the child's";

  transform->AutoSetPosition = false;
  child->localScale = {1.0f, 0.5f, 1.0f};
  child->localPosition.z = -8.0f;
  transform->Refresh();
  // Following the new depth would have given 7, from 1 - 8 = -7 with its sign flipped.
  EXPECT_EQ(transform->Prototype.Position, FixedPoint::FromRaw(-229376)) << "the position is left";
  EXPECT_EQ(transform->Prototype.Height, FixedPoint::FromInt(1)) << "the height still follows";

  transform->AutoSetHeight = false;
  ExpectRefreshLeavesThePrototype(*transform, [&] {
    parent->localScale = {1, 7, 1};
    child->localPosition.z = 6.0f;
  });
}

// The prototype stores only a name, while the wrapper refers to the definition component. Refresh
// bridges the two, so a renamed object reaches the prototype only at the next Refresh.
TEST_F(FrameworkWrappersTest, ThePathFindersRefreshNamesTheReferencedNavMeshAndKeepsTheNameWithoutOne) {
  registry_.BuildScene(nlohmann::json::parse(R"({"roots": [{"name": "Stage", "children": [
      {"name": "Lanes", "components": [{"type": "NavMeshDefinition"}]},
      {"name": "Walker", "components": [{"type": "EntityComponentNavMeshPathfinder",
          "Prototype": {"InitialTargetNavMeshName": "Authored"}, "InitialTargetNavMeshReference": "Stage/Lanes"}]}]}]})"),
                       scene_);
  auto* lanes = scene_.Root(0)->Find("Lanes");
  auto* pathfinder = scene_.Root(0)->Find("Walker")->GetComponent<EntityComponentNavMeshPathfinder>();
  // The path Stage/Lanes names an object, but the reference resolves to the NavMeshDefinition on
  // it. An ASSERT, since the refreshes below depend on it.
  ASSERT_EQ(pathfinder->InitialTargetNavMeshReference.Get(), lanes->GetComponent<NavMeshDefinition>()) << "read from the document";
  EXPECT_EQ(pathfinder->Prototype.InitialTargetNavMeshName, "Authored") << "reading refreshes nothing";

  pathfinder->Refresh();
  EXPECT_EQ(pathfinder->Prototype.InitialTargetNavMeshName, "Lanes");
  lanes->SetName("Bridges");
  pathfinder->Refresh();
  EXPECT_EQ(pathfinder->Prototype.InitialTargetNavMeshName, "Bridges") << "the name follows the definition's object";

  // With no reference, Refresh must keep the last name instead of clearing it, so a name authored
  // by hand survives.
  pathfinder->InitialTargetNavMeshReference = nullptr;
  pathfinder->Refresh();
  EXPECT_EQ(pathfinder->Prototype.InitialTargetNavMeshName, "Bridges") << "no definition: unchanged";

  // A separate scene keeps the failed build away from the fixture's scene.
  engine::EngineScene bad("bad", 2);
  EXPECT_THROW(registry_.BuildScene(nlohmann::json::parse(R"({"roots": [{"name": "S", "children": [{"name": "Plain"},
      {"name": "W", "components": [{"type": "EntityComponentNavMeshPathfinder", "InitialTargetNavMeshReference": "S/Plain"}]}]}]})"),
                                    bad),
               engine::DocumentError)
      << "the reference names an object without a nav-mesh definition";
}

// Flags left out of the document stay on, so each transform sets just one to false and the other
// shows the default.
TEST_F(FrameworkWrappersTest, TheWrappersOwnFieldsReadFromTheSceneDocumentAndWriteBack) {
  registry_.BuildScene(nlohmann::json::parse(R"({"roots": [{"name": "Stage", "children": [
      {"name": "Lanes", "components": [{"type": "NavMeshDefinition"}]},
      {"name": "Walker", "components": [
          {"type": "EntityComponentTransform2D", "AutoSetRotation": false},
          {"type": "EntityComponentTransform2DVertical", "AutoSetPosition": false},
          {"type": "EntityComponentNavMeshPathfinder", "InitialTargetNavMeshReference": "Stage/Lanes"}]}]}]})"),
                       scene_);
  const auto* walker = scene_.Root(0)->Find("Walker");
  const auto* planar = walker->GetComponent<EntityComponentTransform2D>();
  const auto* vertical = walker->GetComponent<EntityComponentTransform2DVertical>();
  EXPECT_TRUE(planar->AutoSetPosition);
  EXPECT_FALSE(planar->AutoSetRotation);
  EXPECT_FALSE(vertical->AutoSetPosition);
  EXPECT_TRUE(vertical->AutoSetHeight);

  const auto written = registry_.WriteScene(scene_);
  engine::EngineScene again("again", 2);
  registry_.BuildScene(written, again);
  // Compares two written documents, not the source text, so defaults that the writer adds or omits
  // do not matter; the round trip only has to be stable.
  EXPECT_EQ(registry_.WriteScene(again), written);
  const auto* pathfinder = again.Root(0)->Find("Walker")->GetComponent<EntityComponentNavMeshPathfinder>();
  // The reference must lead to the definition in the rebuilt scene, not to the one in the first
  // scene.
  EXPECT_EQ(pathfinder->InitialTargetNavMeshReference.Get(), again.Root(0)->Find("Lanes")->GetComponent<NavMeshDefinition>())
      << "the reference goes by the definition's path";
  EXPECT_FALSE(again.Root(0)->Find("Walker")->GetComponent<EntityComponentTransform2D>()->AutoSetRotation);
}

TEST_F(FrameworkWrappersTest, AMapBakesTheRefreshedFrameworkPrototypesWhichTheMatchFrameRefusesToHold) {
  auto* object = scene_.CreateRoot("Walker");
  object->AddComponent<AuthoredEntity>();
  object->localPosition = {1.0f, 2.0f, 4.0f};
  // Added in the reverse of the expected order, so the order checked below must come from the
  // export's sorting and not from insertion.
  object->AddComponent<EntityComponentVeyTransform>();
  object->AddComponent<EntityComponentTransform2DVertical>();
  object->AddComponent<EntityComponentTransform2D>();

  const auto map = ExportSceneToMap(scene_, lockstep::AssetId{});
  ASSERT_EQ(map->Entities.size(), 1u);
  const auto& components = map->Entities[0];
  // Three, not four: AuthoredEntity makes the object an entity but adds no component of its own.
  // Both size checks are ASSERTs because the indexing after them would read past the end.
  ASSERT_EQ(components.size(), 3u);
  EXPECT_STREQ(components[0]->ComponentName(), "Transform2D") << "the framework's kinds sort before the game's";
  EXPECT_STREQ(components[1]->ComponentName(), "Transform2DVertical");
  EXPECT_STREQ(components[2]->ComponentName(), "VeyTransform");
  EXPECT_EQ(static_cast<const Transform2D_Prototype&>(*components[0]).Position.Y, FixedPoint::FromInt(2)) << "refreshed";
  EXPECT_EQ(static_cast<const Transform2DVertical_Prototype&>(*components[1]).Position, FixedPoint::FromInt(-4)) << "refreshed";

  SimulationContext context(RuntimeConfig{}, SystemSetup::CreateSystems());
  Frame frame(context);
  // Caught by hand, not with EXPECT_THROW, so that the message can be compared. It names
  // Transform2D, the first of the sorted components, although Transform2DVertical is a framework
  // kind too.
  try {
    (void)LoadMap(frame, *map);
    FAIL() << "the match frame has no place for a framework kind";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "Transform2D is a framework component kind, which the match frame does not hold");
  }
}

}  // namespace
}  // namespace sim::authoring
