// Buy and upgrade markers over the local player's affordable holders and towers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/match/BuyOrUpgradeFeedback.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/Animator.h"
#include "simulation/core/Extensions.h"
#include "simulation/rules/GeneratedAssets.h"
#include "tests/client/match/BoardInputFixture.h"
#include "tests/client/match/ConfigurationAssets.h"

namespace {

using client::BuyOrUpgradeFeedback;
using client::BuyOrUpgradeFeedbackSystem;
using inputtest::PlacedUnit;
using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;

namespace Id {
// Build costs 150, 180 and 200; the first has skills "volley" (250) and "storm" (150) and no
// upgrades, so a built one is at its maximum level.
inline constexpr std::uint64_t Tower = 0x7E5700000000A001ull;
// Offsets 0 to 2 hold the build costs of the three towers, and offset 9 holds the skill costs that
// every built tower shares.
inline constexpr std::uint64_t Configuration = 0x7E5700000000A100ull;  // + n
}  // namespace Id

// Locked means not yet bought but still for sale: AddTower stores it as Unlockable, so its price
// counts towards what a marker needs. Unlocked means already bought.
enum class Skill { Locked, Unlocked };

// Each test describes its frame in a layout callback passed to StartMarkers, then changes gold or
// game state through SetGold and SetState. Both run one client frame afterwards, so Marked can be
// asked straight away.
class MarkersTest : public inputtest::BoardInputFixture {
 protected:
  MarkersTest() {
    client::ViewAssets::Reset();
    for (std::uint64_t n = 0; n < 3; ++n) {
      // Tower n costs Costs[n], so the cheapest of the deck is 150. That is the threshold the
      // holder tests sit on, at 149 and 150 gold.
      static constexpr const char* Costs[] = {R"({"cost": [150]})", R"({"cost": [180]})", R"({"cost": [200]})"};
      auto tower = std::make_unique<sim::TowerSettings>();
      tower->Id = AssetId{Id::Tower + n};
      tower->ConfigurationAsset = Config(n, Costs[n]);
      tower->UnlockableSkillSettings.resize(2);
      // These names must match the ability names AddTower writes into the behaviour list, because
      // the name is what the two have in common.
      tower->UnlockableSkillSettings[0].Name = "volley";
      tower->UnlockableSkillSettings[1].Name = "storm";
      (void)assets.Add(std::move(tower));
    }
    // The numbered costs follow the order of UnlockableSkillSettings: costUnlockable1 is volley's
    // 250 and costUnlockable2 is storm's 150.
    skills_ = Config(9, R"({"costUnlockable1": [250], "costUnlockable2": [150]})");
    content_ = &assets;
  }
  // ViewAssets is reset both before and after each test, so nothing it holds from these assets
  // reaches the next one.
  ~MarkersTest() override { client::ViewAssets::Reset(); }

  sim::AssetRefConfigurationSettings Config(std::uint64_t n, const char* json) {
    return inputtest::AddConfiguration(assets, Id::Configuration + n, json);
  }

  // Both players with that gold and a deck of the three towers; `withLocal` false leaves the
  // local player without its Player.
  static void AddPlayers(sim::Frame& frame, std::uint16_t gold, bool withLocal = true) {
    auto& store = frame.Entities();
    for (int p = 0; p < 2; ++p) {
      auto& data = frame.GetPlayerData(p);
      for (std::uint64_t n = 0; n < 3; ++n) {
        sim::TowerCardInfo card{};
        card.Level = 1;
        card.Settings = sim::AssetRefTowerSettings{AssetId{Id::Tower + n}};
        data.Towers.push_back(card);
      }
      // The deck is already filled at this point, so withLocal false leaves a side that has tower
      // cards but no Player entity, and so no gold. Only player 0 can be left out this way.
      if (p == 0 && !withLocal) continue;
      auto& player = store.AddOrGet<sim::Player>(store.Create());
      player.PlayerRef = lockstep::PlayerIndex::FromIndex(p);
      player.Gold = gold;
    }
  }
  // The TowerHolder is added without a tower, so the holder starts free. AddTower occupies it
  // later.
  static EntityHandle AddHolder(sim::Frame& frame, std::int32_t owner, engine::Vector2 at) {
    const EntityHandle holder = Add(frame, {.owner = owner, .position = at, .type = sim::EUnitType::Holder});
    frame.Entities().AddOrGet<sim::TowerHolder>(holder);
    return holder;
  }
  // A tower at its maximum level on that holder, its two skills as given.
  EntityHandle AddTower(sim::Frame& frame, EntityHandle holder, Skill volley, Skill storm) const {
    auto& store = frame.Entities();
    const auto* at = store.TryGet<sim::VeyTransform>(holder);
    const EntityHandle tower = Add(frame, {.owner = sim::EntityExtensions::Owner(holder, frame).Index(),
                                           .position = {at->Position.X.ToFloat(), at->Position.Y.ToFloat()},
                                           .type = sim::EUnitType::Tower,
                                           .tower = true});
    // The link is kept in both directions: the holder names its tower here, and the tower names
    // its holder below.
    store.Get<sim::TowerHolder>(holder).Tower = tower;
    auto& record = store.Get<sim::Tower>(tower);
    record.TowerSettings = sim::AssetRefTowerSettings{AssetId{Id::Tower}};
    record.Holder = holder;
    store.Get<sim::Unit>(tower).UpgradeLevel = 1;
    store.Get<sim::Unit>(tower).Level = 1;
    store.AddOrGet<sim::Configuration>(tower).Settings = skills_;
    auto list = frame.Heap().AllocateList<sim::UnitBehavior>(2);
    lockstep::FrameList<sim::UnitBehavior> behaviours;
    if (frame.Heap().TryResolve(list, behaviours)) {
      // One behaviour is added per skill. The unlock state sits on the ability in this list, while
      // the price comes from the Configuration set above.
      for (const auto& [name, skill] : {std::pair{"volley", volley}, std::pair{"storm", storm}}) {
        sim::UnitBehavior behaviour{};
        sim::UnitBehavior_Ability& ability = *behaviour.Ability();
        ability.Name = sim::Utf8String16::FromString(name);
        ability.UnlockableType = skill == Skill::Unlocked ? sim::AbilityUnlockableType::Unlocked : sim::AbilityUnlockableType::Unlockable;
        behaviours.Add(behaviour);
      }
    }
    store.Get<sim::Unit>(tower).Behaviors = list;
    return tower;
  }

  // The layout runs inside Start, so entity handles it assigns to captured variables are valid
  // once this returns. The frame at the end lets the markers appear before the first check.
  void StartMarkers(std::function<void(sim::Frame&)> layout, std::int32_t localPlayer = 0) {
    Start(std::move(layout), false, localPlayer);
    client::Entities::LocalPlayerEntity = EntityHandle{1, 1};
    engine::SceneObject* marker = engine.CreateObject("Marker");
    marker->SetActive(false);
    auto* feedback = marker->AddComponent<BuyOrUpgradeFeedback>();
    feedback->image = marker->AddComponent<engine::VectorAnimationPlayer>();
    engine::SceneObject* object = engine.CreateObject("Markers");
    // The object stays inactive until feedbackTemplate is assigned, so the system becomes active
    // with its template in place.
    object->SetActive(false);
    markers_ = object->AddComponent<BuyOrUpgradeFeedbackSystem>();
    markers_->feedbackTemplate = marker;
    object->SetActive(true);
    driver_.RunFrames(1);
  }
  // Sets the gold of both players, not just the local one.
  void SetGold(std::uint16_t gold) {
    Edit([gold](sim::Frame& frame) {
      frame.Entities().ForEach<sim::Player>([gold](EntityHandle, sim::Player& player) { player.Gold = gold; });
    });
    driver_.RunFrames(1);
  }
  void SetState(sim::EGameplayState state) {
    Edit([state](sim::Frame& frame) { frame.Entities().ForEach<sim::Gameplay>([state](EntityHandle, sim::Gameplay& g) { g.State = state; }); });
    driver_.RunFrames(1);
  }
  // Whether the entity shows a marker.
  [[nodiscard]] bool Marked(EntityHandle entity) const {
    // False covers both an entity that never got a marker and one whose marker is hidden. Tests
    // that care about the difference also look at FeedbackOf.
    const BuyOrUpgradeFeedback* feedback = markers_->FeedbackOf(entity);
    return feedback != nullptr && feedback->IsVisible() && feedback->Owner()->ActiveSelf();
  }

  lockstep::AssetDatabase assets;
  sim::AssetRefConfigurationSettings skills_{};
  // Null until StartMarkers has run, so Marked must not be called before it.
  BuyOrUpgradeFeedbackSystem* markers_ = nullptr;
};

TEST_F(MarkersTest, AHolderIsMarkedOnceTheCheapestTowerOfTheDeckIsAffordable) {
  EntityHandle holder;
  StartMarkers([&](sim::Frame& frame) {
    AddPlayers(frame, 149);
    holder = AddHolder(frame, 0, {1, -2});
  });
  EXPECT_FALSE(Marked(holder)) << "149 gold buys none of 150, 180, 200";
  SetGold(150);
  ASSERT_TRUE(Marked(holder));
  const engine::Vector3 at = markers_->FeedbackOf(holder)->Owner()->Position();
  EXPECT_NEAR(at.x, 1, 1e-4f);
  // The marker sits 0.015 below the holder's y of -2.
  EXPECT_NEAR(at.y, -2.015f, 1e-4f);
  // The depth starts from the same -2 as the holder's y, and the offset of 0.2 is taken from it.
  EXPECT_NEAR(at.z, -2 - 0.2f, 1e-4f) << "the client position's depth plus the offset";
  SetGold(149);
  EXPECT_FALSE(Marked(holder));
  EXPECT_NE(markers_->FeedbackOf(holder), nullptr) << "a hidden marker stays";
}

struct MaxLevelCase {
  const char* what;
  Skill volley, storm;
  std::uint16_t gold;
  bool marked;
};

class MaxLevelMarkersTest : public MarkersTest, public ::testing::WithParamInterface<MaxLevelCase> {};

TEST_P(MaxLevelMarkersTest, ATowerAtItsMaximumLevelNeedsTheCheapestSkillNotYetBought) {
  const MaxLevelCase& c = GetParam();
  EntityHandle holder, tower;
  StartMarkers([&](sim::Frame& frame) {
    AddPlayers(frame, c.gold);
    holder = AddHolder(frame, 0, {1, -2});
    tower = AddTower(frame, holder, c.volley, c.storm);
  });
  EXPECT_EQ(Marked(tower), c.marked);
  // With 250 gold a 150 tower would be affordable, so in that case it is the tower standing there,
  // not the price, that keeps the holder unmarked.
  EXPECT_FALSE(Marked(holder)) << "an occupied holder is never marked";
  if (c.marked) {
    // A tower's marker is 0.175 below its position, against 0.015 for a free holder.
    EXPECT_NEAR(markers_->FeedbackOf(tower)->Owner()->Position().y, -2 - 0.175f, 1e-4f);
  }
}

// The cases are named by index because test names may not contain the spaces and punctuation of
// the descriptions.
INSTANTIATE_TEST_SUITE_P(Skills, MaxLevelMarkersTest,
                         ::testing::Values(MaxLevelCase{"storm bought: volley's 250 missing", Skill::Locked, Skill::Unlocked, 249, false},
                                           MaxLevelCase{"storm bought: volley's 250 paid", Skill::Locked, Skill::Unlocked, 250, true},
                                           MaxLevelCase{"both open: the cheaper storm", Skill::Locked, Skill::Locked, 150, true},
                                           MaxLevelCase{"both open, too poor", Skill::Locked, Skill::Locked, 149, false},
                                           MaxLevelCase{"both bought", Skill::Unlocked, Skill::Unlocked, 60000, false}),
                         [](const ::testing::TestParamInfo<MaxLevelCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(MarkersTest, OnlyTheLocalPlayersEntitiesAreMarkedAndVetoedOnesAreNot) {
  struct Veto : client::ICheckBlockedHolder {
    EntityHandle blocked;
    bool IsBlockedHolder(EntityHandle holder) override { return holder == blocked; }
  } veto;
  EntityHandle mine, theirs, vetoed;
  StartMarkers([&](sim::Frame& frame) {
    AddPlayers(frame, 1000);
    mine = AddHolder(frame, 0, {1, -2});
    theirs = AddHolder(frame, 1, {1, 2});
    vetoed = AddHolder(frame, 0, {-1, -2});
  });
  // The handle exists only after the layout has run, so the veto is registered after the start and
  // needs another frame to take effect.
  veto.blocked = vetoed;
  client::ClientEvents::Instance()->CheckBlockedHolder.push_back(&veto);
  driver_.RunFrames(1);
  EXPECT_TRUE(Marked(mine));
  EXPECT_EQ(markers_->FeedbackOf(theirs), nullptr) << "the opponent's holders never get one";
  EXPECT_FALSE(Marked(vetoed)) << "hidden once the veto holds";
  // The list holds a pointer to a local object, so it must be removed before the test returns. The
  // checks above are EXPECTs, which continue after a failure and so still reach this line.
  std::erase(client::ClientEvents::Instance()->CheckBlockedHolder, &veto);
}

TEST_F(MarkersTest, MarkersGoOutsideTheBuildingStatesAndWhileForcedOffAndComeBackAfter) {
  EntityHandle holder;
  StartMarkers([&](sim::Frame& frame) {
    AddPlayers(frame, 1000);
    holder = AddHolder(frame, 0, {1, -2});
  });
  ASSERT_TRUE(Marked(holder));
  SetState(sim::EGameplayState::WaveModifierSelection);
  EXPECT_TRUE(markers_->Feedbacks().empty()) << "removed, not only hidden";
  SetState(sim::EGameplayState::WaveCountdown);
  EXPECT_TRUE(Marked(holder));
  SetState(sim::EGameplayState::MatchEnd);
  EXPECT_TRUE(markers_->Feedbacks().empty());
  SetState(sim::EGameplayState::Match);
  EXPECT_TRUE(Marked(holder));

  // No frame runs between this call and the check, so Disable itself has to remove the markers.
  // The three frames after it show that they are not created again while forced off.
  markers_->Disable();
  EXPECT_TRUE(markers_->Feedbacks().empty()) << "at once";
  driver_.RunFrames(3);
  EXPECT_TRUE(markers_->Feedbacks().empty());
  markers_->Enable();
  driver_.RunFrames(1);
  EXPECT_TRUE(Marked(holder));
}

TEST_F(MarkersTest, ALocalPlayerWithoutItsPlayerGetsNoMarkersAndNoError) {
  EntityHandle holder;
  // The capture starts before StartMarkers, so messages logged during the start and its first
  // frame count too.
  enginetest::LogCapture log;
  StartMarkers([&](sim::Frame& frame) {
    AddPlayers(frame, 1000, false);
    holder = AddHolder(frame, 0, {1, -2});
  });
  driver_.RunFrames(2);
  EXPECT_EQ(markers_->FeedbackOf(holder), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error) + log.Count(engine::LogType::Exception), 0);
}

TEST_F(MarkersTest, ForLocalPlayerOneItsOwnMirroredHoldersAreMarked) {
  EntityHandle mine, theirs;
  StartMarkers(
      [&](sim::Frame& frame) {
        AddPlayers(frame, 1000);
        mine = AddHolder(frame, 1, {1, 2});
        theirs = AddHolder(frame, 0, {1, -2});
      },
      1);
  ASSERT_TRUE(Marked(mine));
  // The holder at y 2 is mirrored to -2 for player 1, and the usual 0.015 offset is applied after
  // that. Mirroring the offset as well would give -1.985.
  EXPECT_NEAR(markers_->FeedbackOf(mine)->Owner()->Position().y, -2.015f, 1e-4f);
  EXPECT_EQ(markers_->FeedbackOf(theirs), nullptr);
}

}  // namespace
