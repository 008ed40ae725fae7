#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/backend/AppPreferences.h"
#include "client/backend/CardsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/WebRequests.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/GameplayInfo.h"
#include "client/session/Log.h"
#include "client/session/Match.h"
#include "client/session/MatchManager.h"
#include "client/session/MatchmakingConstants.h"
#include "client/session/MatchmakingSettings.h"
#include "client/session/Matchmaking.h"
#include "client/session/Network.h"
#include "client/session/RoomConfiguration.h"
#include "client/session/StagesManager.h"
#include "client/shell/Scene.h"
#include "platform/realtime/RealtimeClient.h"
#include "services/rooms/RoomServer.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/backend/SessionFixture.h"

namespace session_tests {
namespace {

using client::GameplayInfo;
using client::MatchManager;
using Keys = client::MatchmakingConstants;
using lockstep::AssetId;
using sim::authoring::AssetIdOfName;

const sim::authoring::ContentLoadResult& Content() {
  static const auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  return content;
}

realtime::Value IdValue(AssetId id) { return realtime::Value(static_cast<std::int64_t>(id.Value)); }

class MenuScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

class Registry final : public client::IServiceProvider {
 public:
  std::vector<client::IService*> services;

 protected:
  [[nodiscard]] std::size_t ServiceCount() const override { return services.size(); }
  [[nodiscard]] client::IService* ServiceAt(std::size_t index) const override { return services[index]; }
};

// The other client of the room, scripted on a bare realtime client: it creates a room of the
// layer from a request or joins the one this client made, writes its half of the room's
// properties as `ownHalf` says, and, as the master, starts the match with `startBytes`.
struct Opponent final : realtime::ClientListener {
  explicit Opponent(std::string id) : userId(std::move(id)) {
    client.AuthValues.UserId = userId;
    client.AddCallbackTarget(this);
  }
  ~Opponent() override { client.Disconnect(); }

  std::string userId;
  realtime::Client client;
  // Its own configuration: the room's "MatchData" when it creates the room.
  sim::RuntimeConfig config;
  sim::AssetRefTerrainSettings terrain{};
  // Its half of the properties, written on joining; by default what an honest client writes.
  std::function<realtime::Properties(bool master)> ownHalf;
  // The "MatchConfig" it starts with as the master; by default its configuration folded with the room.
  std::function<realtime::Value()> startBytes;
  bool joined = false;
  bool started = false;

  [[nodiscard]] const realtime::Room* Room() const { return client.CurrentRoom(); }
  [[nodiscard]] bool Master() const { return client.LocalPlayer() != nullptr && client.LocalPlayer()->IsMasterClient; }

  realtime::Properties HonestHalf(bool master) const {
    realtime::Properties half;
    if (master) {
      half[Keys::PROP_MAP_GUID] = IdValue(config.Map);
      half[Keys::MASTER_USER_ID] = userId;
      if (config.StageNegativeRandomizerId.IsValid()) half[Keys::PROP_STAGE_RND_NEGATIVE] = IdValue(config.StageNegativeRandomizerId);
      if (config.StagePositiveRandomizerId.IsValid()) half[Keys::PROP_STAGE_RND_POSITIVE] = IdValue(config.StagePositiveRandomizerId);
    } else {
      half[Keys::NON_MASTER_USER_ID] = userId;
    }
    if (terrain.IsValid()) half[Keys::PROP_TERRAIN] = IdValue(terrain.Id);
    return half;
  }
  realtime::Value HonestStart() const {
    sim::RuntimeConfig folded = config;
    client::RoomConfiguration::Fold(Room()->CustomProperties, terrain, folded);
    return realtime::Value(sim::RuntimeConfig::ToByteArray(folded));
  }

  void OnJoinedRoom() override {
    joined = true;
    const bool master = Master();
    const realtime::Properties half = ownHalf ? ownHalf(master) : HonestHalf(master);
    if (!half.empty()) client.SetRoomProperties(half);
  }

  // Once a frame: pumps the client and, as the master of a full room, starts the match once.
  void Step() {
    client.Service();
    const realtime::Room* room = Room();
    if (room == nullptr || started || !Master() || room->PlayerCount() < 2) return;
    started = true;
    client.SetRoomProperties({{Services::MatchKeys::Timeout, 0},
                              {Services::MatchKeys::MatchConfig, startBytes ? startBytes() : HonestStart()},
                              {Services::MatchKeys::MatchStarted, true},
                              {Services::MatchKeys::MatchReady, true}},
                             {{"SkipCAS", nullptr}});
  }

  // The room's final configuration bytes; empty before the start.
  [[nodiscard]] realtime::Bytes FinalBytes() const {
    const realtime::Room* room = Room();
    const realtime::Value* value = room != nullptr ? realtime::Find(room->CustomProperties, Services::MatchKeys::MatchConfig) : nullptr;
    return value != nullptr && value->IsBytes() ? value->AsBytes() : realtime::Bytes{};
  }
};

// One client (the match manager with the network and matchmaking over a room server in process,
// the stages of the authored content) signed in on the in-process backend in arena-2, on a manual
// clock, against a scripted opponent with a backend account of its own.
class MatchStartTest : public backend_tests::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(Content().Ok());
    client::SimulationAssets::Set(&Content().Assets);
    rooms::ServerOptions options;
    rooms_ = std::make_unique<rooms::RoomServer>(options);
    roomsPort = rooms_->StartThread(0);
    ASSERT_GT(roomsPort, 0);
    Services::Network::ServerAddressOverride() = "127.0.0.1:" + std::to_string(roomsPort);

    // This client signs in as the application does; the opponent has an account of its own.
    ASSERT_EQ(SignedIn(), backend::ResultType::Success);
    myId = backend::DataManagerBase::GetUserData()->_id.value_or("");
    ASSERT_FALSE(myId.empty());
    theirId = SignUp("them-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())).UserId;
    // A new account's win rate 0 forces the bot; arena-2 matches players in rooms.
    for (const auto& [member, value] :
         {std::pair<const char*, nlohmann::json>{"winRate", 50}, {"currentArena", "arena-2"}, {"trophies", 150}}) {
      ASSERT_TRUE(server->SetUserMember(myId, member, value));
    }
    backend::UserData user = *backend::DataManagerBase::GetUserData();
    user.winRate = 50;
    user.currentArena = "arena-2";
    user.trophies = 150;
    backend::DataManagerBase::SetUserData(user, user.token);
    ASSERT_EQ(backend_tests::Await(backend::TrophyRoadDataManager::Instance()->GetArenaTrophyRoadAsync())->GetStatus(),
              backend::ResultType::Success);
    ASSERT_EQ(backend_tests::Await(backend::SettingsDataManager::Instance()->GetAdminSettingsAsync())->GetStatus(),
              backend::ResultType::Success);
    client::MatchmakingSettings::Instance() = client::MatchmakingSettings{};
    backend::AppPreferences::SetString(Services::Network::UserIdPreference, myId);

    log.OutputToEngineLog = false;
    log.SaveMessages = true;
    engine::SceneObject* object = world->CreateObject("Services");
    network = object->AddComponent<Services::Network>();
    network->NotifyUserDisconnect = [](bool) {};
    matchmaking = object->AddComponent<Services::Matchmaking>();
    stages = object->AddComponent<client::StagesManager>();
    matches = object->AddComponent<MatchManager>();
    registry.services = {&log, network, matchmaking, stages, matches};
    stages->arenasRef = std::string(BATTLE_CONTENT_DIR) + "/settings/Arenas.asset";
    stages->allMapsRef = std::string(BATTLE_CONTENT_DIR) + "/settings/MapAssetList.asset";
    stages->gameplaySettings.Id = AssetIdOfName("settings/gameplay");
    for (client::IService* service : registry.services) service->Initialize(registry);
    stages->Init();
    ASSERT_TRUE(stages->InitCompleted());
    backend::ShellHooks::Get().currentScene = [this]() -> client::Scene* { return scene; };
    NewMenuScene();
  }
  // A menu scene for the next request; the match manager leaves it for the stage.
  void NewMenuScene() {
    scene = world->CreateObject("Menu")->AddComponent<MenuScene>();
    world->Routines().Start(scene, scene->Initialize());
    for (int frame = 0; frame < 10 && scene->State() != client::Scene::EState::Initialized; ++frame) world->RunFrame();
    scene->Activate();
    ASSERT_TRUE(scene->Active());
    GameplayInfo::Current().reset();
  }
  void TearDown() override {
    opponent.reset();
    for (auto it = registry.services.rbegin(); it != registry.services.rend(); ++it) (*it)->Deinitialize();
    if (world) world->RunFrame();
    if (rooms_) rooms_->Stop();
    Services::Network::ServerAddressOverride().clear();
    GameplayInfo::Current().reset();
    client::SimulationAssets::Set(nullptr);
    SessionTest::TearDown();
  }

  // One frame `seconds` later: the engine, the network and matchmaking, the opponent.
  void Frame(double seconds) {
    clock.Advance(seconds);
    backend::WebRequests::Poll();
    world->RunFrame();
    network->Tick();
    matchmaking->Tick();
    if (opponent) opponent->Step();
  }
  // Frames of `step` until `done`, for at most `seconds` of manual time and 10 s of wall time
  // (sockets and the backend answer meanwhile).
  bool RunUntil(const std::function<bool()>& done, double seconds = 5, double step = 0.02) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (double passed = 0; !done(); passed += step) {
      if (passed > seconds || std::chrono::steady_clock::now() > until) return false;
      Frame(step);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool SceneChanged() const { return !scene->NextStage().empty(); }

  Opponent& MakeOpponent() {
    opponent = std::make_unique<Opponent>(theirId);
    EXPECT_TRUE(opponent->client.ConnectUsingSettings(
        realtime::MakeAppSettings(realtime::RealtimeSettings::Default(), Services::Network::ServerAddressOverride())));
    EXPECT_TRUE(RunUntil([&] { return opponent->client.Server() == realtime::ServerKind::Master && opponent->client.IsConnectedAndReady(); }));
    return *opponent;
  }
  // The request this client runs (pending or current).
  std::shared_ptr<Services::MatchRequest> OwnRequest() const {
    const auto& match = matchmaking->CurrentMatch() ? matchmaking->CurrentMatch() : matchmaking->PendingMatch();
    return match ? match->Request : nullptr;
  }
  // The opponent joins the room this client made, in its lobby, with a filter that matches it.
  void OpponentJoinsOwnRoom() {
    ASSERT_TRUE(RunUntil([&] { return matchmaking->CurrentMatch() && matchmaking->CurrentMatch()->IsInRoom(); }));
    const auto request = OwnRequest();
    realtime::JoinRandomRoomParams join;
    join.ExpectedCustomRoomProperties = Services::Matchmaking::ExpectedRoomPropertiesOf(*request);
    join.Lobby = request->TypedLobby;
    join.SqlLobbyFilter = "TRUE";
    ASSERT_TRUE(opponent->client.OpJoinRandomRoom(join));
  }
  // The opponent creates a room this client's request finds: this client's own lobby properties
  // with the opponent's id, and the opponent's configuration as the room's creator data.
  void OpponentCreatesRoom() {
    auto request = std::make_shared<Services::MatchRequest>(*OwnRequest());
    request->RoomProperties[Keys::FILTERING_PROP_USER_ID] = opponent->userId;
    request->Config = std::make_shared<Services::MatchConfig>(std::make_shared<sim::RuntimeConfig>(opponent->config));
    realtime::EnterRoomParams create;
    create.RoomName = "room-of-" + opponent->userId;
    create.RoomOptions = Services::Matchmaking::CreateOptionsOf(*request, opponent->userId);
    create.Lobby = request->TypedLobby;
    ASSERT_TRUE(opponent->client.OpCreateRoom(create));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!opponent->joined && std::chrono::steady_clock::now() < until) opponent->client.Service();
    ASSERT_TRUE(opponent->joined);
  }

  // The opponent's own draw: another seed, no terrain, the other mercenary flag and randomizers.
  void OpponentDrawsItsOwn(AssetId map) {
    opponent->config.Seed = 424242;
    opponent->config.Map = map;
    opponent->config.GameplaySettings = stages->GetAssetRefGameplaySettings();
    opponent->config.MercenaryPowersDisabled = !Own().MercenaryPowersDisabled;
    opponent->config.StageNegativeRandomizerId = AssetIdOfName("randomizers/gold-rush");
    opponent->config.StagePositiveRandomizerId = AssetIdOfName("randomizers/quick-spells");
  }

  static const sim::RuntimeConfig& Own() { return *GameplayInfo::Current()->StartParams.RuntimeConfig; }
  static realtime::Bytes OwnBytes() { return sim::RuntimeConfig::ToByteArray(Own()); }
  const client::Stage* StageOfMap(AssetId map) const { return stages->AllMaps->GetStage(map); }
  bool ErrorReported(const std::string& part) const {
    for (const auto& line : analytics.lines) {
      if (line.rfind("error:", 0) == 0 && line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::unique_ptr<rooms::RoomServer> rooms_;
  int roomsPort = 0;
  std::string myId, theirId;
  Services::Log log;
  Registry registry;
  Services::Network* network = nullptr;
  Services::Matchmaking* matchmaking = nullptr;
  client::StagesManager* stages = nullptr;
  MatchManager* matches = nullptr;
  MenuScene* scene = nullptr;
  std::unique_ptr<Opponent> opponent;
};

// Both clients end on the same configuration bytes and stage, whoever is the master, even though
// the opponent drew another seed, terrain, mercenary flag and randomizers for itself.
TEST_F(MatchStartTest, PlayerMatchesMeetInTheLobbyAndBothSidesPlayTheMastersConfiguration) {
  for (const bool opponentIsMaster : {false, true}) {
    SCOPED_TRACE(opponentIsMaster ? "the opponent made the room" : "this client made the room");
    int startedCalls = 0;
    NewMenuScene();
    MakeOpponent();
    matches->StartMatch(matches->GetDefaultPlayerDeck(), [&](Services::Match* match) { startedCalls += match != nullptr; }, [] {});
    ASSERT_NE(OwnRequest(), nullptr) << "a room request, not the forced bot";
    const sim::RuntimeConfig ownDraw = Own();
    OpponentDrawsItsOwn(AssetIdOfName("stages/onslaught/map"));
    if (opponentIsMaster) OpponentCreatesRoom();
    else OpponentJoinsOwnRoom();

    ASSERT_TRUE(RunUntil([&] { return SceneChanged(); }, 20)) << "the room match starts and the stage scene follows";
    EXPECT_EQ(startedCalls, 1);
    const realtime::Bytes final = opponent->FinalBytes();
    ASSERT_FALSE(final.empty());
    EXPECT_EQ(OwnBytes(), final) << "byte-identical configurations";
    EXPECT_FALSE(Own().PlayVersusBot);
    const client::Stage* stage = StageOfMap(Own().Map);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(scene->NextStage(), stage->sceneName);
    EXPECT_EQ(GameplayInfo::Current()->MatchId, opponent->Room()->Name);
    EXPECT_EQ(matches->PreBattleOpponentId(), theirId);
    if (opponentIsMaster) {
      EXPECT_EQ(Own().Seed, 424242);
      EXPECT_EQ(Own().Map, AssetIdOfName("stages/onslaught/map"));
      EXPECT_FALSE(Own().TerrainSettings.IsValid()) << "the master's terrain, not this client's arena's";
      EXPECT_NE(Own().MercenaryPowersDisabled, ownDraw.MercenaryPowersDisabled);
      EXPECT_EQ(Own().StagePositiveRandomizerId, AssetIdOfName("randomizers/quick-spells"));
    } else {
      EXPECT_EQ(Own().Seed, ownDraw.Seed);
      EXPECT_EQ(Own().MercenaryPowersDisabled, ownDraw.MercenaryPowersDisabled);
    }
    matchmaking->Leave();
    opponent.reset();
    RunUntil([&] { return !matchmaking->IsActive(); });
  }
}

TEST_F(MatchStartTest, ALoneRequestBecomesABotMatchAfterTheBotTimeout) {
  matches->StartMatch(matches->GetDefaultPlayerDeck(), [](Services::Match*) {}, [] {});
  ASSERT_NE(OwnRequest(), nullptr);
  const int timeout = client::MatchmakingSettings::Instance().botTimeout;
  ASSERT_TRUE(RunUntil([&] { return matchmaking->CurrentMatch() && matchmaking->CurrentMatch()->IsInRoom(); }));
  RunUntil([&] { return SceneChanged(); }, timeout - 1.5, 0.05);
  EXPECT_FALSE(SceneChanged()) << "still waiting before the time-out";
  ASSERT_TRUE(RunUntil([&] { return SceneChanged(); }, 4, 0.05));
  EXPECT_TRUE(Own().PlayVersusBot);
  EXPECT_NE(StageOfMap(Own().Map), nullptr);
}

TEST_F(MatchStartTest, AnEventMatchWithAFixedStagePlaysThatStage) {
  const client::Stage* fixed = stages->AllMaps->GetStage(AssetIdOfName("stages/onslaught/map"));
  ASSERT_NE(fixed, nullptr);
  client::GameMatchSetting setting;
  setting.playerDeck = matches->GetDefaultPlayerDeck();
  setting.eventType = sim::EInGameEvent::ONSLAUGHT;
  setting.creepLevel = 1;
  setting.stage = fixed;
  setting.eventId = "event-onslaught";
  MakeOpponent();
  matches->StartMatchEventOnline(setting);
  ASSERT_NE(OwnRequest(), nullptr);
  OpponentJoinsOwnRoom();
  ASSERT_TRUE(RunUntil([&] { return SceneChanged(); }, 20));
  const realtime::Value* map = realtime::Find(opponent->Room()->CustomProperties, Keys::PROP_MAP_GUID);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(*map, IdValue(fixed->map)) << "the fixed stage, never a random one";
  EXPECT_EQ(Own().Map, fixed->map);
  EXPECT_EQ(Own().InGameEventType, static_cast<std::uint8_t>(sim::EInGameEvent::ONSLAUGHT));
  EXPECT_EQ(scene->NextStage(), fixed->sceneName);
  EXPECT_EQ(OwnBytes(), opponent->FinalBytes());
  EXPECT_FALSE(Own().PlayVersusBot);
}

// A master that writes a configuration this client cannot play ends the request as a time-out:
// the bot match follows, an analytics error is reported and nothing is thrown.
TEST_F(MatchStartTest, AHostileMastersConfigurationEndsInTheBotMatch) {
  struct Row {
    const char* name;
    std::function<void(Opponent&)> turn;
  };
  const Row rows[] = {
      {"a bot flag",
       [](Opponent& o) {
         o.startBytes = [&o] {
           sim::RuntimeConfig config = o.config;
           config.PlayVersusBot = true;
           client::RoomConfiguration::Fold(o.Room()->CustomProperties, {}, config);
           return realtime::Value(sim::RuntimeConfig::ToByteArray(config));
         };
       }},
      {"an unknown map",
       [](Opponent& o) {
         o.config.Map = AssetId{0x0bad0bad0bad0badull};
       }},
      {"truncated configuration bytes",
       [](Opponent& o) {
         o.startBytes = [&o] {
           realtime::Bytes bytes = sim::RuntimeConfig::ToByteArray(o.config);
           bytes.resize(bytes.size() / 2);
           return realtime::Value(bytes);
         };
       }},
      {"a stage key that is not the configuration's map",
       [](Opponent& o) {
         o.ownHalf = [&o](bool master) {
           realtime::Properties half = o.HonestHalf(master);
           half[Keys::PROP_MAP_GUID] = IdValue(AssetIdOfName("stages/sample/map"));
           return half;
         };
         o.startBytes = [&o] { return realtime::Value(sim::RuntimeConfig::ToByteArray(o.config)); };
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewMenuScene();
    analytics.lines.clear();
    int startedCalls = 0;
    int timedOutCalls = 0;
    MakeOpponent();
    matches->StartMatch(matches->GetDefaultPlayerDeck(), [&](Services::Match*) { ++startedCalls; }, [&] { ++timedOutCalls; });
    ASSERT_NE(OwnRequest(), nullptr);
    OpponentDrawsItsOwn(AssetIdOfName("stages/onslaught/map"));
    row.turn(*opponent);
    OpponentCreatesRoom();
    ASSERT_NO_THROW(ASSERT_TRUE(RunUntil([&] { return SceneChanged(); }, 20)));
    EXPECT_TRUE(Own().PlayVersusBot) << "the bot match";
    EXPECT_NE(StageOfMap(Own().Map), nullptr);
    EXPECT_EQ(scene->NextStage(), StageOfMap(Own().Map)->sceneName);
    EXPECT_EQ(startedCalls, 0);
    EXPECT_EQ(timedOutCalls, 1);
    EXPECT_TRUE(ErrorReported("refused"));
    EXPECT_FALSE(matchmaking->IsActive()) << "the room was left";
    opponent.reset();
  }
}

// An opponent id that is not a plain id is not used: the pre-battle call goes without it.
TEST_F(MatchStartTest, AnOpponentIdWithMarkupOrTwoHundredCharactersIsRefused) {
  for (const std::string& hostile : {std::string("<img src=x onerror=alert(1)>"), std::string(200, 'a')}) {
    SCOPED_TRACE(hostile);
    NewMenuScene();
    analytics.lines.clear();
    MakeOpponent();
    opponent->ownHalf = [&](bool master) {
      realtime::Properties half = opponent->HonestHalf(master);
      half[Keys::NON_MASTER_USER_ID] = hostile;
      return half;
    };
    matches->StartMatch(matches->GetDefaultPlayerDeck(), [](Services::Match*) {}, [] {});
    ASSERT_NE(OwnRequest(), nullptr);
    OpponentJoinsOwnRoom();
    ASSERT_TRUE(RunUntil([&] { return SceneChanged(); }, 40));
    EXPECT_FALSE(Own().PlayVersusBot) << "the room match itself goes on";
    EXPECT_EQ(matches->PreBattleOpponentId(), "");
    EXPECT_TRUE(ErrorReported("Match loading: invalid opponentID"));
    EXPECT_TRUE(ErrorReported("Match loading: empty opponentID"));
    matchmaking->Leave();
    opponent.reset();
    RunUntil([&] { return !matchmaking->IsActive(); });
  }
}

// The master of a debug room draws a stage that is not a tutorial; a list of tutorials only has
// none, and the draw stops after one pass over it.
TEST_F(MatchStartTest, ADebugRoomsMasterDrawsAStageThatIsNotATutorial) {
  const auto stageList = [](std::vector<std::string> scenes) {
    auto list = std::make_shared<client::MapAssetList>();
    std::uint64_t id = 0x7e57000000000001ull;
    for (auto& scene : scenes) {
      client::Stage stage;
      stage.id = scene;
      stage.map = AssetId{id++};
      stage.sceneName = scene;
      list->stages.push_back(stage);
    }
    return list;
  };
  struct Row {
    const char* name;
    std::shared_ptr<client::MapAssetList> list;
    std::optional<AssetId> drawn;
  };
  const Row rows[] = {
      {"one stage beside tutorials", stageList({"tutorial", "Stage_Tutorial_2", "sample", "TUTORIAL_end"}), AssetId{0x7e57000000000003ull}},
      {"tutorials only", stageList({"tutorial", "Tutorial_2"}), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    analytics.lines.clear();
    for (int draw = 0; draw < 3; ++draw) {
      matches->StartDebugMatchOnline(nullptr, matches->GetDefaultPlayerDeck(), [](Services::Match*) {}, row.list, "");
      ASSERT_TRUE(RunUntil([&] {
        const auto& match = matchmaking->CurrentMatch();
        return match && match->IsInRoom() && realtime::Has(match->Room()->CustomProperties, Keys::MASTER_USER_ID);
      }));
      const realtime::Properties& room = matchmaking->CurrentMatch()->Room()->CustomProperties;
      EXPECT_EQ(realtime::Find(room, Keys::MASTER_USER_ID)->AsText(), myId);
      if (row.drawn) {
        ASSERT_TRUE(realtime::Has(room, Keys::PROP_MAP_GUID));
        EXPECT_EQ(realtime::Find(room, Keys::PROP_MAP_GUID)->AsInt64(), static_cast<std::int64_t>(row.drawn->Value));
      } else {
        EXPECT_FALSE(realtime::Has(room, Keys::PROP_MAP_GUID));
        EXPECT_TRUE(ErrorReported("no stage that is not a tutorial"));
      }
      matches->CancelMatch();
      RunUntil([&] { return !matchmaking->IsActive(); });
    }
  }
}

// The opponent's id may come after this client's start: the pre-battle wait picks it up at the
// next half-second step.
TEST_F(MatchStartTest, AnOpponentIdThatArrivesLateIsPickedUpByThePreBattleWait) {
  MakeOpponent();
  opponent->ownHalf = [](bool) { return realtime::Properties{}; };
  matches->StartMatch(matches->GetDefaultPlayerDeck(), [](Services::Match*) {}, [] {});
  ASSERT_NE(OwnRequest(), nullptr);
  OpponentJoinsOwnRoom();
  ASSERT_TRUE(RunUntil([&] { return matchmaking->CurrentMatch() && matchmaking->CurrentMatch()->HasStarted; }, 10));
  RunUntil([&] { return SceneChanged(); }, 3);
  EXPECT_FALSE(SceneChanged()) << "the pre-battle routine waits for the id";
  ASSERT_TRUE(opponent->client.SetRoomProperties({{Keys::NON_MASTER_USER_ID, theirId}}));
  ASSERT_TRUE(RunUntil([&] { return SceneChanged(); }, 20));
  EXPECT_EQ(matches->PreBattleOpponentId(), theirId);
  EXPECT_FALSE(ErrorReported("opponentID"));
}

}  // namespace
}  // namespace session_tests
