/*
 * Checks that authored values written as JSON come back unchanged when read. The first tests pin
 * single values: raw fixed-point numbers as decimals, enumerations and flag sets as names, asset
 * references through a look-up callback. The fixture then loads the sample content once, writes
 * its component prototypes and prototype assets, reads the JSON back and compares the results.
 * Writer and reader look assets up in that same content, one from id to path and the other from
 * name to id, so a reference survives only if the two agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/match/GeneratedPrototypeVisitor.h"
#include "simulation/units/PrototypeAssets.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/GeneratedPrototypeReaders.h"
#include "simulation/authoring/GeneratedPrototypeWriters.h"
#include "simulation/authoring/JsonWriter.h"

namespace sim::authoring {
namespace {

using nlohmann::json;

TEST(JsonWriter, FixedPointIsWrittenAsTheExactDecimalTheReaderTurnsBackIntoTheSameRaw) {
  // One whole unit is 65536, so 524301 is 8 + 13/65536. 13107 and 78643 are 0.2 and 1.2 cut down
  // to a raw value (0.2 * 65536 = 13107.2). The last two are the largest raw and its negation.
  const std::int64_t raws[] = {0, 1, -1, 65536, 524301, -524301, 32768, 13107, 78643,
                               std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min() + 1};
  for (const std::int64_t raw : raws) {
    const std::string text = RawToDecimal(raw);
    EXPECT_EQ(DecimalToRaw(text), raw) << text;
  }
  EXPECT_EQ(RawToDecimal(524301), "8.0001983642578125") << "as a double's shortest form it would read back as 524300";
  // One digit short, the text lies just below raw 524301. Reading cuts down instead of rounding to
  // the nearest, so the result is 524300 and the writer has to give the full digits.
  EXPECT_EQ(DecimalToRaw("8.000198364257812"), 524300);
  EXPECT_EQ(RawToDecimal(-32768), "-0.5");
  EXPECT_EQ(RawToDecimal(3 * 65536), "3");
}

TEST(JsonWriter, EnumerationsByNameFlagSetsByNamesAndUnnamedValuesAsIntegers) {
  JsonWriter writer(nullptr);
  // Flags split into bits: 5 is 4 + 1, so Path1 and Path3. 257 has a bit without a name, and the
  // whole value then stays an integer, since a list holding just Path1 would lose the 256. Zero is
  // an empty list and differs from a flag that happens to be called None.
  struct Case {
    const char* why;
    json written;
    json expected;
  } cases[] = {
      {"a member", writer.Write(TowerType_Prototype{3}), "Mage"},
      {"no member", writer.Write(EAbilityAnimator_Prototype{3}), 3},
      {"one flag", writer.Write(TilePath_Prototype(TilePath::Path2)), json::array({"Path2"})},
      {"a combination", writer.Write(TilePath_Prototype(std::int32_t{5})), json::array({"Path1", "Path3"})},
      {"a bit past Path8", writer.Write(TilePath_Prototype(std::int32_t{256 + 1})), 257},
      {"no flags", writer.Write(TilePath_Prototype(std::int32_t{0})), json::array()},
      {"flag None is 1", writer.Write(ConditionFlag_Prototype{1}), json::array({"None"})},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.why;
}

TEST(JsonWriter, AnAssetIdTheContentDoesNotHoldIsAnError) {
  JsonWriter writer([](lockstep::AssetId id) -> std::optional<std::string> {
    if (id.Value == 7) return "units/seven";
    return std::nullopt;
  });
  EXPECT_EQ(writer.Write(AssetRefUnitSettings{lockstep::AssetId{7}}), "units/seven");
  // A default reference is written as null and counts as no error, unlike an id the callback can't
  // name.
  EXPECT_EQ(writer.Write(AssetRefUnitSettings{}), nullptr) << "no asset";
  EXPECT_FALSE(writer.Failed());
  // The scope is open while id 8 is written, which puts its name in the path the error reports.
  const auto scope = writer.Enter("UnitSettings");
  (void)writer.Write(AssetRefUnitSettings{lockstep::AssetId{8}});
  ASSERT_TRUE(writer.Failed());
  EXPECT_NE(writer.Errors().front().find("$.UnitSettings"), std::string::npos) << writer.Errors().front();
}

// Every prototype of the sample content, written and read back, equals the one read from it.
class ContentRoundTrip : public ::testing::Test {
 protected:
  // Static because loading is shared by the suite; the look-up lambdas below also reach it without
  // a capture.
  static void SetUpTestSuite() { content_ = new ContentLoadResult(LoadContent(BATTLE_CONTENT_DIR)); }
  static void TearDownTestSuite() { delete content_; }

  JsonReader Reader() {
    return JsonReader("round-trip", [](std::string_view name) -> std::optional<AssetHeader> {
      // A name gives an id whether or not such an asset exists, so Find decides if the reference
      // is known.
      const auto id = AssetIdOfName(name);
      const auto* asset = content_->Assets.Find(id);
      if (asset == nullptr) return std::nullopt;
      return AssetHeader{id, asset->Kind(), {}};
    });
  }
  JsonWriter Writer() {
    return JsonWriter([](lockstep::AssetId id) -> std::optional<std::string> {
      const auto* asset = content_->Assets.Find(id);
      if (asset == nullptr) return std::nullopt;
      return asset->Path;
    });
  }

  // Through the component writer and reader; compared kind by kind, field by field.
  void ExpectComponentsRoundTrip(const ComponentPrototypes& components, const std::string& where) {
    FlatEntityPrototypeContainer original;
    FlatEntityPrototypeContainer again;
    for (const auto& prototype : components) {
      auto writer = Writer();
      const json written = WriteComponentPrototype(*prototype, writer);
      // A failed ASSERT leaves just this helper; the caller goes on to the next entity or asset.
      ASSERT_FALSE(writer.Failed()) << where << ": " << writer.Errors().front();
      auto reader = Reader();
      // The written object has the component's name as its key and the fields as its value, which
      // the reader takes as separate arguments.
      const auto read = ReadComponentPrototype(written.begin().key(), written.begin().value(), reader);
      ASSERT_NE(read, nullptr) << where << ": " << written.dump();
      ASSERT_FALSE(reader.Failed()) << where << ": " << reader.Errors().front();
      original.Store(*prototype);
      again.Store(*read);
      ++checked_;
    }
    EXPECT_TRUE(original == again) << where;
  }

  template <typename T>
  void ExpectRoundTrip(const T& prototype, const std::string& where) {
    auto writer = Writer();
    const json written = writer.Write(prototype);
    ASSERT_FALSE(writer.Failed()) << where << ": " << writer.Errors().front();
    // Reading starts from defaults, so a field missing from the JSON passes only if its original
    // value was the default.
    T read{};
    auto reader = Reader();
    reader.Read(written, read);
    ASSERT_FALSE(reader.Failed()) << where << ": " << reader.Errors().front();
    EXPECT_TRUE(read == prototype) << where << ": " << written.dump();
    ++checked_;
  }

  static ContentLoadResult* content_;
  int checked_ = 0;
};
ContentLoadResult* ContentRoundTrip::content_ = nullptr;

TEST_F(ContentRoundTrip, EveryPrototypeOfTheContentReadsBackRawEqual) {
  ASSERT_TRUE(content_->Ok()) << content_->Errors.front();
  content_->Assets.ForEach([&](const lockstep::Asset& asset) {
    if (const auto* map = dynamic_cast<const MapAsset*>(&asset)) {
      for (std::size_t i = 0; i < map->Entities.size(); ++i) ExpectComponentsRoundTrip(map->Entities[i], asset.Path + "#" + std::to_string(i));
    } else if (const auto* entity = dynamic_cast<const EntityPrototypeAsset*>(&asset)) {
      ExpectComponentsRoundTrip(entity->Components, asset.Path);
    } else if (const auto* ability = dynamic_cast<const AbilityDefinition*>(&asset)) {
      ExpectRoundTrip(ability->Ability, asset.Path);
    } else if (const auto* targeting = dynamic_cast<const TargetingDefinition*>(&asset)) {
      ExpectRoundTrip(targeting->Targeting, asset.Path);
    } else if (const auto* list = dynamic_cast<const TargetEffectList*>(&asset)) {
      ExpectRoundTrip(list->List, asset.Path);
    }
  });
  // Guards against passing with nothing compared, as assets of other kinds are skipped silently.
  EXPECT_GT(checked_, 40) << "the content holds maps, entity prototypes and prototype assets";
}

}  // namespace
}  // namespace sim::authoring
