/*
 * Builds two small type trees by hand and checks the queries that walk them: types below a base,
 * fields up the class chain, and attributes on fields and types. The fixture registers the types
 * anew for each of its tests, which then only read them. Results are mostly compared as lists of
 * names, so order and repeats count as well as content. The last test runs the same kind of
 * queries on a module made from the engine's component registry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/ReflectionUtils.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Elements.h"

namespace {

using client::Attribute;
using client::BindingFlags;
using client::BindingFlagsExtension;
using client::ReflectionUtility;
using client::ReflectionUtils;
using client::TypeDescriptor;
using client::TypeModule;
using client::Visibility;

struct ReadOnly : Attribute {};
struct Tooltip : Attribute {
  explicit Tooltip(std::string t) : text(std::move(t)) {}
  std::string text;
};
// Turning Inherited off keeps this attribute on the type that carries it: a search from a derived
// type passes it over.
struct Sealed : Attribute {
  bool Inherited() const override { return false; }
};

// Comparing names instead of pointers makes a failed check readable, and the order found is kept.
std::vector<std::string> Names(const std::vector<const TypeDescriptor*>& types) {
  std::vector<std::string> names;
  for (const auto* t : types) names.push_back(t->Name());
  return names;
}
// The declaring type goes in front because a field can be reached from several classes, and the
// tests need to see where it came from.
std::vector<std::string> Names(const std::vector<const client::FieldDescriptor*>& fields) {
  std::vector<std::string> names;
  for (const auto* f : fields) names.push_back(f->declaringType->Name() + "." + f->name);
  return names;
}

// Behaviour (abstract) <- Unit <- Tower (abstract) <- Cannon; Behaviour <- Panel; Other apart.
// A second module holds Mortar, a Tower.
class ReflectionTest : public ::testing::Test {
 protected:
  // A base has to be added before its derived types, since each Add takes the base's pointer.
  // Those pointers are kept while more types are added, so a module must not move its descriptors.
  // The order of adding is also the order in which queries list the types.
  ReflectionTest() : game("Game"), extra("Extra") {
    behaviour = &game.Add("Behaviour", nullptr, true);
    // A field added without a visibility is public, as "enabled" is here.
    behaviour->AddField("enabled").AddField("owner", Visibility::Protected).AddField("token", Visibility::Private);
    behaviour->AddAttribute(std::make_shared<Tooltip>("base")).AddAttribute(std::make_shared<Sealed>());
    unit = &game.Add("Unit", behaviour);
    unit->AddField("health", Visibility::Public, {std::make_shared<ReadOnly>(), std::make_shared<Tooltip>("hp")})
        .AddField("speed", Visibility::Private);
    tower = &game.Add("Tower", unit, true);
    tower->AddField("range", Visibility::Private);
    cannon = &game.Add("Cannon", tower);
    cannon->AddField("barrels");
    panel = &game.Add("Panel", behaviour);
    other = &game.Add("Other");
    // The base lives in the other module, so a derived type can be missing from its base's own
    // module.
    mortar = &extra.Add("Mortar", tower);
  }
  TypeModule game;
  TypeModule extra;
  TypeDescriptor *behaviour, *unit, *tower, *cannon, *panel, *other, *mortar;
};

TEST_F(ReflectionTest, DerivedTypes) {
  struct Case {
    const char* why;
    // An empty list means the module of the base alone. That is why Mortar, which also derives
    // from Behaviour through Tower, is absent from the rows with {}.
    std::vector<const TypeModule*> modules;
    const TypeDescriptor* base;
    bool includeBase, includeAbstract;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"an abstract base with includeBase but not includeAbstract is not listed", {}, behaviour, true, false, {"Unit", "Cannon", "Panel"}},
      {"with includeAbstract the base and the abstract ones come too", {}, behaviour, true, true, {"Behaviour", "Unit", "Tower", "Cannon", "Panel"}},
      {"a concrete base is listed first", {}, unit, true, false, {"Unit", "Cannon"}},
      {"without includeBase", {}, unit, false, false, {"Cannon"}},
      {"the given modules, in order", {&extra, &game}, tower, false, false, {"Mortar", "Cannon"}},
      {"no type derives from Other", {}, other, false, false, {}},
  };
  for (const auto& c : cases) {
    const auto types = ReflectionUtils::GetDerivedTypes(c.modules, c.base, c.includeBase, c.includeAbstract);
    // No value and an empty list mean different things: a missing base gives no value, while a
    // base without derived types, such as Other, gives an empty list.
    ASSERT_TRUE(types.has_value()) << c.why;
    EXPECT_EQ(Names(*types), c.expected) << c.why;
  }
  EXPECT_FALSE(ReflectionUtils::GetDerivedTypes({}, nullptr, true, true).has_value()) << "a missing base";
}

TEST_F(ReflectionTest, InheritedAndAssignableTypes) {
  // Tower is abstract and filtered out, but the search still goes through it to reach Cannon.
  EXPECT_EQ(Names(ReflectionUtility::GetInheritedTypes(*unit, false)), (std::vector<std::string>{"Cannon"}));
  EXPECT_EQ(Names(ReflectionUtility::GetInheritedTypes(*unit, true)), (std::vector<std::string>{"Tower", "Cannon"}));
  // Assignable types include the type itself, which the inherited ones leave out.
  EXPECT_EQ(Names(ReflectionUtility::GetAssignableTypes(*unit, false)), (std::vector<std::string>{"Unit", "Cannon"}));
  EXPECT_EQ(Names(ReflectionUtility::GetAssignableTypes(*tower, false)), (std::vector<std::string>{"Cannon"})) << "an abstract base left out";
  // Only the given module is searched, so Tower, which belongs to Game, is missing even though
  // abstract types are allowed.
  EXPECT_EQ(Names(ReflectionUtility::GetAssignableTypes(extra, *tower, true)), (std::vector<std::string>{"Mortar"}));
  EXPECT_TRUE(ReflectionUtility::GetInheritedTypes(*other, true).empty());
}

TEST_F(ReflectionTest, FieldsUpTheClassChain) {
  struct Case {
    const char* why;
    // The walk goes from the type towards its root and ends before this type. With nullptr it goes
    // on through the root.
    const TypeDescriptor* stop;
    BindingFlags flags;
    std::vector<std::string> expected;
  };
  // For the long non-public row, Cannon gives only the inherited owner, Tower gives range and
  // owner, Unit gives speed and owner, and Behaviour gives its own owner and token. So owner
  // appears four times, while private fields appear only at the class that declares them. Callers
  // who need each field once must remove the repeats.
  const Case cases[] = {
      {"public: the type's and the inherited public ones", nullptr, BindingFlags::Public | BindingFlags::Instance,
       {"Cannon.barrels", "Unit.health", "Behaviour.enabled"}},
      {"non-public: each class's own, and a protected base field again at each level below it", nullptr,
       BindingFlags::NonPublic | BindingFlags::Instance,
       {"Behaviour.owner", "Tower.range", "Behaviour.owner", "Unit.speed", "Behaviour.owner", "Behaviour.owner", "Behaviour.token"}},
      {"the stop type ends the walk before it", unit, BindingFlags::NonPublic, {"Behaviour.owner", "Tower.range", "Behaviour.owner"}},
      {"neither bit: nothing", nullptr, BindingFlags::Instance, {}},
  };
  for (const auto& c : cases) {
    std::vector<const client::FieldDescriptor*> fields;
    ReflectionUtils::GetFieldsRecursive(cannon, c.stop, c.flags, fields);
    EXPECT_EQ(Names(fields), c.expected) << c.why;
  }
  std::vector<const client::FieldDescriptor*> none;
  // A missing type ends the walk at once and adds nothing.
  ReflectionUtils::GetFieldsRecursive(nullptr, nullptr, BindingFlags::Public, none);
  EXPECT_TRUE(none.empty());
}

TEST_F(ReflectionTest, Attributes) {
  EXPECT_TRUE(ReflectionUtils::FieldHasAttribute<ReadOnly>(cannon, "health", true)) << "an inherited field's attribute";
  // The result is a borrowed pointer, or nullptr when the type, the field or the attribute is not
  // found.
  const auto* tooltip = ReflectionUtils::GetFieldAttribute<Tooltip>(unit, "health", false);
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(tooltip->text, "hp");
  EXPECT_FALSE(ReflectionUtils::FieldHasAttribute<ReadOnly>(unit, "speed", true)) << "a field without it";
  EXPECT_FALSE(ReflectionUtils::FieldHasAttribute<ReadOnly>(unit, "", true)) << "an empty name";
  EXPECT_FALSE(ReflectionUtils::FieldHasAttribute<ReadOnly>(unit, "missing", true)) << "no such field";
  EXPECT_FALSE(ReflectionUtils::FieldHasAttribute<ReadOnly>(nullptr, "health", true)) << "a missing type";
  EXPECT_FALSE(ReflectionUtils::FieldHasAttribute<ReadOnly>(cannon, "speed", true)) << "a base's private field is not the type's";
  EXPECT_EQ(ReflectionUtils::GetFieldAttribute<Tooltip>(nullptr, "health", true), nullptr);

  EXPECT_TRUE(ReflectionUtils::HasAttribute<Tooltip>(behaviour, false));
  // The last argument decides whether base types are searched too. The Tooltip sits on Behaviour,
  // three levels above Cannon.
  EXPECT_FALSE(ReflectionUtils::HasAttribute<Tooltip>(cannon, false)) << "on the base only";
  EXPECT_TRUE(ReflectionUtils::HasAttribute<Tooltip>(cannon, true));
  EXPECT_FALSE(ReflectionUtils::HasAttribute<Sealed>(cannon, true)) << "a kind that is not inherited";
  // Searching the bases does not hide what the type itself carries, so Sealed is still found here.
  EXPECT_TRUE(ReflectionUtils::HasAttribute<Sealed>(behaviour, true));
}

TEST(BindingFlagsExtension, Flags) {
  const BindingFlags flags = BindingFlags::Public | BindingFlags::Instance;
  EXPECT_TRUE(BindingFlagsExtension::HasFlag(flags, BindingFlags::None)) << "no bits are always present";
  EXPECT_TRUE(BindingFlagsExtension::HasFlag(flags, BindingFlags::Public));
  // The masked bits are compared with the whole flag, not with zero: Public alone remains of the
  // two asked for, so the answer is false.
  EXPECT_FALSE(BindingFlagsExtension::HasFlag(flags, BindingFlags::Public | BindingFlags::NonPublic)) << "every bit must be there";
  // The changed value is returned and the argument stays as it was, so the result has to be kept.
  const BindingFlags both = BindingFlagsExtension::SetFlag(flags, BindingFlags::NonPublic);
  EXPECT_TRUE(BindingFlagsExtension::HasFlag(both, BindingFlags::Public | BindingFlags::NonPublic));
  EXPECT_EQ(BindingFlagsExtension::RemoveFlag(both, BindingFlags::Public | BindingFlags::Instance), BindingFlags::NonPublic);
}

TEST(TypeModule, FromTheComponentRegistryWithItsBasesAndOwnFields) {
  const auto module = TypeModule::FromComponentRegistry(engine::ComponentRegistry::Global(), "Engine");
  const auto* graphic = module->Find("Graphic");
  const auto* image = module->Find("Image");
  ASSERT_NE(graphic, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Base(), graphic);
  ASSERT_NE(image->GetField("color"), nullptr) << "inherited through the registry's Inherit";
  // An inherited field keeps the declaring type of its base, so image finds the field of Graphic
  // and not a copy of its own.
  EXPECT_EQ(image->GetField("color")->declaringType, graphic);
  EXPECT_EQ(image->GetField("sprite")->declaringType, image);
  const auto derived = ReflectionUtils::GetDerivedTypes({}, graphic, false, false);
  ASSERT_TRUE(derived.has_value());
  const auto names = Names(*derived);
  // Only membership is checked, because the registry may hold other types derived from Graphic.
  for (const std::string name : {"Image", "Text"}) EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

}  // namespace
