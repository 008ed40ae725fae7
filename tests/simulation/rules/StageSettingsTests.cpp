// The stage's switches and overrides of wave modifiers and stage randomizers, and the bot data of
// authored waves and wave modifiers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

// Checks which wave modifiers and stage randomizers the stage's switches leave in force, and what
// bot data is loaded from wave sets and modifiers. The first tests run a fresh match for every
// combination of switches, because these are set before the match starts. The bot data tests share
// a fixture: its SetUp makes the assets, the test adjusts them, and Begin starts the match and
// allocates the list that the loaders fill. Loaded and Paths then copy the records out of the
// frame's heap into plain vectors for comparison.
constexpr std::uint64_t StageSetId = 0x7E57000000007000ull;
constexpr std::uint64_t ModifierBase = 0x7E57000000007100ull;
constexpr std::uint64_t RandomizerId = 0x7E57000000007200ull;
constexpr std::uint64_t ConfigurationId = 0x7E57000000007300ull;
constexpr std::uint64_t WavesId = 0x7E57000000007400ull;

FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }

// The seven values of a path record, for comparison.
std::vector<FixedPoint> Values(const AIPathWaveData& data) {
  // Comparisons see only the values listed here, so a field added to the record stays unchecked
  // until it is added to this list too.
  return {data.FlyingArmorValue, data.FlyingMagicResistanceValue, data.FlyingValue, data.GroundArmorValue,
          data.GroundMagicResistanceValue, data.GroundValue, data.Swarm};
}

// ------------------------------------------------------------------ the set in force

TEST(StageWaveModifiers, TheSetInForceFollowsTheStagesSwitchAndOverride) {
  struct Case {
    const char* Name;
    bool Disable;
    bool Override;
    bool StageSetValid;
    bool TerrainSet;
    int Expected;  // pool entry offered: 0 the stage's set, 1 the terrain's, -1 no selection
  };
  const std::vector<Case> cases = {
      {"no override: the terrain's", false, false, true, true, 1},
      {"an override: the stage's", false, true, true, true, 0},
      {"an override naming no set: the terrain's", false, true, false, true, 1},
      {"switched off, even with an override", true, true, true, true, -1},
      {"no set anywhere", false, false, true, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RulesMatch m;
    // Each set gets a modifier of its own, so the id that is selected tells which set was offered:
    // ModifierBase for the stage's, ModifierBase + 1 for the terrain's.
    for (std::uint64_t i = 0; i < 2; ++i) m.AddAsset<WaveModifierSettings>(ModifierBase + i).Behavior.Tag = "BARRACKSOLDIERS";
    auto& stageSet = m.AddAsset<WaveModifiersSettings>(StageSetId);
    stageSet.AttackWaveModifiers = {AssetRefWaveModifierSettings{lockstep::AssetId{ModifierBase}}};
    m.WaveModifierSet().AttackWaveModifiers = {AssetRefWaveModifierSettings{lockstep::AssetId{ModifierBase + 1}}};
    m.Gameplay().WaveModifiersSettings.GoldLevel = 3;
    m.Stage().DisableWaveModifiers = c.Disable;
    m.Stage().OverrideWaveModifiers = c.Override;
    // The stage names its set even where the override is off. The first case thus shows that
    // naming a set has no effect without the override.
    m.Stage().WaveModifiers = AssetRefWaveModifiersSettings{lockstep::AssetId{c.StageSetValid ? StageSetId : 0}};
    // Only the last case clears the terrain's reference; its stage set is valid but not switched
    // on, which leaves nothing to select from.
    if (!c.TerrainSet) m.Terrain().WaveModifiers = AssetRefWaveModifiersSettings{};
    m.StartReadyMatch();
    ASSERT_GT(m.StepUntilState(EGameplayState::WaveCountdown), 0);

    const auto& manager = m.F().Entities().Get<WaveModifierManager>(m.PlayerEntity(0));
    const bool selected = manager.CurrentWaveModifierOptions.Selected.Settings.IsValid();
    // The flag is raised in two situations: when the stage switches modifiers off and when no set
    // can be found.
    EXPECT_EQ(m.G()->IsWaveModifiersDisabled, c.Expected < 0);
    if (c.Expected < 0) {
      EXPECT_FALSE(selected);
      // Tells those two situations apart. A missing set is logged, whereas a deliberate switch-off
      // stays silent.
      EXPECT_EQ(m.LogCount("Wave modifier settings not configured") > 0, !c.Disable);
    } else {
      EXPECT_EQ(manager.CurrentWaveModifierOptions.Selected.Settings.Id.Value, ModifierBase + static_cast<std::uint64_t>(c.Expected));
    }
  }
}

TEST(StageRandomizersSwitch, ManagersExistOnlyWithACatalogueAndWithoutTheStagesSwitch) {
  for (const bool disable : {false, true}) {
    for (const bool catalogue : {false, true}) {
      RulesMatch m;
      auto& randomizer = m.AddAsset<StageRandomizerSettings>(RandomizerId);
      randomizer.Behavior.Tag = "BARRACKSOLDIERS";
      // The asset exists in all four combinations; only its entry in the catalogue varies. A
      // randomizer that is loaded but not listed therefore must not bring a manager into being.
      if (catalogue) m.Gameplay().AllStageRandomizers = {AssetRefStageRandomizerSettings{randomizer.Id}};
      m.Stage().DisableStageRandomizers = disable;
      m.Start();
      m.SendPlayerData(0, RulesMatch::EmptyData());
      m.Step();
      const bool expected = catalogue && !disable;
      EXPECT_EQ(m.F().Entities().Has<StageRandomizerManager>(m.PlayerEntity(0)), expected)
          << "disable " << disable << ", catalogue " << catalogue;
      // Managers and randomizers go together: of the four combinations, only a filled catalogue
      // with the switch off yields either.
      EXPECT_EQ(m.F().Entities().Count<StageRandomizer>() > 0, expected);
    }
  }
}

// ------------------------------------------------------------------ the bot data

WavePathMetadata PathValue(std::int64_t ground) {
  WavePathMetadata path{};
  // The remaining values keep their defaults, so the ground value alone identifies a path in the
  // comparisons.
  path.GroundValue = Fx(ground);
  return path;
}

// Tests change the assets through waves_ and modifier_ before calling Begin, and read list_ only
// after it. The loaders themselves get the assets by id from the asset store, as const references.
class StageBotData : public RulesFixture {
 protected:
  void SetUp() override {
    waves_ = &AddAsset<StageWaveSettings>(WavesId);
    auto& configuration = AddAsset<ConfigurationSettings>(ConfigurationId);
    // The ground value has entries for two levels only, which lets a test see what the later
    // levels receive.
    authoring::ConfigurationSettingsTools::Parse(
        nlohmann::json::parse(R"({"ai": {"tags": ["economy", "late"], "groundValue": [5, 10]}})"), configuration.Value.Dict.Values);
    modifier_ = &AddAsset<WaveModifierSettings>(ModifierBase);
    modifier_->Configuration = AssetRefConfigurationSettings{configuration.Id};
    // A stand-alone tag that the configured ones must replace; if the loader appended instead, it
    // would still be in the result.
    modifier_->AITags = {"old"};
  }
  void Begin() {
    Start();
    Step();
    // The list lives in the heap of the running frame, so it can be allocated only once the match
    // has started. The handle is empty until then.
    list_ = F().Heap().AllocateList<AIWaveData>(4);
  }
  std::vector<AIWaveData> Loaded() {
    std::vector<AIWaveData> loaded;
    const auto list = F().Heap().ResolveList(list_);
    for (std::int32_t i = 0; i < list.Count(); ++i) loaded.push_back(list.Get(i));
    return loaded;
  }
  std::vector<AIPathWaveData> Paths(const AIWaveData& wave) {
    std::vector<AIPathWaveData> paths;
    // Each wave record carries a handle to its own path list, which needs resolving just like the
    // outer list.
    const auto list = F().Heap().ResolveList(wave.PathWaveData);
    for (std::int32_t i = 0; i < list.Count(); ++i) paths.push_back(list.Get(i));
    return paths;
  }
  const StageWaveSettings& BotWaves() { return *Assets().Get<StageWaveSettings>(lockstep::AssetId{WavesId}); }
  const WaveModifierSettings& Modifier() { return *Assets().Get<WaveModifierSettings>(lockstep::AssetId{ModifierBase}); }

  StageWaveSettings* waves_ = nullptr;
  WaveModifierSettings* modifier_ = nullptr;
  lockstep::ListPtr<AIWaveData> list_{};
};

TEST_F(StageBotData, EachWaveGivesItsDurationAndOneRecordPerPath) {
  // Ground values run from 1 to 5 across the waves, and the third wave has only one path, to show
  // what fills the gap.
  waves_->WaveMetadata = {WaveMetadata{Fx(10), {PathValue(1), PathValue(2)}}, WaveMetadata{Fx(20), {PathValue(3), PathValue(4)}},
                          WaveMetadata{Fx(30), {PathValue(5)}}};
  Begin();
  StageWaveSettingsExtensions::LoadAIWave(F(), BotWaves(), list_);
  const auto loaded = Loaded();
  ASSERT_EQ(loaded.size(), 3u);
  for (std::size_t w = 0; w < 3; ++w) {
    EXPECT_EQ(loaded[w].Duration, Fx(10 * static_cast<std::int64_t>(w + 1)));
    const auto paths = Paths(loaded[w]);
    ASSERT_EQ(paths.size(), 2u) << "as many as the first wave has";
    // The first path of wave w has ground value 2w + 1, so 1, 3 and 5. The expected side goes
    // through the same conversion as the loader's input, so this checks the choice of path and not
    // the conversion itself.
    EXPECT_EQ(Values(paths[0]),
              Values(WavePathMetadataExtensions::ToAIWavePathData(PathValue(static_cast<std::int64_t>(2 * w + 1)))));
  }
  EXPECT_EQ(Values(Paths(loaded[2])[1]), Values(AIPathWaveData{})) << "a path the wave lacks reads as empty";
}

TEST_F(StageBotData, AWaveSetWithoutMetadataGivesNothing) {
  Begin();
  StageWaveSettingsExtensions::LoadAIWave(F(), BotWaves(), list_);
  // SetUp leaves the wave set without metadata; the loader then adds no records, not even empty
  // ones.
  EXPECT_TRUE(Loaded().empty());
}

TEST_F(StageBotData, AModifierGivesOneRecordPerLevelFromItsAiSection) {
  Begin();
  // Starts as a copy of the modifier's own tags, here "old", so the next check shows that the
  // configured tags take their place.
  std::vector<std::string> tags = Modifier().AITags;
  WaveModifierSettingsExtensions::LoadAIConfiguration(F(), Modifier(), list_, tags);
  EXPECT_EQ(tags, (std::vector<std::string>{"economy", "late"}));
  const auto loaded = Loaded();
  ASSERT_EQ(loaded.size(), 4u);
  // The configured array [5, 10] covers levels 1 and 2; levels 3 and 4 repeat its last value.
  const std::int64_t ground[] = {5, 10, 10, 10};
  for (std::size_t level = 0; level < 4; ++level) {
    EXPECT_EQ(loaded[level].Duration, FixedPoint::Zero());
    const auto paths = Paths(loaded[level]);
    ASSERT_EQ(paths.size(), 1u);
    AIPathWaveData expected{};
    expected.GroundValue = Fx(ground[level]);
    EXPECT_EQ(Values(paths[0]), Values(expected)) << "level " << level + 1;
  }
}

TEST_F(StageBotData, AnExtraWaveModifierGivesItsWaveSetsData) {
  waves_->WaveMetadata = {WaveMetadata{Fx(7), {PathValue(1)}}, WaveMetadata{Fx(8), {PathValue(2)}}};
  // The "ai" section from SetUp is still configured, but for this behaviour the wave set supplies
  // the data: two records, one per wave, rather than four, one per level.
  modifier_->Behavior.Tag = "ENQUEUEWAVE";
  modifier_->Behavior.EnqueueWave.Wave = AssetRefStageWaveSettings{lockstep::AssetId{WavesId}};
  Begin();
  std::vector<std::string> tags;
  WaveModifierSettingsExtensions::LoadAIConfiguration(F(), Modifier(), list_, tags);
  const auto loaded = Loaded();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].Duration, Fx(7));
  EXPECT_EQ(loaded[1].Duration, Fx(8));
}

TEST_F(StageBotData, AModifierWithoutAnAiSectionIsIgnored) {
  // Drops the configuration that SetUp attached, and with it the "ai" section.
  modifier_->Configuration = AssetRefConfigurationSettings{};
  Begin();
  std::vector<std::string> tags = {"kept"};
  WaveModifierSettingsExtensions::LoadAIConfiguration(F(), Modifier(), list_, tags);
  EXPECT_TRUE(Loaded().empty());
  // The caller's tags must survive as well: without the section the loader neither clears nor
  // replaces them.
  EXPECT_EQ(tags, (std::vector<std::string>{"kept"}));
}

}  // namespace
}  // namespace sim::rulestest
