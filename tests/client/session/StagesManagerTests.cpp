/*
 * Drives the client's stage and arena manager through its loading, its lookups for the current
 * user, its random draws, and the reading of arena documents with their client entries. A test
 * first puts JSON text or the authored content into the fixture's documents and then asks for the
 * manager, which has tried to load by the time it is returned. User, admin, event, hook and
 * gameplay state sits in slots outside the manager, so tests fill or clear those slots between
 * cases and see the manager's answers change without a reload. Arenas point to stages and stages
 * point back to an arena, which is why many checks compare addresses rather than ids.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "client/backend/ShopRecords.h"
#include "client/backend/SpecialEventsDataManager.h"
#include "client/cards/DeckInfo.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchmakingConstants.h"
#include "platform/engine/ComponentRegistry.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/rules/GeneratedAssets.h"
#include "tests/client/session/StagesFixture.h"

namespace {

namespace fs = std::filesystem;
using client::Stage;
using client::StagesManager;
using sim::authoring::AssetIdOfName;

// An arena document of its own: training, a three-group arena, an event arena, the colosseum.
constexpr const char* kMaps = R"({"stages": [
  {"id": "s-a", "map": "maps/a"}, {"id": "s-b", "map": "maps/b"}, {"id": "s-c", "map": "maps/c"},
  {"id": "s-unlisted", "map": "maps/unlisted"}]})";
// The overlaps matter: s-a is listed by training, road and event, s-b by two groups of road, and
// s-unlisted by none. The group "third" has neither threshold, so it is never completed, and no
// arena carries the COINFARM event.
constexpr const char* kArenas = R"({"arenas": [
  {"arenaID": "training", "arenaIndex": 0, "matchmakingGroups": [{"id": "t", "stages": ["s-a"]}]},
  {"arenaID": "road", "arenaIndex": 1, "matchmakingGroups": [
    {"id": "first", "winsToComplete": 1, "stages": ["s-a"]},
    {"id": "second", "matchesToComplete": 10, "stages": ["s-b"]},
    {"id": "third", "stages": ["s-b", "s-c"]}]},
  {"arenaID": "event", "arenaIndex": 2, "gameEvent": "ONSLAUGHT", "matchmakingGroups": [{"id": "e", "stages": ["s-a", "s-b", "s-c"]}]},
  {"arenaID": "colosseum", "arenaIndex": 3, "matchmakingGroups": [{"id": "c", "stages": ["s-c"]}]}]})";

// Adds a small, known pair of documents to the shared stages fixture, so that expected ids and
// indexes can be read off the constants above. Tests that need the authored content call
// UseContentDocuments instead of OwnStages.
class StagesManagerTest : public stagestest::StagesTest {
 protected:
  // Both documents are set before Stages() is called, because the load has already been tried when
  // it returns; the failed-load test finds its error reported right after that call.
  StagesManager& OwnStages() {
    documents["Arenas"] = kArenas;
    documents["MapAssetList"] = kMaps;
    return Stages();
  }
  // Keeps the order and any duplicates, so comparing the result also checks the order of the
  // stages. Every pointer is dereferenced, so the list must hold no null.
  static std::vector<std::string> Ids(const std::vector<const Stage*>& stages) {
    std::vector<std::string> ids;
    for (const Stage* stage : stages) ids.push_back(stage->id);
    return ids;
  }
};

// The authored documents are the ones the client loads: every stage of the stage folder with its
// map, scene and bot settings, the backend's arena ids, the terrains of the simulation content.
TEST_F(StagesManagerTest, TheContentDocumentsNameTheGamesStagesArenasAndAssets) {
  UseContentDocuments();
  StagesManager& stages = Stages();
  ASSERT_TRUE(stages.InitCompleted());
  const auto& content = stagestest::GameContent();

  std::set<std::string> stageFiles, listed;
  for (const auto& entry : fs::directory_iterator(fs::path(BATTLE_CONTENT_DIR) / "stages")) {
    const std::string file = entry.path().filename().string();
    // The 9 is the length of ".map.json": a file "x.map.json" becomes "stages/x", the form in
    // which stage ids are written. Other files in the folder are passed over.
    if (file.ends_with(".map.json")) stageFiles.insert("stages/" + file.substr(0, file.size() - 9));
  }
  for (const Stage& stage : stages.AllMaps->stages) {
    SCOPED_TRACE(stage.id);
    listed.insert(stage.id);
    const auto* map = content.Find(stage.map);
    // A fatal check, since the next line dereferences the map; a stage whose map is not in the
    // content ends the test here, with its id in the trace.
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->Kind(), "Map");
    EXPECT_TRUE(fs::exists(fs::path(BATTLE_CONTENT_DIR) / "scenes/stages" / (stage.sceneName + ".scene.json")));
    EXPECT_NE(content.Get<sim::BotSettings>(stage.botSettings), nullptr);
  }
  // Comparing the sets works both ways: it fails for a map file that no stage lists and for a
  // listed stage that has no file. A stage listed twice would not show, because a set keeps one
  // copy.
  EXPECT_EQ(listed, stageFiles);

  std::set<std::string> backendArenas;
  const auto backendDocument = engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "backend/arenas.json");
  for (const auto& arena : backendDocument.at("arenas")) {
    backendArenas.insert(arena.at("Arena").at("_Id").get<std::string>());
  }
  const auto admin = engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "backend/admin.json").at("adminSettings");
  const auto& list = stages.Arenas->List;
  // Must be fatal and come before front() and back(), which are undefined on an empty list.
  ASSERT_GE(list.size(), 3u);
  EXPECT_FALSE(list.front().terrain.IsValid()) << "the training arena has no terrain";
  EXPECT_EQ(list.back().arenaID, admin.at("coliseumId").get<std::string>());
  for (const auto& arena : list) {
    SCOPED_TRACE(arena.arenaID);
    // Event arenas are exempt: only arenas without a game event have to exist under the same id in
    // the backend's document.
    if (arena.gameEvent == sim::EInGameEvent::NONE) {
      EXPECT_EQ(backendArenas.count(arena.arenaID), 1u);
    }
    // The first arena is recognised by its address in the list. It was checked above to have no
    // terrain, so looking one up for it would fail.
    if (&arena != &list.front()) {
      EXPECT_NE(content.Get<sim::TerrainSettings>(arena.terrain), nullptr);
    }
    ASSERT_FALSE(arena.matchmakingGroups.empty());
    for (const auto& group : arena.matchmakingGroups) EXPECT_FALSE(group.stages.empty());
  }
  // Looks for the authored counterpart of "road": one win completes the first group, ten matches
  // the second, and the third has no threshold, which reads as 0 in both fields. The size is
  // tested first, so the indexes 0 to 2 are evaluated only for arenas with exactly three groups.
  const auto threeGroups = std::count_if(list.begin(), list.end(), [](const client::Arena& arena) {
    const auto& g = arena.matchmakingGroups;
    return g.size() == 3 && g[0].winsToComplete == 1 && g[1].matchesToComplete == 10 && g[2].winsToComplete == 0 &&
           g[2].matchesToComplete == 0;
  });
  EXPECT_EQ(threeGroups, 1);
  EXPECT_NE(stages.GetArenaByEvent(sim::EInGameEvent::ONSLAUGHT), nullptr);
  EXPECT_NE(stages.GetGameplaySettings(), nullptr);
}

// The back pointer from a stage to its arena is set by the first arena in document order that
// lists it. s-a therefore belongs to training although road and event list it too, and s-b belongs
// to road although event also has it.
TEST_F(StagesManagerTest, StagesPointAtTheFirstArenaListingThemAndUnknownStagesRefuseTheList) {
  StagesManager& stages = OwnStages();
  ASSERT_TRUE(stages.InitCompleted());
  const auto& maps = stages.AllMaps->stages;
  EXPECT_EQ(maps[0].arena->arenaID, "training");
  EXPECT_EQ(maps[1].arena->arenaID, "road");
  EXPECT_EQ(maps[2].arena->arenaID, "road");
  EXPECT_EQ(maps[3].arena, nullptr);
  EXPECT_EQ(stages.AllMaps->GetStage(AssetIdOfName("maps/b")), &maps[1]);
  EXPECT_EQ(stages.AllMaps->GetStage(AssetIdOfName("maps/none")), nullptr);
  EXPECT_EQ(stages.GetArenaIndex(AssetIdOfName("maps/c")), 1);
  // A stage without an arena gives index 0, the same number as a stage of the training arena, so
  // the index alone can't tell the two apart; the null arena pointer can.
  EXPECT_EQ(stages.GetArenaIndex(AssetIdOfName("maps/unlisted")), 0);
  EXPECT_EQ(stages.GetArenasAmount(), 4);

  // A second stage list is read so that the refused document can't disturb the one the manager
  // holds. The group names the known s-a before the unknown "nope": a reader that links stages as
  // it goes has already linked s-a when it fails, and has to undo that.
  auto maps2 = client::ReadMapAssetList(kMaps);
  EXPECT_THROW((void)client::ReadArenas(R"({"arenas": [{"arenaID": "x", "matchmakingGroups": [{"id": "g", "stages": ["s-a", "nope"]}]}]})", *maps2),
               std::invalid_argument);
  EXPECT_EQ(maps2->stages[0].arena, nullptr) << "a refused list leaves no stage pointing into it";
}

// Groups are tried in order and the first one whose threshold is not yet reached is current. One
// group counts wins, another counts matches, and matches are wins plus losses.
TEST_F(StagesManagerTest, TheCurrentGroupIsTheFirstNotCompletedByTotalWinsOrMatches) {
  StagesManager& stages = OwnStages();
  SetAdmin();
  struct Case {
    std::int32_t wins, losses;
    const char* group;
  };
  // With 0 wins the first group holds however many matches are lost. With 1 win and 8 losses the
  // total is 9 matches, short of 10, so "second" holds; one more loss makes 10 and moves on to
  // "third", which nothing completes.
  const Case cases[] = {
      {0, 0, "first"}, {0, 3, "first"}, {1, 3, "second"}, {1, 8, "second"}, {1, 9, "third"}, {40, 60, "third"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.wins) + " wins, " + std::to_string(c.losses) + " losses");
    SetUser("road", 500, c.wins, c.losses);
    // Starts at an index no arena has, so the check for 1 below passes only if the call writes its
    // out-parameter.
    std::int32_t arenaIndex = -1;
    const auto* group = stages.GetCurrentArenaGroup(arenaIndex);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->id, c.group);
    EXPECT_EQ(arenaIndex, 1);
    EXPECT_EQ(stages.GetCurrentArenaMaps(), group->stages);
  }
}

// The arena comes from the user's record until the trophies reach the cap in the admin settings,
// here 4000: 3999 stays in road, 4000 gives the colosseum.
TEST_F(StagesManagerTest, TheCurrentArenaFollowsTheUserRecordAndTheTrophyCap) {
  StagesManager& stages = OwnStages();
  struct Case {
    const char* name;
    bool user, admin;
    const char* arena;
    std::int32_t trophies;
    const char* current;  // null: none
    bool coliseum;
  };
  // The current arena and InColiseum are separate answers and can disagree. An unknown arena id
  // falls back to the last arena while InColiseum stays false, as 10 trophies are below the cap;
  // without a user record there is no arena at all, yet InColiseum is true.
  const Case cases[] = {
      {"user's arena", true, true, "road", 3999, "road", false},
      {"trophies at the cap", true, true, "road", 4000, "colosseum", true},
      {"unknown arena id", true, true, "arena-99", 10, "colosseum", false},  // the last of the list
      {"no admin settings", true, false, "road", 10, "colosseum", true},
      {"no user record", false, true, "road", 10, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The records live in static storage and outlast an iteration. Both are removed first, so a
    // case that leaves one out really runs without it instead of using the previous case's record.
    backend::DataManagerBase::RemoveUserData();
    backend::DataManagerBase::Cache().RemoveData<backend::AdminSettingsData>();
    if (c.user) SetUser(c.arena, c.trophies);
    if (c.admin) SetAdmin(4000, "colosseum");
    const auto* current = stages.GetCurrentArena();
    // A null arena and a null expectation both become "none", which lets one comparison cover
    // found and missing arenas without dereferencing null.
    EXPECT_EQ(current != nullptr ? current->arenaID : "none", c.current != nullptr ? c.current : "none");
    EXPECT_EQ(stages.InColiseum(), c.coliseum);
    EXPECT_EQ(stages.CanLoadColiseumSounds(), c.coliseum);
  }
}

// The first-time phase covers training and the start of the second arena. Games played in training
// don't end it, road needs at least one game, and the colosseum counts as past it even with 0
// games.
TEST_F(StagesManagerTest, FirstTimeFlagsFollowTheArenaTheGamesInItAndTheTutorialStage) {
  StagesManager& stages = OwnStages();
  SetAdmin(4000, "colosseum");
  struct Case {
    const char* arena;
    std::int32_t arenaGames;
    bool training, ftue;
  };
  const Case cases[] = {
      {"training", 3, true, false},
      {"road", 0, false, false},  // the first games of the second arena
      {"road", 1, false, true},
      {"colosseum", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arena) + " after " + std::to_string(c.arenaGames) + " games");
    backend::UserData user = *SetUser(c.arena);
    // SetUser offers no parameter for the wins in the current arena, so its record is copied,
    // changed and stored again. The case's game count goes in as wins.
    user.currentArenaWins = c.arenaGames;
    backend::DataManagerBase::SetUserData(user, std::nullopt);
    EXPECT_EQ(stages.IsTrainingArena(), c.training);
    EXPECT_EQ(stages.IsTrainingArenaCompleted(), !c.training);
    EXPECT_EQ(stages.FTUECompleted(), c.ftue);
  }

  auto* settings = backend::SettingsDataManager::Instance();
  // A missing settings record counts as a completed tutorial although its stage reads as 0,
  // whereas a record that holds stage 0 counts as not completed. Callers can't derive one answer
  // from the other.
  EXPECT_TRUE(stages.IsTutorialCompleted()) << "no settings record";
  EXPECT_EQ(stages.GetTutorialStageCompleted(), 0);
  for (const std::int32_t stage : {0, 2}) {
    backend::UserSettingsData record;
    record.tutorialStageCompleted = stage;
    settings->SetUserSettings(std::make_shared<backend::UserSettingsData>(record));
    EXPECT_EQ(stages.IsTutorialCompleted(), stage > 0);
    EXPECT_EQ(stages.GetTutorialStageCompleted(), stage);
  }
}

// 5 wins and 20 losses pass both thresholds of road, 1 win and 10 matches, so the draws come from
// the group "third" with s-b and s-c.
TEST_F(StagesManagerTest, RandomStagesComeFromTheCurrentGroupAndNoneFromAnEmptyList) {
  StagesManager& stages = OwnStages();
  SetAdmin(4000, "colosseum");
  SetUser("road", 10, 5, 20);
  // The five nulls stand for leftovers of an earlier use. After each draw the list must hold
  // exactly the group's two stages, which shows that the call replaces the contents and doesn't
  // append.
  std::vector<const Stage*> scratch{nullptr, nullptr, nullptr, nullptr, nullptr};
  std::set<std::string> drawn;
  // With an even draw between two stages, the chance that forty draws miss one of them is 2 in
  // 2^40, so the check that both turned up doesn't depend on luck.
  for (int i = 0; i < 40; ++i) {
    const Stage* stage = stages.GetCurrentArenaRandomStage(scratch);
    ASSERT_NE(stage, nullptr);
    drawn.insert(stage->id);
    EXPECT_EQ(Ids(scratch), (std::vector<std::string>{"s-b", "s-c"}));
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"s-b", "s-c"}));

  // No arena has this event, so there is nothing to draw from. The call returns null and also
  // empties the list, which still held two stages from the last draw.
  EXPECT_EQ(stages.GetRandomStageByGameEvent(sim::EInGameEvent::COINFARM, scratch), nullptr);
  EXPECT_TRUE(scratch.empty());
  backend::DataManagerBase::RemoveUserData();
  EXPECT_EQ(stages.GetCurrentArenaRandomStage(scratch), nullptr);
}

// The selected stages act as a filter on the event arena's group, not as a list of their own.
// Selecting s-c, s-unlisted, s-a gives s-a, s-c: the group's order is kept, and a stage outside
// the group is dropped.
TEST_F(StagesManagerTest, EventStagesAreThoseOfTheRewardConfigurationInTheGroupsOrder) {
  StagesManager& stages = OwnStages();
  auto* events = backend::SpecialEventsDataManager::Instance();
  // Each call hands over a new data object with a single event and a single reward configuration,
  // so the configuration of the call before is gone.
  const auto install = [&](const char* type, std::optional<std::vector<std::string>> selected) {
    backend::EventRewardConfig config;
    config.selectedStages = std::move(selected);
    backend::SpecialEventData event;
    event.type = type;
    event.rewardsConfig = std::vector<backend::EventRewardConfig>{config};
    auto ui = std::make_shared<backend::EventsUiData>();
    ui->events = std::vector<backend::SpecialEventData>{event};
    events->SetEventsData(ui);
  };
  const std::vector<std::string> all{"s-a", "s-b", "s-c"};
  EXPECT_EQ(Ids(stages.GetArenaMapsByEvent(sim::EInGameEvent::ONSLAUGHT)), all) << "no configuration";
  install("ONSLAUGHT", std::vector<std::string>{"s-c", "s-unlisted", "s-a"});
  EXPECT_EQ(Ids(stages.GetArenaMapsByEvent(sim::EInGameEvent::ONSLAUGHT)), (std::vector<std::string>{"s-a", "s-c"}));
  std::vector<const Stage*> scratch;
  // The result is dereferenced without a null check, which works because the selection installed
  // above leaves two stages to draw from.
  for (int i = 0; i < 10; ++i) EXPECT_NE(stages.GetRandomStageByGameEvent(sim::EInGameEvent::ONSLAUGHT, scratch)->id, "s-b");
  // A configuration that matches no stage of the group gives an empty list. It does not fall back
  // to the whole group, unlike a missing configuration.
  install("ONSLAUGHT", std::vector<std::string>{"s-unlisted"});
  EXPECT_TRUE(stages.GetArenaMapsByEvent(sim::EInGameEvent::ONSLAUGHT).empty());
  EXPECT_EQ(stages.GetRandomStageByGameEvent(sim::EInGameEvent::ONSLAUGHT, scratch), nullptr);
  // This replaces the ONSLAUGHT event with a COINFARM one. For ONSLAUGHT that is the same as
  // having no configuration, so all three stages are back.
  install("COINFARM", std::vector<std::string>{"s-a"});
  EXPECT_EQ(Ids(stages.GetArenaMapsByEvent(sim::EInGameEvent::ONSLAUGHT)), all) << "another event's configuration";
  EXPECT_EQ(stages.GetArenaByEvent(sim::EInGameEvent::ONSLAUGHT)->arenaID, "event");
  EXPECT_EQ(stages.GetArenaGroupByEvent(sim::EInGameEvent::COINFARM), nullptr);
}

// Randomizer assets of their own, in a database of their own.
class RandomizerPairTest : public StagesManagerTest {
 protected:
  struct Randomizer {
    const char* name;
    sim::EStageRandomizerType type;
    sim::EStageRandomizerCategory category;
  };
  // Builds one asset per entry and a gameplay settings asset that refers to them in the given
  // order, then makes the fixture's database the one simulation assets are looked up in. An empty
  // list is allowed and leaves settings without randomizers.
  void UseRandomizers(const std::vector<Randomizer>& randomizers) {
    auto settings = std::make_unique<sim::GameplaySettings>();
    settings->Id = AssetIdOfName("settings/gameplay");
    for (const Randomizer& r : randomizers) {
      auto asset = std::make_unique<sim::StageRandomizerSettings>();
      asset->Id = AssetIdOfName(r.name);
      asset->randomizerName = r.name;
      asset->RandomizerType = r.type;
      asset->RandomizerCategory = r.category;
      settings->AllStageRandomizers.push_back({asset->Id});
      names[asset->Id.Value] = r.name;
      database.Add(std::move(asset));
    }
    // The plain pointer has to be taken before the move, which leaves the unique_ptr null. The
    // database owns the settings from then on.
    loaded = settings.get();
    database.Add(std::move(settings));
    // Only the address is handed over. Later cases refill this same database object, so the
    // address stays right.
    client::SimulationAssets::Set(&database);
  }
  // An invalid reference reads as "none". A valid one with an unknown id yields an empty string,
  // because operator[] adds a missing entry, and that matches neither "none" nor a randomizer's
  // name.
  std::string Name(const sim::AssetRefStageRandomizerSettings& reference) {
    return reference.IsValid() ? names[reference.Id.Value] : "none";
  }
  lockstep::AssetDatabase database;
  // Not owned: it points into the database and is stale once that is reset, until UseRandomizers
  // sets it again.
  const sim::GameplaySettings* loaded = nullptr;
  std::map<std::uint64_t, std::string> names;
};

// A draw shuffles the manager's list, takes the first positive in it, and then the first negative
// whose category differs from that positive's. The test repeats these steps beside the manager and
// compares the names.
TEST_F(RandomizerPairTest, ThePairSkipsTheNegativesOfThePositivesCategory) {
  using T = sim::EStageRandomizerType;
  using C = sim::EStageRandomizerCategory;
  struct Case {
    const char* name;
    std::vector<Randomizer> list;
    const char* positivePrefix;  // of every draw's positive and negative; "none" for none
    const char* negativePrefix;
  };
  // Without a positive the category to skip is Power. So two Power negatives give no pair at all,
  // and of n-power and n-tower only n-tower can come. With p-tower drawn, n-tower is skipped and
  // either of the two Unit negatives may follow, hence the open prefix "n-unit-".
  const std::vector<Case> cases = {
      {"only negatives of Power", {{"n-power-1", T::Negative, C::Power}, {"n-power-2", T::Negative, C::Power}}, "none", "none"},
      {"a Tower positive",
       {{"n-tower", T::Negative, C::Tower}, {"n-unit-1", T::Negative, C::Unit}, {"p-tower", T::Positive, C::Tower},
        {"n-unit-2", T::Negative, C::Unit}},
       "p-tower", "n-unit-"},
      {"no positive", {{"n-power", T::Negative, C::Power}, {"n-tower", T::Negative, C::Tower}}, "none", "n-tower"},
      {"empty", {}, "none", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old assets and names go first, so no randomizer of the previous case can be found again.
    // UseRandomizers then fills both anew before the manager is asked for.
    database = {};
    names.clear();
    UseRandomizers(c.list);
    const auto authored = loaded->AllStageRandomizers;
    StagesManager& stages = OwnStages();
    // The manager's list is shuffled again by every draw; replayed here with the same generator.
    auto order = authored;
    for (int draw = 0; draw < 6; ++draw) {
      // A copy of the engine's generator: drawing from it leaves the engine's own state alone, so
      // the manager's call further down gets the same numbers as the replay.
      engine::Random replay = engine.GetRandom();
      // Swaps from the back towards the front. Four entries use last = 3, 2, 1 with Range(0, 4),
      // Range(0, 3) and Range(0, 2). The empty case is handled apart because size() - 1 would wrap
      // to a huge unsigned value. The order and number of draws must match the manager's, or the
      // two generators drift apart.
      for (std::size_t last = order.empty() ? 0 : order.size() - 1; last > 0; --last) {
        std::swap(order[static_cast<std::size_t>(replay.Range(0, static_cast<int>(last + 1)))], order[last]);
      }
      std::string positive = "none", negative = "none";
      // This starting value stands when no positive is found, and so decides that Power negatives
      // are skipped in that case.
      C category = C::Power;
      for (const auto& r : order) {
        const auto* a = database.Get<sim::StageRandomizerSettings>(r);
        if (a->RandomizerType == T::Positive) {
          positive = Name(r), category = a->RandomizerCategory;
          break;
        }
      }
      // The second search starts again at the front of the same shuffled order and draws no
      // further random number, so a negative that lies before the positive can be taken.
      for (const auto& r : order) {
        const auto* a = database.Get<sim::StageRandomizerSettings>(r);
        if (a->RandomizerType == T::Negative && a->RandomizerCategory != category) {
          negative = Name(r);
          break;
        }
      }
      // Both references go in with an id that belongs to no randomizer here, so a result of "none"
      // has to be written by the call and can't be a leftover from the start value.
      sim::AssetRefStageRandomizerSettings p{{7}}, n{{7}};
      stages.GetStageRandomizersPair(p, n);
      EXPECT_EQ(Name(p), positive);
      EXPECT_EQ(Name(n), negative);
      // rfind with position 0 can match only at the start, so this is a prefix test. It checks the
      // outcome against the table independently of the replay above.
      EXPECT_EQ(Name(p).rfind(c.positivePrefix, 0), 0u) << Name(p);
      EXPECT_EQ(Name(n).rfind(c.negativePrefix, 0), 0u) << Name(n);
    }
    // The shuffle must work on the manager's own copy, since the settings asset is shared with
    // whoever else reads the database.
    EXPECT_EQ(loaded->AllStageRandomizers, authored) << "the loaded settings keep their order";
  }
}

// Randomizer ids travel from the current gameplay info into the room properties, each under its
// own key and only if it is set. Without a current info the properties stay as they are.
TEST_F(StagesManagerTest, TheStartParametersRandomizersGoIntoTheRoomProperties) {
  realtime::Properties properties;
  client::GameplayInfo::Current() = nullptr;
  StagesManager::AddStageRandomizers(properties);
  EXPECT_TRUE(properties.empty());
  auto info = std::make_shared<client::GameplayInfo>();
  info->StartParams.RuntimeConfig = std::make_shared<sim::RuntimeConfig>();
  info->StartParams.RuntimeConfig->StageNegativeRandomizerId = AssetIdOfName("randomizers/x");
  client::GameplayInfo::Current() = info;
  StagesManager::AddStageRandomizers(properties);
  // The whole map is compared, so an entry for the unset positive randomizer would fail here. The
  // id is cast to a signed 64-bit value for the property; one with the top bit set turns negative
  // but keeps its bits.
  EXPECT_EQ(properties, (realtime::Properties{{client::MatchmakingConstants::PROP_STAGE_RND_NEGATIVE,
                                                static_cast<std::int64_t>(AssetIdOfName("randomizers/x").Value)}}));
  // The current info shares this object, so the change is seen without installing it again.
  info->StartParams.RuntimeConfig->StagePositiveRandomizerId = AssetIdOfName("randomizers/y");
  StagesManager::AddStageRandomizers(properties);
  EXPECT_EQ(properties.at(client::MatchmakingConstants::PROP_STAGE_RND_POSITIVE),
            realtime::Value(static_cast<std::int64_t>(AssetIdOfName("randomizers/y").Value)));
  // The slot is static and outlives the fixture, so it is emptied for the tests that follow.
  client::GameplayInfo::Current() = nullptr;
}

// Follows a load through two failures to success. First the stage list is missing, then the arenas
// are not valid JSON; each time the waiting routine shows a message and goes on waiting until its
// button is pressed.
TEST_F(StagesManagerTest, AFailedLoadIsReportedAndRetriedFromTheMessagesButton) {
  std::vector<std::string> messages;
  // Copies of a future share their state, so setting this variable resolves the one the hook has
  // handed to the manager.
  web::Future<bool> button;
  backend::ShellHooks::Get().showMessage = [&](const std::string& title, const std::string& text, const std::string& key,
                                                bool, bool) {
    messages.push_back(title + " / " + text + " / " + key);
    return button;
  };
  documents["Arenas"] = kArenas;
  StagesManager& stages = Stages();  // no stage list yet
  EXPECT_FALSE(stages.InitCompleted());
  EXPECT_EQ(analytics.errors, std::vector<std::string>{"ERROR loading allMaps asset in StagesManager"});
  auto wait = engine.Routines().Start(&stages, stages.WaitInit());
  // Many more steps than one message needs: the routine must wait for the button and not report
  // again on each step.
  for (int i = 0; i < 50; ++i) Step();
  EXPECT_TRUE(wait.IsRunning());
  ASSERT_EQ(messages.size(), 1u) << "one message until its button";
  EXPECT_EQ(messages[0], "ERROR_CONNECTING_SERVER_TITLE / ERROR_CONNECTING_SERVER_DESCRIPTION / BUTTON_RETRY");
  EXPECT_EQ(analytics.errors.back(), "Connection error (retry)");

  documents["MapAssetList"] = R"({"stages": [{"id": "s-a", "map": "maps/a"}]})";
  documents["Arenas"] = "{not json";
  // The future already handed out is kept in "pressed", and a fresh one is put in its place before
  // it is set. The retry fails again and asks for another message, which would otherwise get a
  // future that is already resolved.
  auto pressed = button;
  button = {};
  pressed.Set(true);
  // No step lies between the press and this check, so the retry reads the documents inside Set
  // itself. The stage list now loads and the arenas fail, which is why the error names the other
  // asset.
  EXPECT_EQ(analytics.errors.back(), "ERROR loading arenas asset in StagesManager");
  EXPECT_TRUE(stages.AllMaps != nullptr) << "the list read stays";
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_TRUE(wait.IsRunning());
  EXPECT_EQ(analytics.errors.back(), "Connection error (retry)");
  ASSERT_EQ(messages.size(), 2u);

  documents["Arenas"] = R"({"arenas": [{"arenaID": "only", "matchmakingGroups": [{"id": "g", "stages": ["s-a"]}]}]})";
  // The load completes at once, but the waiting routine notices only when it is next run, hence
  // the step before it is checked to have ended.
  button.Set(true);
  EXPECT_TRUE(stages.InitCompleted());
  Step();
  EXPECT_FALSE(wait.IsRunning());
}

// The lookup is static and reaches the manager through the shell's service provider, then reads
// the terrain from that manager's gameplay settings. Without a provider, or for an event with no
// entry, the reference is invalid.
TEST_F(StagesManagerTest, AnEventsTerrainIsTheRunningManagersGameplaySettingsEntry) {
  StagesManager& stages = OwnStages();
  struct OneService final : client::IServiceProvider {
    client::IService* service = nullptr;
    std::size_t ServiceCount() const override { return 1; }
    client::IService* ServiceAt(std::size_t) const override { return service; }
  } provider;
  provider.service = &stages;
  EXPECT_FALSE(client::GameEventUtils::GetTerrainByEvent(sim::EInGameEvent::ONSLAUGHT).IsValid()) << "no services";
  // The hook returns the address of the local provider, which lives until the end of this test
  // body.
  backend::ShellHooks::Get().services = [&] { return &provider; };
  EXPECT_EQ(client::GameEventUtils::GetTerrainByEvent(sim::EInGameEvent::ONSLAUGHT).Id, AssetIdOfName("terrains/onslaught"));
  EXPECT_FALSE(client::GameEventUtils::GetTerrainByEvent(sim::EInGameEvent::COINFARM).IsValid());
}

// Initialize installs a callback through which decks ask whether training is completed, and
// Deinitialize takes it away, so that decks don't call into a manager that has been shut down.
TEST_F(StagesManagerTest, TheDeckHookIsTheManagersWhileItIsInitialised) {
  StagesManager& stages = OwnStages();
  SetAdmin(4000, "colosseum");
  SetUser("road");
  // Cleared first, so that the check after Initialize proves that the manager itself filled the
  // slot.
  client::DeckInfo::TrainingArenaCompleted() = nullptr;
  struct NoServices final : client::IServiceProvider {
    std::size_t ServiceCount() const override { return 0; }
    client::IService* ServiceAt(std::size_t) const override { return nullptr; }
  } provider;
  stages.Initialize(provider);
  ASSERT_TRUE(client::DeckInfo::TrainingArenaCompleted());
  // The first pair of parentheses fetches the slot, the second calls the function in it. The user
  // is in road, past the training arena, so the answer is true.
  EXPECT_TRUE(client::DeckInfo::TrainingArenaCompleted()());
  stages.Deinitialize();
  EXPECT_FALSE(client::DeckInfo::TrainingArenaCompleted());
}

}  // namespace

namespace {

// The keys are stored in lower case and looked up in upper case. The training arena shows a name
// in place of its number, so its index "1" doesn't appear, while the other shows "ARENA 2";
// GetArenaIndex returns the plain index.
TEST_F(StagesManagerTest, MetagameArenaNamesLocaliseTheUpperCasedKeysAndTheNumberNamesTrainingOrTheIndex) {
  client::Arena arena;
  arena.name = "arena_forest_name";
  arena.description = "stage_randomizers";
  client::MetagameArena training{&arena, "1", true, client::ArenaType::FOREST, "", false};
  client::MetagameArena forest{&arena, "2", false, client::ArenaType::FOREST, "", false};
  // No string table is loaded here: a key shows as itself.
  EXPECT_EQ(forest.GetName(), "ARENA_FOREST_NAME");
  EXPECT_EQ(forest.GetDescription(), "STAGE_RANDOMIZERS");
  EXPECT_EQ(training.GetDisplayNumber(), "TERRAIN_TRAINING_NAME");
  EXPECT_EQ(forest.GetDisplayNumber(), "ARENA 2");
  EXPECT_EQ(forest.GetArenaIndex(), "2");
  // An entry created without an arena gives an empty name.
  EXPECT_EQ(client::MetagameArena{}.GetName(), "");
}

}  // namespace

namespace {

// The arenas' client entries: all but the event arena have one; the first is the training arena.
constexpr const char* kClientArenas = R"({"arenas": [
  {"arenaID": "training", "arenaIndex": 0, "client": {"arenaType": "FOREST", "clipAsset": "clip_training", "skipUnlockAnimation": true}},
  {"arenaID": "road", "arenaIndex": 1, "client": {"arenaType": "MOUNTAIN", "clipAsset": "clip_road"}},
  {"arenaID": "event", "arenaIndex": 2, "gameEvent": "ONSLAUGHT", "client": null},
  {"arenaID": "colosseum", "arenaIndex": 3, "client": {"arenaType": "COLISEUM", "clipAsset": "clip_colosseum", "skipUnlockAnimation": false}}]})";

// Four arenas yield three client entries, because a null entry is left out. The index text is the
// arena's own: the colosseum has "3" although it is only the third client entry.
TEST_F(StagesManagerTest, ClientArenasAreReadBesideTheirArenasAndLookedUpByBackendId) {
  auto maps = client::ReadMapAssetList(kMaps);
  const auto arenas = client::ReadArenas(kClientArenas, *maps);
  const auto& clients = arenas->Metagame;
  ASSERT_EQ(clients.Arenas.size(), 3u);
  struct Expected {
    const char* id;
    const char* index;
    bool training;
    client::ArenaType type;
    const char* clip;
    bool skip;
  };
  // Road's entry leaves out skipUnlockAnimation, which therefore reads as false.
  const Expected expected[] = {{"training", "0", true, client::ArenaType::FOREST, "clip_training", true},
                               {"road", "1", false, client::ArenaType::MOUNTAIN, "clip_road", false},
                               {"colosseum", "3", false, client::ArenaType::COLISEUM, "clip_colosseum", false}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    const client::MetagameArena* found = clients.GetArenaById(e.id);
    ASSERT_NE(found, nullptr);
    // Compares addresses: the client entry refers to the arena in the list that was read with it,
    // not to a copy.
    EXPECT_EQ(found->arena, arenas->GetArena(e.id));
    EXPECT_EQ(found->arenaIndex, e.index);
    EXPECT_EQ(found->isTraining, e.training);
    EXPECT_EQ(found->arenaType, e.type);
    EXPECT_EQ(found->clipAsset, e.clip);
    EXPECT_EQ(found->skipUnlockAnimation, e.skip);
  }
  EXPECT_EQ(clients.GetArenaById("event"), nullptr) << "a null entry is no client arena";
  EXPECT_NE(arenas->GetArena("event"), nullptr);
  EXPECT_EQ(clients.GetArenaById("nowhere"), nullptr);
  EXPECT_EQ(clients.GetArenaById(""), nullptr);
  ASSERT_NE(clients.GetLastMetagameArena(), nullptr);
  EXPECT_EQ(clients.GetLastMetagameArena()->arena->arenaID, "colosseum");
  EXPECT_EQ(client::MetagameArenas{}.GetLastMetagameArena(), nullptr);

  // The training arena is the first of the list, with or without a client entry of its own.
  const auto noTraining = client::ReadArenas(R"({"arenas": [{"arenaID": "a"}, {"arenaID": "b", "client": {"arenaType": "FOREST"}}]})", *maps);
  // The only entry belongs to "b", the second arena. Being first among the client entries doesn't
  // make it the training arena, and a missing clip name reads as empty.
  ASSERT_EQ(noTraining->Metagame.Arenas.size(), 1u);
  EXPECT_FALSE(noTraining->Metagame.Arenas[0].isTraining);
  EXPECT_EQ(noTraining->Metagame.Arenas[0].clipAsset, "");
}

// One bad client entry refuses the whole document, and the message gives both the arena's id and
// the cause.
TEST_F(StagesManagerTest, AMalformedClientEntryRefusesTheListNamingTheArena) {
  struct Case {
    const char* client;
    const char* reason;
  };
  // arenaType is required, while the clip and the skip flag may be absent but must have the right
  // type when present. A string or an array in place of the object is refused, unlike null. The
  // "type must be" texts come from the JSON library, whose exceptions are not
  // std::invalid_argument, so the reader has to convert them.
  const Case cases[] = {
      {R"({"arenaType": "SWAMP"})", "unknown arena type 'SWAMP'"},
      {R"({"clipAsset": "x"})", "arenaType"},
      {R"({"arenaType": 3})", "type must be string"},
      {R"({"arenaType": "FOREST", "clipAsset": 7})", "type must be string"},
      {R"({"arenaType": "FOREST", "skipUnlockAnimation": "yes"})", "type must be boolean"},
      {R"("FOREST")", "not an object"},
      {R"([])", "not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client);
    auto maps = client::ReadMapAssetList(kMaps);
    const std::string document =
        std::string(R"({"arenas": [{"arenaID": "ok", "client": {"arenaType": "FOREST"}}, {"arenaID": "bad", "client": )") + c.client + "}]}";
    // A try block is used because the message has to be inspected. An exception of another type is
    // not caught here and fails the test.
    try {
      (void)client::ReadArenas(document, *maps);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("arena bad: client entry: "), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

// The authored client arenas: one per arena of the arenas document, the training arena first and
// the only one without an unlock animation, the colosseum last; every clip has art and every
// name and description key is in both string tables.
TEST_F(StagesManagerTest, TheAuthoredClientArenasDescribeEveryArena) {
  UseContentDocuments();
  StagesManager& stages = Stages();
  ASSERT_TRUE(stages.InitCompleted());
  const auto& list = stages.Arenas->List;
  const auto& clients = stages.Arenas->Metagame;
  // Equal counts, together with the lookup of each arena's id below, rule out surplus client
  // entries.
  ASSERT_EQ(clients.Arenas.size(), list.size());
  const auto art = engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "settings/ui-art.asset").at("sprites");
  std::vector<std::string> tables;
  for (const char* file : {"localization/strings-en_US.txt", "localization/strings-es.txt"}) {
    std::ifstream in(fs::path(BATTLE_CONTENT_DIR) / file);
    // Stream buffer iterators copy every character, white space included. A file that can't be
    // opened gives an empty table, and the key searches below then fail.
    tables.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto upper = [](std::string key) {
    // The character goes through unsigned char because toupper is undefined for negative values
    // other than EOF.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return key;
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(list[i].arenaID);
    const client::MetagameArena* client = clients.GetArenaById(list[i].arenaID);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->arena, &list[i]);
    EXPECT_EQ(client->isTraining, i == 0);
    EXPECT_EQ(client->skipUnlockAnimation, i == 0);
    EXPECT_TRUE(art.contains(client->clipAsset)) << client->clipAsset;
    for (const std::string& table : tables) {
      // The quotes and the equals sign are part of the search, so a key doesn't match inside a
      // longer key or in a translated text.
      EXPECT_NE(table.find("\"" + upper(list[i].name) + "\" = "), std::string::npos) << list[i].name;
      EXPECT_NE(table.find("\"" + upper(list[i].description) + "\" = "), std::string::npos) << list[i].description;
    }
  }
  EXPECT_EQ(clients.Arenas.front().arenaType, client::ArenaType::FOREST);
  EXPECT_EQ(clients.GetLastMetagameArena()->arena, &list.back());
  EXPECT_EQ(clients.GetLastMetagameArena()->arenaType, client::ArenaType::COLISEUM);
  EXPECT_EQ(clients.GetArenaById("arena-2")->arenaType, client::ArenaType::FOREST);
}

}  // namespace
