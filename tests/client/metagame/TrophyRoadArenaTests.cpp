// One arena block of the trophy road, built from its authored template.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/cards/MetagameEntities.h"
#include "client/localization/Localization.h"
#include "client/metagame/CardView.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/MetagameEvents.h"
#include "client/metagame/RoadProgressBarView.h"
#include "client/metagame/TrophyRoadArenaContainer.h"
#include "client/metagame/TrophyRoadInfoViews.h"
#include "client/metagame/TrophyRoadPrizeSlot.h"
#include "client/metagame/TrophyRoadView.h"
#include "client/metagame/UnlockedArenaAnimation.h"
#include "client/ui/LoadingView.h"
#include "client/ui/RarityVisuals.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/metagame/CardTestData.h"
#include "tests/client/metagame/TrophyRoadRows.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using backend::ArenaTrophyRoadData;
using client::MetagameCard;
using client::MetagameCardsDataProvider;
using client::metagame::Banner;
using client::metagame::CardView;
using client::metagame::MetagameEvents;
using client::metagame::RoadClientArena;
using client::metagame::TrophyRoadArenaContainer;
using client::metagame::TrophyRoadPrize;
using client::metagame::TrophyRoadPrizeSlot;
using client::metagame::TrophyRoadView;
using Ids = std::vector<std::string>;
using Rarity = MetagameCard::CardRarity;
using PrizeState = TrophyRoadPrize::State;

// In seconds: the 0.1 s waits in these tests take two such frames, so stepping three or four goes
// past them.
constexpr double Frame = 0.05;

using roadtest::ArenaRow;
using roadtest::MakeArena;
using roadtest::Step;

// The clip name is derived from the arena's name, so "forest" gives "arena_forest". The tests
// compare the clip shown by a block with that string. The other flags of the arena keep their
// defaults until a test sets them in clients.
RoadClientArena ClientArena(const std::string& name, RoadClientArena::Type type = RoadClientArena::Type::FOREST) {
  RoadClientArena arena;
  arena.name = name;
  arena.type = type;
  arena.clipAsset = "arena_" + name;
  return arena;
}

// Blocks from the authored template, the player's trophies, claims and the client arenas.
class TrophyRoadArenaTest : public enginetest::EngineFixture {
 protected:
  // Builds what a block reads: registered components, prefabs, provider entries, the client arena
  // lookup and a default player. Derived fixtures call this first and add their data afterwards,
  // because it empties the data manager cache.
  void SetUp() override {
    client::RegisterUiComponents();
    client::metagame::RegisterMetagameComponents();
    // The cache is static and outlives a fixture. It is emptied here and again in TearDown, so
    // that one test's data does not reach the next.
    backend::DataManagerBase::Cache().RemoveAll();
    std::vector<std::pair<std::string, std::filesystem::path>> files;
    for (const char* name : {"CardView", "ChestToClaim", "TrophyRoadPrizeSlot", "TrophyRoadArena"}) {
      files.emplace_back(name, std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / (std::string(name) + ".prefab"));
    }
    prefabs.AddFiles(files);
    auto* creeps = client::MetagameCreepsProvider::Instance();
    // Ids the icon and banner test relies on. An id outside these entries, such as the stage
    // "nowhere", stands for missing content there.
    for (const char* id : {"goblin", "orc"}) {
      client::MetagameGenericEntityData creep;
      creep.id = id;
      creeps->Creeps.push_back(creep);
    }
    client::MetagameGenericEntityData haste;
    haste.id = "haste";
    client::MetagameModifiersProvider::Instance()->Modifiers.push_back(haste);
    client::MetagameStageData meadow;
    meadow.id = "meadow";
    meadow.name = "meadow";
    meadow.BannerSprite = "MeadowBanner";
    client::MetagameStagesProvider::Instance()->Stages.push_back(meadow);
    // Plain marker strings that the tests compare: a locked arena's banner carries "LerpGray", a
    // locked card's icon "Gray".
    client::CommonAssets::Instance()->assets.lerpGrayScaleMaterial = "LerpGray";
    client::CommonAssets::Instance()->assets.grayScaleMaterial = "Gray";
    clients = {{"a1", ClientArena("forest")}, {"a2", ClientArena("peaks", RoadClientArena::Type::MOUNTAIN)}};
    // The lookup reads clients at the moment of the call, so a test can add or change an arena
    // after SetUp as long as it does so before Filled. An id outside the map gives nullopt, the
    // case of an arena without client data.
    TrophyRoadArenaContainer::ClientArenas() = [this](const std::string& id) -> std::optional<RoadClientArena> {
      const auto found = clients.find(id);
      if (found == clients.end()) return std::nullopt;
      return found->second;
    };
    // Starting point for tests that set no player of their own: no trophies, no claims and a valid
    // colosseum id.
    SetPlayer(0);
  }
  void TearDown() override {
    // The hook captured this fixture, so it must be dropped before the fixture dies; a later call
    // would reach a dead object.
    TrophyRoadArenaContainer::ClientArenas() = nullptr;
    // Filled in by the cards fixture, which has no TearDown of its own and relies on this reset.
    MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    backend::DataManagerBase::Cache().RemoveAll();
  }

  // Replaces the user, the admin settings and the claims together, so values from an earlier call
  // do not linger. Claims are reward ids, not step numbers. A coliseum of nullopt means the
  // setting is absent, which differs from an empty string; the portal test uses both. Call it
  // before Filled, which builds the block from this state.
  static void SetPlayer(std::int32_t trophies, const Ids& claimed = {}, std::optional<std::string> coliseum = "colosseum") {
    backend::UserData user;
    user.trophies = trophies;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    backend::AdminSettingsData admin;
    admin.coliseumId = coliseum;
    backend::SettingsDataManager::Instance()->SetAdminSettings(admin);
    backend::UserActionsData actions;
    actions.trophyRoadRewardsClaimed = claimed;
    backend::SettingsDataManager::Instance()->SetUserActions(actions);
  }

  // With a road, the block becomes a child of the road's object; without one it has no parent and
  // Initialize gets null. Initialize comes before the Refresh done in Filled.
  TrophyRoadArenaContainer* NewBlock(TrophyRoadView* road = nullptr) {
    engine::SceneObject* object = engine.Instantiate(*prefabs.Find("TrophyRoadArena"), road != nullptr ? road->Owner() : nullptr);
    auto* block = object->GetComponent<TrophyRoadArenaContainer>();
    block->Initialize(road);
    return block;
  }
  // A block filled with a road entry; the entries live as long as the test.
  TrophyRoadArenaContainer* Filled(const ArenaRow& row, std::int32_t index = 0, TrophyRoadView* road = nullptr) {
    // Refresh takes the entry by reference. Each entry has its own heap allocation, so its address
    // stays the same when the vector grows with later blocks.
    arenas.push_back(std::make_unique<ArenaTrophyRoadData>(MakeArena(row)));
    TrophyRoadArenaContainer* block = NewBlock(road);
    // Passes the same usedIds to each block of a test, so the order of Filled calls decides which
    // block shows an icon or banner first.
    block->Refresh(*arenas.back(), usedIds, index);
    return block;
  }
  // Collects the slots from the scene tree rather than from GetPrizes, so the two can be checked
  // against each other. The result runs from the lowest trophy step to the highest, the reverse of
  // the child order.
  static std::vector<TrophyRoadPrizeSlot*> Slots(const TrophyRoadArenaContainer& block) {
    std::vector<TrophyRoadPrizeSlot*> slots;
    engine::SceneObject* parent = block.prizesParent.Get();
    for (std::size_t i = 0; i < parent->ChildCount(); ++i) {
      engine::SceneObject* child = parent->Child(i);
      // The template is a child of the same parent and would otherwise be counted as a prize.
      if (child == block.slotTemplate.Get()) continue;
      if (auto* slot = child->GetComponent<TrophyRoadPrizeSlot>()) slots.push_back(slot);
    }
    // The prizes climb with their trophies: the first is the column's last child.
    std::reverse(slots.begin(), slots.end());
    return slots;
  }

  engine::PrefabLibrary prefabs;
  // Keyed by the arena id of the road entry, not by the arena's name: id "a1" leads to the name
  // "forest".
  std::map<std::string, RoadClientArena> clients;
  std::vector<std::unique_ptr<ArenaTrophyRoadData>> arenas;
  // Ids of creeps, modifiers and stages met so far, in order of first use. A test that builds the
  // same row again and expects its banners must clear it.
  Ids usedIds;
};

TEST_F(TrophyRoadArenaTest, OneSlotPerRewardedStepInStepOrderWithItsStateAndBackground) {
  // With 250 trophies and r0 claimed, the rewarded steps at 0, 200 and 300 come out as claimed,
  // ready and locked.
  SetPlayer(250, {"r0"});
  // The second step holds no reward: three slots for four steps, each later step in the next slot.
  TrophyRoadArenaContainer* block = Filled({"a2", 0, 399, {{0, {"r0"}}, {100, {}}, {200, {"r2", "r2b"}}, {300, {"r3"}}}});
  const auto slots = Slots(*block);
  ASSERT_EQ(slots.size(), 3u);
  ASSERT_EQ(block->GetPrizes().size(), 3u);
  const std::int32_t required[] = {0, 200, 300};
  const PrizeState states[] = {PrizeState::Claimed, PrizeState::ReadyToClaim, PrizeState::Locked};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Three slots have sibling indices 2, 1 and 0 for k = 0, 1 and 2, while their names count
    // upwards from Prize0.
    EXPECT_EQ(slots[k]->Owner()->SiblingIndex(), 2 - k);
    EXPECT_EQ(slots[k]->Owner()->Name(), "Prize" + std::to_string(k));
    if (k > 0) {
      EXPECT_GT(slots[k]->Owner()->Position().y, slots[k - 1]->Owner()->Position().y) << "above the prize before";
    }
    EXPECT_TRUE(slots[k]->Owner()->ActiveSelf());
    EXPECT_EQ(slots[k]->GetRequiredTrophies(), required[k]);
    // The same object is expected, not an equal one, which ties the prize list to the slots in the
    // scene.
    EXPECT_EQ(block->GetPrizes()[k].slot, slots[k]);
    EXPECT_EQ(block->GetPrizes()[k].state, states[k]);
    EXPECT_EQ(slots[k]->backgroundImage->sprite, "PrizeSlotMountain");  // the client arena's type
    // The dark background on even places only.
    EXPECT_EQ(slots[k]->blackBackgroundImage->color.a > 0, k % 2 == 0);
  }
  EXPECT_EQ(slots[1]->GetReward()->_id.value_or(""), "r2");  // a step's first reward
  EXPECT_FALSE(block->slotTemplate->ActiveSelf());

  // A claim on the slot is what the prize reports from then on.
  slots[1]->claimPrizeButton->onClick.Invoke();
  // Reads the states again after the press. The step at 200 is now claimed and the one at 300 is
  // still out of reach of 250 trophies. So there is no prize to claim, yet the next unclaimed
  // prize exists: that getter accepts a locked one.
  block->RefreshPrizeStates();
  EXPECT_EQ(block->GetPrizes()[1].state, PrizeState::Claimed);
  EXPECT_EQ(block->GetFirstPrizeToClaim(), nullptr);
  ASSERT_NE(block->GetNextNotClaimedPrize(), nullptr);
  EXPECT_EQ(block->GetNextNotClaimedPrize()->slot, slots[2]);
}

// The current prize is the first slot above the player's trophies, or the last slot when all are
// passed. With slots at 450 and 600, 400 trophies give slot 0, 500 give slot 1, and 900 also give
// slot 1. The unlock depends on the arena's minimum alone: 399 is locked, 400 is open.
TEST_F(TrophyRoadArenaTest, TheCurrentPrizeAndTheUnlockFollowThePlayersTrophies) {
  const ArenaRow row{"a1", 400, 799, {{450, {"r1"}}, {600, {"r2"}}}};
  const struct {
    const char* name;
    std::int32_t trophies;
    bool unlocked;
    // Index into the slots in climbing order, not a number of trophies.
    std::size_t current;
  } cases[] = {
      {"below the arena", 399, false, 0},
      {"exactly at the minimum", 400, true, 0},
      {"between two slots", 500, true, 1},
      {"above every slot: the last one", 900, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetPlayer(c.trophies);
    usedIds.clear();
    TrophyRoadArenaContainer* block = Filled(row);
    block->SetIsCurrent(true);
    EXPECT_EQ(block->GetArenaUnlocked(), c.unlocked);
    ASSERT_NE(block->GetCurrentPrize(), nullptr);
    EXPECT_EQ(block->GetCurrentPrize()->slot, Slots(*block)[c.current]);
  }
  // A block without slots keeps no current prize.
  TrophyRoadArenaContainer* empty = Filled({"a1", 0, 399});
  empty->SetIsCurrent(true);
  EXPECT_EQ(empty->GetCurrentPrize(), nullptr);
}

// Goes through the kinds of client arena and the case where none exists. The index given to Filled
// is also the number in the arena's label, so the first case reads the localized word followed by
// 0.
TEST_F(TrophyRoadArenaTest, TextsClipAndInformationButtonComeFromTheClientArena) {
  clients["col"] = ClientArena("colosseum", RoadClientArena::Type::COLISEUM);
  clients["train"] = ClientArena("training");
  clients["train"].isTraining = true;
  clients["fast"] = ClientArena("fast");
  clients["fast"].skipUnlockAnimation = true;
  // Looked up instead of written out, so the expectation follows whatever text the localization
  // returns.
  const std::string arenaWord = client::Localization::GetLocalizedString("ARENA");
  const struct {
    const char* name;
    // The first number is the arena's minimum, which the trophies label must show; the second is
    // its upper limit.
    ArenaRow row;
    const char* shownName;
    bool info, trophies;
    const char* clip;  // the template's own clip stays without a client arena
    bool unlockMaterial;
  } cases[] = {
      {"a client arena", {"a1", 400, 799}, "forest", true, true, "arena_forest", true},
      {"the colosseum", {"col", 4000, 9999}, "colosseum", false, true, "arena_colosseum", true},
      {"the training arena", {"train", 0, 0}, "training", false, false, "arena_training", true},
      {"no unlock animation", {"fast", 800, 999}, "fast", true, true, "arena_fast", false},
      {"no client arena", {"lost", 800, 999}, "lost name", false, true, "arena_forest", true},
  };
  std::int32_t index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Created inside the loop and before Filled, so errors logged while the block is being built
    // are counted for this case alone.
    enginetest::LogCapture log;
    TrophyRoadArenaContainer* block = Filled(c.row, index);
    EXPECT_EQ(block->arenaName->GetText(), c.shownName);
    EXPECT_EQ(block->arenaAmount->GetText(), arenaWord + " " + std::to_string(index));
    EXPECT_EQ(block->infoButton->Owner()->ActiveSelf(), c.info);
    EXPECT_EQ(block->neededTrophies->Owner()->ActiveSelf(), c.trophies);
    // The text is set even where the label is hidden: the training arena still holds "0".
    EXPECT_EQ(block->neededTrophies->GetText(), std::to_string(c.row.min));
    EXPECT_EQ(block->clip->clip, c.clip);
    // A filled block starts with an invisible island; opening it is what fades the island in.
    EXPECT_FLOAT_EQ(block->clip->tint.a, 0);
    // The unlock look needs both parts, a material in the animation and an extra material on the
    // clip. For the arena that skips the animation at least one of them must be empty.
    const bool hasUnlockMaterial = !block->arenaUnlockAnimation->ArenaMaterial().empty() &&
                                   !block->clip->extraMaterials.empty();
    EXPECT_EQ(hasUnlockMaterial, c.unlockMaterial);
    // This id is not in clients, so two errors are expected, one with the id and one with the name
    // from the road entry. The block is still filled from the entry, without an information
    // button.
    const bool missing = c.row.id == "lost";
    EXPECT_EQ(log.Count(engine::LogType::Error, "Arena not found by ID: lost"), missing ? 1 : 0);
    EXPECT_EQ(log.Count(engine::LogType::Error, "lost name MetagameArena Not found"), missing ? 1 : 0);
    ++index;
  }
}

TEST_F(TrophyRoadArenaTest, ASubArenaHidesItsIslandAndSeparators) {
  // The last value marks the entry as a sub-arena. The empty lists before it are there because the
  // row is filled by position.
  TrophyRoadArenaContainer* sub = Filled({"a1", 0, 399, {}, {}, {}, {}, {}, "Normal", true});
  EXPECT_FALSE(sub->islandTransform->ActiveSelf());
  EXPECT_FALSE(sub->topSeparator->ActiveSelf());
  EXPECT_FALSE(sub->bottomSeparator->ActiveSelf());
  // An ordinary entry from the same prefab keeps its island and top separator, so the hiding comes
  // from the flag and not from the template.
  TrophyRoadArenaContainer* arena = Filled({"a2", 400, 799});
  EXPECT_TRUE(arena->islandTransform->ActiveSelf());
  EXPECT_TRUE(arena->topSeparator->ActiveSelf());
}

// Three blocks share usedIds. The first shows goblin, haste and meadow, the second adds orc, and
// the third repeats the first one's ids and so shows nothing. With 100 trophies just the first of
// them is unlocked.
TEST_F(TrophyRoadArenaTest, IconsAndBannersShowWhatNoEarlierBlockShowed) {
  enginetest::LogCapture log;
  SetPlayer(100);
  // From the sixth place on, the row lists creeps, modifiers and stages.
  TrophyRoadArenaContainer* first = Filled({"a1", 0, 399, {}, {}, {"goblin"}, {"haste"}, {"meadow"}}, 0);
  TrophyRoadArenaContainer* second = Filled({"a2", 400, 799, {}, {}, {"orc"}, {""}, {"nowhere"}}, 1);
  TrophyRoadArenaContainer* third = Filled({"a3", 800, 999, {}, {}, {"goblin"}, {"haste"}, {"meadow"}}, 2);
  // Arena 2 lacks goblin: block 3 lists it as new for its information view, yet shows no icon.
  third->SetCreepsInArena({"goblin"});

  // Creep icons come before modifier icons in the list.
  ASSERT_EQ(first->GetInfoIcons().size(), 2u);
  EXPECT_EQ(first->GetInfoIcons()[0]->GetIconData().id, "goblin");
  EXPECT_EQ(first->GetInfoIcons()[0]->Owner()->Parent(), first->creeps_modifierContainer.Get());
  EXPECT_EQ(first->GetInfoIcons()[1]->GetIconData().id, "haste");
  ASSERT_EQ(first->GetBanners().size(), 1u);
  Banner* banner = first->GetBanners()[0];
  EXPECT_EQ(banner->image->sprite, "MeadowBanner");
  EXPECT_TRUE(banner->image->material.empty());  // the arena is unlocked
  EXPECT_TRUE(first->banner_container->ActiveSelf());

  EXPECT_EQ(second->GetInfoIcons().size(), 1u);  // orc; the empty modifier id is skipped
  EXPECT_TRUE(second->GetInfoIcons()[0]->unitImage->material.size() > 0);  // locked: player below 400
  // An unknown stage: the banner parent is shown, no banner, the miss logged.
  EXPECT_TRUE(second->banner_container->ActiveSelf());
  EXPECT_TRUE(second->GetBanners().empty());
  EXPECT_EQ(log.Count(engine::LogType::Error, "nowhere arena not found by ID"), 1);

  EXPECT_TRUE(third->GetInfoIcons().empty());
  EXPECT_TRUE(third->GetBanners().empty());
  EXPECT_FALSE(third->banner_container->ActiveSelf());  // nothing new: the parent stays hidden
  // The new creeps for the information view are tracked apart from the icons: goblin is listed
  // here although usedIds suppressed its icon.
  EXPECT_EQ(third->GetUnlockedCreepsIDs(), Ids{"goblin"});
  // Within a block the order is creeps, modifiers, stages. The unknown stage "nowhere" is recorded
  // as used even though it gave no banner, whereas the empty modifier id is left out.
  EXPECT_EQ(usedIds, (Ids{"goblin", "haste", "meadow", "orc", "nowhere"}));

  // The banner of a locked arena is grey; its press asks for the arena's information.
  client::MetagameStageData hills;
  hills.id = "hills2";
  client::MetagameStagesProvider::Instance()->Stages.push_back(hills);
  // A stage id that no earlier block used, so a banner is created; the minimum of 2000 against 100
  // trophies keeps the arena locked.
  TrophyRoadArenaContainer* greyed = Filled({"a5", 2000, 2999, {}, {}, {}, {}, {"hills2"}}, 4);
  ASSERT_EQ(greyed->GetBanners().size(), 1u);
  EXPECT_EQ(greyed->GetBanners()[0]->image->material, "LerpGray");
  std::vector<TrophyRoadArenaContainer*> pressed;
  // The handler holds a reference to the local list and the event hub outlives this test, so it
  // must be disconnected before the list goes out of scope.
  MetagameEvents::Instance()->EventInfoArenaPressed.Connect({this, {}, [&](TrophyRoadArenaContainer* b) { pressed.push_back(b); }});
  greyed->GetBanners()[0]->button->onClick.Invoke();
  EXPECT_EQ(pressed, std::vector<TrophyRoadArenaContainer*>{greyed});
  // The lambda here is a new one, unrelated to the one connected above; the owner pointer is what
  // identifies the connection.
  MetagameEvents::Instance()->EventInfoArenaPressed.Disconnect({this, {}, [](TrophyRoadArenaContainer*) {}});
}

// The event follows the type written in the road entry, not the client arena's type. Here "col"
// has a FOREST client arena, which keeps its button visible, and its entry says "Colosseum", so
// its press raises the basic event.
TEST_F(TrophyRoadArenaTest, TheInformationButtonRaisesTheEventOfTheArenaType) {
  clients["col"] = ClientArena("colosseum", RoadClientArena::Type::FOREST);  // its button shown
  std::vector<std::string> raised;
  auto* hub = MetagameEvents::Instance();
  hub->EventInfoArenaPressed.Connect({this, {}, [&](TrophyRoadArenaContainer* b) { raised.push_back("info " + b->GetArenaID()); }});
  hub->EventBasicInfoArenaPressed.Connect({this, {}, [&](TrophyRoadArenaContainer* b) { raised.push_back("basic " + b->GetArenaID()); }});
  Filled({"a1", 0, 399})->infoButton->onClick.Invoke();
  Filled({"col", 4000, 9999, {}, {}, {}, {}, {}, "Colosseum"})->infoButton->onClick.Invoke();
  EXPECT_EQ(raised, (Ids{"info a1", "basic col"}));
  hub->EventInfoArenaPressed.Disconnect({this, {}, [](TrophyRoadArenaContainer*) {}});
  hub->EventBasicInfoArenaPressed.Disconnect({this, {}, [](TrophyRoadArenaContainer*) {}});
}

// Cards of every type and rarity, with backend entries; one entry has no client card.
class TrophyRoadArenaCardsTest : public TrophyRoadArenaTest {
 protected:
  // Sets up both halves of the card data, the authored catalogue and the backend references, and
  // then lets the provider join them. The base SetUp must run first, since it clears the cache.
  void SetUp() override {
    TrophyRoadArenaTest::SetUp();
    struct Card {
      const char *id, *asset, *list;
      Rarity rarity;
    };
    // Listed out of display order, so that a sorted result cannot come from the order of the
    // input.
    const Card cards[] = {
        {"power-rare", "powers/bolt", "powers", Rarity::RARE},
        {"tower-rare", "towers/archer", "towers", Rarity::RARE},
        {"hero-rare", "heroes/knight", "heroes", Rarity::RARE},
        {"hero-common", "heroes/squire", "heroes", Rarity::COMMON},
        {"power-legendary", "powers/meteor", "powers", Rarity::LEGENDARY},
        {"tower-common", "towers/cannon", "towers", Rarity::COMMON},
        {"power-common", "powers/fireball", "powers", Rarity::COMMON},
    };
    nlohmann::json authored = {{"heroes", nlohmann::json::array()}, {"powers", nlohmann::json::array()}, {"towers", nlohmann::json::array()}};
    auto references = std::make_shared<backend::CardsReferencesData>();
    std::vector<backend::CardReferenceData> entries;
    for (const auto& c : cards) {
      // The asset path is what the catalogue and the backend entry have in common. The sprite is
      // set to the card's id so that Order can read the id back from a widget's icon.
      authored[c.list].push_back({{"asset", c.asset}, {"cardSprite", c.id}});
      entries.push_back(cardtest::Entry(c.id, c.asset, c.rarity, "Any"));
    }
    // Its asset is missing from the catalogue, so the id is known to the backend but no widget can
    // be made for it.
    entries.push_back(cardtest::Entry("orphan", "towers/nowhere", Rarity::EPIC, "Tower"));
    references->cardReference = entries;
    MetagameCardsDataProvider::AuthoredCatalogue() =
        std::make_shared<const client::MetagameCardsData>(client::MetagameCardsData::FromJson(authored));
    backend::CardsDataManager::Instance()->SetCardsReferencesData(references);
    // Must come after the catalogue and the references are both in place, as it works from them.
    MetagameCardsDataProvider::Instance()->OnCardsLoaded();
  }
  // Reads the widgets in child order, which is the order on screen, and not from GetCardViews, so
  // the test can check both.
  static Ids Order(const TrophyRoadArenaContainer& block) {
    Ids ids;
    engine::SceneObject* parent = block.cardsContainer.Get();
    for (std::size_t i = 0; i < parent->ChildCount(); ++i) {
      if (auto* view = parent->Child(i)->GetComponent<CardView>()) ids.push_back(view->Icon->sprite);
    }
    return ids;
  }
};

// Sorting is by rarity first, highest on top, and then hero, tower, power. So a rare power comes
// before a common hero. Of nine ids seven become widgets: "ghost" has no backend entry and
// "orphan" no client card, and each is logged once.
TEST_F(TrophyRoadArenaCardsTest, WidgetsGoByRarityThenHeroesThenTowersAndSkipUnknownIds) {
  enginetest::LogCapture log;
  TrophyRoadArenaContainer* block = Filled({"a1", 0, 399});
  block->SetCardsInArena({"power-rare", "tower-rare", "hero-rare", "ghost", "hero-common"});
  // A second call adds to the cards of the first instead of replacing them; the expected list
  // holds cards from both.
  block->SetCardsInArena({"power-legendary", "tower-common", "orphan", "power-common"});
  block->CreateCardsAfterSceneActivated();
  const Ids expected = {"power-legendary", "hero-rare", "tower-rare", "power-rare", "hero-common", "tower-common", "power-common"};
  EXPECT_EQ(Order(*block), expected);  // child positions follow the display order
  ASSERT_EQ(block->GetCardViews().size(), expected.size());
  EXPECT_EQ(block->GetCardViews()[0]->Icon->sprite, "power-legendary");
  EXPECT_EQ(block->GetCardViews()[1]->Owner()->Name(), "HeroCardTemplate");  // the template of the card's type
  EXPECT_EQ(block->GetCardViews()[2]->Owner()->Name(), "TowerCardTemplate");
  EXPECT_EQ(log.Count(engine::LogType::Error, "ghost"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "orphan"), 1);

  block->CheckUnlockedCards();
  EXPECT_TRUE(block->cardsContainer->ActiveSelf());
  TrophyRoadArenaContainer* none = Filled({"a2", 400, 799});
  // The same calls without any cards: the empty container is switched off rather than left as a
  // gap.
  none->CreateCardsAfterSceneActivated();
  none->CheckUnlockedCards();
  EXPECT_FALSE(none->cardsContainer->ActiveSelf());
}

TEST_F(TrophyRoadArenaCardsTest, LockedCardsLookGreyUntilOwned) {
  TrophyRoadArenaContainer* block = Filled({"a1", 0, 399});
  block->SetCardsInArena({"hero-rare", "power-common"});
  block->CreateCardsAfterSceneActivated();
  // Index 0 is the hero because rare sorts before common.
  CardView* hero = block->GetCardViews()[0];
  CardView* power = block->GetCardViews()[1];
  hero->GetMetagameCard()->locked = true;
  power->GetMetagameCard()->locked = false;
  // The changed locked flags are applied to the icons by this call. The second call below shows
  // that it also removes the grey again once the card is owned.
  block->SetArenaLockedState(0);
  EXPECT_EQ(hero->Icon->material, "Gray");
  EXPECT_TRUE(power->Icon->material.empty());
  hero->GetMetagameCard()->locked = false;
  block->SetArenaLockedState(0);
  EXPECT_TRUE(hero->Icon->material.empty());
}

// The steps are the arena's minimum, one per slot, and for the last arena also its maximum. From
// 400 to 799 with slots at 450 and 600 that gives 400, 450, 600 and, for the last arena, 799. The
// unrewarded step at 500 has no slot and adds nothing.
TEST_F(TrophyRoadArenaTest, ProgressBarStepsMarkTheLowerLimitTheSlotsAndTheLastArenasTop) {
  auto* road = engine.CreateObject("Road")->AddComponent<TrophyRoadView>();
  engine::SceneObject* barObject = road->Owner()->CreateChild("Bar");
  barObject->AddComponent<client::metagame::RoadProgressBarView>();
  // An x away from zero, so that the alignment check below depends on the bar's actual position.
  barObject->localPosition = {-230, 0, 0};
  clients["last"] = ClientArena("last");
  clients["last"].isLast = true;
  const ArenaRow steps = {"a1", 400, 799, {{450, {"r1"}}, {500, {}}, {600, {"r2"}}}};
  struct Case {
    const char* name;
    std::string id;
    bool removeDivider, deactivate;
    std::vector<std::int32_t> amounts;
  };
  const Case cases[] = {
      {"an arena", "a1", false, false, {400, 450, 600}},
      {"the last arena", "last", false, false, {400, 450, 600, 799}},
      {"the last arena without its divider", "last", true, false, {400, 450, 600}},
      {"an inactive block", "a1", false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ArenaRow row = steps;
    row.id = c.id;
    TrophyRoadArenaContainer* block = Filled(row, 0, road);
    // The top divider is the reference point of the last arena's final step; without it that step
    // is left out.
    if (c.removeDivider) block->topDivider = nullptr;
    if (c.deactivate) block->Owner()->SetActive(false);
    const auto result = block->GetRoadProgressBarSteps();
    std::vector<std::int32_t> amounts;
    for (const auto& step : result) amounts.push_back(step.amount);
    EXPECT_EQ(amounts, c.amounts);
    // The inactive block gives no steps, and the indexing below needs at least two.
    if (result.empty()) continue;
    EXPECT_EQ(result[0].referencePoint.Get(), block->arenaTopLimitProgressImage.Get());
    EXPECT_EQ(result[1].referencePoint.Get(), Slots(*block)[0]->flag.Get());
    for (const auto& step : result) {
      EXPECT_FLOAT_EQ(step.referencePoint->Position().x, barObject->Position().x);  // aligned on the bar
      EXPECT_FLOAT_EQ(step.referencePoint->localPosition.z, 0);
    }
  }
}

// Alpha is still below 1 after 0.15 s and has reached 1 after 0.75 s in all. Closing acts at once,
// without a fade, and also resets the slots so that they can appear again at the next opening.
TEST_F(TrophyRoadArenaTest, OpeningFadesTheIslandInAndClosingHidesIt) {
  TrophyRoadArenaContainer* block = Filled({"a1", 0, 399, {{0, {"r0"}}}});
  block->OnOpen();
  block->SetIsOpen(true);
  EXPECT_FLOAT_EQ(block->clip->tint.a, 0);
  Steps(3, Frame);  // the 0.1 s wait
  const float early = block->clip->tint.a;
  EXPECT_LT(early, 1);
  Steps(12, Frame);
  EXPECT_FLOAT_EQ(block->clip->tint.a, 1);
  block->OnClose();
  EXPECT_FALSE(block->isOpen);
  EXPECT_FLOAT_EQ(block->clip->tint.a, 0);
  EXPECT_FALSE(Slots(*block)[0]->HasAppeared());
}

// The portal opens when the block's arena id equals the colosseum id in the admin settings. A
// missing and an empty id are treated alike: one error and no portal. An ordinary arena is not an
// error.
TEST_F(TrophyRoadArenaTest, OnlyTheColosseumsBlockSwitchesItsPortal) {
  clients["colosseum"] = ClientArena("colosseum", RoadClientArena::Type::COLISEUM);
  const struct {
    const char* name;
    const char* arena;
    std::optional<std::string> coliseumId;
    bool portal;
    int errors;
  } cases[] = {
      {"the colosseum", "colosseum", "colosseum", true, 0},
      {"another arena", "a1", "colosseum", false, 0},
      {"no colosseum id", "colosseum", std::nullopt, false, 1},
      {"an empty colosseum id", "colosseum", "", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetPlayer(0, {}, c.coliseumId);
    TrophyRoadArenaContainer* block = Filled({c.arena, 4000, 9999});
    // Started after Filled, so the count covers the portal switch and not the building of the
    // block.
    enginetest::LogCapture log;
    block->EnablePortalParitcle(true);
    EXPECT_EQ(block->portalParticle->ActiveSelf(), c.portal);
    EXPECT_EQ(log.Count(engine::LogType::Error, "Admin settings or coliseumId empty"), c.errors);
    // The locked look turns the portal off even for the colosseum's own block, which had it on a
    // moment before.
    block->SetLockedGrayScale();
    EXPECT_FALSE(block->portalParticle->ActiveSelf());
  }
}

TEST_F(TrophyRoadArenaCardsTest, OffScreenPartsSwitchOffWhileTheLayoutIsOff) {
  TrophyRoadArenaContainer* block = Filled({"a1", 0, 399, {{0, {"r0"}}}});
  block->SetCardsInArena({"hero-rare"});
  block->CreateCardsAfterSceneActivated();
  // The road's window runs from y -500 to -1500; the block's card area from -900 to -1200.
  block->Owner()->localPosition.y = -400;
  engine::SceneObject* top = engine.CreateObject("Top");
  engine::SceneObject* bottom = engine.CreateObject("Bottom");
  // The block keeps the two objects rather than their positions, so moving them later moves the
  // window.
  block->SetLimitsPositions(top, bottom);
  block->SetIsOpen(true);
  // Moves both limits and runs one frame, because the visibility checks happen in the frame update
  // and not when a limit moves.
  const auto Window = [&](float topY, float bottomY) {
    top->localPosition.y = topY;
    bottom->localPosition.y = bottomY;
    Step(Frame);
  };
  // While the children's layout is on, only the slots' entering checks run: the cards lie below
  // this window and stay on, the prize lies inside it and appears.
  Window(Slots(*block)[0]->Owner()->Position().y + 100, -850);
  EXPECT_TRUE(block->cardsContainer->ActiveSelf());
  EXPECT_TRUE(Slots(*block)[0]->HasAppeared());

  // From here on the cards are checked against the window too, and the container can be switched
  // off.
  block->EnableScrollLayoutsAndFittersArenaChildren(false);
  EXPECT_FALSE(block->LayoutChildrenEnabled());
  EXPECT_FALSE(block->layoutGroupsArenaChildren[0]->Enabled());
  // The cards span -900 to -1200. A top limit of -1300 lies below their lower edge, and a bottom
  // limit of -800 lies above their upper edge; in both cases nothing overlaps and the container
  // goes off. The third case shows that it comes back.
  const struct {
    const char* name;
    float top, bottom;
    bool cardsShown;
  } cases[] = {
      {"inside the window", -500, -1500, true},
      {"scrolled past the window's top", -1300, -2300, false},
      {"inside again", -500, -1500, true},
      {"below the window's bottom", -100, -800, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window(c.top, c.bottom);
    EXPECT_EQ(block->cardsContainer->ActiveSelf(), c.cardsShown);
  }
  // Closed: no checks.
  block->OnClose();
  // The last case left the cards hidden. This window covers them, so a check that still ran would
  // switch them on again.
  Window(-500, -1500);
  EXPECT_FALSE(block->cardsContainer->ActiveSelf());
}

// Follows the unlock in order: a wait, the animator's flag, the explosion, the return of the
// colours and finally the portal.
TEST_F(TrophyRoadArenaCardsTest, TheUnlockEffectEndsWithTheColosseumsPortal) {
  clients["colosseum"] = ClientArena("colosseum", RoadClientArena::Type::COLISEUM);
  SetPlayer(4000);
  TrophyRoadArenaContainer* block = Filled({"colosseum", 4000, 9999});
  block->SetCardsInArena({"hero-rare"});
  block->CreateCardsAfterSceneActivated();
  block->SetLockedGrayScale();
  EXPECT_FALSE(block->portalParticle->ActiveSelf());
  block->PlayUnlockArenaEffect();
  engine::Animator* animator = block->arenaUnlockAnimation->arenaAnimator.Get();
  ASSERT_NE(animator, nullptr);
  // The effect does not set the flag in the call itself but after its wait; four frames are 0.2 s.
  EXPECT_FALSE(animator->GetBool("Unlock"));
  Steps(4, Frame);  // past the effect's 0.1 s wait
  EXPECT_TRUE(animator->GetBool("Unlock"));
  // The authored animation event starts the explosion; the colours come back, then the portal.
  block->arenaUnlockAnimation->PlayExplosionAnimation();
  EXPECT_FALSE(block->portalParticle->ActiveSelf());
  // These 0.75 s cover the return of the colours, which has to finish before the portal switches
  // on.
  Steps(15, Frame);
  EXPECT_TRUE(block->portalParticle->ActiveSelf());
}

TEST_F(TrophyRoadArenaTest, ASpecialBannerReplacesTheStageBanners) {
  const struct {
    const char* name;
    std::int32_t trophies;
    const char* material;
  } cases[] = {{"unlocked", 500, ""}, {"locked", 100, "LerpGray"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetPlayer(c.trophies);
    // Without this the second case would find "meadow" already used, and the stage banner it
    // expects to see first would not be there.
    usedIds.clear();
    TrophyRoadArenaContainer* block = Filled({"a1", 400, 799, {}, {}, {}, {}, {"meadow"}});
    ASSERT_TRUE(block->banner_container->ActiveSelf());
    // The second argument is a localization key, not the text to show.
    block->CreateSpecialButtonBanner("EventBanner", "ARENA");
    // The stage banners' parent is hidden and the special banner goes into a container of its own,
    // so the two are not shown together.
    EXPECT_FALSE(block->banner_container->ActiveSelf());
    engine::SceneObject* special = block->bannerSpecialButtonContainer.Get();
    ASSERT_EQ(special->ChildCount(), 1u);
    auto* banner = special->Child(0)->GetComponent<Banner>();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->image->sprite, "EventBanner");
    EXPECT_EQ(banner->title->GetText(), client::Localization::GetLocalizedString("ARENA"));
    EXPECT_EQ(banner->image->material, c.material);
    EXPECT_FALSE(banner->button->Enabled());  // no press
  }
}

}  // namespace
