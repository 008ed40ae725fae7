/*
 * Drives the match loading screen as a player would see it, from the scene load to the moment it
 * hides. The fixture builds a signed-in world with packed content, a backend and the stage and
 * match services; a test then prepares the player, installs a match description, and shows the
 * scene. That order matters, because the view takes its decks, opponent and randomizers from the
 * description and the cached backend answer. Results are read back from the drawn interface, the
 * count of backend requests and the recorded sounds. Much of the state is process-wide, so
 * teardown clears what setup installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/Authentication.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/MatchDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/WebRequests.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "client/cards/SimulationAssets.h"
#include "client/localization/Localization.h"
#include "client/session/GameplayInfo.h"
#include "client/session/MatchLoadingScene.h"
#include "client/session/MatchLoadingView.h"
#include "client/session/MatchManager.h"
#include "client/session/StagesManager.h"
#include "client/shell/IService.h"
#include "client/shell/MetagameEvents.h"
#include "client/ui/UiArt.h"
#include "client/ui/UiSound.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/UiScript.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/backend/CardsFixture.h"

namespace {

namespace fs = std::filesystem;
using client::MatchLoadingScene;
using client::MatchLoadingView;
using Json = nlohmann::json;

// Root path of the view in the scene; the driver's lookups below are built on it.
constexpr const char* View = "MatchLoadingScene/View/MatchLoadingView";
constexpr const char* PreBattleRoute = "matches/pre-battle-by-user/";
constexpr const char* Coliseum = "arena-colosseum";

lockstep::AssetId Id(const char* name) { return sim::authoring::AssetIdOfName(name); }

template <typename Card>
Card CardOf(std::uint8_t level, const char* asset) {
  // Fields other than the level and the settings id stay at their empty defaults.
  Card card{};
  card.Level = level;
  card.Settings.Id = Id(asset);
  return card;
}

// The project's simulation content, read once for the whole binary.
const lockstep::AssetDatabase& Content() {
  // Loaded on the first call and kept until the process ends, so the references handed out stay
  // valid across tests. A load error is reported in the test that happens to call first.
  static const auto loaded = [] {
    auto result = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
    EXPECT_TRUE(result.Ok()) << (result.Errors.empty() ? "" : result.Errors.front());
    return std::make_shared<lockstep::AssetDatabase>(std::move(result.Assets));
  }();
  return *loaded;
}

// The project's content packed as the client downloads it, once for the whole binary.
const fs::path& Bundles() {
  static const fs::path folder = [] {
    // The process id keeps test processes that run at the same time out of each other's bundles;
    // the removal below clears what an earlier process with the same id left behind.
    const fs::path out = fs::path(BATTLE_TEST_OUTPUT_DIR) / "match-loading" / ("bundles-" + std::to_string(::getpid()));
    fs::remove_all(out);
    engine::PackRules rules;
    rules.labels["localization"] = {client::Localization::ContentLabel};
    engine::PackBundles(BATTLE_CONTENT_DIR, out, rules);
    return out;
  }();
  return folder;
}

// Holds plain pointers to components and does not own them; they must stay alive as long as the
// registry is used.
class Registry final : public client::IServiceProvider {
 public:
  std::vector<client::IService*> services;

 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return services.size(); }
  [[nodiscard]] client::IService* ServiceAt(std::size_t index) const override { return services[index]; }
};

// One player's half of the screen as drawn. The texts are read whether or not they are visible, so
// the two flags tell which of trophies and medals the player sees.
struct Side {
  std::string name, trophies, medals;
  bool trophiesShown = false, medalsShown = false;
};

// A signed-in player on the in-process backend, the match loading scene document over the
// packed project content, drawn offscreen, with the stages and match managers in the services
// registry. Frames move a manual clock by 1/60 s.
class MatchLoadingViewTest : public backend_tests::CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    // Done before the scene document is loaded, so that the components it names can be created.
    client::RegisterMatchLoadingComponents();
    client::LoadUiArt(engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "settings/ui-art.asset"));
    client::SimulationAssets::Set(&Content());
    client::MetagameCardsDataProvider::AuthoredCatalogue() = std::make_shared<const client::MetagameCardsData>(
        client::MetagameCardsData::FromJson(engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "settings/MetagameCards.asset")));
    host = world->CreateObject("Host")->AddComponent<engine::Component>();

    catalog = std::make_unique<engine::ContentCatalog>(Bundles(), folder / "cache");
    // The catalog is passed as a parameter instead of being captured: a coroutine copies its
    // parameters into its own frame, whereas captures live in the lambda object, which is gone
    // after this statement while the routine still runs over many frames.
    Run([](engine::ContentCatalog* c) -> engine::Routine {
      auto init = c->Initialize();
      while (!init->IsDone()) co_await engine::NextFrame{};
    }(catalog.get()));
    MatchLoadingScene::Catalog = catalog.get();
    client::Localization::UseContent(catalog.get());
    // The localization state is static, so it is reset before being filled from this test's
    // catalog. The language is set explicitly, because the tests compare English texts.
    client::Localization::Reset();
    Run(client::Localization::Init(false));
    Run(client::Localization::SwitchLanguage("en_US"));

    // Shared with the handler, which keeps its own reference to the list instead of one to the
    // fixture.
    sounds = std::make_shared<std::vector<std::string>>();
    client::Signal<const std::string&>::Handler sound;
    sound.call = [list = sounds](const std::string& name) { list->push_back(name); };
    client::UiSound::PlayRequested().Connect(sound);
    client::Signal<>::Handler found;
    found.call = [this] { ++matchesFound; };
    client::MetagameEvents::Instance()->MatchFound.Connect(found);

    // Stage files are read straight from the project's content folder. A file that can't be opened
    // gives an empty optional, which differs from an empty file.
    client::StagesManager::ContentSource() = [](const std::string& path) -> std::optional<std::string> {
      std::ifstream file(fs::path(BATTLE_CONTENT_DIR) / path, std::ios::binary);
      if (!file) return std::nullopt;
      return std::string(std::istreambuf_iterator<char>(file), {});
    };
    engine::SceneObject* services = world->CreateObject("Services");
    stages = services->AddComponent<client::StagesManager>();
    stages->arenasRef = "settings/Arenas.asset";
    stages->allMapsRef = "settings/MapAssetList.asset";
    stages->Init();
    matches = services->AddComponent<client::MatchManager>();
    auto* identity = services->AddComponent<backend::Authentication>();
    // The registry is complete before the first Initialize call, so a service can find the others
    // whatever the order of the calls below.
    registry.services = {identity, stages, matches};
    identity->Initialize(registry);
    stages->Initialize(registry);
    matches->Initialize(registry);
    backend::ShellHooks::Get().services = [this]() -> client::IServiceProvider* { return &registry; };

    engine::RegisterSceneDocument(world->Scenes(), "MatchLoadingScene",
                                  engine::ReadJsonFile(fs::path(BATTLE_CONTENT_DIR) / "scenes/app/MatchLoadingScene.scene"));
    presenter = std::make_unique<engine::Presenter>(world->GetDevice().screenWidth, world->GetDevice().screenHeight, false);
    world->SetPresenter(presenter.get());
    driver = std::make_unique<engine::UiDriver>(*world, clock);
    // The driver's waits step through Frame, so they move the clock and deliver backend answers
    // just as the fixture's own loops do.
    driver->SetFrameStep([this] { Frame(); });
  }
  // Runs in the reverse spirit of SetUp: the services stop first, then the process-wide slots that
  // refer to this fixture's objects are cleared, and the base class, which provides the world,
  // goes last.
  void TearDown() override {
    stages->Deinitialize();
    client::StagesManager::ContentSource() = nullptr;
    client::GameplayInfo::Current() = nullptr;
    // Assigning a new signal drops the connected handler, so later tests don't write to this
    // test's list.
    client::UiSound::PlayRequested() = {};
    // The world lets go of the presenter here, before the fixture's members are destroyed.
    world->SetPresenter(nullptr);
    driver.reset();
    MatchLoadingScene::Catalog = nullptr;
    client::Localization::UseContent(nullptr);
    client::Localization::Reset();
    client::MetagameCardsDataProvider::AuthoredCatalogue() = nullptr;
    client::SimulationAssets::Set(nullptr);
    CardsTest::TearDown();
  }

  // The clock moves first, then web answers are polled, then the world runs, so a routine can
  // react to an answer in the same frame in which it arrives.
  void Frame() {
    clock.Advance(1.0 / 60.0);
    backend::WebRequests::Poll(2);
    world->RunFrame();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Runs a routine on the host to its end (at most 600 frames).
  void Run(engine::Routine routine) {
    auto handle = world->Routines().Start(host, std::move(routine));
    // 600 frames of 1/60 s are ten seconds on the manual clock. The bound turns a routine that
    // never ends into a failed test instead of a hang.
    for (int i = 0; i < 600 && handle.IsRunning(); ++i) Frame();
    // A fatal assertion in a helper returns from that helper alone; the calling test goes on.
    ASSERT_FALSE(handle.IsRunning());
  }

  // The player signed in as the application does (the log-in caches the user, the cards, the
  // decks, the settings and the catalogues), named, and the admin settings with the colosseum's
  // id; `coliseum` puts the player in it.
  void Prepare(const std::string& userName, bool coliseum) {
    auto done = backend::LoginDataManager::Instance()->SignIn(true);
    // The sign-in completes through the polling in Frame, so frames must run while waiting for it.
    for (int i = 0; i < 600 && !done.IsDone(); ++i) Frame();
    ASSERT_TRUE(done.IsDone() && done.Get() == backend::ResultType::Success);
    ASSERT_TRUE(backend::LoginDataManager::Instance()->IsSignedIn());
    // The cached settings are copied, changed and set again, so the cached object isn't altered
    // behind the manager's back.
    auto settings = std::make_shared<backend::UserSettingsData>(*backend::SettingsDataManager::Instance()->GetUserSettingsData());
    settings->userName = userName;
    backend::SettingsDataManager::Instance()->SetUserSettings(settings);
    auto admin = std::make_shared<backend::AdminSettingsData>();
    admin->coliseumId = Coliseum;
    // The trophy cap decides the arena: a cap of 0 is reached by a player with no trophies, a cap
    // of 100000 is not.
    admin->capTrophies = coliseum ? 0 : 100000;
    backend::SettingsDataManager::Instance()->SetAdminSettings(admin);
    // The card references are fetched here if the sign-in hasn't already brought them.
    if (!Cards().GetCardReferencesData()) backend_tests::Await(Cards().GetCardReferencesAsync());
    ASSERT_NE(Cards().GetCardReferencesData(), nullptr);
  }
  // A new match description: the configuration's versus-bot flag and randomizer ids, and the bot.
  static std::shared_ptr<client::GameplayInfo> Match(bool versusBot, lockstep::AssetId positive, lockstep::AssetId negative) {
    // The player's deck is left empty, which counts as invalid. Tests that want a valid one fill
    // it through the returned pointer, which shares the object installed as the current match, and
    // must do so before the scene is shown.
    auto info = std::make_shared<client::GameplayInfo>();
    info->StartParams.RuntimeConfig = std::make_shared<sim::RuntimeConfig>();
    info->StartParams.RuntimeConfig->PlayVersusBot = versusBot;
    info->StartParams.RuntimeConfig->StagePositiveRandomizerId = positive;
    info->StartParams.RuntimeConfig->StageNegativeRandomizerId = negative;
    info->MatchId = "match-loading-1";
    info->BotName = "Nightglass";
    info->BotTrophies = 312;
    info->BotMedals = 17;
    // One hero, three powers and four towers fill the eight icons. The levels differ by kind, 4, 3
    // and 5, so an icon's level also shows whether the card landed in the right group.
    info->BotDeck.AddCard(CardOf<sim::HeroCardInfo>(4, "heroes/knight"));
    for (const char* power : {"powers/hex", "powers/goblin-raid", "powers/fireball"}) info->BotDeck.AddCard(CardOf<sim::PowerCardInfo>(3, power));
    for (const char* tower : {"towers/mortar", "towers/wizard", "towers/portal", "towers/orb"}) {
      info->BotDeck.AddCard(CardOf<sim::TowerCardInfo>(5, tower));
    }
    client::GameplayInfo::Current() = info;
    return info;
  }
  // A valid deck: one hero, three powers and four towers, all at the given level. Its powers and
  // towers differ from the bot's in choice or order, so swapped sides would show up.
  static client::DeckInfo FullDeck(std::uint8_t level) {
    client::DeckInfo deck;
    deck.AddCard(CardOf<sim::HeroCardInfo>(level, "heroes/knight"));
    for (const char* power : {"powers/fireball", "powers/reinforcements", "powers/hex"}) deck.AddCard(CardOf<sim::PowerCardInfo>(level, power));
    for (const char* tower : {"towers/archer", "towers/barrack", "towers/beam", "towers/garrison"}) {
      deck.AddCard(CardOf<sim::TowerCardInfo>(level, tower));
    }
    return deck;
  }

  // Loads the scene as the application object does and activates it; unless told not to wait,
  // runs until the scene is active (its view fully visible).
  MatchLoadingScene* ShowScene(bool untilActive = true) {
    // Loaded additively, because the host and the services made in SetUp must stay in the world.
    auto load = world->Scenes().LoadSceneAsync("MatchLoadingScene", engine::LoadSceneMode::Additive);
    for (int i = 0; i < 20 && !load->IsDone(); ++i) Frame();
    MatchLoadingScene* scene = nullptr;
    std::vector<engine::SceneObject*> roots;
    load->Scene()->GetRootObjects(roots);
    // The scene component sits on one of the root objects, so the roots are searched and their
    // children are not.
    for (engine::SceneObject* root : roots) {
      if (auto* found = root->GetComponent<MatchLoadingScene>()) scene = found;
    }
    EXPECT_NE(scene, nullptr);
    if (scene == nullptr) return nullptr;
    // Initialization runs to its end before activation, which starts the view's appearance.
    Run(scene->Initialize());
    scene->Activate();
    // Without the wait the caller gets the scene while the cards are still flying in, which the
    // scripted test needs for its first screenshot.
    if (untilActive) driver->RunUntil([scene] { return scene->Active(); }, 600, "the match loading scene active");
    return scene;
  }
  MatchLoadingView& ViewOf(MatchLoadingScene& scene) {
    EXPECT_NE(scene.View(), nullptr);
    return *scene.View();
  }
  Side SideShown(const std::string& side) {
    const std::string base = std::string(View) + "/Content/" + side;
    return {driver->TextOf(base + "/Name"), driver->TextOf(base + "/Trophies"), driver->TextOf(base + "/Medals"),
            driver->IsVisible(base + "/Trophies"), driver->IsVisible(base + "/Medals")};
  }
  // Gives "-" for a hidden slot, else the sprite name and the level text with a space between,
  // such as "Knight 2". One string per slot lets a whole side be compared as a list.
  std::string Icon(const std::string& side, int index) {
    const std::string base = std::string(View) + "/Content/" + side + "/Icons/Icon" + std::to_string(index);
    if (!driver->IsVisible(base)) return "-";
    return driver->Require(base + "/Art").GetComponent<engine::Image>()->sprite + " " + driver->TextOf(base + "/Level/Text");
  }
  std::vector<std::string> Icons(const std::string& side) {
    std::vector<std::string> shown;
    for (int i = 0; i < 8; ++i) shown.push_back(Icon(side, i));
    return shown;
  }
  void Shot(const std::string& name) {
    // Goes through a script of one step, so single screenshots land in the same folder as those of
    // longer scripts.
    RunScript(Json::array({{{"step", "screenshot"}, {"file", name}}}));
  }
  void RunScript(const Json& steps) {
    const auto report = engine::UiScript::Parse(steps).Run(*driver, fs::path(BATTLE_TEST_OUTPUT_DIR) / "screens");
    // The script's report is printed on failure, since the exit status alone doesn't tell which
    // step went wrong.
    EXPECT_EQ(report.exitStatus, 0) << report.ToJson().dump();
  }

  // Components are owned by their scene objects; this pointer and the two managers below are
  // borrowed.
  engine::Component* host = nullptr;
  std::unique_ptr<engine::ContentCatalog> catalog;
  std::unique_ptr<engine::Presenter> presenter;
  std::unique_ptr<engine::UiDriver> driver;
  Registry registry;
  client::StagesManager* stages = nullptr;
  client::MatchManager* matches = nullptr;
  std::shared_ptr<std::vector<std::string>> sounds;
  int matchesFound = 0;
};

TEST_F(MatchLoadingViewTest, ABotMatchWithAValidDeckShowsBothSidesWithoutAskingTheBackend) {
  Prepare("Ironwarden", false);
  auto info = Match(true, Id("randomizers/gold-rush"), Id("randomizers/lean-times"));
  info->PlayerDeck = FullDeck(2);
  // A deck holding more than the view's slots fills only the eight icons.
  info->BotDeck.Towers.push_back(CardOf<sim::TowerCardInfo>(5, "towers/beam"));
  // The bot now has one hero, four powers and five towers, ten cards for eight slots. The icons
  // checked below show the first three powers and the first four towers, so the two added last are
  // left out.
  info->BotDeck.Powers.push_back(CardOf<sim::PowerCardInfo>(3, "powers/reinforcements"));

  // Not waiting for the active state leaves the entry animation to the script, which waits for the
  // first opponent icon and later for the last local one.
  MatchLoadingScene* scene = ShowScene(false);
  ASSERT_NE(scene, nullptr);
  const std::string content = std::string(View) + "/Content/";
  // As a person sees it: the cards fly in one pair after the other, the last tower last.
  RunScript(Json::array({
      {{"step", "wait"}, {"path", content + "Opponent/Icons/Icon0"}, {"frames", 120}},
      {{"step", "expectText"}, {"path", content + "Local/Name"}, {"text", "Ironwarden"}},
      {{"step", "expectText"}, {"path", content + "Opponent/Name"}, {"text", "Nightglass"}},
      {{"step", "expectText"}, {"path", content + "Opponent/Trophies"}, {"text", "312"}},
      {{"step", "expectText"}, {"path", content + "PositiveRandomizer"}, {"text", "Gold rush"}},
      {{"step", "expectText"}, {"path", content + "NegativeRandomizer"}, {"text", "Lean times"}},
      {{"step", "expectText"}, {"path", content + "RandomizerTitle"}, {"text", "Stage randomizers"}},
      {{"step", "frames"}, {"frames", 20}},
      {{"step", "screenshot"}, {"file", "match-loading-bot-cards-entering"}},
      {{"step", "wait"}, {"path", content + "Local/Icons/Icon7"}, {"frames", 300}},
      {{"step", "frames"}, {"frames", 30}},
      {{"step", "screenshot"}, {"file", "match-loading-bot"}},
  }));
  EXPECT_TRUE(scene->Active());
  // The player's deck is valid and the bot is fully described, so there is nothing to ask the
  // backend for.
  EXPECT_EQ(Requests("POST", PreBattleRoute), 0u);
  EXPECT_EQ(matchesFound, 1);

  const Side local = SideShown("Local");
  EXPECT_EQ(local.name, "Ironwarden");
  // Outside the colosseum the side shows trophies and hides medals.
  EXPECT_TRUE(local.trophiesShown);
  EXPECT_FALSE(local.medalsShown);
  const Side bot = SideShown("Opponent");
  EXPECT_EQ(bot.name, "Nightglass");
  EXPECT_EQ(bot.trophies, "312");
  EXPECT_EQ(ViewOf(*scene).opponentName, "Nightglass");
  // Icons run hero, powers, towers, and within a group in the order the cards were added. The
  // names are those of the sprites, so "powers/reinforcements" appears as "Reinforce".
  EXPECT_EQ(Icons("Local"), (std::vector<std::string>{"Knight 2", "Fireball 2", "Reinforce 2", "Hex 2", "Archer 2", "Barrack 2", "Beam 2",
                                                     "Garrison 2"}));
  EXPECT_EQ(Icons("Opponent"), (std::vector<std::string>{"Knight 4", "Hex 3", "GoblinRaid 3", "Fireball 3", "Mortar 5", "Wizard 5",
                                                        "Portal 5", "Orb 5"}));
  EXPECT_EQ(driver->TextOf(std::string(View) + "/Content/PositiveRandomizer"), "Gold rush");
  EXPECT_EQ(driver->TextOf(std::string(View) + "/Content/NegativeRandomizer"), "Lean times");
  EXPECT_TRUE(driver->IsVisible(std::string(View) + "/Content/RandomizerTitle"));
  // The loading text belongs to matches without a complete pair of randomizers, so it must be off
  // here.
  EXPECT_FALSE(driver->IsActive(std::string(View) + "/Content/Loading"));
  // Eight cards on two sides make 16 entry sounds; the bot's two surplus cards add none. The
  // swords meet once for the whole screen.
  EXPECT_EQ(std::count(sounds->begin(), sounds->end(), "UI_Vs_Card_Enter"), 16);
  EXPECT_EQ(std::count(sounds->begin(), sounds->end(), "UI_Vs_SwordsImpact"), 1);
}

// Without a valid deck the view asks the backend; the answer's empty opponent is the bot.
TEST_F(MatchLoadingViewTest, ABotMatchWithAnInvalidDeckAsksThePreBattleCallAndShowsTheBot) {
  Prepare("Ironwarden", false);
  // Match leaves the player's deck empty, which makes it invalid; the empty ids stand for no
  // randomizers.
  auto info = Match(true, {}, {});
  MatchLoadingScene* scene = ShowScene();
  ASSERT_NE(scene, nullptr);
  Shot("match-loading-bot-from-pre-battle");
  EXPECT_EQ(Requests("POST", PreBattleRoute), 1u);
  const auto answer = backend::MatchDataManager::Instance()->GetPreBattleData();
  ASSERT_NE(answer, nullptr);
  // The "?" tells an absent second user from one present with an empty name; the latter is
  // expected for a bot.
  EXPECT_EQ(answer->usersData->user2.value_or("?"), "");
  const Side bot = SideShown("Opponent");
  EXPECT_EQ(bot.name, "Nightglass");
  EXPECT_EQ(bot.trophies, "312");
  // The bot's side still comes from the match description: slot 7 is its fourth tower, after one
  // hero and three powers.
  EXPECT_EQ(Icon("Opponent", 7), "Orb 5");
  EXPECT_EQ(SideShown("Local").name, "Ironwarden");
  // The player's side is the backend's deck now, at the backend's levels.
  EXPECT_EQ(Icon("Local", 4), "Archer 1");
  // The answer's deck is also written into the match description, which had no towers before the
  // scene was shown.
  EXPECT_FALSE(info->PlayerDeck.Towers.empty());
}

// Input and outcome of one case: whether the player is in the colosseum, the kind of event, and
// whether medals are then expected in place of trophies.
struct MedalCase {
  const char* why;
  bool coliseum;
  sim::EInGameEvent eventType;
  bool medals;
};
// GoogleTest finds this by argument type and prints the reason in failure messages instead of the
// struct's raw bytes.
void PrintTo(const MedalCase& c, std::ostream* out) { *out << c.why; }

class LoadingViewPreBattle : public MatchLoadingViewTest, public ::testing::WithParamInterface<MedalCase> {};

// A player match whose pre-battle call completed before the scene change: the view shows the
// opponent of the cached answer, rebuilds the player's deck from the backend's cards unless the
// match is an event, and caps the opponent's levels at an event's card level.
TEST_P(LoadingViewPreBattle, TheOpponentOfTheCachedAnswerShowsMedalsOnlyInAColosseumTrophyRoadMatch) {
  const MedalCase& c = GetParam();
  const Player rival = SignUp("loading-rival");
  // The rival renames itself with its own token, so the name can reach the screen through the
  // backend's answer alone.
  ASSERT_EQ(Send("PUT", "settings/edit", R"({"changeName": true, "userName": "Nightglass"})", rival.Token).StatusCode, 200);
  Prepare("Ironwarden", c.coliseum);
  auto info = Match(false, {}, {});
  info->GameMatchSetting.eventType = c.eventType;
  info->GameMatchSetting.cardLevel = 1;
  // Level 7 differs from the backend's level 1, so the levels checked later reveal which deck was
  // kept.
  info->PlayerDeck = FullDeck(7);
  // The stored deck is remembered here because it goes into the call below and must be unchanged
  // at the end.
  const auto selected = Cards().GetDeck(Cards().GetSelectedDeckSlot());
  ASSERT_TRUE(selected && selected->referenceCardIds);
  const std::vector<std::string> deck = *selected->referenceCardIds;
  // Awaited before the scene is loaded, so the answer is already cached when the view looks for
  // it.
  const auto answer = backend_tests::Await(backend::MatchDataManager::Instance()->PostPreBattleByUserID(
      info->MatchId, rival.UserId, "arena-1", c.eventType == sim::EInGameEvent::NONE ? "TROPHYROAD" : "EVENT", "", "", deck));
  ASSERT_EQ(answer.status, backend::ResultType::Success) << answer.error.response;
  const auto cached = backend::MatchDataManager::Instance()->GetPreBattleData();
  ASSERT_NE(cached, nullptr);
  // Counted after the call above, so any further request by the view would make the later
  // comparison fail.
  const std::size_t asked = Requests("POST", PreBattleRoute);
  // Switched on beforehand so that the view's change can be seen: it is off after a colosseum
  // match and still on in the training arena.
  backend::SaveGameManager::SaveAutofillDeck(true);

  MatchLoadingScene* scene = ShowScene();
  ASSERT_NE(scene, nullptr);
  Shot(std::string("match-loading-player-") + (c.coliseum ? "coliseum" : "arena") + (c.eventType == sim::EInGameEvent::NONE ? "" : "-event"));
  EXPECT_EQ(Requests("POST", PreBattleRoute), asked) << "the cached answer is used";
  EXPECT_EQ(backend::SaveGameManager::AutofillDeck(), !c.coliseum) << "the automatic deck fill ends with the training arena";

  const Side rivalShown = SideShown("Opponent");
  EXPECT_EQ(rivalShown.name, "Nightglass");
  EXPECT_EQ(ViewOf(*scene).opponentName, "Nightglass");
  EXPECT_EQ(rivalShown.medalsShown, c.medals);
  EXPECT_EQ(rivalShown.trophiesShown, !c.medals);
  // Both accounts are new, so whichever number is shown is 0; the visibility flags above tell
  // medals from trophies.
  EXPECT_EQ(c.medals ? rivalShown.medals : rivalShown.trophies, "0");
  const Side local = SideShown("Local");
  EXPECT_EQ(local.medalsShown, c.medals);
  EXPECT_EQ(local.name, "Ironwarden");

  const auto& rivalCards = *cached->usersData->user2Cards;
  ASSERT_FALSE(rivalCards.empty());
  const client::DeckInfo& opponent = ViewOf(*scene).OpponentDeck();
  // The hero is a single field and not a list, so it counts as one card when its id is valid. The
  // sum shows that no card of the answer was dropped.
  EXPECT_EQ(opponent.Powers.size() + opponent.Towers.size() + (opponent.Hero.Settings.Id.IsValid() ? 1u : 0u), rivalCards.size());
  // A trophy-road match is played with the backend's cards and levels; an event with the deck it was given.
  const bool rebuilt = c.eventType == sim::EInGameEvent::NONE;
  std::vector<std::uint8_t> levels;
  for (const auto& tower : info->PlayerDeck.Towers) levels.push_back(tower.Level);
  // After a rebuild each tower has level 1, however many the answer holds; in an event the four
  // towers of FullDeck keep level 7.
  EXPECT_EQ(levels, std::vector<std::uint8_t>(rebuilt ? info->PlayerDeck.Towers.size() : 4, rebuilt ? 1 : 7));
  if (rebuilt) {
    // Only a hero card replaces the hero.
    const auto& own = *cached->usersData->user1Cards;
    const auto heroes = std::count_if(own.begin(), own.end(), [](const backend::CardData& card) { return card.type == "Hero"; });
    // Hero cards are counted in the answer, not in the deck: with one hero, three powers and four
    // towers, 4 + 3 + 1 gives 8. An answer without a hero adds 0 and leaves the earlier hero in
    // place, which is why the next line still expects a valid one.
    EXPECT_EQ(info->PlayerDeck.Towers.size() + info->PlayerDeck.Powers.size() + static_cast<std::size_t>(heroes), own.size());
    EXPECT_TRUE(info->PlayerDeck.Hero.Settings.Id.IsValid());
  }
  // Rebuilding changes the deck of this match; the deck stored in the player's selected slot must
  // keep its cards.
  const auto stored = Cards().GetDeck(Cards().GetSelectedDeckSlot());
  ASSERT_TRUE(stored && stored->referenceCardIds);
  EXPECT_EQ(*stored->referenceCardIds, deck);
}

// Medals need both conditions, so the second case breaks the event condition and the third the
// arena condition. Tests are named by index, because the reasons contain spaces and colons, which
// test names can't hold.
INSTANTIATE_TEST_SUITE_P(Cases, LoadingViewPreBattle,
                         ::testing::Values(MedalCase{"colosseum trophy road: medals", true, sim::EInGameEvent::NONE, true},
                                           MedalCase{"colosseum event: trophies", true, sim::EInGameEvent::ONSLAUGHT, false},
                                           MedalCase{"another arena: trophies", false, sim::EInGameEvent::NONE, false}),
                         [](const auto& info) { return std::to_string(info.index); });

// A null name stands for a missing randomizer and becomes an empty asset id in the test.
struct RandomizerCase {
  const char* why;
  const char* positive;
  const char* negative;
  bool shown;
};
void PrintTo(const RandomizerCase& c, std::ostream* out) { *out << c.why; }

class LoadingViewRandomizers : public MatchLoadingViewTest, public ::testing::WithParamInterface<RandomizerCase> {};

TEST_P(LoadingViewRandomizers, BothRandomizersShowTheirNamesElseTheLoadingText) {
  const RandomizerCase& c = GetParam();
  Prepare("Ironwarden", false);
  // The bot match with a valid deck keeps the backend out of these cases, so the two ids are what
  // varies.
  auto info = Match(true, c.positive ? Id(c.positive) : lockstep::AssetId{}, c.negative ? Id(c.negative) : lockstep::AssetId{});
  info->PlayerDeck = FullDeck(1);
  ASSERT_NE(ShowScene(), nullptr);
  const std::string content = std::string(View) + "/Content/";
  // The title and both names appear together or not at all; a single usable randomizer isn't shown
  // on its own.
  EXPECT_EQ(driver->IsVisible(content + "RandomizerTitle"), c.shown);
  EXPECT_EQ(driver->IsVisible(content + "PositiveRandomizer"), c.shown);
  EXPECT_EQ(driver->IsVisible(content + "NegativeRandomizer"), c.shown);
  EXPECT_EQ(driver->IsVisible(content + "Loading/Text"), !c.shown);
  if (!c.shown) {
    EXPECT_EQ(driver->TextOf(content + "Loading/Text"), "Loading");
    Shot("match-loading-no-randomizers");
  }
}

// In the last case the positive id belongs to a real asset of another kind, so a valid id isn't
// enough: it must resolve to a randomizer.
INSTANTIATE_TEST_SUITE_P(Cases, LoadingViewRandomizers,
                         ::testing::Values(RandomizerCase{"a pair", "randomizers/gold-rush", "randomizers/lean-times", true},
                                           RandomizerCase{"only a positive one", "randomizers/gold-rush", nullptr, false},
                                           RandomizerCase{"only a negative one", nullptr, "randomizers/lean-times", false},
                                           RandomizerCase{"an id of no randomizer", "towers/archer", "randomizers/lean-times", false}),
                         [](const auto& info) { return std::to_string(info.index); });

// The stage is up at once; the screen still stands for the view's minimum time of real frame time
// from the start of its animation, then hides and gives its sprites back.
TEST_F(MatchLoadingViewTest, AFastStageLoadKeepsTheScreenForTheMinimumTime) {
  Prepare("Ironwarden", false);
  auto info = Match(true, {}, {});
  info->PlayerDeck = FullDeck(1);
  // Taken before the scene is loaded, so the animation starts no earlier than this. A minimum of
  // 10 seconds counted from the animation can't end less than 10 seconds after this moment.
  const double start = clock.Now();
  MatchLoadingScene* scene = ShowScene();
  ASSERT_NE(scene, nullptr);
  MatchLoadingView& view = ViewOf(*scene);
  EXPECT_DOUBLE_EQ(view.minLoadingTime, 10);
  // The archer is among the towers of FullDeck, so its sprite is held while the view shows it. The
  // count must be back at 0 once the view is hidden.
  EXPECT_GT(catalog->HoldCount("icons/cards/archer"), 0);
  EXPECT_EQ(client::LoadingScene::LoadingView(), &view) << "published once fully visible";

  // Deactivating withdraws the published view at once, although the view itself stays on screen
  // until its minimum time is over.
  scene->Deactivate();
  EXPECT_EQ(client::LoadingScene::LoadingView(), nullptr);
  while (clock.Now() - start < 9.9) Frame();
  // At 9.9 seconds the minimum isn't reached, so the scene must still be unfinished even though it
  // was told to go.
  EXPECT_FALSE(view.GetMinTimeReached());
  EXPECT_FALSE(scene->Finished());
  // Sixty frames, one second on the manual clock, cover the remaining tenth of a second and the
  // hiding.
  driver->RunUntil([scene] { return scene->Finished(); }, 60, "the scene finished");
  EXPECT_GE(clock.Now() - start, 10.0);
  EXPECT_TRUE(view.GetMinTimeReached());
  EXPECT_TRUE(view.FullyHidden());
  EXPECT_EQ(catalog->HoldCount("icons/cards/archer"), 0);
}

}  // namespace
