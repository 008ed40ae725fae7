// Range rings of the selected tower, of an upgrade and of a tower offer, and the tower preview.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/match/ClientEvents.h"
#include "client/match/RangeFeedback.h"
#include "client/match/TowerPreviewSystem.h"
#include "client/match/ViewLooks.h"
#include "client/shell/SceneObjectPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"
#include "simulation/rules/GeneratedAssets.h"
#include "tests/client/match/BoardInputFixture.h"
#include "tests/client/match/ConfigurationAssets.h"

namespace {

using client::QuickMenuOffer;
using client::RangeColor;
using client::RangeFeedback;
using client::RangeFeedbackSystem;
using client::RangeFeedbackWithSprites;
using client::TowerPreviewSystem;
using inputtest::PlacedUnit;
using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;

namespace Id {
// Each id names one asset in the test database. Configurations count up from their own base,
// 0x9100 in the low digits, so adding a small n cannot run into the tower and soldier ids at
// 0x9001 to 0x9005.
inline constexpr std::uint64_t Archer = 0x7E57000000009001ull;
inline constexpr std::uint64_t Mage = 0x7E57000000009002ull;
inline constexpr std::uint64_t Keep = 0x7E57000000009003ull;
inline constexpr std::uint64_t Plain = 0x7E57000000009004ull;
inline constexpr std::uint64_t Soldier = 0x7E57000000009005ull;
inline constexpr std::uint64_t Configuration = 0x7E57000000009100ull;  // + n
}  // namespace Id

// The name doubles as the key into the tower's configuration JSON: an attack called "arrow" takes
// its range from the "arrow" object there, so the two strings must match exactly.
sim::UnitBehavior_Ability_Prototype BasicAttack(const char* name, sim::EAbilityTargetType target) {
  sim::UnitBehavior_Ability_Prototype ability{};
  ability.Name = name;
  ability.Type = sim::EAbilityType::BasicAttack;
  ability.TargetType = target;
  return ability;
}

// Compares axis by axis with a tolerance, because the scales come from fixed-point ranges turned
// into floats and may carry rounding.
void ExpectScale(engine::Vector3 scale, engine::Vector3 expected) {
  EXPECT_NEAR(scale.x, expected.x, 1e-4f);
  EXPECT_NEAR(scale.y, expected.y, 1e-4f);
  EXPECT_NEAR(scale.z, expected.z, 1e-4f);
}

// Tower kinds:
// - Archer: ranged basic attack "arrow", range 3 at level 1; upgrade entry 0 reads 4.5 at level 2.
// - Mage: a melee "zap" after a ranged "bolt": the ranged one counts; range 2.4.
// - Keep: a barrack whose barrack range 1.8 wins over its soldiers' attack.
// - Plain: no upgrade entries and only a store-projectiles attack "volley" of range 1.2.
class RingsTest : public inputtest::BoardInputFixture {
 protected:
  // Builds the asset database before any board exists; the layouts passed to StartRings refer to
  // these kinds by id. ViewAssets is reset here and again in the destructor, because it is reached
  // statically and would otherwise carry state from one test into the next.
  RingsTest() {
    client::ViewAssets::Reset();
    auto& archer = AddTower(Id::Archer, sim::TowerType::Archer);
    // All four archer ranges differ, so a wrong lookup shows in the result: 3.0 is level 1, 3.25
    // would mean level 2 was read from the base configuration, and 3.5 that the upgrade entry was
    // read at its first index. The right level 2 value is 4.5.
    archer.ConfigurationAsset = Config(0, R"({"arrow": {"range": [3.0, 3.25]}})");
    // The entry must exist before it is indexed on the next line.
    archer.UpgradeSettings.resize(1);
    archer.UpgradeSettings[0].Configuration = Config(1, R"({"arrow": {"range": [3.5, 4.5]}})");
    archer.Abilities = {BasicAttack("arrow", sim::EAbilityTargetType::Ranged)};

    auto& mage = AddTower(Id::Mage, sim::TowerType::Mage);
    mage.ConfigurationAsset = Config(2, R"({"bolt": {"range": [2.4]}, "zap": {"range": [0.6]}})");
    // The ranged attack comes first, so a lookup that simply let the last basic attack win would
    // return zap's 0.6 instead of 2.4.
    mage.Abilities = {BasicAttack("bolt", sim::EAbilityTargetType::Ranged), BasicAttack("zap", sim::EAbilityTargetType::Melee)};

    auto soldier = std::make_unique<sim::UnitSettings>();
    soldier->Id = AssetId{Id::Soldier};
    soldier->ConfigurationAsset = Config(3, R"({"stab": {"range": [0.6]}})");
    soldier->Abilities = {BasicAttack("stab", sim::EAbilityTargetType::Melee)};
    (void)assets.Add(std::move(soldier));
    auto& keep = AddTower(Id::Keep, sim::TowerType::Barrack);
    // Holds a cost and no range, so the keep's 1.8 can only come from TowerBarrack.Range; falling
    // through to the soldier's attack would give 0.6.
    keep.ConfigurationAsset = Config(4, R"({"cost": [90]})");
    keep.IsTowerBarrack = true;
    keep.TowerBarrack.Range = FixedPoint::FromRatio(9, 5);
    keep.TowerBarrack.Unit = sim::AssetRefUnitSettings{AssetId{Id::Soldier}};

    auto& plain = AddTower(Id::Plain, sim::TowerType::Artillery);
    plain.ConfigurationAsset = Config(5, R"({"volley": {"range": [1.2, 2.4]}})");
    sim::UnitBehavior_Prototype volley{};
    volley.Tag = "STOREPROJECTILES";
    // As with the abilities, this name is the key of the range list in the configuration.
    volley.StoreProjectiles.Name = "volley";
    plain.UnitBehaviors = {volley};
    content_ = &assets;
  }
  ~RingsTest() override { client::ViewAssets::Reset(); }

  // Registers an otherwise empty tower and returns a reference for the caller to fill in
  // afterwards. The reference is taken before the move: moving the unique_ptr hands over ownership
  // but leaves the object at the same address.
  sim::TowerSettings& AddTower(std::uint64_t id, sim::TowerType type) {
    auto tower = std::make_unique<sim::TowerSettings>();
    tower->Id = AssetId{id};
    tower->TowerType = type;
    sim::TowerSettings& kept = *tower;
    (void)assets.Add(std::move(tower));
    return kept;
  }
  // Each n must be used once only, since it becomes part of the asset's id.
  sim::AssetRefConfigurationSettings Config(std::uint64_t n, const char* json) {
    return inputtest::AddConfiguration(assets, Id::Configuration + n, json);
  }

  // A built tower of that kind at (x, y), its upgrade level and range stat as given.
  static EntityHandle AddTowerUnit(sim::Frame& frame, std::uint64_t kind, engine::Vector2 at, std::uint8_t upgradeLevel = 1,
                                   FixedPoint rangeStat = FixedPoint::OneValue()) {
    const EntityHandle tower = Add(frame, {.position = at, .type = sim::EUnitType::Tower, .tower = true});
    auto& store = frame.Entities();
    store.Get<sim::Tower>(tower).TowerSettings = sim::AssetRefTowerSettings{AssetId{kind}};
    store.Get<sim::Unit>(tower).UpgradeLevel = upgradeLevel;
    store.Get<sim::Unit>(tower).Level = upgradeLevel;
    // AddOrGet rather than Get, so the call works whether or not the unit already has a stats
    // component.
    store.AddOrGet<sim::UnitStats>(tower).Range.FinalValue = rangeStat;
    return tower;
  }

  // Lays the board out with the rings and preview systems over it.
  void StartRings(std::function<void(sim::Frame&)> layout, std::int32_t localPlayer = 0) {
    // The board comes first, and the layout runs as part of it, so handles that a test's lambda
    // captures by reference are filled in once StartRings returns.
    Start(std::move(layout), false, localPlayer);
    engine::SceneObject* ring = engine.CreateObject("Ring");
    // The template stays inactive; it is only the pattern for the rings that the tests look at.
    ring->SetActive(false);
    auto* feedback = ring->AddComponent<RangeFeedbackWithSprites>();
    feedback->image = ring->AddComponent<engine::SpriteRenderer>();
    // Indexed by RangeColor, so the order must follow the enum: green, blue, red.
    feedback->materialByColor = {"ring_green", "ring_blue", "ring_red"};
    engine::SceneObject* preview = engine.CreateObject("Preview");
    preview->SetActive(false);
    engine::SceneObject* object = engine.CreateObject("Rings");
    // The object is held inactive until both templates are assigned, so neither system becomes
    // active with a null template.
    object->SetActive(false);
    rings_ = object->AddComponent<RangeFeedbackSystem>();
    rings_->rangeTemplate = ring;
    previews_ = object->AddComponent<TowerPreviewSystem>();
    previews_->previewTemplate = preview;
    object->SetActive(true);
    rings_object_ = object;
  }

  // Null in gives null out, and so does a ring of another class, which is why the tests assert the
  // result before using it.
  [[nodiscard]] static RangeFeedbackWithSprites* Sprites(RangeFeedback* ring) { return dynamic_cast<RangeFeedbackWithSprites*>(ring); }
  // Counts the rings waiting in the pool, not those on the board. It starts at 2, drops when a
  // ring is shown and rises again only once that ring's fade-out has ended.
  [[nodiscard]] int Pooled() const { return rings_->Pool()->PooledObjectsCount(); }

  // Owned by the fixture; content_ points at it, so it has to stay in place while the board runs.
  lockstep::AssetDatabase assets;
  // These pointers do not own anything: the components belong to their scene object, and all three
  // are null until StartRings has run.
  RangeFeedbackSystem* rings_ = nullptr;
  TowerPreviewSystem* previews_ = nullptr;
  engine::SceneObject* rings_object_ = nullptr;
};

TEST_F(RingsTest, TheRingIsTheArtworkScaledToTheRangeAndSquashedInYAndTakesTheArtOfItsColour) {
  StartRings([](sim::Frame&) {});
  rings_->ShowRange(RangeFeedbackSystem::FeedbackType::CurrentLevel, EntityHandle{5, 1}, {1, -2}, FixedPoint::FromInt(3), RangeColor::Blue);
  RangeFeedbackWithSprites* ring = Sprites(rings_->CurrentLevelRange());
  ASSERT_NE(ring, nullptr);
  ExpectScale(ring->Owner()->localScale, {2.5f, 1.875f, 2.5f});
  EXPECT_EQ(ring->Owner()->Position(), (engine::Vector3{1, -2, 0}));
  EXPECT_EQ(ring->image->sprite, "ring_blue");
  EXPECT_EQ(rings_->CurrentEntity(), (EntityHandle{5, 1}));

  ring->UpdateColor(static_cast<RangeColor>(3));
  EXPECT_EQ(ring->image->sprite, "ring_blue") << "a colour past the list keeps the art";
  ring->UpdateColor(RangeColor::Red);
  EXPECT_EQ(ring->image->sprite, "ring_red");
}

TEST_F(RingsTest, SelectingShowsTheTowersRangeOrTheBarrackRangeOfASoldierCentredOnItsTower) {
  EntityHandle archer, keep, soldier, holder;
  StartRings([&](sim::Frame& frame) {
    archer = AddTowerUnit(frame, Id::Archer, {-1, -2});
    keep = AddTowerUnit(frame, Id::Keep, {1, -3});
    // Differs from the keep's configured 1.8 on purpose. The soldier's ring below has scale 2,
    // which is 2.4 / 1.2, so it follows the unit's MainRange; 1.8 would give 1.5.
    frame.Entities().Get<sim::Unit>(keep).MainRange = FixedPoint::FromRatio(12, 5);
    soldier = Add(frame, {.position = {2, -1}});
    // This link leads from the soldier to its tower, and the ring takes both its centre and its
    // entity from there.
    frame.Entities().Get<sim::Unit>(soldier).TowerBarrack = keep;
    holder = Add(frame, {.position = {0, -1}, .type = sim::EUnitType::Holder});
  });

  client::ClientEvents::Instance()->EventSelect.Emit(archer);
  RangeFeedbackWithSprites* ring = Sprites(rings_->CurrentLevelRange());
  ASSERT_NE(ring, nullptr);
  ExpectScale(ring->Owner()->localScale, {2.5f, 1.875f, 2.5f});
  EXPECT_EQ(ring->image->sprite, "ring_green");
  EXPECT_EQ(rings_->CurrentEntity(), archer);

  client::ClientEvents::Instance()->EventSelect.Emit(soldier);
  ring = Sprites(rings_->CurrentLevelRange());
  ASSERT_NE(ring, nullptr);
  ExpectScale(ring->Owner()->localScale, {2, 1.5f, 2});
  EXPECT_EQ(ring->Owner()->Position(), (engine::Vector3{1, -3, 0})) << "on the tower, not the soldier";
  EXPECT_EQ(rings_->CurrentEntity(), keep);

  // Selecting something without a range must also clear the soldier's ring, not leave the previous
  // one standing.
  client::ClientEvents::Instance()->EventSelect.Emit(holder);
  EXPECT_EQ(rings_->CurrentLevelRange(), nullptr) << "a holder has no range";
  EXPECT_EQ(rings_->CurrentEntity(), EntityHandle::None);
}

TEST_F(RingsTest, TowerRangesFollowTheBasicAttackTheBarrackRangeAndTheUpgradeEntries) {
  EntityHandle archer, strong, mage, keep, plain;
  StartRings([&](sim::Frame& frame) {
    archer = AddTowerUnit(frame, Id::Archer, {-1, -2});
    // Same kind and level as the first archer, with a range stat of 1.5, so its upgrade range is
    // 4.5 * 1.5 = 6.75.
    strong = AddTowerUnit(frame, Id::Archer, {-2, -2}, 1, FixedPoint::FromRatio(3, 2));
    mage = AddTowerUnit(frame, Id::Mage, {0, -2});
    keep = AddTowerUnit(frame, Id::Keep, {1, -2});
    plain = AddTowerUnit(frame, Id::Plain, {2, -2});
  });
  const sim::Frame& frame = Frame();
  struct Case {
    const char* what;
    FixedPoint got;
    double expected;
  };
  // Level 1 reads the tower's own configuration. Higher levels read the upgrade entries, with the
  // level clamped to the last one: the archer has a single entry, so level 5 still lands on 4.5.
  // The plain tower has no entries, so level 2 stays in its own list and takes the second value,
  // 2.4. An unknown kind yields 0.
  const Case cases[] = {
      {"archer level 1", RangeFeedbackSystem::GetTowerRange(frame, archer, 1), 3.0},
      {"archer level 2 reads upgrade entry 0", RangeFeedbackSystem::GetTowerRange(frame, archer, 2), 4.5},
      {"archer level 5 reads the last entry, clamped", RangeFeedbackSystem::GetTowerRange(frame, archer, 5), 4.5},
      {"upgrade of a level-1 archer", RangeFeedbackSystem::GetUpgradeRange(frame, archer), 4.5},
      {"upgrade with the range stat applied", RangeFeedbackSystem::GetUpgradeRange(frame, strong), 6.75},
      {"the ranged basic attack counts", RangeFeedbackSystem::GetTowerRange(frame, mage, 1), 2.4},
      {"the barrack range wins", RangeFeedbackSystem::GetTowerRange(frame, keep, 1), 1.8},
      {"store projectiles without upgrade entries", RangeFeedbackSystem::GetTowerRange(frame, plain, 2), 2.4},
      {"upgrade of the store-projectiles tower", RangeFeedbackSystem::GetUpgradeRange(frame, plain), 2.4},
      {"level 1 of a kind", RangeFeedbackSystem::GetTowerLevel1Range(frame, AssetId{Id::Archer}), 3.0},
      {"level 1 of a barrack", RangeFeedbackSystem::GetTowerLevel1Range(frame, AssetId{Id::Keep}), 1.8},
      {"level 1 of an unknown kind", RangeFeedbackSystem::GetTowerLevel1Range(frame, AssetId{0x1234}), 0.0},
      {"a soldier has no tower range", RangeFeedbackSystem::GetTowerRange(frame, EntityHandle{40, 1}, 1), 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got.ToFloat(), c.expected, 1e-3) << c.what;
}

// The upgrade ring has a slot of its own, so showing it leaves the current ring in place. Its
// scale comes from the level 2 range: 4.5 / 1.2 = 3.75, and 3.75 * 0.75 = 2.8125 in y.
TEST_F(RingsTest, TheUpgradeOfferShowsTheNextLevelsRingBesideTheCurrentOne) {
  EntityHandle archer;
  StartRings([&](sim::Frame& frame) { archer = AddTowerUnit(frame, Id::Archer, {-1, -2}); });
  client::ClientEvents::Instance()->EventSelect.Emit(archer);
  rings_->OnQuickMenuOffer({archer, QuickMenuOffer::Kind::Upgrade, {}});
  RangeFeedbackWithSprites* upgrade = Sprites(rings_->UpgradeRange());
  ASSERT_NE(upgrade, nullptr);
  EXPECT_NE(rings_->CurrentLevelRange(), nullptr);
  ExpectScale(upgrade->Owner()->localScale, {3.75f, 2.8125f, 3.75f});
  EXPECT_EQ(upgrade->Owner()->Position(), (engine::Vector3{-1, -2, 0}));
}

TEST_F(RingsTest, TowerOfferAThenBLeavesOnePreviewRingAndOnePictureBothForB) {
  EntityHandle holder;
  StartRings([&](sim::Frame& frame) { holder = Add(frame, {.position = {1, -2}, .type = sim::EUnitType::Holder}); });
  // Both systems are handed the offer directly, and each keeps its own state, so every offer has
  // to be passed to both.
  rings_->OnQuickMenuOffer({holder, QuickMenuOffer::Kind::Tower, AssetId{Id::Archer}});
  previews_->OnQuickMenuOffer({holder, QuickMenuOffer::Kind::Tower, AssetId{Id::Archer}});
  RangeFeedback* first = rings_->TowerPreviewRange();
  // Held as a Ref rather than a raw pointer, because it turns false when the object is destroyed,
  // which is checked further down.
  const engine::Ref<engine::SceneObject> firstPicture = previews_->CurrentTowerPreview();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(firstPicture);

  rings_->OnQuickMenuOffer({holder, QuickMenuOffer::Kind::Tower, AssetId{Id::Mage}});
  previews_->OnQuickMenuOffer({holder, QuickMenuOffer::Kind::Tower, AssetId{Id::Mage}});
  RangeFeedbackWithSprites* second = Sprites(rings_->TowerPreviewRange());
  ASSERT_NE(second, nullptr);
  // A's ring is still fading, so it cannot be reused yet and B takes the other one from the pool.
  // For a moment both rings are out.
  EXPECT_NE(second, first) << "A's ring fades out while B's fades in";
  ExpectScale(second->Owner()->localScale, {2, 1.5f, 2});
  // Three frames of 0.025 s outlast the fade-out, so A's ring has been returned by the time the
  // pool is counted.
  driver_.RunFrames(3);
  EXPECT_EQ(Pooled(), 1) << "A's ring is back after its fade; B's is out";
  EXPECT_FALSE(firstPicture) << "the first picture is destroyed";
  ASSERT_NE(previews_->CurrentTowerPreview(), nullptr);
  EXPECT_EQ(previews_->CurrentTowerPreview()->Position(), (engine::Vector3{1, -2, 0}));
  EXPECT_EQ(previews_->CurrentEntity(), holder);

  client::ClientEvents::Instance()->EventTowerBuilt.Emit();
  EXPECT_EQ(previews_->CurrentTowerPreview(), nullptr) << "the bought tower replaces the picture";
}

// The view for player one flips y and keeps x: the holder at (1, 2) in the simulation appears at
// (1, -2). The ring and the picture must use the same mapping or they would drift apart.
TEST_F(RingsTest, ForLocalPlayerOneTheRingAndThePreviewStandOnTheMirroredHolder) {
  EntityHandle holder;
  StartRings([&](sim::Frame& frame) { holder = Add(frame, {.owner = 1, .position = {1, 2}, .type = sim::EUnitType::Holder}); }, 1);
  rings_->OnQuickMenuOffer({holder, QuickMenuOffer::Kind::Tower, AssetId{Id::Archer}});
  previews_->OnQuickMenuOffer({holder, QuickMenuOffer::Kind::Tower, AssetId{Id::Archer}});
  ASSERT_NE(rings_->TowerPreviewRange(), nullptr);
  EXPECT_EQ(rings_->TowerPreviewRange()->Owner()->Position(), (engine::Vector3{1, -2, 0}));
  ASSERT_NE(previews_->CurrentTowerPreview(), nullptr);
  EXPECT_EQ(previews_->CurrentTowerPreview()->Position(), (engine::Vector3{1, -2, 0}));
}

TEST_F(RingsTest, AHideDuringTheFadeInFadesOutAndTheRingGoesBackAfterTheHideTime) {
  EntityHandle archer;
  StartRings([&](sim::Frame& frame) { archer = AddTowerUnit(frame, Id::Archer, {-1, -2}); });
  // With nothing shown both rings are in the pool; the later counts are measured against this.
  ASSERT_EQ(Pooled(), 2);
  client::ClientEvents::Instance()->EventSelect.Emit(archer);
  RangeFeedbackWithSprites* ring = Sprites(rings_->CurrentLevelRange());
  ASSERT_NE(ring, nullptr);
  // One frame is 0.025 s of the 0.075 s fade-in, so the alpha has to lie strictly between its two
  // ends.
  driver_.RunFrames(1);
  EXPECT_TRUE(ring->IsAnimating()) << "0.075 s of fade-in";
  EXPECT_GT(ring->image->color.a, 0.0f);
  EXPECT_LT(ring->image->color.a, 1.0f);

  // The hide begins mid-fade. The slot and the Visible flag change at once, while the object stays
  // out of the pool until its fade has run, so the counts go 1, 1, 2 over the next two frames.
  client::ClientEvents::Instance()->EventUnselect.Emit(archer);
  EXPECT_EQ(rings_->CurrentLevelRange(), nullptr) << "the slot empties as the hide starts";
  EXPECT_FALSE(ring->Visible());
  EXPECT_EQ(Pooled(), 1);
  driver_.RunFrames(1);
  EXPECT_EQ(Pooled(), 1) << "still fading after one frame of 0.025 s";
  driver_.RunFrames(1);
  EXPECT_EQ(Pooled(), 2);
  // The pointer is still usable here because the pool deactivates a returned ring and keeps it.
  EXPECT_FALSE(ring->Owner()->ActiveSelf());

  // A ring taken again fades in anew.
  client::ClientEvents::Instance()->EventSelect.Emit(archer);
  EXPECT_NE(rings_->CurrentLevelRange(), nullptr);
  EXPECT_TRUE(Sprites(rings_->CurrentLevelRange())->Visible());
}

// The system owns the pool that a finished fade returns its ring to. Destroying the system must
// therefore cancel running fades, or their end would reach into a pool that no longer exists.
TEST_F(RingsTest, AFadeEndingAfterTheSystemIsGoneReturnsNothing) {
  EntityHandle archer;
  StartRings([&](sim::Frame& frame) { archer = AddTowerUnit(frame, Id::Archer, {-1, -2}); });
  client::ClientEvents::Instance()->EventSelect.Emit(archer);
  rings_->OnQuickMenuOffer({archer, QuickMenuOffer::Kind::Upgrade, {}});
  RangeFeedbackWithSprites* shown = Sprites(rings_->UpgradeRange());
  RangeFeedbackWithSprites* hiding = Sprites(rings_->CurrentLevelRange());
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(hiding, nullptr);
  // Tracks whether the ring object is alive, so the raw component pointer is read only after this
  // has been checked.
  const engine::Ref<engine::SceneObject> hidingObject = hiding->Owner();
  client::ClientEvents::Instance()->EventUnselectAll.Emit();
  // Makes sure a fade is really under way; without one, the checks after the destroy would prove
  // nothing.
  ASSERT_TRUE(hiding->IsAnimating());

  engine.Destroy(rings_object_);
  // Four frames are 0.1 s, longer than a hide takes, so a fade that had not been cancelled would
  // have finished and deactivated the ring.
  driver_.RunFrames(4);
  ASSERT_TRUE(hidingObject) << "the ring outlives the system";
  EXPECT_FALSE(hiding->IsAnimating()) << "its fade was cancelled";
  EXPECT_TRUE(hidingObject->ActiveSelf()) << "the cancelled fade did not finish the hide";
}

}  // namespace
