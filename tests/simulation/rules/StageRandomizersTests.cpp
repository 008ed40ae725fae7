// Stage randomizers: the pair each player is given, their runs and their entities.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/StageRandomizersSystem.h"
#include "tests/simulation/rules/RulesFixture.h"

namespace sim::rulestest {
namespace {

// Plays simulated matches with a small hand-built catalogue of stage randomizers and checks which
// ones the players receive, what those change and what their removal undoes. Tests fill the
// catalogue and the configuration first, because SetUp starts the match, sends both players' data
// and steps once, after which the created entities can be read. RandomizersOf turns asset ids back
// into catalogue indices, so expectations are written as small integers. The last test uses the
// sample content instead and creates its perks, randomizers and modifiers directly.
constexpr std::uint64_t RandomizerBase = 0x7E57000000006000ull;
constexpr std::uint64_t WavesId = 0x7E57000000006100ull;
constexpr std::uint64_t ConfigurationId = 0x7E57000000006200ull;
constexpr std::uint64_t PerkId = 0x7E57000000006300ull;

// Index 2 becomes 0x7E57000000006002, and RandomizersOf subtracts the base again to recover the
// index. The other ids start 0x100 higher, so indices below 256 cannot collide with them.
lockstep::AssetId RandomizerId(int index) { return lockstep::AssetId{RandomizerBase + static_cast<std::uint64_t>(index)}; }

// Used as a local object rather than as a gtest fixture, so a single test can run several
// independent matches, for example one per seed.
class RandomizerMatch : public RulesMatch {
 public:
  // Randomizer `index` in the catalogue: of that type and category, adding `soldiers` barrack
  // soldiers to its player while it exists.
  StageRandomizerSettings& AddRandomizer(int index, EStageRandomizerType type,
                                         EStageRandomizerCategory category = EStageRandomizerCategory::Unit,
                                         std::int32_t soldiers = 1) {
    auto& randomizer = AddAsset<StageRandomizerSettings>(RandomizerId(index).Value);
    randomizer.RandomizerType = type;
    randomizer.RandomizerCategory = category;
    // The tag selects the behaviour and the count belongs to that kind. A test that wants another
    // behaviour overwrites the tag or the whole Behavior afterwards, through the returned
    // reference.
    randomizer.Behavior.Tag = "BARRACKSOLDIERS";
    randomizer.Behavior.BarrackSoldiers.Count = soldiers;
    // Catalogue order is the order of the AddRandomizer calls. The draw shuffles this list, so
    // reordering the calls can change which pair a fixed seed gives.
    Gameplay().AllStageRandomizers.push_back(AssetRefStageRandomizerSettings{randomizer.Id});
    return randomizer;
  }
  // Positive 0..positives-1, then negatives of category Power.
  void AddCatalogue(int positives, int negatives) {
    for (int i = 0; i < positives; ++i) AddRandomizer(i, EStageRandomizerType::Positive);
    for (int i = 0; i < negatives; ++i) {
      // Negatives continue the numbering of the positives: AddCatalogue(3, 3) makes 0 to 2
      // positive and 3 to 5 negative, so comparing an index with 3 tells its type.
      AddRandomizer(positives + i, EStageRandomizerType::Negative, EStageRandomizerCategory::Power);
    }
  }
  // Anything the draw depends on (catalogue, seed, configured or forced ids) has to be set before
  // this call, since the pairs already exist when its single step is over.
  void SetUp() {
    Start();
    SendPlayerData(0, EmptyData());
    SendPlayerData(1, EmptyData());
    Step();
  }

  // The player's randomizers as catalogue indices, in entity order.
  std::vector<int> RandomizersOf(int player) {
    std::vector<int> found;
    F().Entities().ForEach<StageRandomizer>([&](EntityHandle, StageRandomizer& randomizer) {
      if (randomizer.Player == PlayerIndex::FromIndex(player)) {
        // Holds only for ids made by RandomizerId; an asset from the sample content would give a
        // meaningless index here.
        found.push_back(static_cast<int>(randomizer.Settings.Id.Value - RandomizerBase));
      }
    });
    return found;
  }
  // The manager sits on the player's own entity, not on the randomizers' entities, and records a
  // pair only when it was drawn.
  StageRandomizerManager& Manager(int player) { return F().Entities().Get<StageRandomizerManager>(PlayerEntity(player)); }
};

TEST(StageRandomizerPair, TheConfiguredPairIsGivenPositiveFirst) {
  RandomizerMatch m;
  m.AddCatalogue(2, 2);
  // Index 1 is the second positive and index 2 the first negative of this catalogue of four.
  // Taking simply the first entry of each type would give 0 and 2 and fail.
  m.Config().StagePositiveRandomizerId = RandomizerId(1);
  m.Config().StageNegativeRandomizerId = RandomizerId(2);
  m.SetUp();
  EXPECT_EQ(m.RandomizersOf(0), (std::vector<int>{1, 2}));
  EXPECT_EQ(m.RandomizersOf(1), (std::vector<int>{1, 2}));
  EXPECT_FALSE(m.Manager(0).PositiveLocalEditorSettings.IsValid()) << "nothing drawn";

  std::vector<FixedPoint> heights;
  // Only entities with all three components are visited, so a randomizer created without a
  // transform or an owner would leave the list of heights too short.
  m.F().Entities().ForEach<StageRandomizer, VeyTransform, Owner>(
      [&](EntityHandle, StageRandomizer& randomizer, VeyTransform& transform, Owner& owner) {
        EXPECT_EQ(owner.Player, randomizer.Player);
        heights.push_back(transform.Position.Y);
      });
  const FixedPoint one = FixedPoint::OneValue();
  EXPECT_EQ(heights, (std::vector<FixedPoint>{-one, -one, one, one}));
  // Each randomizer adds its default single soldier, so 2 is reached only when the positive and
  // the negative have both taken effect.
  EXPECT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, 2) << "both behaviours initialised";
}

TEST(StageRandomizerPair, AForcedPositiveWithoutANegativeIsReplacedByTheDrawnPair) {
  RandomizerMatch m;
  m.AddCatalogue(3, 3);
  // Only the positive is forced and no negative is named, so the pair is incomplete and the draw
  // decides both halves.
  m.Gameplay().ForcePositiveRandomizer = AssetRefStageRandomizerSettings{RandomizerId(0)};
  m.Config().Seed = 11;
  m.SetUp();
  const std::vector<int> first = m.RandomizersOf(0);
  // An assertion that stops the test, because the lines below index both elements.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_LT(first[0], 3);
  EXPECT_GE(first[1], 3);
  EXPECT_EQ(m.RandomizersOf(1), first) << "the second player receives the first one's pair";
  // The drawn pair is noted on player 0's manager alone. Player 1 gets the same randomizers, yet
  // its manager's setting stays invalid.
  EXPECT_EQ(m.Manager(0).PositiveLocalEditorSettings.Id, RandomizerId(first[0]));
  EXPECT_EQ(m.Manager(0).NegativeLocalEditorSettings.Id, RandomizerId(first[1]));
  EXPECT_FALSE(m.Manager(1).PositiveLocalEditorSettings.IsValid());

  // Over seeds the forced positive is overwritten by the drawn one at least once.
  bool replaced = false;
  // One seed would prove nothing, as the draw may itself pick index 0. The loop ends at the first
  // seed whose positive differs from the forced one.
  for (std::int32_t seed = 1; seed <= 8 && !replaced; ++seed) {
    RandomizerMatch other;
    other.AddCatalogue(3, 3);
    other.Gameplay().ForcePositiveRandomizer = AssetRefStageRandomizerSettings{RandomizerId(0)};
    other.Config().Seed = seed;
    other.SetUp();
    replaced = other.RandomizersOf(0).front() != 0;
  }
  EXPECT_TRUE(replaced);
}

// The shuffle of the catalogue takes one draw per entry, in order; the pair it gives pins them.
TEST(StageRandomizerPair, TheDrawnPairsOfFixedSeeds) {
  // Each entry is a seed and its pair as catalogue indices: {1, {1, 4}} means that seed 1 gives
  // the second positive and the second negative (3 + 1). An extra or missing random draw before
  // the shuffle can shift these pairs.
  const std::vector<std::pair<std::int32_t, std::vector<int>>> golden = {
      {1, {1, 4}}, {2, {2, 3}}, {3, {2, 4}}, {4, {0, 4}}, {5, {0, 5}},
  };
  std::vector<std::pair<std::int32_t, std::vector<int>>> drawn;
  for (const auto& [seed, pair] : golden) {
    RandomizerMatch m;
    m.AddCatalogue(3, 3);
    m.Config().Seed = seed;
    m.SetUp();
    drawn.emplace_back(seed, m.RandomizersOf(0));
  }
  // Comparing the whole list at the end makes a failure print the pairs of all seeds together.
  EXPECT_EQ(drawn, golden);
}

TEST(StageRandomizerPair, ARandomizerThatIsNotFoundIsNotCreated) {
  // The only negatives act on towers, which the drawn pair never takes.
  RandomizerMatch m;
  m.AddRandomizer(0, EStageRandomizerType::Positive);
  // Added one by one because AddCatalogue makes its negatives of category Power, which the draw
  // does accept.
  m.AddRandomizer(1, EStageRandomizerType::Negative, EStageRandomizerCategory::Tower);
  m.AddRandomizer(2, EStageRandomizerType::Negative, EStageRandomizerCategory::Tower);
  m.SetUp();
  // The missing negative does not hold back the positive: each player keeps a single randomizer,
  // and nothing is put in the empty place.
  EXPECT_EQ(m.RandomizersOf(0), (std::vector<int>{0}));
  EXPECT_EQ(m.RandomizersOf(1), (std::vector<int>{0}));
  EXPECT_FALSE(m.Manager(0).NegativeLocalEditorSettings.IsValid());
}

// ------------------------------------------------------------------ runs and removal

TEST(StageRandomizerRuns, WithTwoPlayersAnExtraWaveRandomizerQueuesItsWaveTwiceAtEveryWaveStart) {
  RandomizerMatch m;
  auto& waves = m.AddAsset<StageWaveSettings>(WavesId);
  waves.Waves = {WaveSettings{}};
  auto& enqueue = m.AddRandomizer(0, EStageRandomizerType::Positive);
  // Replaces the barrack tag set by AddRandomizer, so this positive queues a wave instead of
  // adding soldiers.
  enqueue.Behavior.Tag = "ENQUEUEWAVE";
  enqueue.Behavior.EnqueueWave.Wave = AssetRefStageWaveSettings{waves.Id};
  m.AddRandomizer(1, EStageRandomizerType::Negative);
  m.Config().StagePositiveRandomizerId = RandomizerId(0);
  m.Config().StageNegativeRandomizerId = RandomizerId(1);
  // SetUp's single step is not enough here, because the extra waves are queued only when a wave
  // starts.
  m.StartReadyMatch();
  ASSERT_GT(m.StepUntilState(EGameplayState::Match), 0);
  for (const auto list : {m.WaveManager()->ExtraWavesPlayer0, m.WaveManager()->ExtraWavesPlayer1}) {
    // The manager holds only a handle to each list; the entries live in the frame's heap and have
    // to be resolved there.
    const auto extra = m.F().Heap().ResolveList(list);
    // Both players hold the same randomizer, and each player's list ends up with two entries, not
    // one. Both have a start delay of zero, so the second is not staggered behind the first.
    ASSERT_EQ(extra.Count(), 2);
    EXPECT_EQ(extra.Get(0).StartDelayTick, 0);
    EXPECT_EQ(extra.Get(1).StartDelayTick, 0);
  }
}

TEST(StageRandomizerRuns, RemovingARandomizerUndoesItsBehaviour) {
  RandomizerMatch m;
  // The unequal counts 2 and 5 make each outcome recognisable: 7 with both active, 2 after the
  // negative is undone, 5 if the positive had been undone by mistake.
  m.AddRandomizer(0, EStageRandomizerType::Positive, EStageRandomizerCategory::Unit, 2);
  m.AddRandomizer(1, EStageRandomizerType::Negative, EStageRandomizerCategory::Unit, 5);
  m.Config().StagePositiveRandomizerId = RandomizerId(0);
  m.Config().StageNegativeRandomizerId = RandomizerId(1);
  m.SetUp();
  ASSERT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, 7);
  std::vector<EntityHandle> negatives;
  m.F().Entities().ForEach<StageRandomizer>([&](EntityHandle entity, StageRandomizer& randomizer) {
    // Both players have a randomizer with this asset, so the player is checked as well. Handles
    // are collected first and removed after the loop, so the component set does not change while
    // it is being walked.
    if (randomizer.Player == P0 && randomizer.Settings.Id == RandomizerId(1)) negatives.push_back(entity);
  });
  ASSERT_EQ(negatives.size(), 1u);
  m.F().Entities().Remove<StageRandomizer>(negatives.front());
  EXPECT_EQ(m.PlayerOf(0)->ExtraBarrackSoldiers, 2);
}

// Randomizers and perks configure their behaviour before initialising it, so a ghost-chance
// behaviour keeps the values its initialisation sets, whatever its configuration says.
TEST(StageRandomizerRuns, GhostChanceRandomizersAndPerksKeepTheInitialisedChanceAndThreshold) {
  for (const bool perk : {false, true}) {
    SCOPED_TRACE(perk ? "perk" : "randomizer");
    RandomizerMatch m;
    auto& configuration = m.AddAsset<ConfigurationSettings>(ConfigurationId);
    // 50 and 100 are chosen to differ from the 1 and 500 expected below, so a configured value
    // that survived initialisation would be noticed.
    authoring::ConfigurationSettingsTools::Parse(nlohmann::json::parse(R"({"chance": [50.0], "lifeToSpawnBigUnit": [100.0]})"),
                                                 configuration.Value.Dict.Values);
    WaveModifierBehavior_Prototype ghost;
    ghost.Tag = "GHOSTCHANCE";
    const AssetRefConfigurationSettings configured{configuration.Id};
    if (perk) {
      auto& settings = m.AddAsset<PerkSettings>(PerkId);
      settings.Behavior = ghost;
      settings.Configuration = configured;
    } else {
      auto& settings = m.AddRandomizer(0, EStageRandomizerType::Positive);
      settings.Behavior = ghost;
      settings.Configuration = configured;
      // Completes the configured pair. Its barrack behaviour is passed over when ghost chances are
      // collected.
      m.AddRandomizer(1, EStageRandomizerType::Negative);
      m.Config().StagePositiveRandomizerId = RandomizerId(0);
      m.Config().StageNegativeRandomizerId = RandomizerId(1);
    }
    m.SetUp();
    // Perks are not handed out by the stage, so this one is created by hand, and only after SetUp
    // because it needs the running frame.
    if (perk) PerksManager::CreatePerk(m.F(), AssetRefPerkSettings{lockstep::AssetId{PerkId}}, P0);

    std::vector<WaveModifierBehavior_GhostChance> found;
    const auto collect = [&](const WaveModifierBehavior& behavior) {
      // The pointer is null for behaviours of another kind, which filters out the negative
      // randomizer.
      if (const auto* chance = behavior.TryGhostChance()) found.push_back(*chance);
    };
    m.F().Entities().ForEach<StageRandomizer>([&](EntityHandle, StageRandomizer& r) { collect(r.Behavior); });
    m.F().Entities().ForEach<Perk>([&](EntityHandle, Perk& p) { collect(p.Behavior); });
    // The perk goes to P0 only, while the configured randomizer is given to both players, hence
    // one against two.
    ASSERT_EQ(found.size(), perk ? 1u : 2u);
    for (const auto& chance : found) {
      EXPECT_EQ(chance.Chance, FixedPoint::OneValue());
      EXPECT_EQ(chance.LifeToSpawnBigUnit, FixedPoint::FromInt(500));
    }
  }
}

// ------------------------------------------------------------------ the sample content

// The sample content's perks, stage randomizers and wave-modifier set each cover all ten
// behaviour kinds, and every one of them is created and initialised without a complaint.
TEST(StageRandomizerContent, TheSamplePerksRandomizersAndModifiersCoverEveryBehaviourKind) {
  RandomizerMatch m;
  std::string error;
  ASSERT_TRUE(m.UseContentBoard(&error)) << error;
  m.SetUp();
  // Marks the end of the log after start-up, so that only lines written while creating the
  // behaviours below count as complaints.
  const std::size_t logged = m.LogLines().size();

  std::vector<std::string> kinds[3];
  const auto note = [&](int family, const WaveModifierBehavior& behavior) {
    kinds[family].push_back(std::to_string(behavior.Field()));
  };
  std::vector<const PerkSettings*> perks;
  std::vector<const StageRandomizerSettings*> randomizers;
  m.Assets().ForEach([&](const lockstep::Asset& asset) {
    if (asset.IsKind(PerkSettings::KindName)) perks.push_back(static_cast<const PerkSettings*>(&asset));
    // The kind check has to come before the cast, since static_cast does not verify the asset's
    // real type.
    if (asset.IsKind(StageRandomizerSettings::KindName)) {
      randomizers.push_back(static_cast<const StageRandomizerSettings*>(&asset));
    }
  });
  // The behaviour is read from the created component, not from the asset, so the test sees what
  // creation actually produced.
  for (const auto* perk : perks) note(0, m.F().Entities().Get<Perk>(Perk::Create(m.F(), *perk, P0)).Behavior);
  for (const auto* randomizer : randomizers) {
    note(1, m.F().Entities().Get<StageRandomizer>(StageRandomizer::Create(m.F(), *randomizer, P0)).Behavior);
  }
  // Modifiers are taken from one named set rather than from all loaded assets, so the set itself
  // has to cover the ten kinds.
  const auto* set = m.Assets().Get<WaveModifiersSettings>(authoring::AssetIdOfName("modifiers/selection"));
  ASSERT_NE(set, nullptr);
  for (const auto ref : set->AttackWaveModifiers) {
    const auto* modifier = m.Assets().Get<WaveModifierSettings>(ref);
    ASSERT_NE(modifier, nullptr);
    note(2, m.F().Entities().Get<WaveModifier>(WaveModifier::Create(m.F(), *modifier, P0)).Behavior);
  }

  const char* families[] = {"perks", "stage randomizers", "wave modifiers"};
  for (int family = 0; family < 3; ++family) {
    for (int kind = 1; kind <= 10; ++kind) {
      EXPECT_NE(std::find(kinds[family].begin(), kinds[family].end(), std::to_string(kind)), kinds[family].end())
          << families[family] << " lack kind " << kind;
    }
    // Field number 0 lies outside the expected 1 to 10 and must not turn up in any family.
    EXPECT_EQ(std::find(kinds[family].begin(), kinds[family].end(), "0"), kinds[family].end()) << families[family];
  }
  std::string complaints;
  // Joins the new log lines, so a failure shows their text and not just a number.
  for (std::size_t i = logged; i < m.LogLines().size(); ++i) complaints += m.LogLines()[i].Text + "\n";
  EXPECT_EQ(complaints, "");
}

}  // namespace
}  // namespace sim::rulestest
