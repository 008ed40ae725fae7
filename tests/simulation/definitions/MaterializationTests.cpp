/*
 * Materialises prototypes into runtime values on a real frame and checks both the result and what
 * is logged. Some tests call a prototype's own Materialize or the PrototypeChecks helpers, while
 * the last goes through CreateEntity and a sorted component list. Lists and dictionaries live in
 * the frame's heap, so results holding a handle are resolved through that frame before they are
 * read. Problems such as an unknown tag, a missing map slot or a text that is too long are
 * expected as log lines beside a defined fallback value, not as exceptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/definitions/PrototypeChecks.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::LogCapture;

class MaterializationTest : public ::testing::Test {
 protected:
  // The frame is built from the context, so context_ has to stay declared ahead of frame_.
  MaterializationTest() : context_(RuntimeConfig{}, SystemSetup::CreateSystems()), frame_(context_) {}

  // Counts the captured lines that contain the text, whatever their level. A line counts once even
  // if the text occurs in it twice, so an expected 1 means exactly one matching message.
  [[nodiscard]] std::size_t ErrorsContaining(const LogCapture& capture, std::string_view text) const {
    std::size_t count = 0;
    for (const auto& line : capture.Lines()) count += line.Text.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

  SimulationContext context_;
  Frame frame_;
  // Left at its defaults, with no map entities attached; tests that need map slots fill a context
  // of their own.
  MaterializationContext direct_;
};

// The same prototype is materialised twice, first with no tiles and then with one. Handle 0 stands
// for no list, so the empty case must leave it at 0, while the second case must give a list whose
// count and capacity are both 1.
TEST_F(MaterializationTest, ListsAreAllocatedOnlyForNonEmptyArraysWithTheirAuthoredCapacity) {
  GridManager_Prototype prototype;
  GridManager empty{};
  prototype.Materialize(frame_, empty, direct_);
  EXPECT_EQ(empty.Tiles.Handle, 0u) << "an empty array allocates nothing";

  prototype.Tiles = {lockstep::FixedVector2{FixedPoint::FromInt(1), FixedPoint::FromInt(2)}};
  prototype.ColumnCount = 3;
  GridManager one{};
  prototype.Materialize(frame_, one, direct_);
  auto tiles = frame_.Heap().ResolveList(one.Tiles);
  EXPECT_EQ(tiles.Count(), 1);
  EXPECT_EQ(tiles.Capacity(), 1);
  EXPECT_EQ(tiles[0].Y, FixedPoint::FromInt(2));
  EXPECT_EQ(one.ColumnCount, 3);
  // TileTypes was never filled, so it stays without a list although Tiles in the same prototype
  // got one: the choice is made per array.
  EXPECT_EQ(one.TileTypes.Handle, 0u);
}

struct TagCase {
  const char* why;
  const char* tag;
  std::int32_t expectedTag;
  // True when the tag must be reported as unknown. An empty tag also ends with tag 0 but must not
  // be reported, which is why the tag alone cannot tell the two cases apart.
  bool reported;
};

TEST_F(MaterializationTest, UnionTagsSelectTheMemberNamedInUpperCase) {
  const TagCase cases[] = {
      {"the member field's name in upper case", "CUSTOM", AttachPointsSource::CUSTOM, false},
      {"underscores and run-together names are kept", "WORLDPOSITION", AttachPointsSource::WORLDPOSITION, false},
      {"an empty tag leaves the union as given", "", 0, false},
      {"mixed case is not the tag", "Custom", 0, true},
      {"a name from another union is unknown", "DAMAGE", 0, true},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case keeps an earlier case's message out of the next count.
    LogCapture capture;
    AttachPointsSource_Prototype prototype;
    prototype.Tag = c.tag;
    AttachPointsSource result{};
    prototype.Materialize(frame_, result, direct_);
    EXPECT_EQ(result.Field(), c.expectedTag) << c.why;
    EXPECT_EQ(ErrorsContaining(capture, "Unknown union field: " + std::string(c.tag) + ", union not materialized"),
              c.reported ? 1u : 0u)
        << c.why;
  }
}

struct FamilyTagCase {
  const char* tag;
  std::int32_t runtimeTag;
};

// Each tag text is matched exactly as spelled in these tables, so a spelling changed on one side
// only would turn into an unknown tag. The conditions are compared with literal numbers, which
// also pins the runtime values against renumbering.
TEST_F(MaterializationTest, FamilyUnionTagsMapToTheirRuntimeMembers) {
  const FamilyTagCase conditions[] = {{"BELOWHEALTH", 1}, {"INSIDEPATH", 8}, {"POSITIONBELOWSOURCE", 9},
                                      {"EXLUDEUNITPOSITIONS", 12}, {"HASGOLDREWARD", 16}};
  for (const auto& c : conditions) {
    TargetCondition_Prototype prototype;
    prototype.Tag = c.tag;
    TargetCondition result{};
    prototype.Materialize(frame_, result, direct_);
    EXPECT_EQ(result.Field(), c.runtimeTag) << c.tag;
  }
  const FamilyTagCase sorters[] = {{"RANDOM", TargetSorter::RANDOM}, {"PRIORITIZE_UNIT", TargetSorter::PRIORITIZE_UNIT}};
  for (const auto& c : sorters) {
    TargetSorter_Prototype prototype;
    prototype.Tag = c.tag;
    TargetSorter result{};
    prototype.Materialize(frame_, result, direct_);
    EXPECT_EQ(result.Field(), c.runtimeTag) << c.tag;
  }
  UnitSpawnPositionPattern_Prototype pattern;
  // This union's tag keeps its underscore, unlike the WORLDPOSITION tag of AttachPointsSource; the
  // spelling follows each union's own member.
  pattern.Tag = "WORLD_POSITION";
  UnitSpawnPositionPattern result{};
  pattern.Materialize(frame_, result, direct_);
  EXPECT_EQ(result.Field(), UnitSpawnPositionPattern::WORLD_POSITION);
}

// One result is materialised three times, and the order matters. The world position fills the
// shared storage, switching to CUSTOM must wipe it so that Attack.X reads 0, and repeating CUSTOM
// must write Attack.X as 4 without wiping the marker byte.
TEST_F(MaterializationTest, SelectingAnotherMemberClearsTheStorageTheSameMemberDoesNot) {
  AttachPointsSource result{};
  AttachPointsSource_Prototype world;
  world.Tag = "WORLDPOSITION";
  world.WorldPosition.WorldPosition = {FixedPoint::FromInt(1), FixedPoint::FromInt(2), FixedPoint::FromInt(3)};
  world.Materialize(frame_, result, direct_);

  AttachPointsSource_Prototype custom;
  custom.Tag = "CUSTOM";
  custom.Materialize(frame_, result, direct_);
  EXPECT_EQ(result.Field(), AttachPointsSource::CUSTOM);
  EXPECT_EQ(result.TryCustom()->Attack.X, FixedPoint::Zero()) << "another tag: the member starts from zero";

  // Beyond the custom member's 24 bytes the storage is the caller's; the same tag leaves it.
  result._storage[30] = 0x5A;
  custom.Custom.Attack.X = FixedPoint::FromInt(4);
  custom.Materialize(frame_, result, direct_);
  EXPECT_EQ(result._storage[30], 0x5A) << "same tag: nothing cleared";
  EXPECT_EQ(result.TryCustom()->Attack.X, FixedPoint::FromInt(4));
}

// Slots count from 1, with 0 meaning no entity. With handles {a, b}, slot 1 gives a, slot 2 gives
// b, and slot 9 lies past the count of 2, so it gives None and one log line.
TEST_F(MaterializationTest, MapSlotsResolveThroughTheContext) {
  LogCapture capture;
  EXPECT_EQ(PrototypeChecks::ResolveMapEntity(0, direct_), EntityHandle::None);
  // Has to be checked before slot 1 is looked up, because that lookup writes to the same capture.
  EXPECT_TRUE(capture.Lines().empty()) << "slot 0 is silent";
  EXPECT_EQ(PrototypeChecks::ResolveMapEntity(1, direct_), EntityHandle::None);
  EXPECT_EQ(ErrorsContaining(capture, "Map entity not found: 1"), 1u) << "direct materialisation has no entity";

  const EntityHandle a = frame_.Entities().Create();
  const EntityHandle b = frame_.Entities().Create();
  const EntityHandle handles[] = {a, b};
  MaterializationContext map;
  // The array, its count and the flag are set together; the default context used above has none of
  // them and resolves slot 1 to None.
  map.MapEntities = handles;
  map.MapEntityCount = 2;
  map.HasMapEntities = true;
  PathInstance_Prototype path;
  path.PathNodes = {1, 9, 2};
  PathInstance result{};
  path.Materialize(frame_, result, map);
  auto nodes = frame_.Heap().ResolveList(result.PathNodes);
  // Fatal, because the three elements are indexed next. Keeping a None entry in the middle means
  // that later nodes do not shift to another index.
  ASSERT_EQ(nodes.Count(), 3) << "an unresolved slot keeps the authored length";
  EXPECT_EQ(nodes[0], a);
  EXPECT_EQ(nodes[1], EntityHandle::None);
  EXPECT_EQ(nodes[2], b);
  EXPECT_EQ(ErrorsContaining(capture, "Map entity not found: 9"), 1u);
}

struct TextCase {
  const char* why;
  std::string text;
  std::string kept;
  bool trimmed;
};

// The 16-byte string keeps at most 14 bytes of text, and a cut never splits a character. Five
// 3-byte characters need 15 bytes, so four are kept, 12 bytes in all, and the 2 bytes left over
// stay unused.
TEST_F(MaterializationTest, TextsAreTrimmedToWholeCharactersThatFit) {
  const std::string euro = "\xE2\x82\xAC";
  const TextCase cases[] = {
      {"30 ASCII characters keep 14", std::string(30, 'a'), std::string(14, 'a'), true},
      {"15 ASCII characters keep 14", std::string(15, 'b'), std::string(14, 'b'), true},
      {"five 3-byte characters keep four", euro + euro + euro + euro + euro, euro + euro + euro + euro, true},
      {"what fits is kept whole", "frost", "frost", false},
      {"the empty text", "", "", false},
  };
  for (const auto& c : cases) {
    LogCapture capture;
    const auto value = PrototypeChecks::AssignFixedString<Utf8String16>(c.text, direct_);
    EXPECT_EQ(value.ToString(), c.kept) << c.why;
    EXPECT_EQ(ErrorsContaining(capture, "UTF-8 string max size of 16 B exceeded. String will be trimmed."),
              c.trimmed ? 1u : 0u)
        << c.why;
  }
}

TEST_F(MaterializationTest, ARepeatedDictionaryKeyKeepsTheFirstValue) {
  LogCapture capture;
  // Room for two entries, so the second add is refused for its repeated key and not for lack of
  // space.
  const auto dictionary = frame_.Heap().AllocateDictionary<std::uint16_t, FixedPoint>(2);
  PrototypeChecks::AddToFrameDictionary(frame_.Heap(), dictionary, std::uint16_t{4}, FixedPoint::FromInt(1), direct_);
  PrototypeChecks::AddToFrameDictionary(frame_.Heap(), dictionary, std::uint16_t{4}, FixedPoint::FromInt(2), direct_);
  FixedPoint value;
  ASSERT_TRUE(frame_.Heap().ResolveDictionary(dictionary).TryGet(4, value));
  EXPECT_EQ(value, FixedPoint::FromInt(1));
  EXPECT_EQ(ErrorsContaining(capture, "Key already added: 4"), 1u);
}

// The holder is pushed first but the sort moves VeyTransform to the front. The two transforms
// share one type id, so the sort has to keep their pushed order: Y becomes -2 first and 5 after
// it. Swapping them would leave -2 and fail the test.
TEST_F(MaterializationTest, AnEntityPrototypeAppliesItsComponentsAndLogsAnOverwrite) {
  EntityPrototypeAsset prototype;
  prototype.Id = lockstep::AssetId{42};
  auto holder = std::make_unique<TowerHolder_Prototype>();
  holder->HolderIndex = 3;
  auto first = std::make_unique<VeyTransform_Prototype>();
  first->Position.Y = FixedPoint::FromInt(-2);
  auto second = std::make_unique<VeyTransform_Prototype>();
  second->Position.Y = FixedPoint::FromInt(5);
  prototype.Components.push_back(std::move(holder));
  prototype.Components.push_back(std::move(first));
  prototype.Components.push_back(std::move(second));
  SortByComponentTypeId(prototype.Components);
  EXPECT_EQ(prototype.Components.front()->ComponentTypeId(), TypeIdOf<VeyTransform>());

  // Opened just before the entity is created, so the single overwrite message comes from applying
  // the components.
  LogCapture capture;
  const EntityHandle entity = CreateEntity(frame_, prototype);
  EXPECT_EQ(frame_.Entities().Get<TowerHolder>(entity).HolderIndex, 3);
  EXPECT_EQ(frame_.Entities().Get<VeyTransform>(entity).Position.Y, FixedPoint::FromInt(5)) << "the later one wins";
  EXPECT_EQ(ErrorsContaining(capture, "already had a component that VeyTransform materialized, data was overwritten"), 1u);
}

}  // namespace
}  // namespace sim
