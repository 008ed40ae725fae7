/*
 * Checks how card statistics, ranks and perks turn into text and art, from the bare formatting
 * functions up to the authored prefabs. The plain tests call CardStatFormat alone, and
 * CardStatTextTests adds a running engine for localised texts. CardStatIconTests then builds rows
 * and badges by hand around a shared card and reads back what Configure and ConfigureLevelUp wrote
 * into their components. CardStatPrefabTests inherits that card and those helpers but loads the
 * components from content, so missing references show up. Components have to be wired and
 * initialised before they are configured.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

#include "client/metagame/CardStatFormat.h"
#include "client/metagame/CardStatIcon.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/PerkIcon.h"
#include "client/ui/LoadingView.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/authoring/GeneratedPrototypeReaders.h"
#include "simulation/units/ConfigurationSettings.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using cardtest::Fp;
using cardtest::Int;
using cardtest::Text;

namespace format = client::metagame::CardStatFormat;
using client::MetagameCard;
using client::metagame::CustomPerkSprite;
using client::metagame::PerkIcon;
using client::metagame::StatRankIcon;
using lockstep::FixedPoint;
using Type = sim::ConfigurationValueType;


// The raw form of 1. The table's bare raw numbers assume it is 65536: 72090 / 65536 is 1.10000610.
constexpr std::int64_t One = FixedPoint::One;

// The rows probe the edges of the rounding. One / 4 + 1 is just over 0.25 and must not gain a
// digit, and 0.999 rounds to 1.00, which has to carry and then lose its zeros. The last row has
// the largest 32-bit whole part, so the raw value needs 64 bits.
TEST(CardStatFormat, FixedPointValuesKeepAtMostTwoDecimalsRoundedHalfAwayFromZero) {
  const struct {
    std::int64_t raw;
    const char* text;
  } cases[] = {
      {One * 5 / 2, "2.5"},
      {One * 3, "3"},
      {0, "0"},
      {One / 8, "0.13"},          // 0.125: the half goes up
      {-One / 8, "-0.13"},        // and away from zero below it
      {One / 4 + 1, "0.25"},      // a raw step above a quarter
      {262, "0"},                 // 0.0039...
      {-262, "0"},                // no "-0"
      {One * 999 / 1000, "1"},    // 0.999 carries into the whole part
      {72090, "1.1"},             // 1.10000610: trailing zero dropped
      {One * 1000000 + One * 3 / 4, "1000000.75"},
      {std::int64_t{2147483647} * One, "2147483647"},
  };
  // The raw value is printed on failure, since several rows share the same expected text.
  for (const auto& c : cases) EXPECT_EQ(format::Number(FixedPoint::FromRaw(c.raw)), c.text) << c.raw;
  // The authored conversion of 2.55 lands a little below it and still shows 2.55.
  EXPECT_EQ(format::Number(FixedPoint::FromFloat(2.55f)), "2.55");
}

// Texts are localised, which needs a running engine.
class CardStatTextTests : public enginetest::EngineFixture {};

// The value at the given level is set against the next one, and the change is their signed
// difference: 2.5 to 3 gives +0.5. Indices are clamped at both ends, so level 5 of two entries
// reads the second twice, and level 0 reads the first for itself and for level 1. Percentages are
// compared as numbers; if either side has no digits or exceeds 32 bits, no change is reported.
// Other text is not compared at all.
TEST_F(CardStatTextTests, TheNextLevelPreviewShowsTheChangeWithItsSign) {
  const struct {
    const char* why;
    sim::ConfigurationValue node;
    std::int32_t level;
    const char* value;
    const char* change;
    bool changed;
  } cases[] = {
      {"fp up", Fp("RANGE", {One * 5 / 2, One * 3}), 1, "<color=white>2.5 </color>", "+0.5", true},
      {"fp down", Fp("RANGE", {One * 3, One * 5 / 2}), 1, "<color=white>3 </color>", "-0.5", true},
      {"fp same", Fp("RANGE", {One * 5 / 2, One * 5 / 2}), 1, "<color=white>2.5", "", false},
      {"past the end reads the last twice", Fp("RANGE", {One, One * 2}), 5, "<color=white>2", "", false},
      {"below the start reads the first", Fp("RANGE", {One, One * 2}), 0, "<color=white>1", "", false},
      {"int up", Int("COST", {70, 75}), 1, "<color=white>70 </color>", "+5", true},
      {"int down", Int("COST", {70, 65}), 1, "<color=white>70 </color>", "-5", true},
      {"percent up", Text("BUFF_PERCENTAGE", {"10%", "15%"}), 1, "<color=white>10</color>%", "+5%", true},
      {"percent down", Text("BUFF_PERCENTAGE", {"15 %", "10 %"}), 1, "<color=white>15</color>%", "-5%", true},
      {"percent same", Text("BUFF_PERCENTAGE", {"10%", "10%"}), 1, "<color=white>10%", "", false},
      {"percent without digits", Text("BUFF_PERCENTAGE", {"some%", "more%"}), 1, "<color=white>some%", "", false},
      {"percent past 32 bits", Text("BUFF_PERCENTAGE", {"10%", "99999999999%"}), 1, "<color=white>10%", "", false},
      {"text", Text("DURATION", {"LONG", "LONGER"}), 1, "<color=white>LONG", "", false},
  };
  // When something changed, the colour tag is closed so that the change can follow in another
  // colour, and a percent sign moves outside it. When nothing changed, the tag stays open and the
  // stored text is kept as written.
  for (const auto& c : cases) {
    const auto texts = format::LevelUp(c.node, c.level);
    EXPECT_EQ(texts.value, c.value) << c.why;
    EXPECT_EQ(texts.change, c.change) << c.why;
    EXPECT_EQ(texts.changed, c.changed) << c.why;
  }
  // No key is set: the formatter goes by the node's type.
  sim::ConfigurationValue damage;
  damage.Type = Type::DamageType;
  damage.DamageType.Values = {sim::EDamageType::Magic, sim::EDamageType::True};
  EXPECT_EQ(format::LevelUp(damage, 1).value, "Magic") << "damage types carry no colour";
  sim::ConfigurationValue flag;
  flag.Type = Type::Bool;
  flag.Bool.Values = {false, true};
  // The two functions count differently. LevelUp takes a level, so 1 reads the first entry, False;
  // CurrentValue given 1 reads the second entry, True. Mixing them up shifts a statistic by one
  // level.
  EXPECT_EQ(format::LevelUp(flag, 1).value, "<color=white>False");
  EXPECT_EQ(format::CurrentValue(flag, 1), "True");
}

TEST(CardStatFormat, RanksPickTheirStyleAndRaiseThePlus) {
  using R = format::RankStyle;
  // A trailing plus does not affect the style, and U shares the EX look. Letters are matched by
  // case, so a small b falls back to D like an unknown or empty rank; Max is accepted in two
  // spellings.
  const struct {
    const char* rank;
    R style;
  } styles[] = {{"D+", R::D}, {"C", R::C}, {"B", R::B}, {"B+", R::B}, {"A+", R::A}, {"S", R::S},
                {"EX+", R::EX}, {"U", R::EX}, {"Max", R::Max}, {"MAX", R::Max},
                {"b", R::D}, {"Z", R::D}, {"", R::D}};
  for (const auto& c : styles) EXPECT_EQ(format::RankStyleFor(c.rank), c.style) << c.rank;

  // The first flag puts an indent in front, and with the second one set as well the short form
  // without indent or size is used. Both matter only when the rank ends in a plus.
  EXPECT_EQ(format::AddSuperindex("B+", false, false), "B<sup><size=40>+</size></sup>");
  EXPECT_EQ(format::AddSuperindex("B+", true, false), "<indent=10%>B<sup><size=40>+</size></sup>");
  EXPECT_EQ(format::AddSuperindex("B+", true, true), "B<sup>+");
  EXPECT_EQ(format::AddSuperindex("B", true, false), "B") << "no plus, nothing added";
}

TEST(CardStatFormat, EveryPerkTypeHasASpriteSetAndTwoSetsAreNeverChosen) {
  using S = format::PerkSpriteSet;
  // One counter per sprite set, indexed by the set's numeric value. Sets numbered 16 or higher
  // would need a larger array.
  std::array<int, 16> uses{};
  // The null pointer only picks the right overload by its type. Walking the generated member list
  // means a newly added perk type is tested without editing this loop.
  for (const auto& member : sim::EnumMembersOf(static_cast<const sim::EPerkType*>(nullptr))) {
    const auto set = format::PerkSpriteSetFor(static_cast<sim::EPerkType>(member.Value));
    // An assertion rather than an expectation, because the next line reads the optional's value.
    ASSERT_TRUE(set.has_value()) << member.Name;
    ++uses[static_cast<std::size_t>(*set)];
    EXPECT_EQ(format::PerkTypeName(static_cast<sim::EPerkType>(member.Value)), member.Name);
  }
  EXPECT_EQ(uses[static_cast<std::size_t>(S::buffArchersRange)], 0);
  EXPECT_EQ(uses[static_cast<std::size_t>(S::reduceMagicTowersCooldown)], 0);
  // Many perk types share one set, so these counts change whenever a perk type is added to or
  // moved between sets.
  EXPECT_EQ(uses[static_cast<std::size_t>(S::meleeDamage)], 10);
  EXPECT_EQ(uses[static_cast<std::size_t>(S::reduceCooldown)], 8);
  // 61 is not a member of the enumeration: such a value yields no set instead of a default one.
  EXPECT_FALSE(format::PerkSpriteSetFor(static_cast<sim::EPerkType>(61)).has_value());
  EXPECT_EQ(format::ParsePerkType("Decrease_Creep_Magic_Resistance"), sim::EPerkType::Decrease_Creep_Magic_Resistance);
  // A sprite set's name is not a perk type's name, so parsing it must give nothing.
  EXPECT_FALSE(format::ParsePerkType("meleeDamage").has_value());
}

TEST(CardStatFormat, PerkArtFollowsTheCardsRarity) {
  // A set has three pictures for four rarities: common cards borrow the rare one, and so does a
  // rarity outside the enumeration.
  const CustomPerkSprite set{"rare", "epic", "legendary"};
  const struct {
    MetagameCard::CardRarity rarity;
    const char* sprite;
  } cases[] = {{MetagameCard::CardRarity::COMMON, "rare"},
               {MetagameCard::CardRarity::RARE, "rare"},
               {MetagameCard::CardRarity::EPIC, "epic"},
               {MetagameCard::CardRarity::LEGENDARY, "legendary"},
               {static_cast<MetagameCard::CardRarity>(9), "rare"}};
  for (const auto& c : cases) EXPECT_EQ(set.GetSpriteByRarity(c.rarity), c.sprite) << static_cast<int>(c.rarity);
}

// Rows and badges on live objects, with a card whose configuration is loaded.
class CardStatIconTests : public enginetest::EngineFixture {
 protected:
  // The settings stay empty because the tests pass each statistic straight to the row. The card
  // still needs to point at some settings, as a row writes nothing for a card without them.
  CardStatIconTests() {
    client::metagame::RegisterMetagameComponents();
    card.metagameConfigurationSettings = &settings;
    card._cardsSave.Level = 1;
  }

  engine::Text* AddText(engine::SceneObject* parent, const char* name) {
    return parent->CreateChild(name)->AddComponent<engine::Text>();
  }

  // Whether iconText is wired decides how an upgrade is displayed. Without it the change text
  // holds both ranks and the title takes the style's colour; with it the next rank goes to the
  // icon text and the title is left alone.
  StatRankIcon* MakeRankRow(bool withIconText) {
    engine::SceneObject* o = engine.CreateObject("Rank");
    auto* row = o->AddComponent<StatRankIcon>();
    row->_title = AddText(o, "Title");
    row->_statParameter = AddText(o, "Value");
    row->_LvlUpText = AddText(o, "Change");
    row->_backgroundImage = o->CreateChild("Background")->AddComponent<engine::Image>();
    if (withIconText) row->iconText = AddText(o, "IconText");
    row->valueShadows = {o->CreateChild("Shadow")};
    // Only the D and B looks are filled in, enough for the ranks used here and for the fallback. A
    // test with another known rank has to add its style first.
    row->dRank = {"bg-d", "", "grad-d", {0.1f, 0.1f, 0.1f, 1}};
    row->bRank = {"bg-b", "", "grad-b", {0.4f, 0.4f, 0.4f, 1}};
    row->defaultMaterial = "plain";
    row->Initialize();
    return row;
  }

  // The badge's own object serves as the button area, so its rectangle decides what counts as a
  // press inside. The id is how badges sharing one click event tell themselves apart, so each
  // badge in a test needs its own.
  PerkIcon* MakeBadge(std::int32_t id) {
    engine::SceneObject* o = engine.CreateObject("Perk" + std::to_string(id));
    auto* badge = o->AddComponent<PerkIcon>();
    badge->_icon = o->AddComponent<engine::Image>();
    badge->perkName = AddText(o, "Name");
    badge->perkButton = o->AddComponent<engine::Button>();
    badge->perkButtonRect = o;
    engine::SceneObject* tip = o->CreateChild("Tooltip");
    badge->tooltip = tip->AddComponent<client::TooltipPopUp>();
    badge->tooltip->textContent = AddText(tip, "Text");
    badge->Initialize(id);
    return badge;
  }

  sim::MetagameConfigurationSettings settings;
  MetagameCard card;
};

// Level 1 reads B and the next level B+, so the change text pairs the two while the value stays at
// the current rank. Both have the B style, hence one background and one gradient.
TEST_F(CardStatIconTests, ARankGoingFromBToBPlusRaisesThePlusAndTakesTheBLook) {
  StatRankIcon* row = MakeRankRow(false);
  const auto rank = Text("CARD_RANK", {"B", "B+"});
  row->ConfigureLevelUp(card, rank);
  EXPECT_EQ(row->_LvlUpText->GetText(), "<color=white>B > </color>B<sup><size=40>+</size></sup>");
  EXPECT_TRUE(row->_LvlUpText->Owner()->ActiveSelf());
  EXPECT_EQ(row->_statParameter->GetText(), "B");
  EXPECT_EQ(row->_backgroundImage->sprite, "bg-b");
  EXPECT_EQ(row->_title->color.r, 0.4f) << "without an icon text the title takes the style's colour";
  EXPECT_EQ(row->ValueMaterial(), "grad-b");
  EXPECT_EQ(row->_title->GetText(), "CARD_STAT_CARD_RANK");

  // At the top rank the next level reads the same text: no change shows.
  card._cardsSave.Level = 2;
  // Level 2 reads B+, and level 3 is clamped to the same entry. With no change to show, the change
  // text's object is switched off rather than emptied, and the value itself now carries the raised
  // plus.
  row->ConfigureLevelUp(card, rank);
  EXPECT_FALSE(row->_LvlUpText->Owner()->ActiveSelf());
  EXPECT_EQ(row->_statParameter->GetText(), "<indent=10%>B<sup><size=40>+</size></sup>");
}

TEST_F(CardStatIconTests, WithAnIconTextTheUpgradedRankShowsTheNextRankThere) {
  StatRankIcon* row = MakeRankRow(true);
  // Here the next rank uses the short form without a size tag, both in the icon text and after the
  // arrow. The value goes back to the default material, and its shadows are switched on.
  row->ConfigureLevelUp(card, Text("CARD_RANK", {"B", "B+"}));
  EXPECT_EQ(row->iconText->GetText(), "B<sup>+");
  EXPECT_EQ(row->_LvlUpText->GetText(), "> B<sup>+");
  EXPECT_TRUE(row->IsUpgraded());
  EXPECT_TRUE(row->valueShadows[0]->ActiveSelf());
  EXPECT_EQ(row->ValueMaterial(), "plain");
  EXPECT_EQ(row->_title->color.r, 1.0f) << "the title keeps its colour";
}

TEST_F(CardStatIconTests, ARankOutsideTheTableLooksLikeD) {
  StatRankIcon* row = MakeRankRow(false);
  // The letter is shown as stored and only the look falls back to D. Configure, unlike
  // ConfigureLevelUp, never compares levels here, so the change text is off.
  row->Configure(card, Text("CARD_RANK", {"Z+"}));
  EXPECT_EQ(row->_backgroundImage->sprite, "bg-d");
  EXPECT_EQ(row->_statParameter->GetText(), "<indent=10%><color=white>Z<sup><size=40>+</size></sup>");
  EXPECT_FALSE(row->_LvlUpText->Owner()->ActiveSelf());
}

TEST_F(CardStatIconTests, PlainRowsShowTheCurrentLevelAndRefuseUnknownKeys) {
  engine::SceneObject* o = engine.CreateObject("Row");
  auto* row = o->AddComponent<client::metagame::StatInfoIcon>();
  row->_title = AddText(o, "Title");
  row->_statParameter = AddText(o, "Value");
  row->_LvlUpText = AddText(o, "Change");
  row->_backgroundImage = o->AddComponent<engine::Image>();
  row->_backgroundDefault = "plain-bg";
  row->_backgroundLevelUp = "up-bg";
  row->Initialize();

  // At level 2 the row reads the second of the three entries, 2.5, and an upgrade compares it with
  // the third, giving 3 - 2.5 = 0.5.
  card._cardsSave.Level = 2;
  row->Configure(card, Fp("RANGE", {One, One * 5 / 2, One * 3}));
  EXPECT_EQ(row->_statParameter->GetText(), "<color=white>2.5");
  EXPECT_EQ(row->_title->GetText(), "CARD_STAT_RANGE");
  row->ConfigureLevelUp(card, Fp("RANGE", {One, One * 5 / 2, One * 3}));
  EXPECT_EQ(row->GetLevelUpText(), "+0.5");
  EXPECT_EQ(row->_backgroundImage->sprite, "up-bg");
  // A single entry is read for both levels, so change text and background must return to their
  // defaults. This also leaves 3 in the value, which the two refusals below must not overwrite.
  row->ConfigureLevelUp(card, Fp("RANGE", {One * 3}));
  EXPECT_EQ(row->GetLevelUpText(), "");
  EXPECT_EQ(row->_backgroundImage->sprite, "plain-bg") << "an unchanged statistic shows the default look";

  // Capture starts only now, so the count of one covers the unknown key and nothing before it.
  enginetest::LogCapture log;
  auto unknown = Fp("RANGE", {One});
  unknown.Key = "NOT_A_STAT";
  row->Configure(card, unknown);
  EXPECT_EQ(row->_statParameter->GetText(), "<color=white>3") << "the row stays as it was";
  EXPECT_EQ(log.Count(engine::LogType::Error, "Unknown card statistic"), 1);

  // A card that was never given settings. The row leaves its texts alone instead of clearing them.
  MetagameCard bare;
  row->Configure(bare, Fp("RANGE", {One}));
  EXPECT_EQ(row->_statParameter->GetText(), "<color=white>3") << "no configuration: nothing written";
}

// Builds a perk as a dictionary of a type name and an integer percentage. The amount starts as a
// COST node to get an integer value and is then renamed to the key a badge looks for.
sim::ConfigurationValue Perk(const char* type, std::int16_t percentage) {
  sim::ConfigurationValue perk;
  perk.Key = "perk";
  perk.Dict.Values.push_back(Text("perkType", {type}));
  sim::ConfigurationValue amount = Int("COST", {percentage});
  amount.Key = "perkPercentage";
  perk.Dict.Values.push_back(amount);
  return perk;
}

TEST_F(CardStatIconTests, APerkBadgeTakesItsArtNameAndTooltipFromThePerk) {
  PerkIcon* badge = MakeBadge(0);
  // Only the two sets these perks resolve to are filled, with distinct names, so a wrong choice of
  // set or rarity shows in the sprite.
  badge->buffRange = {"range-rare", "range-epic", "range-legendary"};
  badge->meleeDamage = {"melee-rare", "melee-epic", "melee-legendary"};
  ASSERT_TRUE(badge->ConfigureIcon(Perk("Tower_Archer_Increase_Range", 10), MetagameCard::CardRarity::LEGENDARY));
  EXPECT_EQ(badge->_icon->sprite, "range-legendary");
  EXPECT_EQ(badge->perkName->GetText(), "PERK_NAME_TOWER_ARCHER_INCREASE_RANGE");
  EXPECT_EQ(badge->_perkLocalizedText, "10% PERK_DESCRIPTION_TOWER_ARCHER_INCREASE_RANGE");

  // The badge still accepts the perk: a name that fails to parse is treated as perk type 0, which
  // uses the melee art.
  ASSERT_TRUE(badge->ConfigureIcon(Perk("NoSuchPerk", 5), MetagameCard::CardRarity::COMMON));
  EXPECT_EQ(badge->GetPerkType(), sim::EPerkType::Tower_All_Increase_Melee_Damage) << "an unknown name reads as 0";
  EXPECT_EQ(badge->_icon->sprite, "melee-rare");

  // With neither type nor percentage present, both read as 0. The text says 0%, so the 5 from the
  // previous perk is not carried over.
  sim::ConfigurationValue empty;
  ASSERT_TRUE(badge->ConfigureIcon(empty, MetagameCard::CardRarity::EPIC));
  EXPECT_EQ(badge->_perkLocalizedText, "0% PERK_DESCRIPTION_TOWER_ALL_INCREASE_MELEE_DAMAGE");
  EXPECT_EQ(badge->_icon->sprite, "melee-epic");
}

TEST_F(CardStatIconTests, OpeningOnePerkTooltipClosesTheOthers) {
  std::array<PerkIcon*, 3> badges{MakeBadge(0), MakeBadge(1), MakeBadge(2)};
  // Each toggle announces the badge's id through the shared event, and every listening badge with
  // another id closes. Clicking the button takes the same route as calling ToggleTooltip.
  badges[0]->ToggleTooltip();
  EXPECT_TRUE(badges[0]->IsTooltipOpen());
  badges[1]->perkButton->onClick.Invoke();
  EXPECT_TRUE(badges[1]->IsTooltipOpen());
  EXPECT_FALSE(badges[0]->IsTooltipOpen());
  EXPECT_FALSE(badges[2]->IsTooltipOpen());
  badges[1]->ToggleTooltip();
  EXPECT_FALSE(badges[1]->IsTooltipOpen()) << "a second press closes it";

  // A deinitialised badge no longer listens; a destroyed one leaves no handler behind.
  auto& clicked = client::metagame::MetagameEvents::Instance()->EventOnPerkIconClicked;
  const std::size_t before = clicked.HandlerCount();
  // Badge 2 is opened and then stops listening, so badge 0 opening cannot close it any more. Its
  // still open tooltip is the proof, together with one handler fewer.
  badges[2]->ToggleTooltip();
  badges[2]->Deinitialize();
  badges[0]->ToggleTooltip();
  EXPECT_TRUE(badges[2]->IsTooltipOpen());
  EXPECT_EQ(clicked.HandlerCount(), before - 1);
  engine.Destroy(badges[1]->Owner());
  // The count is read after a step, which gives the destruction time to go through.
  Step();
  EXPECT_EQ(clicked.HandlerCount(), before - 2);
  // Closes and reopens badge 0 to raise the event again; a handler left by the destroyed badge
  // would be called on a dead object here.
  badges[0]->ToggleTooltip();
  badges[0]->ToggleTooltip();
}

TEST_F(CardStatIconTests, APressOutsideTheBadgeClosesItsTooltip) {
  PerkIcon* badge = MakeBadge(0);
  // A badge made by hand needs a size of its own, or there would be no area to press inside.
  badge->Owner()->rect.sizeDelta = {100, 100};
  Step();
  badge->ToggleTooltip();
  const engine::Rect area = client::UIUtils::GetWorldRect(*badge->Owner());
  const engine::Vector2 inside{area.x + area.width / 2, area.y + area.height / 2};
  engine.GetInput().SetMouse(inside, true);
  Step();
  EXPECT_TRUE(badge->IsTooltipOpen()) << "a press on the badge leaves it open";
  // Released for one step so that the second press is a new one and not the first being dragged
  // outside.
  engine.GetInput().SetMouse(inside, false);
  Step();
  // Fifty units past the right edge, clear of the badge whatever its position in the world.
  engine.GetInput().SetMouse({area.x + area.width + 50, area.y}, true);
  Step();
  EXPECT_FALSE(badge->IsTooltipOpen());
}

// The authored rows and badge build with every reference wired and their styles read.
class CardStatPrefabTests : public CardStatIconTests {
 protected:
  // Runs after the base constructor has registered the menu components; the prefabs need the
  // interface ones as well.
  CardStatPrefabTests() { client::RegisterUiComponents(); }
  // Returns the component of type T from the prefab's root object, or null when the root has none,
  // so callers check the result before using it.
  template <typename T>
  T* Build(const char* prefab) {
    std::ifstream file(std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / prefab);
    EXPECT_TRUE(file.good()) << prefab;
    const engine::Json document = engine::Json::parse(file);
    engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document["root"], engine.Scenes().ActiveScene(), nullptr);
    return root->GetComponent<T>();
  }
};

TEST_F(CardStatPrefabTests, TheRowsAndTheBadgeComeWired) {
  auto* rank = Build<StatRankIcon>("CardRankRow.prefab");
  ASSERT_NE(rank, nullptr);
  // Gathered as plain engine objects so that one loop can check references of different component
  // types.
  for (const engine::Object* reference : std::vector<const engine::Object*>{
           rank->_iconImage.Get(), rank->_backgroundImage.Get(), rank->_title.Get(), rank->_statParameter.Get(),
           rank->_LvlUpText.Get(), rank->canvasGroup.Get(), rank->_layoutElement.Get(), rank->scaleParent.Get()}) {
    EXPECT_NE(reference, nullptr);
  }
  // Style fields are nested values in the prefab rather than references, so they are checked by
  // content. The sprite a few lines below then shows that the row really uses them.
  EXPECT_EQ(rank->bRank.coloredBackground, "rank_background_b");
  EXPECT_EQ(rank->eXRank.rankColorGradientMaterial, "RankGradient_EX");
  rank->Initialize();
  rank->ConfigureLevelUp(card, Text("CARD_RANK", {"B", "B+"}));
  EXPECT_EQ(rank->_backgroundImage->sprite, "rank_background_b");

  auto* type = Build<client::metagame::StatTypeIcon>("CardTypeRow.prefab");
  ASSERT_NE(type, nullptr);
  card._cardCategory = MetagameCard::CardCategory::ARTILLERY;
  // This row takes no statistic: sprite and text are both derived from the card's category, in
  // lower case for the sprite and upper case for the text key.
  type->Configure(card);
  EXPECT_EQ(type->_iconImage->sprite, "card_type_icon_artillery");
  EXPECT_EQ(type->_statParameter->GetText(), "<color=white>CARD_TYPE_ARTILLERY");
  EXPECT_EQ(type->_title->GetText(), "CARD_STAT_CARD_CARD_TYPE");

  ASSERT_NE(Build<client::metagame::StatInfoIcon>("CardStatRow.prefab"), nullptr);
  auto* skill = Build<client::metagame::SkillIcon>("CardSkillIcon.prefab");
  ASSERT_NE(skill, nullptr);
  client::metagame::SkillIcon* chosen = nullptr;
  skill->Initialize([&chosen](client::metagame::SkillIcon* icon) { chosen = icon; });
  // A click only reports the icon to the callback given at Initialize. The selected image stays
  // off, so highlighting is left to whoever receives the choice.
  skill->_selectionButton->onClick.Invoke();
  EXPECT_EQ(chosen, skill);
  EXPECT_FALSE(skill->_selectedImage->Enabled());

  auto* badge = Build<PerkIcon>("CardPerkBadge.prefab");
  ASSERT_NE(badge, nullptr);
  // Asserted before Initialize, since the rest of the test opens the tooltip and reads its text.
  ASSERT_NE(badge->tooltip.Get(), nullptr);
  badge->Initialize(4);
  ASSERT_TRUE(badge->ConfigureIcon(Perk("Increase_Spell_Damage", 20), MetagameCard::CardRarity::EPIC));
  EXPECT_EQ(badge->_icon->sprite, "perk_buffSpellDamage_epic");
  badge->perkButton->onClick.Invoke();
  EXPECT_TRUE(badge->IsTooltipOpen());
  // The text reaches the tooltip's own component once it is open; up to then the earlier tests
  // read it from the badge's stored copy.
  EXPECT_EQ(badge->tooltip->textContent->GetText(), "20% PERK_DESCRIPTION_INCREASE_SPELL_DAMAGE");
}

}  // namespace
