/*
 * Checks how simulation entities get views in the client, how those views are pooled, lingered and
 * released, and how the local player is chosen. A shared fixture builds one Entities updater under
 * a stage object, supplies view templates through a static hook, and records the application
 * signals in vectors the tests compare. Three fixtures build on it: a bare frame whose entities
 * the test edits by hand, a two-peer session, and a full local match. Changes to a frame reach the
 * views only when Entities synchronises, so tests edit first, then synchronise or step the engine,
 * then look. The hook and the local player are static state, so the fixture's destructor puts them
 * back for the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/match/Entities.h"
#include "client/match/InMatchComponents.h"
#include "client/match/Entity.h"
#include "client/shell/Signals.h"
#include "client/ui/UiHelpers.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lockstep/RunningSession.h"
#include "platform/lockstep/Transport.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/GeneratedEntityComponents.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/match/SystemSetup.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/client/match/SampleRunnerFixture.h"
#include "tests/tools/battle/SampleMatch.h"

namespace {

using client::Entities;
using client::Entity;
using client::SceneContext;
using lockstep::AssetId;
using lockstep::EntityHandle;

// A concrete scene with empty hooks, there so that Entities and single views have a scene to be
// initialised with.
class StageScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// A part of a view that notes each call it gets, and the view and scene context it reached.
template <typename Base>
class Noting : public Base {
 public:
  // Must be set before the view is initialised, because Note dereferences it without a check.
  std::vector<std::string>* log = nullptr;
  std::string tag;
  // Holds the address of the last context passed to OnUpdate, so a test can prove that its own
  // context object arrived and not a copy.
  const SceneContext* context = nullptr;
  Entity* view = nullptr;

 protected:
  void OnInitialize() override {
    // Looked up during initialisation, so the tests also prove that a part can already reach its
    // view at that moment, even from a nested child.
    view = Entity::Of(*this);
    Note("initialize");
  }
  void OnDeinitialize() override { Note("deinitialize"); }
  void OnActivate() override { Note("activate"); }
  void OnDeactivate() override { Note("deactivate"); }
  void OnUpdate(engine::EntityUpdateContext& updateContext) override {
    context = &updateContext.As<SceneContext>();
    Note("update");
  }

 private:
  void Note(const char* what) { log->push_back(tag + " " + what); }
};
using NotingPart = Noting<engine::EntityComponent>;
// An authoring wrapper is a part of the view too.
using NotingBinding = Noting<sim::authoring::EntityComponentVeyTransform>;

// Builds a prefab with one root object carrying one Entity component. In the nested braces, a list
// of string-keyed pairs becomes a JSON object, while the extra pair of braces around the component
// makes an array of one. The offset becomes an array of three numbers.
nlohmann::json ViewDocument(float delay, float moveDelay, engine::Vector3 offset) {
  return {{"root",
           {{"name", "View"},
            {"components",
             {{{"type", "Entity"},
               {"DestroyDelay", delay},
               {"DestroyMoveDelay", moveDelay},
               {"DestroyMoveOffset", {offset.x, offset.y, offset.z}}}}}}}};
}

// The stage scene's Entities in a running engine, with the application signals counted. Views are
// made from the prefabs the test adds, each under the view asset the test names it by.
class EntitiesTest : public enginetest::EngineFixture {
 protected:
  EntitiesTest() {
    client::RegisterInMatchComponents();
    // The lookup goes from asset id to prefab name to prefab, and gives nullptr for an id that
    // AddView never handed out. It captures this, so it must not outlive the fixture.
    Entities::Templates() = [this](AssetId asset) -> const engine::SceneObject* {
      const auto it = names_.find(asset.Value);
      return it == names_.end() ? nullptr : prefabs_.Find(it->second);
    };
    engine::SceneObject* stage = engine.CreateObject("Stage");
    scene_ = stage->AddComponent<StageScene>();
    entities_ = engine.CreateObject("Entities", stage)->AddComponent<Entities>();
    client::Signals::EntityCreated.Connect(client::Signal<Entity*>::Bind(this, &EntitiesTest::Created));
    client::Signals::EntityDestroyed.Connect(client::Signal<Entity*>::Bind(this, &EntitiesTest::Destroyed));
    client::Signals::LocalPlayerChanged.Connect(client::Signal<std::int32_t, EntityHandle>::Bind(this, &EntitiesTest::LocalPlayerSet));
  }
  ~EntitiesTest() override {
    // Disconnect is given a binding built from the same object and method as the one connected, so
    // no handle has to be stored. Without it the signals, which outlive the fixture, would call
    // into a destroyed object.
    client::Signals::EntityCreated.Disconnect(client::Signal<Entity*>::Bind(this, &EntitiesTest::Created));
    client::Signals::EntityDestroyed.Disconnect(client::Signal<Entity*>::Bind(this, &EntitiesTest::Destroyed));
    client::Signals::LocalPlayerChanged.Disconnect(client::Signal<std::int32_t, EntityHandle>::Bind(this, &EntitiesTest::LocalPlayerSet));
    // Drops the lambda that points at this fixture. The next two lines return the local player to
    // its unset values, which the peer test relies on when it expects -1 after a refusal.
    Entities::Templates() = nullptr;
    Entities::LocalPlayer = -1;
    Entities::LocalPlayerEntity = EntityHandle::None;
  }

  AssetId AddView(const std::string& name, float delay, float moveDelay = 0, engine::Vector3 offset = {}) {
    // Ids count up from the number of names so far: the first view is 1000, the second 1001. The
    // id is taken before the name is stored, and names are never removed, so ids do not repeat as
    // long as each comes from here.
    const AssetId asset{1000 + names_.size()};
    prefabs_.Add(name, ViewDocument(delay, moveDelay, offset));
    names_[asset.Value] = name;
    return asset;
  }
  // Engine frames of at most 1/8 s over `seconds`, each followed by the scene framework's update.
  void Elapse(double seconds) {
    // For example, 0.3 s runs frames of 0.125, 0.125 and 0.05. The small threshold stops a
    // rounding remainder from adding a nearly empty frame. Steps of 1/8 are exact in binary, so
    // sample times such as 1.875 are hit exactly.
    for (; seconds > 1e-9; seconds -= 0.125) {
      Step(std::min(seconds, 0.125));
      entities_->OnUpdate(context_);
    }
  }
  void Created(Entity* view) { createdViews_.push_back(view); }
  void Destroyed(Entity* view) { destroyedViews_.push_back(view); }
  void LocalPlayerSet(std::int32_t index, EntityHandle entity) { localPlayers_.push_back({index, entity}); }

  engine::PrefabLibrary prefabs_;
  std::map<std::uint64_t, std::string> names_;
  StageScene* scene_ = nullptr;
  Entities* entities_ = nullptr;
  SceneContext context_;
  std::vector<Entity*> createdViews_;
  std::vector<Entity*> destroyedViews_;
  std::vector<std::pair<std::int32_t, EntityHandle>> localPlayers_;
};

// A frame without systems, whose entities the test makes and destroys.
class EntitiesOnAFrameTest : public EntitiesTest {
 protected:
  // match_ is declared before frame_ because the frame is constructed from it. The base
  // constructor has already made entities_ and scene_ when the body runs.
  EntitiesOnAFrameTest() : match_(sim::RuntimeConfig{}, {}, 60), frame_(match_) { entities_->Initialize(*scene_); }
  // The entity has no view yet when this returns; the next Synchronize makes or reuses one.
  EntityHandle Spawn(AssetId view) {
    const EntityHandle entity = frame_.Entities().Create();
    frame_.Entities().AddOrGet<sim::View>(entity).ViewAsset = view;
    return entity;
  }
  // Gives nullptr when the entity has no view, since the cast keeps a null pointer null.
  Entity* ViewOf(EntityHandle entity) { return static_cast<Entity*>(entities_->FindView(entity)); }
  // Changes the frame only. The view finds out at the next Synchronize, which is where its delay
  // starts.
  void Kill(EntityHandle entity) { frame_.Entities().DestroyInstantly(entity); }

  sim::SimulationContext match_;
  sim::Frame frame_;
};

TEST_F(EntitiesOnAFrameTest, ADestroyedEntitysViewLingersForItsDelayAndSlidesOverTheTimeAfterItsMoveDelay) {
  // Samples must be in ascending time, because the test can only run the clock forward from one to
  // the next.
  struct Sample {
    double at;                   // seconds since the entity was destroyed
    std::optional<float> y;      // the view's height; none: back in its pool
  };
  struct Case {
    const char* why;
    float delay;
    float moveDelay;
    engine::Vector3 offset;
    std::vector<Sample> samples;
  } cases[] = {
      {"no delay: back in the pool in the very call", 0, 0, {0, -1, 0}, {{0, std::nullopt}}},
      {"2 / 1.5 / (0, -1, 0): still for 1.5 s, then down by 1 over the last 0.5 s",
       2,
       1.5f,
       {0, -1, 0},
       {{0, 4.0f}, {1.0, 4.0f}, {1.5, 4.0f}, {1.75, 3.5f}, {1.875, 3.25f}, {2.0, std::nullopt}}},
      {"a move delay as long as the delay: it never slides", 1, 1, {0, -1, 0}, {{0.5, 4.0f}, {0.875, 4.0f}, {1.0, std::nullopt}}},
  };
  for (const Case& c : cases) {
    // The description doubles as the prefab name. It differs per case, so each case has its own
    // asset and its own pool count.
    const AssetId asset = AddView(c.why, c.delay, c.moveDelay, c.offset);
    const EntityHandle entity = Spawn(asset);
    entities_->Synchronize(frame_);
    Entity* view = ViewOf(entity);
    ASSERT_NE(view, nullptr) << c.why;
    // A start height of 4 with x at 3 separates the slide from other movement: only y may change.
    // In the second case, at 1.75 s, (1.75 - 1.5) / (2 - 1.5) is half of the -1 offset, giving
    // 3.5; at 1.875 s it is three quarters, giving 3.25.
    view->Owner()->SetPosition({3, 4, 0});
    // The vector also holds views from earlier cases, so it is emptied to make the exact
    // comparison below hold.
    destroyedViews_.clear();

    Kill(entity);
    entities_->Synchronize(frame_);
    EXPECT_EQ(destroyedViews_, std::vector<Entity*>{view}) << c.why << ": announced when the entity goes";
    EXPECT_FALSE(view->IsBound()) << c.why;
    EXPECT_TRUE(entities_->LiveViews().empty()) << c.why << ": no longer updated";
    double elapsed = 0;
    for (const Sample& sample : c.samples) {
      // A sample at 0 runs no frame, so it sees the state Synchronize left behind. That is how the
      // case without a delay proves that pooling happens in that same call.
      if (sample.at > elapsed) Elapse(sample.at - elapsed);
      elapsed = sample.at;
      if (sample.y) {
        EXPECT_TRUE(view->Owner()->ActiveSelf()) << c.why << " at " << sample.at;
        EXPECT_EQ(entities_->PooledCount(asset), 0u) << c.why << " at " << sample.at;
        EXPECT_FLOAT_EQ(view->Owner()->Position().y, *sample.y) << c.why << " at " << sample.at;
        EXPECT_FLOAT_EQ(view->Owner()->Position().x, 3) << c.why << " at " << sample.at;
      } else {
        EXPECT_FALSE(view->Owner()->ActiveSelf()) << c.why << " at " << sample.at;
        EXPECT_EQ(entities_->PooledCount(asset), 1u) << c.why << " at " << sample.at;
        EXPECT_EQ(entities_->LingeringCount(), 0u) << c.why << " at " << sample.at;
      }
    }
    // Checked after the last sample, so the later move into the pool is shown to send no second
    // signal.
    EXPECT_EQ(destroyedViews_.size(), 1u) << c.why << ": announced once";
  }
}

TEST_F(EntitiesOnAFrameTest, ALingeringViewIsNeverReusedAndAPooledOneIsReusedLastInFirstOut) {
  const AssetId asset = AddView("Creep", 2, 1.5f, {0, -1, 0});
  const EntityHandle first = Spawn(asset);
  entities_->Synchronize(frame_);
  Entity* lingering = ViewOf(first);
  Kill(first);
  // Killed and replaced between two Synchronize calls, so the updater sees both changes at once
  // and has to tell the new entity from the old one.
  const EntityHandle second = Spawn(asset);
  entities_->Synchronize(frame_);
  Entity* fresh = ViewOf(second);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, lingering) << "the slot's new entity, while the old view lingers";
  EXPECT_EQ(entities_->InstantiatedCount(), 2);

  const EntityHandle third = Spawn(asset);
  entities_->Synchronize(frame_);
  EXPECT_NE(ViewOf(third), lingering);
  EXPECT_EQ(entities_->InstantiatedCount(), 3) << "nothing pooled yet";

  // The full delay of the first view passes, which moves it from lingering to the pool. The other
  // two views still belong to living entities.
  Elapse(2.0);
  ASSERT_EQ(entities_->PooledCount(asset), 1u);
  // The second view begins to linger in the same Synchronize in which the fourth entity needs one.
  // Only the first view is free, so the instantiated count stays at 3.
  Kill(second);
  const EntityHandle fourth = Spawn(asset);
  entities_->Synchronize(frame_);
  EXPECT_EQ(ViewOf(fourth), lingering) << "the pooled view, not the one lingering now";
  EXPECT_EQ(entities_->InstantiatedCount(), 3);
  EXPECT_EQ(createdViews_.size(), 4u) << "every view taken, made or pooled, is announced";
}

TEST_F(EntitiesOnAFrameTest, APooledViewIsInitialisedOnceAndItsPartsHearTheLifeCycleInHierarchyOrder) {
  std::vector<std::string> log;
  auto* root = engine.CreateObject("Template");
  auto* view = root->AddComponent<Entity>();
  auto* hidden = root->CreateChild("Hidden");
  // Deep is created under this inactive object, so it is inactive through its parent and still has
  // to receive every call.
  hidden->SetActive(false);
  std::vector<NotingPart*> parts;
  // The braced list is evaluated in full before the loop body runs, so Deep is created before
  // Late, and the expected order is root, deep, late.
  for (auto [object, tag] : {std::pair{root, "root"}, std::pair{hidden->CreateChild("Deep"), "deep"}}) {
    parts.push_back(object->AddComponent<NotingPart>());
    parts.back()->log = &log;
    parts.back()->tag = tag;
  }
  auto* binding = root->CreateChild("Late")->AddComponent<NotingBinding>();
  binding->log = &log;
  binding->tag = "late";
  view->Initialize(scene_);
  EXPECT_EQ(parts[0]->view, view);
  EXPECT_EQ(binding->view, view);
  EXPECT_EQ(view->OwningScene(), scene_);
  EXPECT_EQ(log, (std::vector<std::string>{"root initialize", "deep initialize", "late initialize"})) << "inactive ones included";
  // Cleared so that the second comparison covers only what follows initialisation.
  log.clear();
  view->Activate();
  SceneContext context;
  view->Update_Internal(context);
  EXPECT_EQ(parts[1]->context, &context);
  EXPECT_EQ(binding->context, &context);
  view->Deactivate();
  view->Deinitialize();
  EXPECT_EQ(log, (std::vector<std::string>{"root activate", "deep activate", "late activate", "root update", "deep update",
                                           "late update", "root deactivate", "deep deactivate", "late deactivate",
                                           "root deinitialize", "deep deinitialize", "late deinitialize"}));
  // Deinitialize also empties the view's list of parts.
  EXPECT_TRUE(view->Components().empty());
}

TEST_F(EntitiesOnAFrameTest, AViewAssetWithoutATemplateMakesNoViewAndIsReportedOnce) {
  const enginetest::LogCapture logs;
  // Ids from AddView start at 1000, so 77 has no template and the lookup gives nullptr.
  const EntityHandle entity = Spawn(AssetId{77});
  entities_->Synchronize(frame_);
  // The second pass meets the same entity still without a view; the error count of 1 shows that it
  // is not reported again.
  entities_->Synchronize(frame_);
  EXPECT_EQ(ViewOf(entity), nullptr);
  EXPECT_TRUE(createdViews_.empty());
  EXPECT_EQ(logs.Count(engine::LogType::Error, "Entities: no view template"), 1);
}

TEST_F(EntitiesOnAFrameTest, InstanceFindsTheUpdaterInactiveObjectsIncludedAndKeepsIt) {
  entities_->Owner()->SetActive(false);
  EXPECT_EQ(Entities::Instance(), entities_);
  entities_->Owner()->SetActive(true);
  EXPECT_EQ(Entities::Instance(), entities_);
  // entities_ is not used after this, neither here nor in the fixture's destructor.
  engine.Destroy(entities_->Owner());
  EXPECT_EQ(Entities::Instance(), nullptr) << "a destroyed updater is not kept";
}

// Two peers of the sample stage over an in-process link; this side plays player 1, and its session
// is listed as running. Each peer sends its own player's data.
class EntitiesOfAPeerTest : public EntitiesTest {
 protected:
  EntitiesOfAPeerTest() : peer_(battle::MatchInputs(battle::DefaultScript())) {
    // Elapse passes context_ to the updater, which takes the session's local player from it.
    context_.Session = &peer_.running;
  }
  // Advances the peers only; the views and the local player stay as they are until Elapse runs.
  void Ticks(int ticks) {
    for (int i = 0; i < ticks; ++i) peer_.Step();
  }
  // Searches the predicted frame and gives EntityHandle::None if no entity carries that player
  // index, as before the first tick.
  EntityHandle PlayerEntity(std::int32_t index) {
    EntityHandle found = EntityHandle::None;
    peer_.session.PredictedFrame().Entities().ForEach<sim::PlayerFields>([&](EntityHandle entity, const sim::PlayerFields& player) {
      if (player.PlayerRef.Index() == index) found = entity;
    });
    return found;
  }

  matchtest::PeerMatch peer_;
  // The frames' holders name a view asset the fixture's templates do not have.
  enginetest::LogCapture quiet_;
};

TEST_F(EntitiesOfAPeerTest, OnlyALocalPlayerWithAPlayerEntityBecomesTheLocalPlayer) {
  entities_->Initialize(*scene_);
  EXPECT_FALSE(entities_->SetLocalPlayer(1)) << "no Player entity before the first tick";
  Ticks(5);
  ASSERT_TRUE(PlayerEntity(0).IsValid()) << "the other peer's data came";
  ASSERT_TRUE(PlayerEntity(1).IsValid());
  struct Refused {
    const char* why;
    // Index 0 has a Player entity but belongs to the other peer, 2 is beyond the two players, and
    // -1 is the value that means unset.
    std::int32_t index;
  } refused[] = {{"the other peer's player", 0}, {"no player of the match", 2}, {"no index", -1}};
  for (const Refused& r : refused) {
    EXPECT_FALSE(entities_->SetLocalPlayer(r.index)) << r.why;
    EXPECT_EQ(Entities::LocalPlayer, -1) << r.why;
  }
  EXPECT_TRUE(localPlayers_.empty()) << "a refusal emits nothing";

  // The scene framework's update takes the session's local player.
  Elapse(1.0 / 60);
  EXPECT_EQ(Entities::LocalPlayer, 1);
  EXPECT_EQ(Entities::LocalPlayerEntity, PlayerEntity(1));
  EXPECT_EQ(localPlayers_, (std::vector<std::pair<std::int32_t, EntityHandle>>{{1, PlayerEntity(1)}}));
  EXPECT_EQ(client::MatchLocalPlayer::LocalPlayer(), 1) << "the board is mirrored for player 1";
  Elapse(1.0 / 60);
  EXPECT_EQ(localPlayers_.size(), 1u) << "set once";

  // The two statics reset to different values: Entities goes back to -1 for no player, while the
  // mirroring falls back to player 0.
  entities_->Deinitialize();
  EXPECT_EQ(Entities::LocalPlayer, -1) << "after the stage scene ends";
  EXPECT_EQ(Entities::LocalPlayerEntity, EntityHandle::None);
  EXPECT_EQ(client::MatchLocalPlayer::LocalPlayer(), 0) << "shown unmirrored until the next match";
}

// The sample match played locally to its end: every entity with a view asset has its view, made
// from the content's view templates, and nothing else has one.
class EntitiesOfTheSampleMatchTest : public EntitiesTest {
 protected:
  // The members are built in declaration order and depend on each other: the match reads the
  // setup, the game holds the match and the map, and the session runs the game. Reordering the
  // declarations would use objects before they exist.
  EntitiesOfTheSampleMatchTest()
      : setup_(battle::testing::Sample()),
        inputs_(battle::testing::SampleTowersScript()),
        match_(setup_.Config, sim::SystemSetup::CreateSystems(), 60, &battle::testing::Content()),
        game_(match_, *setup_.Map),
        session_(battle::RunnerSession::Local(game_, lockstep::SessionConfig{60, 2, 0, 64})) {
    const std::filesystem::path views = std::filesystem::path(BATTLE_CONTENT_DIR) / "prefabs" / "views";
    for (const auto& file : std::filesystem::directory_iterator(views)) {
      // Each file is registered under "views/" plus its name without the extension.
      prefabs_.AddFile("views/" + file.path().stem().string(), file.path());
    }
    // Replaces the lookup by name that the base fixture installed; the base destructor clears this
    // one as well.
    Entities::Templates() = Entities::TemplatesFrom(battle::testing::Content(), prefabs_);
  }
  // One tick, then one engine frame, whose late update synchronises the views.
  void Tick() {
    const std::int32_t tick = session_.PredictedTick() + 1;
    // Both players' inputs are fed for the coming tick before the session steps to it.
    for (std::int32_t player = 0; player < 2; ++player) inputs_.Feed(session_, tick, player);
    session_.Step();
    Step();
  }
  const sim::Frame& Frame() const { return session_.PredictedFrame(); }

  battle::StageSetup setup_;
  battle::MatchInputs inputs_;
  sim::SimulationContext match_;
  battle::RunnerGame game_;
  battle::RunnerSession session_;
};

TEST_F(EntitiesOfTheSampleMatchTest, EveryEntityWithAViewAssetHasItsPooledViewAndAPlacedHolderViewFollowsItsHolder) {
  // The sample map's Holder0 (slot 9), shown by a view placed in the stage scene.
  engine::SceneObject* placed = engine.CreateObject("Holder0View", scene_->Owner());
  // Starts inactive so that the later check on ActiveSelf proves the updater switched it on.
  placed->SetActive(false);
  Entity* holderView = placed->AddComponent<Entity>();
  // Slots count from 1 and entity indices from 0, so slot 9 is the entity {8, 1} looked up after
  // the loop.
  holderView->MapSlot = 9;
  entities_->Initialize(*scene_);
  // Lists the session as running, which is how the engine frame in Tick finds a frame to show.
  lockstep::RunningSessionOf<battle::RunnerGame> running(session_);

  std::size_t mostLive = 0;
  std::map<std::uint64_t, int> assetsSeen;
  for (int tick = 1; tick <= 5100; ++tick) {
    Tick();
    // Of the 5100 ticks, every 60th is checked, which makes 85 checks.
    if (tick % 60 != 0) continue;
    std::size_t withView = 0;
    Frame().Entities().ForEach<sim::View>([&](EntityHandle entity, const sim::View& view) {
      ++withView;
      const auto* shown = static_cast<const Entity*>(entities_->FindView(entity));
      // A failed ASSERT inside the lambda returns from the lambda only, so the walk goes on with
      // the next entity. The count is raised before it, so the totals below stay right.
      ASSERT_NE(shown, nullptr) << "tick " << tick << ", entity " << entity.Index;
      EXPECT_EQ(shown->ViewAsset(), view.ViewAsset) << "tick " << tick;
      EXPECT_TRUE(shown->Owner()->ActiveSelf()) << "tick " << tick;
      ++assetsSeen[view.ViewAsset.Value];
    });
    // The holder view is the extra one: it is bound through its map slot, and its entity is not
    // among those counted by view asset.
    EXPECT_EQ(entities_->LiveViews().size(), withView + 1) << "tick " << tick << ": the views and the placed holder view";
    // A lingering view has already been announced as destroyed, so the difference counts bound
    // views only.
    EXPECT_EQ(createdViews_.size() - destroyedViews_.size(), withView + 1) << "tick " << tick;
    mostLive = std::max(mostLive, withView);
  }
  EXPECT_EQ(entities_->FindView(EntityHandle{8, 1}), holderView);
  EXPECT_TRUE(placed->ActiveSelf());
  EXPECT_EQ(createdViews_.front(), holderView) << "the map is there from the first frame";
  EXPECT_GE(assetsSeen.size(), 3u) << "creeps, towers, soldiers, projectiles or effects";
  EXPECT_GT(destroyedViews_.size(), 10u) << "creeps died or escaped";
  // One is subtracted for the placed view, which is announced but never instantiated. Without
  // reuse, each remaining announcement would need its own instance and both sides would be equal.
  EXPECT_LT(entities_->InstantiatedCount(), static_cast<std::int32_t>(createdViews_.size()) - 1) << "pooled views were reused";
  EXPECT_GT(mostLive, 5u);

  // The session ends: the views stay as they were.
  running.Shutdown();
  const std::size_t live = entities_->LiveViews().size();
  // An engine frame with no running session must neither release nor add a view.
  Step();
  EXPECT_EQ(entities_->LiveViews().size(), live);
}

}  // namespace
