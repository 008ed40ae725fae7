// An entity prototype's components are materialised by the materialisers their layers registered
// with the installed component table. This binary installs the lowest layer's kinds only.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulation/core/ComponentTable.h"
#include "simulation/core/Frame.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/definitions/GeneratedPrototypes.h"

namespace sim {
namespace {

// A prototype of a units kind, as a layer above would make one.
class UnitKindPrototype final : public ComponentPrototypeBase {
 public:
  // This id has no entry in the component table here, so applying this prototype has no
  // materialiser to reach. Only the three overrides are supplied; the kind carries no data of its
  // own.
  [[nodiscard]] std::int32_t ComponentTypeId() const override { return ComponentIds::Unit; }
  [[nodiscard]] const char* ComponentName() const override { return "Unit"; }
  [[nodiscard]] std::unique_ptr<ComponentPrototypeBase> Clone() const override {
    return std::make_unique<UnitKindPrototype>(*this);
  }
};

class LayerMaterialisersTest : public ::testing::Test {
 protected:
  // The context gets no systems and a null asset database, because materialising prototypes
  // directly in these tests needs neither.
  LayerMaterialisersTest() : context_(RuntimeConfig{}, std::vector<SystemPtr>{}, 60, nullptr), frame_(context_) {}

  // Declared before frame_, since members are built in declaration order and the frame is
  // constructed from the context.
  SimulationContext context_;
  Frame frame_;
};

TEST_F(LayerMaterialisersTest, AnInstalledLayersPrototypeMaterialisesThroughItsRegisteredMaterialiser) {
  const ComponentRegistration* entry = InstalledComponents().Find(ComponentIds::VeyTransform);
  // Fatal on purpose: the next check reads through entry, so a missing registration must end the
  // test here.
  ASSERT_NE(entry, nullptr);
  EXPECT_NE(entry->Materialize, nullptr);

  EntityPrototypeAsset prototype;
  auto transform = std::make_unique<VeyTransform_Prototype>();
  transform->Position = {lockstep::FixedPoint::FromInt(3), lockstep::FixedPoint::FromInt(-2), {}};
  prototype.Components.push_back(std::move(transform));
  const lockstep::EntityHandle entity = CreateEntity(frame_, prototype);
  ASSERT_TRUE(frame_.Entities().Has<VeyTransform>(entity));
  EXPECT_EQ(frame_.Entities().Get<VeyTransform>(entity).Position.X, lockstep::FixedPoint::FromInt(3));
  EXPECT_EQ(frame_.Entities().Get<VeyTransform>(entity).Position.Y, lockstep::FixedPoint::FromInt(-2));
}

TEST_F(LayerMaterialisersTest, APrototypeOfALayerNotInstalledFailsLoudlyAndAddsNothing) {
  // This is the precondition of the whole test: with a Unit registration in the table, the
  // logic_error expected below would have no cause.
  EXPECT_EQ(InstalledComponents().Find(ComponentIds::Unit), nullptr) << "units is not installed here";
  EntityPrototypeAsset prototype;
  prototype.Components.push_back(std::make_unique<VeyTransform_Prototype>());
  prototype.Components.push_back(std::make_unique<UnitKindPrototype>());
  SortByComponentTypeId(prototype.Components);
  const lockstep::EntityHandle entity = frame_.Entities().Create();
  try {
    MaterializationContext context;
    ApplyComponentPrototypes(frame_, entity, prototype.Components, context);
    // FAIL returns from the test, so the count at the end is reached only after the exception was
    // caught. An exception of another type is not caught here and fails the test too.
    FAIL() << "a units prototype was skipped without a word";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("Unit prototypes: the component's layer is not installed"), std::string::npos)
        << error.what();
  }
  // Counted over the whole entity store rather than for this entity alone, so zero means that no
  // Unit was left anywhere in the frame.
  EXPECT_EQ(frame_.Entities().ComponentCount(ComponentIds::Unit), 0);
}

}  // namespace
}  // namespace sim
