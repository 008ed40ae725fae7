// The info panel: what it builds for selections, quick-menu offers and spells, and how its
// document shows it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/localization/Localization.h"
#include "client/match/ClientEvents.h"
#include "client/match/IngameInfo.h"
#include "client/match/QuickMenu.h"
#include "client/match/ViewLooks.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/rules/GeneratedAssets.h"
#include "tests/client/match/BoardInputFixture.h"
#include "tests/client/match/ConfigurationAssets.h"
#include "tests/tools/battle/SampleMatch.h"

namespace {

using client::IngameInfoDamageType;
using client::IngameInfoStatData;
using client::IngameInfoSystem;
using client::IngameInfoType;
using client::IngameInfoView;
using client::StatType;
using lockstep::AssetId;
using lockstep::EntityHandle;
using lockstep::FixedPoint;

namespace Id {
// Tests and settings refer to each other through these ids, for example Keep's barrack unit
// through Footman, so every value has to stay distinct within one asset database.
inline constexpr std::uint64_t Archer = 0x1F0000000000A001ull;
inline constexpr std::uint64_t Keep = 0x1F0000000000A002ull;
inline constexpr std::uint64_t Plain = 0x1F0000000000A003ull;
inline constexpr std::uint64_t Footman = 0x1F0000000000A004ull;
inline constexpr std::uint64_t Creep = 0x1F0000000000A005ull;
inline constexpr std::uint64_t Knight = 0x1F0000000000A006ull;
inline constexpr std::uint64_t Terrain = 0x1F0000000000A007ull;
inline constexpr std::uint64_t Bot = 0x1F0000000000A008ull;
inline constexpr std::uint64_t Bolt = 0x1F0000000000A009ull;
inline constexpr std::uint64_t Ghost = 0x1F0000000000A00Aull;
inline constexpr std::uint64_t GhostAnimation = 0x1F0000000000A00Bull;
// The seven HUD assets take this id and the ones after it in list order, so hud/archer gets +0 and
// hud/ghost +6.
inline constexpr std::uint64_t Hud = 0x1F0000000000A100ull;            // + n
inline constexpr std::uint64_t Configuration = 0x1F0000000000A200ull;  // + n
}  // namespace Id

// Amounts are in simulation units, which the panel shows tenfold: 12 to 15 reads "120-150". The
// type defaults to physical, so a test only names it when the type matters.
struct Damage {
  FixedPoint min;
  FixedPoint max;
  sim::EDamageType type = sim::EDamageType::Physical;
};

FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }

// The name doubles as the key in the asset's configuration JSON. With a damage id the numbers sit
// under that id, as in Archer's "arrow" inside "arrow"; Footman and Plain give none and keep
// theirs under "damage". Name and JSON key have to change together.
sim::UnitBehavior_Ability_Prototype BasicAttack(const char* name, sim::EAbilityTargetType target, const char* damageId = "") {
  sim::UnitBehavior_Ability_Prototype ability{};
  ability.Name = name;
  ability.Type = sim::EAbilityType::BasicAttack;
  ability.TargetType = target;
  sim::TargetEffect_Prototype damage{};
  damage.Tag = "DAMAGE";
  damage.Damage.Id = damageId;
  ability.TargetEffects = {damage};
  return ability;
}

// Expected texts go through the same lookup as the panel's own, so the checks compare keys and
// composition and do not depend on the wording of a translation.
std::string Localized(const char* key) { return client::Localization::GetLocalizedString(key); }

// Towers and units of the test's own, each with its HUD data:
// - Archer: a ranged "arrow" (damage id "arrow"); base configuration 12-15 physical, cooldown 1.5;
//   upgrade entry 0 gives 20 and entry 1 gives 30-36 magic; two skill sprites.
// - Keep: a barrack of footmen, whose melee "stab" deals 2-3 and who have 30 health at level 1.
// - Plain: no upgrade entries, a melee "bash" of 5 in its base configuration.
class InfoPanelTest : public inputtest::BoardInputFixture {
 protected:
  // Everything the simulation and the panel look up is put in place here, before a test calls
  // StartWithPanel. The links run by id between assets and by path into the looks below.
  InfoPanelTest() {
    client::RegisterUiComponents();
    // The icons come from the real content, which is where the "icon_stat_damage_ranged" expected
    // for a ranged attack is defined.
    client::StatIconsConfiguration::Global().LoadFile(std::filesystem::path(BATTLE_CONTENT_DIR) / "settings/StatIcons.asset");
    // The wrappers and looks are process-wide, so entries left by an earlier test, such as the
    // real content's looks, have to go before this fixture's own are loaded.
    client::ViewAssets::Reset();
    client::ViewLooks::Global().Clear();
    // An asset's path leads through hudDataOf to its HUD data, whose key is the stem of the text
    // keys: towers/archer gives hud/archer, then T_ARCHER, then T_ARCHER_NAME and
    // T_ARCHER_SHORT_DESC. These paths must match the Path values set below. Only hud/ghost has no
    // sprite, which is what the clip test relies on.
    client::ViewLooks::Global().Load(nlohmann::json::parse(R"({
      "hudData": {
        "hud/archer": {"key": "T_ARCHER", "sprite": "archer_icon", "skillSprites": ["volley_icon", "piercing_icon"]},
        "hud/keep": {"key": "T_KEEP", "sprite": "keep_icon"},
        "hud/plain": {"key": "T_PLAIN", "sprite": "plain_icon"},
        "hud/creep": {"key": "U_CREEP", "sprite": "creep_icon"},
        "hud/knight": {"key": "H_KNIGHT", "sprite": "knight_icon"},
        "hud/bolt": {"key": "P_BOLT", "sprite": "bolt_icon"},
        "hud/ghost": {"key": "U_GHOST"}},
      "clips": {"ghost-clip": {"sequences": [["Idle", 4], ["Walk1_1", 8]]}},
      "animations": {"animations/ghost": {"clip": "ghost-clip"}},
      "hudDataOf": {"towers/archer": "hud/archer", "towers/keep": "hud/keep", "towers/plain": "hud/plain",
                    "units/creep": "hud/creep", "heroes/knight": "hud/knight", "powers/bolt": "hud/bolt",
                    "units/ghost": "hud/ghost"}})"));
    // The looks name HUD data by path while references are resolved by id in the database, so each
    // of those paths also needs an asset here.
    std::uint64_t hud = Id::Hud;
    for (const char* name : {"hud/archer", "hud/keep", "hud/plain", "hud/creep", "hud/knight", "hud/bolt", "hud/ghost"}) {
      auto asset = std::make_unique<sim::HudDataSettings>();
      asset->Id = AssetId{hud++};
      asset->Path = name;
      (void)assets.Add(std::move(asset));
    }

    auto& archer = AddTower(Id::Archer, "towers/archer", sim::TowerType::Archer);
    archer.ConfigurationAsset = Config(0, R"({"arrow": {"cooldown": [1.5], "arrow": {"minDamage": [12], "maxDamage": [15], "damageType": ["Physical"]}}})");
    // An upgrade reads the entry at the tower's current upgrade level minus one. With two entries,
    // level 2 reads entry 1, and level 3 would ask for entry 2 and falls back to the last one.
    archer.UpgradeSettings.resize(2);
    // No test expects the "200" this entry would show, so an offer that picks the wrong entry is
    // noticed.
    archer.UpgradeSettings[0].Configuration = Config(1, R"({"arrow": {"arrow": {"minDamage": [20], "maxDamage": [20]}}})");
    archer.UpgradeSettings[1].Configuration =
        Config(2, R"({"arrow": {"cooldown": [1.2], "arrow": {"minDamage": [30], "maxDamage": [36], "damageType": ["Magic"]}}})");
    archer.Abilities = {BasicAttack("arrow", sim::EAbilityTargetType::Ranged, "arrow")};

    auto footman = std::make_unique<sim::UnitSettings>();
    footman->Id = AssetId{Id::Footman};
    footman->Path = "units/footman";
    // The configuration leaves out damageType, which is why the build offer for Keep has a damage
    // line but no damage type line. Health 30 appears there as "300".
    footman->ConfigurationAsset = Config(3, R"({"health": [30], "stab": {"cooldown": [1], "damage": {"minDamage": [2], "maxDamage": [3]}}})");
    footman->Abilities = {BasicAttack("stab", sim::EAbilityTargetType::Melee)};
    (void)assets.Add(std::move(footman));
    auto& keep = AddTower(Id::Keep, "towers/keep", sim::TowerType::Barrack);
    keep.ConfigurationAsset = Config(4, R"({"cost": [90]})");
    // The flag and the unit reference are what lead an offer from the tower to its soldier; Keep
    // has no attack of its own in its settings.
    keep.IsTowerBarrack = true;
    keep.TowerBarrack.Unit = sim::AssetRefUnitSettings{AssetId{Id::Footman}};

    auto& plain = AddTower(Id::Plain, "towers/plain", sim::TowerType::Default);
    // Like the footman's, this attack names no damage type and no cooldown, so an upgrade offer
    // for Plain consists of the single damage line "50".
    plain.ConfigurationAsset = Config(5, R"({"bash": {"damage": {"minDamage": [5], "maxDamage": [5]}}})");
    plain.Abilities = {BasicAttack("bash", sim::EAbilityTargetType::Melee)};

    // These two carry no configuration, because the tests that use them read health, resistances
    // and attacks from live components.
    for (const auto& [id, name] : {std::pair{Id::Creep, "units/creep"}, std::pair{Id::Knight, "heroes/knight"}}) {
      auto unit = std::make_unique<sim::UnitSettings>();
      unit->Id = AssetId{id};
      unit->Path = name;
      unit->HasHealth = true;
      (void)assets.Add(std::move(unit));
    }

    // The ghost's picture is found in steps: the unit refers to this animation asset, its path is
    // looked up in the looks' animations, and that entry names ghost-clip.
    auto animation = std::make_unique<sim::AnimationSettings>();
    animation->Id = AssetId{Id::GhostAnimation};
    animation->Path = "animations/ghost";
    (void)assets.Add(std::move(animation));
    auto ghost = std::make_unique<sim::UnitSettings>();
    ghost->Id = AssetId{Id::Ghost};
    ghost->Path = "units/ghost";
    ghost->HasAnimations = true;
    ghost->HasHealth = true;
    ghost->AnimationSettings = sim::AssetRefBaseAnimationSettings{AssetId{Id::GhostAnimation}};
    (void)assets.Add(std::move(ghost));

    auto bolt = std::make_unique<sim::PowerSettings>();
    bolt->Id = AssetId{Id::Bolt};
    bolt->Path = "powers/bolt";
    (void)assets.Add(std::move(bolt));

    // The bot's hero deals its damage times 1.5 from the first wave on.
    auto bot = std::make_unique<sim::BotSettings>();
    // The multiplier is reached from the match configuration through the terrain to these bot
    // settings and then by difficulty and wave. If one link is missing, the bot hero test has no
    // factor to take out.
    bot->Id = AssetId{Id::Bot};
    sim::BotDifficulty normal{};
    normal.Level = sim::EBotDifficulty::Normal;
    // 3/2 is exact in binary fixed point, so a damage of 15 divides to exactly 10.
    normal.HeroDamageMultiplierByWave = {{sim::EWaveNumber::Wave1, FixedPoint::FromRatio(3, 2)}};
    bot->Difficulties = {normal};
    (void)assets.Add(std::move(bot));
    auto terrain = std::make_unique<sim::TerrainSettings>();
    terrain->Id = AssetId{Id::Terrain};
    terrain->BotSettings = sim::AssetRefBotSettings{AssetId{Id::Bot}};
    (void)assets.Add(std::move(terrain));
    config_.TerrainSettings = sim::AssetRefTerrainSettings{AssetId{Id::Terrain}};
    content_ = &assets;
  }
  // Clears the same process-wide tables the constructor filled, so that later tests in this
  // process do not see the made-up towers or icons.
  ~InfoPanelTest() override {
    client::ViewAssets::Reset();
    client::ViewLooks::Global().Clear();
    client::StatIconsConfiguration::Global() = {};
  }

  // The database takes ownership of the tower, and the returned reference points at that stored
  // object. Callers therefore go on filling in configuration and abilities after the tower has
  // been added, which has to happen before the match starts.
  sim::TowerSettings& AddTower(std::uint64_t id, const char* name, sim::TowerType type) {
    auto tower = std::make_unique<sim::TowerSettings>();
    tower->Id = AssetId{id};
    tower->Path = name;
    tower->UnitType = sim::EUnitType::Tower;
    tower->TowerType = type;
    // The reference is taken before the pointer is moved away, because the local pointer is null
    // after the move.
    sim::TowerSettings& kept = *tower;
    (void)assets.Add(std::move(tower));
    return kept;
  }
  // The number only offsets the id, so each call needs its own; 0 to 5 are in use. The returned
  // reference is what a settings asset or upgrade entry stores.
  sim::AssetRefConfigurationSettings Config(std::uint64_t n, const char* json) {
    return inputtest::AddConfiguration(assets, Id::Configuration + n, json);
  }

  // The list lives on the frame's heap and the returned value is only a handle to it, so it is
  // meaningful together with this frame. The capacity equals the number of damages given.
  static lockstep::ListPtr<sim::TargetEffect> Effects(sim::Frame& frame, std::initializer_list<Damage> damages) {
    const auto list = frame.Heap().AllocateList<sim::TargetEffect>(static_cast<std::int32_t>(damages.size()));
    lockstep::FrameList<sim::TargetEffect> effects;
    // If the handle cannot be resolved it is returned as it is, with nothing added to the list.
    if (!frame.Heap().TryResolve(list, effects)) return list;
    for (const Damage& d : damages) {
      sim::TargetEffect effect{};
      sim::TargetEffect_Damage& damage = *effect.Damage();
      damage.MinDamage = d.min;
      damage.MaxDamage = d.max;
      damage.DamageType = d.type;
      effects.Add(effect);
    }
    return list;
  }
  // The unit's behaviours: one basic attack of that target type, cooldown and damage.
  static void GiveAttack(sim::Frame& frame, EntityHandle entity, sim::EAbilityTargetType target, FixedPoint cooldown,
                         std::initializer_list<Damage> damages) {
    // The finished list replaces whatever behaviours the unit had, so a second call for the same
    // entity swaps the attack and does not add one.
    const auto list = frame.Heap().AllocateList<sim::UnitBehavior>(1);
    lockstep::FrameList<sim::UnitBehavior> behaviours;
    if (!frame.Heap().TryResolve(list, behaviours)) return;
    sim::UnitBehavior behaviour{};
    sim::UnitBehavior_Ability& ability = *behaviour.Ability();
    ability.Type = sim::EAbilityType::BasicAttack;
    ability.TargetType = target;
    ability.Cooldown = cooldown;
    ability.TargetEffects = Effects(frame, damages);
    behaviours.Add(behaviour);
    frame.Entities().Get<sim::Unit>(entity).Behaviors = list;
  }
  // The settings go into both the Tower and the Unit component. UpgradeLevel gives the numeral
  // after the name and selects the upgrade entry, while Level, fixed at 2 here, is the number the
  // panel shows as the level.
  static EntityHandle AddTowerUnit(sim::Frame& frame, std::uint64_t kind, std::uint8_t upgradeLevel, engine::Vector2 at = {-2, -3}) {
    const EntityHandle tower = Add(frame, {.position = at, .type = sim::EUnitType::Tower, .tower = true});
    auto& store = frame.Entities();
    store.Get<sim::Tower>(tower).TowerSettings = sim::AssetRefTowerSettings{AssetId{kind}};
    auto& unit = store.Get<sim::Unit>(tower);
    unit.Settings = sim::AssetRefUnitSettings{AssetId{kind}};
    unit.UpgradeLevel = upgradeLevel;
    unit.Level = 2;
    return tower;
  }
  // Units get 42.5 of 100 health, which the bar shows as "425/1000"; the half makes it visible
  // that scaling comes before rounding. The entity passed on must be a unit with a Health
  // component. All units stand on one spot, which does no harm because tests select them by
  // handle.
  static EntityHandle AddUnit(sim::Frame& frame, std::uint64_t kind, std::int32_t owner = 0, bool hero = false) {
    const EntityHandle unit = Add(frame, {.owner = owner, .position = {2, -2}, .type = sim::EUnitType::Unit, .hero = hero});
    frame.Entities().Get<sim::Unit>(unit).Settings = sim::AssetRefUnitSettings{AssetId{kind}};
    auto& health = frame.Entities().Get<sim::Health>(unit);
    health.CurrentHealth = FixedPoint::FromRatio(85, 2);
    health.MaxHealth = Fx(100);
    return unit;
  }

  // The panel's document over the laid-out board, its system started.
  void StartWithPanel(std::function<void(sim::Frame&)> layout) {
    Start(std::move(layout));
    prefabs_.AddFile("InfoPanel", std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs/InfoPanel.prefab");
    engine::SceneObject* panel = engine.Instantiate(*prefabs_.Find("InfoPanel"));
    system_ = panel->GetComponent<IngameInfoSystem>();
    view_ = panel->GetComponent<IngameInfoView>();
    // A failed ASSERT leaves only this helper and not the calling test, which would then go on
    // with a null pointer.
    ASSERT_NE(system_, nullptr);
    ASSERT_NE(view_, nullptr);
    // The frames give the new panel time to start before the first selection event is sent.
    driver_.RunFrames(2);
  }
  // Lines come in the order the system built them, which can differ from the order on screen;
  // ShownOrder gives the latter.
  [[nodiscard]] std::vector<std::pair<StatType, std::string>> StatLines() const {
    std::vector<std::pair<StatType, std::string>> lines;
    for (const IngameInfoStatData& stat : system_->Data().stats) lines.emplace_back(stat.type, stat.value);
    return lines;
  }
  [[nodiscard]] std::vector<StatType> ShownOrder() const {
    std::vector<StatType> order;
    for (const IngameInfoStatData& stat : view_->ShownStats()) order.push_back(stat.type);
    return order;
  }
  // Goes through the client event as a real selection would, so the tests also cover the system's
  // subscription and not just its setters.
  static void Select(EntityHandle entity) { client::ClientEvents::Instance()->EventSelectOnEnd.Emit(entity); }

  lockstep::AssetDatabase assets;
  engine::PrefabLibrary prefabs_;
  // Both point into the instantiated panel and stay null until StartWithPanel has run.
  IngameInfoSystem* system_ = nullptr;
  IngameInfoView* view_ = nullptr;
};

using Lines = std::vector<std::pair<StatType, std::string>>;

// Texts are looked up in the client's localisation, which runs on an engine.
class InfoPanelTexts : public enginetest::EngineFixture {};

TEST_F(InfoPanelTexts, DamageTextsAreTenfoldAndRounded) {
  struct Case {
    FixedPoint min, max;
    const char* shown;
  };
  // Each bound is multiplied by ten and rounded: 12.04 gives 120.4 and shows "120", while 12.06
  // and 12.09 give 120.6 and 120.9, both "121". A minimum above the maximum, 15 against 12, leaves
  // the maximum alone, and a maximum of zero or less gives no text whatever the minimum is.
  const Case cases[] = {
      {Fx(12), Fx(15), "120-150"},
      {FixedPoint::FromRatio(1204, 100), FixedPoint::FromRatio(1204, 100), "120"},
      {FixedPoint::FromRatio(1206, 100), FixedPoint::FromRatio(1209, 100), "121"},  // both round to 121: the maximum alone
      {Fx(15), Fx(12), "120"},
      {Fx(3), Fx(0), ""},
      {Fx(0), Fx(-1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(IngameInfoSystem::GetDamageStr(c.min, c.max), c.shown);
  }
  // Levels 0 and 1 share the numeral I, so a tower whose level was not set still gets a proper
  // name.
  EXPECT_EQ(IngameInfoSystem::GetTowerName("Archer", 0), "Archer I");
  EXPECT_EQ(IngameInfoSystem::GetTowerName("Archer", 1), "Archer I");
  EXPECT_EQ(IngameInfoSystem::GetTowerName("Archer", 2), "Archer II");
  EXPECT_EQ(IngameInfoSystem::GetTowerName("Archer", 3), "Archer III");
  EXPECT_EQ(IngameInfoSystem::GetDamageTypeStr(IngameInfoDamageType::None), "");
  // 9 lies outside the six merge rows tested below; a value without a text yields an empty string
  // and no failure.
  EXPECT_EQ(IngameInfoSystem::GetDamageTypeStr(static_cast<IngameInfoDamageType>(9)), "");
  EXPECT_EQ(IngameInfoSystem::GetDamageTypeStr(IngameInfoDamageType::ArtilleryMagic), Localized("CARD_STAT_DAMAGE_TYPE_ARTILLERY_MAGIC"));
}

TEST_F(InfoPanelTexts, DamageTypesMergeIntoArtilleryAndMagicArtillery) {
  using T = IngameInfoDamageType;
  using D = sim::EDamageType;
  // Rows are indexed by the numeric value of the type collected so far and columns by that of the
  // next effect. The table is therefore tied to the order of both enums, and a reordered or
  // inserted enumerator means rearranging it.
  const T expected[6][3] = {
      {T::Physical, T::Physical, T::Artillery},             {T::Magic, T::Magic, T::Magic},
      {T::Artillery, T::True, T::True},                     {T::Artillery, T::ArtilleryMagic, T::Artillery},
      {T::ArtilleryMagic, T::ArtilleryMagic, T::ArtilleryMagic}, {T::Physical, T::Magic, T::True},
  };
  for (int current = 0; current < 6; ++current) {
    for (int effect = 0; effect < 3; ++effect) {
      SCOPED_TRACE(std::to_string(current) + " with " + std::to_string(effect));
      EXPECT_EQ(IngameInfoSystem::MergeDamageType(static_cast<T>(current), static_cast<D>(effect)), expected[current][effect]);
    }
  }
}

// The content's towers, powers and heroes each name HUD data with a key the English table has.
TEST(InfoPanelContent, EveryTowerPowerAndHeroHasHudDataWithEnglishTexts) {
  // This test works on the shipped content and not on the fixture's towers, so it catches a new
  // tower, power or hero that lacks a HUD entry or an English text.
  const std::filesystem::path content(BATTLE_CONTENT_DIR);
  std::stringstream english;
  // The table is kept as plain text and searched for the key in quotation marks, so a key that is
  // merely part of a longer one does not count.
  english << std::ifstream(content / "localization/strings-en_US.txt").rdbuf();
  client::ViewAssets::Reset();
  client::ViewLooks::Global().Clear();
  client::ViewLooks::Global().Load(engine::ReadJsonFile(content / "settings/ViewLooks.asset"));
  const lockstep::AssetDatabase& assets = battle::testing::Content();
  const auto& wrappers = client::ViewAssets::For(assets);
  int checked = 0;
  assets.ForEach([&](const lockstep::Asset& asset) {
    // Heroes share the UnitSettings kind with ordinary units, so only the path prefix sets them
    // apart; rfind from position 0 tests exactly for that prefix.
    const bool hero = asset.IsKind(sim::UnitSettings::KindName) && asset.Path.rfind("heroes/", 0) == 0;
    if (!asset.IsKind(sim::TowerSettings::KindName) && !asset.IsKind(sim::PowerSettings::KindName) && !hero) return;
    SCOPED_TRACE(asset.Path);
    ++checked;
    sim::AssetRefHudDataSettings reference{};
    // Both lookups are tried on every asset, and the one that fits its kind supplies the
    // reference. Towers get theirs through the unit lookup.
    if (const auto* unit = sim::authoring::UnitSettingsAssetExts::GetEngineAsset(&asset, wrappers)) reference = unit->HudData;
    if (const auto* power = sim::authoring::PowerSettingsAssetExts::GetEngineAsset(&asset, wrappers)) reference = power->HudData;
    const auto* hud = sim::authoring::HudDataSettingsAssetExts::GetEngineAsset(assets.Find(reference.Id), wrappers);
    // The ASSERT returns from the lambda only, so the remaining assets are still checked after a
    // failure.
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->Sprite.empty());
    for (const char* suffix : {"_NAME", "_SHORT_DESC"}) {
      EXPECT_NE(english.str().find("\"" + hud->LocalizationKey + suffix + "\""), std::string::npos) << hud->LocalizationKey << suffix;
    }
  });
  // Without a lower bound the test would also pass if the content failed to load and nothing was
  // visited.
  EXPECT_GT(checked, 10);
  client::ViewAssets::Reset();
  client::ViewLooks::Global().Clear();
}

// A selected tower shows its name by upgrade level, its level, its sprite, its live ranged attack
// and its attack speed; the panel shows the lines in order.
TEST_F(InfoPanelTest, ASelectedTowerShowsItsLiveAttack) {
  EntityHandle tower;
  StartWithPanel([&](sim::Frame& frame) {
    tower = AddTowerUnit(frame, Id::Archer, 2);
    // The effects of one attack add up: 8 + 4 and 10 + 5 make 12 to 15, shown as "120-150", and
    // physical with true damage merges to artillery. Archer's base configuration has the same
    // range and cooldown but plain physical damage, so the type line is what proves that the live
    // attack was read.
    GiveAttack(frame, tower, sim::EAbilityTargetType::Ranged, FixedPoint::FromRatio(3, 2),
               {{Fx(8), Fx(10), sim::EDamageType::Physical}, {Fx(4), Fx(5), sim::EDamageType::True}});
  });
  Select(tower);
  ASSERT_TRUE(view_->IsVisible());
  const auto& data = system_->Data();
  EXPECT_EQ(data.name, Localized("T_ARCHER_NAME") + " II");
  EXPECT_EQ(data.description, Localized("T_ARCHER_SHORT_DESC"));
  EXPECT_EQ(data.type, IngameInfoType::Tower);
  EXPECT_EQ(data.level, 2);
  EXPECT_EQ(data.sprite, "archer_icon");
  // The bar is for units; a selected tower shows none, and the view has to switch the object off
  // as well.
  EXPECT_FALSE(data.healthBar.enabled);
  EXPECT_EQ(StatLines(), (Lines{{StatType::DamageRanged, "120-150"},
                            {StatType::DamageType, Localized("CARD_STAT_DAMAGE_TYPE_ARTILLERY")},
                            {StatType::AttackSpeedRanged, "1.5"}}));
  EXPECT_EQ(view_->title->GetText(), data.name);
  EXPECT_TRUE(view_->levelContainer->ActiveSelf());
  EXPECT_TRUE(view_->image->Owner()->ActiveSelf());
  EXPECT_EQ(view_->image->sprite, "archer_icon");
  EXPECT_FALSE(view_->healthBar->Owner()->ActiveSelf());
  ASSERT_GE(view_->stats.size(), 3u);
  EXPECT_TRUE(view_->stats[0]->Owner()->ActiveSelf());
  EXPECT_EQ(view_->stats[0]->value->GetText(), "120-150");
  // A stat line has two text objects, one for numbers and one for words. Exactly one of them is
  // active, and the damage type uses the one for words.
  EXPECT_TRUE(view_->stats[1]->text->Owner()->ActiveSelf()) << "the damage type shows as a name";
  EXPECT_FALSE(view_->stats[1]->value->Owner()->ActiveSelf());
  EXPECT_EQ(view_->stats[2]->value->GetText(), "1.5");
  EXPECT_FALSE(view_->stats[3]->Owner()->ActiveSelf());
  EXPECT_EQ(view_->stats[0]->icon->sprite, "icon_stat_damage_ranged");
}

TEST_F(InfoPanelTest, ABarrackShowsItsFirstSoldiersHealthAndDamageAlsoAfterABuff) {
  EntityHandle keep;
  StartWithPanel([&](sim::Frame& frame) {
    keep = AddTowerUnit(frame, Id::Keep, 1);
    // The tower's own attack of 50 is a decoy: "500" or a ranged line would mean that the panel
    // read the tower and not its soldier.
    GiveAttack(frame, keep, sim::EAbilityTargetType::Ranged, Fx(1), {{Fx(50), Fx(50)}});
    auto& store = frame.Entities();
    std::vector<EntityHandle> soldiers;
    for (int i = 0; i < 2; ++i) {
      const EntityHandle soldier = AddUnit(frame, Id::Footman);
      // The soldiers have 30 and 40 maximum health, so "300" shows that the first was taken. Their
      // current health is still 42.5 from AddUnit, so "425" would mean that the wrong field was
      // read.
      store.Get<sim::Health>(soldier).MaxHealth = Fx(30 + 10 * i);
      GiveAttack(frame, soldier, sim::EAbilityTargetType::Melee, Fx(1), {{Fx(2), Fx(3)}});
      soldiers.push_back(soldier);
    }
    auto& barrack = store.AddOrGet<sim::TowerBarrack>(keep);
    barrack.Soldiers = frame.Heap().AllocateList<EntityHandle>(2);
    lockstep::FrameList<EntityHandle> list;
    ASSERT_TRUE(frame.Heap().TryResolve(barrack.Soldiers, list));
    for (const EntityHandle soldier : soldiers) list.Add(soldier);
    // AddTowerUnit leaves the component's tower type alone, so the live tower is marked as a
    // barrack here, apart from its settings.
    store.Get<sim::Tower>(keep).TowerType = sim::TowerType::Barrack;
  });
  Select(keep);
  ASSERT_TRUE(view_->IsVisible());
  const Lines expected{{StatType::Health, "300"},
                       {StatType::DamageMelee, "20-30"},
                       {StatType::DamageType, Localized("CARD_STAT_DAMAGE_TYPE_PHYSICAL")}};
  EXPECT_EQ(StatLines(), expected) << "the soldier's melee attack, no attack speed";
  // The system puts health first but the view sorts it last, so health ends up in stats[2] on
  // screen.
  const std::vector<StatType> order{StatType::DamageMelee, StatType::DamageType, StatType::Health};
  EXPECT_EQ(ShownOrder(), order);

  sim::EventOnBuffAddedOrRemoved buff{};
  // The event names the tower and not the soldier. The lines are rebuilt for the selected entity,
  // and the rebuild must find the first soldier again and neither add lines twice nor lose the
  // order.
  buff.entity = keep;
  system_->OnBuffAddedOrRemoved(buff);
  EXPECT_EQ(StatLines(), expected);
  EXPECT_EQ(ShownOrder(), order);
  EXPECT_EQ(view_->stats[2]->value->GetText(), "300");
}

TEST_F(InfoPanelTest, AUnitShowsItsHigherResistanceAndFollowsItsHealth) {
  struct Case {
    const char* name;
    std::int64_t armor, magic;
    Lines lines;
  };
  // Only the larger of the two resistances gets a line: 30 against 50 shows magic resistance, a
  // tie at 40 shows armour, and two zeros show nothing. Percentages are printed as they are, so 30
  // reads "30%" without the tenfold scaling of health and damage.
  const Case cases[] = {
      {"30 % armour, 50 % magic resistance", 30, 50, {{StatType::MagicResistance, "50%"}}},
      {"30 % armour only", 30, 0, {{StatType::Armor, "30%"}}},
      {"equal: armour", 40, 40, {{StatType::Armor, "40%"}}},
      {"none", 0, 0, {}},
  };
  std::vector<EntityHandle> units;
  StartWithPanel([&](sim::Frame& frame) {
    for (const Case& c : cases) {
      const EntityHandle unit = AddUnit(frame, Id::Creep);
      auto& resistances = frame.Entities().AddOrGet<sim::Resistances>(unit);
      resistances.PhysicalArmor = Fx(c.armor);
      resistances.MagicResistance = Fx(c.magic);
      // Units are stored in the order of the cases, so one index serves both in the loop below.
      units.push_back(unit);
    }
  });
  for (std::size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Select(units[i]);
    EXPECT_EQ(StatLines(), cases[i].lines);
    EXPECT_EQ(system_->Data().type, IngameInfoType::Unit);
    EXPECT_TRUE(view_->unitsBackground->Owner()->ActiveSelf());
  }
  // The last one's health bar shows and follows the predicted frame.
  ASSERT_TRUE(view_->healthBar->Owner()->ActiveSelf());
  EXPECT_EQ(view_->healthBar->healthText->GetText(), "425/1000");
  // This unit is still selected from the last turn of the loop. No new selection is sent, so the
  // change from 425 to 200 can only come from the panel following the entity.
  const EntityHandle last = units.back();
  Edit([last](sim::Frame& frame) { frame.Entities().Get<sim::Health>(last).CurrentHealth = Fx(20); });
  driver_.RunFrames(2);
  EXPECT_EQ(view_->healthBar->healthText->GetText(), "200/1000");
}

TEST_F(InfoPanelTest, ABotsHeroShowsItsDamageWithoutTheBotsMultiplier) {
  EntityHandle hero;
  EntityHandle own;
  StartWithPanel([&](sim::Frame& frame) {
    auto& store = frame.Entities();
    // The multiplier is listed by wave, so the frame needs a wave manager to tell the current one.
    store.AddOrGet<sim::WaveManager>(store.Create());
    for (std::int32_t p = 0; p < 2; ++p) {
      auto& player = store.AddOrGet<sim::Player>(store.Create());
      player.PlayerRef = lockstep::PlayerIndex::FromIndex(p);
      // Player 0 is human and player 1 is the bot; the heroes below are told apart by their owner
      // alone.
      player.IsBot = p == 1;
    }
    hero = AddUnit(frame, Id::Knight, 1, true);
    GiveAttack(frame, hero, sim::EAbilityTargetType::Melee, Fx(1), {{Fx(15), Fx(15)}});
    own = AddUnit(frame, Id::Knight, 0, true);
    GiveAttack(frame, own, sim::EAbilityTargetType::Melee, Fx(1), {{Fx(15), Fx(15)}});
  });
  Select(hero);
  EXPECT_EQ(system_->Data().type, IngameInfoType::Hero);
  // The live 15 already contains the factor 1.5, so the panel divides it out: 15 / 1.5 = 10, shown
  // as "100".
  EXPECT_EQ(StatLines(), (Lines{{StatType::DamageMelee, "100"}, {StatType::DamageType, Localized("CARD_STAT_DAMAGE_TYPE_PHYSICAL")}}));
  Select(own);
  EXPECT_EQ(StatLines().front(), (std::pair<StatType, std::string>{StatType::DamageMelee, "150"})) << "a human's hero is shown as it is";
}

// A unit whose HUD data has no sprite shows its own clip, walking when the clip has no info pose.
TEST_F(InfoPanelTest, AUnitWithoutASpriteShowsItsClip) {
  EntityHandle ghost;
  StartWithPanel([&](sim::Frame& frame) { ghost = AddUnit(frame, Id::Ghost); });
  Select(ghost);
  ASSERT_TRUE(view_->IsVisible());
  EXPECT_EQ(system_->Data().swfClip, "ghost-clip");
  EXPECT_TRUE(view_->portraitContainer->ActiveSelf());
  EXPECT_FALSE(view_->image->Owner()->ActiveSelf());
  ASSERT_TRUE(view_->swfUIAnimation->Owner()->ActiveSelf());
  ASSERT_NE(view_->swfUIAnimation->clip.Get(), nullptr);
  EXPECT_EQ(view_->swfUIAnimation->clip->clip, "ghost-clip");
  // The looks give this clip only Idle and Walk1_1. With no info pose among them the walk is
  // chosen, even though Idle comes first.
  EXPECT_EQ(view_->swfUIAnimation->clip->sequence, "Walk1_1");
  EXPECT_EQ(view_->healthBar->healthText->GetText(), "425/1000");
}

// A held spell card shows the power with the level of the local player's card of it.
TEST_F(InfoPanelTest, AHeldSpellCardShowsItsPowerAtItsCardsLevel) {
  StartWithPanel([&](sim::Frame& frame) {
    // The same power is held twice, at levels 1 and 4. A search that stopped at the first match
    // would show 1.
    frame.GetPlayerData(0).Powers = {sim::PowerCardInfo{}, sim::PowerCardInfo{}};
    frame.GetPlayerData(0).Powers[0].Settings = sim::AssetRefPowerSettings{AssetId{Id::Bolt}};
    frame.GetPlayerData(0).Powers[0].Level = 1;
    frame.GetPlayerData(0).Powers[1].Settings = sim::AssetRefPowerSettings{AssetId{Id::Bolt}};
    frame.GetPlayerData(0).Powers[1].Level = 4;
  });
  // The spell event carries the client's wrapper of the power and not the simulation asset, so it
  // is fetched from the same asset database the match runs on.
  const auto* bolt = sim::authoring::PowerSettingsAssetExts::GetEngineAsset(assets.Find(AssetId{Id::Bolt}), client::ViewAssets::For(assets));
  ASSERT_NE(bolt, nullptr);
  auto* events = client::ClientEvents::Instance();
  events->EventSpellSelect.Emit(bolt);
  ASSERT_TRUE(view_->IsVisible());
  EXPECT_EQ(system_->Data().type, IngameInfoType::Spell);
  EXPECT_EQ(system_->Data().name, Localized("P_BOLT_NAME"));
  EXPECT_EQ(system_->Data().level, 4) << "the last card of the power";
  // For a spell the icon goes on the spells background, and the unit background and the stat lines
  // are switched off.
  EXPECT_TRUE(view_->spellsBackground->Owner()->ActiveSelf());
  EXPECT_EQ(view_->spellsBackground->sprite, "bolt_icon");
  EXPECT_FALSE(view_->unitsBackground->Owner()->ActiveSelf());
  EXPECT_FALSE(view_->statsContainer->ActiveSelf());
  events->EventSpellUnselect.Emit(bolt);
  EXPECT_FALSE(view_->IsVisible());
}

// Offers of towers not built yet read the tower's settings: the upgrade entry before the level
// (the last one past the list, the base configuration without entries).
TEST_F(InfoPanelTest, TowerOffersReadTheSettingsOfTheLevelTheyBuy) {
  EntityHandle archer2, archer3, plain;
  StartWithPanel([&](sim::Frame& frame) {
    archer2 = AddTowerUnit(frame, Id::Archer, 2, {-2, -3});
    archer3 = AddTowerUnit(frame, Id::Archer, 3, {0, -3});
    plain = AddTowerUnit(frame, Id::Plain, 2, {2, -3});
    // The index in this list is the index a build offer uses. Archer's card has level 3, which a
    // build offer shows as the level while the name still ends in I, since a new tower starts at
    // the first upgrade level.
    frame.GetPlayerData(0).Towers = {sim::TowerCardInfo{}, sim::TowerCardInfo{}};
    frame.GetPlayerData(0).Towers[0].Settings = sim::AssetRefTowerSettings{AssetId{Id::Archer}};
    frame.GetPlayerData(0).Towers[0].Level = 3;
    frame.GetPlayerData(0).Towers[1].Settings = sim::AssetRefTowerSettings{AssetId{Id::Keep}};
  });
  const sim::Frame& frame = Frame();
  const std::string physical = Localized("CARD_STAT_DAMAGE_TYPE_PHYSICAL");
  // The setters are called directly with a frame, and their result tells whether there was
  // anything to show. An index past the two cards or below zero gives false.
  ASSERT_TRUE(system_->SetBuildData(frame, 0));
  EXPECT_EQ(system_->Data().name, Localized("T_ARCHER_NAME") + " I");
  EXPECT_EQ(system_->Data().level, 3);
  EXPECT_EQ(StatLines(), (Lines{{StatType::DamageRanged, "120-150"}, {StatType::DamageType, physical}, {StatType::AttackSpeedRanged, "1.5"}}));
  ASSERT_TRUE(system_->SetBuildData(frame, 1));
  EXPECT_EQ(StatLines(), (Lines{{StatType::Health, "300"}, {StatType::DamageMelee, "20-30"}})) << "a barrack: its soldier, no attack speed";
  EXPECT_FALSE(system_->SetBuildData(frame, 2)) << "no such tower card";
  EXPECT_FALSE(system_->SetBuildData(frame, -1));

  ASSERT_TRUE(system_->SetUpgradeData(frame, archer2));
  EXPECT_EQ(system_->Data().name, Localized("T_ARCHER_NAME") + " III");
  // Entry 1 replaces damage, type and cooldown together: 30 to 36 becomes "300-360", the type
  // magic and the speed "1.2".
  EXPECT_EQ(StatLines(), (Lines{{StatType::DamageRanged, "300-360"},
                            {StatType::DamageType, Localized("CARD_STAT_DAMAGE_TYPE_MAGIC")},
                            {StatType::AttackSpeedRanged, "1.2"}}))
      << "upgrade level 2 buys level 3: entry 1";
  ASSERT_TRUE(system_->SetUpgradeData(frame, archer3));
  EXPECT_EQ(StatLines().front().second, "300-360") << "past the entries: the last one";
  ASSERT_TRUE(system_->SetUpgradeData(frame, plain));
  EXPECT_EQ(StatLines(), (Lines{{StatType::DamageMelee, "50"}})) << "no upgrade entries: the base configuration";
}

TEST_F(InfoPanelTest, SaleAndSkillOffersAndTheirEdges) {
  EntityHandle tower;
  StartWithPanel([&](sim::Frame& frame) {
    tower = AddTowerUnit(frame, Id::Archer, 1);
    // An odd cost shows the rounding: half of 151 is 75.5, and the text names 75.
    frame.Entities().Get<sim::Tower>(tower).CurrentCost = 151;
  });
  const sim::Frame& frame = Frame();
  ASSERT_TRUE(system_->SetSellData(frame, tower));
  EXPECT_EQ(system_->Data().type, IngameInfoType::TowerSell);
  EXPECT_EQ(system_->Data().name, Localized("SELL_TOWER_TITLE"));
  // The pattern comes from the localisation table at run time, so it needs fmt::runtime to get
  // past the compile-time format check.
  EXPECT_EQ(system_->Data().description, fmt::format(fmt::runtime(Localized("SELL_TOWER_DESCRIPTION")), 75)) << "half the tower's cost";
  // A sale has no level to show, and -1 stands for that.
  EXPECT_EQ(system_->Data().level, -1);
  EXPECT_TRUE(system_->Data().stats.empty());

  struct Case {
    std::int32_t index;
    const char* sprite;
  };
  // Skill indices start at 0 but the text keys at 1, so index 0 reads T_ARCHER_SKILL_1_NAME. Index
  // 2 lies past the two skill sprites: the offer still succeeds, with an empty sprite.
  for (const Case c : {Case{0, "volley_icon"}, Case{1, "piercing_icon"}, Case{2, ""}}) {
    SCOPED_TRACE(c.index);
    ASSERT_TRUE(system_->SetTowerSkillData(frame, tower, c.index));
    EXPECT_EQ(system_->Data().name, Localized(("T_ARCHER_SKILL_" + std::to_string(c.index + 1) + "_NAME").c_str()));
    EXPECT_EQ(system_->Data().sprite, c.sprite);
    EXPECT_EQ(system_->Data().type, IngameInfoType::TowerSkill);
  }
  EXPECT_FALSE(system_->SetSellData(frame, EntityHandle::None));
  EXPECT_FALSE(system_->SetUpgradeData(frame, EntityHandle::None));
}

// What hides the panel: a selected holder, an offer without content, the end of a selection, the
// HUD hidden; while disabled nothing new shows.
TEST_F(InfoPanelTest, WhatHidesThePanelAndWhatKeepsItShut) {
  EntityHandle tower, holder, bare;
  StartWithPanel([&](sim::Frame& frame) {
    tower = AddTowerUnit(frame, Id::Archer, 1);
    holder = Add(frame, {.position = {0, -5}, .type = sim::EUnitType::Holder});
    // The holder is given valid tower settings on purpose, so the panel must hide because of the
    // unit type and not for lack of content. The bare unit covers the opposite case.
    frame.Entities().Get<sim::Unit>(holder).Settings = sim::AssetRefUnitSettings{AssetId{Id::Archer}};
    bare = Add(frame, {.position = {1, -5}, .type = sim::EUnitType::Unit});
  });
  ASSERT_FALSE(view_->IsVisible()) << "hidden from the start";
  auto* events = client::ClientEvents::Instance();
  // Each check starts from a visible panel; without that, a hidden panel would prove nothing about
  // the event that follows.
  const auto showTower = [&] {
    Select(tower);
    ASSERT_TRUE(view_->IsVisible());
  };

  showTower();
  Select(holder);
  EXPECT_FALSE(view_->IsVisible()) << "a holder";
  EXPECT_EQ(system_->SelectedEntity(), EntityHandle::None);
  showTower();
  Select(bare);
  EXPECT_FALSE(view_->IsVisible()) << "a unit without settings";

  engine::SceneObject* button = engine.CreateObject("Rally");
  auto* action = button->AddComponent<client::QuickMenuAction>();
  client::QuickMenuActionState rally;
  rally.actionType = client::QuickMenuActionType::RallyPoint;
  action->Configure(&rally);
  showTower();
  events->EventQuickMenuActionSelect.Emit(nullptr, action);
  EXPECT_FALSE(view_->IsVisible()) << "a rally-point offer";
  client::QuickMenuActionState outside;
  outside.actionType = client::QuickMenuActionType::Tower;
  // The action kind is one that can be shown, but no tower card stands at index 3, so the build
  // offer fails and the panel has to close instead of keeping the previous tower.
  outside.actionIndex = 3;
  action->Configure(&outside);
  showTower();
  events->EventQuickMenuActionSelect.Emit(nullptr, action);
  EXPECT_FALSE(view_->IsVisible()) << "a tower offer without a card";

  showTower();
  events->EventUnselect.Emit(tower);
  EXPECT_FALSE(view_->IsVisible());
  showTower();
  events->EventHideHud.Emit();
  EXPECT_FALSE(view_->IsVisible());
  // Hiding the HUD also lets go of the followed entity, so later frames do not go on updating a
  // bar for it.
  EXPECT_EQ(system_->FollowedEntity(), EntityHandle::None);

  showTower();
  system_->Disable();
  EXPECT_FALSE(view_->IsVisible()) << "disabling hides the panel";
  Select(tower);
  EXPECT_FALSE(view_->IsVisible()) << "nothing new shows while disabled";
  // Enabling makes the system respond to selections again, which the fresh selection after it
  // confirms.
  system_->Enable();
  showTower();
}

}  // namespace
