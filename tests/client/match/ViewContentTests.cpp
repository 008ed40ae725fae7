/*
 * Checks the content's view data against the code that reads it: clips and sequences named by
 * prefabs and stage documents, names and HUD data behind the look table, holders placed in stages,
 * and where views stand during a played match. The first three tests read files and the asset
 * database without playing anything. The last one runs on a fixture that steps a local session and
 * then lets the views follow it. That fixture fills the global look table, the global template
 * source and the local player, and its destructor resets them so later tests start clean.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "client/match/Entities.h"
#include "client/match/EntityBindings.h"
#include "client/match/InMatchComponents.h"
#include "client/match/ViewLooks.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/lockstep/RunningSession.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/match/SystemSetup.h"
#include "tests/platform/engine/EngineFixture.h"
#include "tests/tools/battle/SampleMatch.h"

namespace {

using lockstep::EntityHandle;
namespace fs = std::filesystem;

// A directory on disk, taken from a macro the build must define. It is not
// battle::testing::Content(), which returns the loaded asset database; the tests below use both.
const fs::path Content = BATTLE_CONTENT_DIR;

// Implements the two scene hooks with empty bodies, so a scene object can carry it and
// Entities::Initialize has a scene to work with, with no setup of its own.
class StageScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

TEST(ViewContent, TheLookTableNamesAClipForEverySequenceThePrefabsAndStageHoldersPlay) {
  client::ViewLooks looks;
  looks.Load(engine::ReadJsonFile(Content / "settings/ViewLooks.asset"));
  // Every clip player in the view prefabs and in the stage documents' placed holder views.
  std::vector<nlohmann::json> players;
  // The lambda receives itself as a parameter because it cannot name itself in its own
  // initialiser. The explicit void return type is required too: a deduced one would not be known
  // yet at the recursive call.
  const auto collect = [&](const nlohmann::json& node, const auto& self) -> void {
    if (node.is_object()) {
      // An object without a "type" key reads as "" and is passed over. A match is copied, since
      // the document is a temporary that ends with the call, and the walk still goes on into its
      // children.
      if (node.value("type", "") == "VectorAnimationPlayer") players.push_back(node);
      for (const auto& [key, value] : node.items()) self(value, self);
    } else if (node.is_array()) {
      for (const auto& value : node) self(value, self);
    }
  };
  for (const auto& file : fs::directory_iterator(Content / "prefabs/views")) collect(engine::ReadJsonFile(file.path()), collect);
  for (const auto& file : fs::directory_iterator(Content / "scenes/app/stages")) collect(engine::ReadJsonFile(file.path()), collect);
  // Keeps the loop below from passing on an empty list, for instance if the folders held no clip
  // players.
  ASSERT_GE(players.size(), 8u);
  for (const auto& player : players) {
    const client::SwfClipAsset* clip = looks.Clip(player["clip"].get<std::string>());
    ASSERT_NE(clip, nullptr) << player.dump();
    EXPECT_NE(clip->Find(player["sequence"].get<std::string>()), nullptr) << player.dump();
    // The document keeps its own copy of the clip's sequence frames, compared here as a whole. A
    // change to a clip in the look table therefore has to be carried into the documents that play
    // it.
    EXPECT_EQ(player["sequences"], clip->SequenceFrames()) << player.dump();
  }
}

// Reports name the content's stages, and every wave modifier has HUD data the picker and the
// reports show: the English table holds its name.
TEST(ViewContent, TheLookTableNamesEveryStageAndGivesEveryWaveModifierANamedHudData) {
  client::ViewLooks looks;
  looks.Load(engine::ReadJsonFile(Content / "settings/ViewLooks.asset"));
  const lockstep::AssetDatabase& assets = battle::testing::Content();
  sim::authoring::EngineAssetDatabase wrappers(assets);
  // Has to come before the walk below, which reads stage names and HUD data through these
  // wrappers.
  looks.Apply(wrappers, assets);
  // A file that cannot be opened yields an empty string, so the failure shows up at the name
  // search further down and not here.
  const std::string english = [] {
    std::ifstream in(Content / "localization/strings-en_US.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  int stages = 0, modifiers = 0;
  // An ASSERT inside this lambda leaves only the call for the current asset; the walk goes on with
  // the next. The counters rise before the asserts, so a failing asset is still counted.
  assets.ForEach([&](const lockstep::Asset& asset) {
    SCOPED_TRACE(asset.Path);
    if (asset.IsKind(sim::StageSettings::KindName)) {
      ++stages;
      const auto* stage = sim::authoring::StageSettingsAssetExts::GetEngineAsset(&asset, wrappers);
      ASSERT_NE(stage, nullptr);
      EXPECT_FALSE(stage->Name.empty());
    }
    if (asset.IsKind(sim::WaveModifierSettings::KindName)) {
      ++modifiers;
      const auto* modifier = sim::authoring::WaveModifierSettingsAssetExts::GetEngineAsset(&asset, wrappers);
      ASSERT_NE(modifier, nullptr);
      ASSERT_TRUE(modifier->HudData.IsValid());
      const auto* hud = sim::authoring::HudDataSettingsAssetExts::GetEngineAsset(assets.Find(modifier->HudData.Id), wrappers);
      ASSERT_NE(hud, nullptr);
      // For a key FOO the text searched for is "FOO_NAME" = with its quotes. The opening quote
      // stops a longer key that merely ends in FOO_NAME from matching.
      EXPECT_NE(english.find("\"" + hud->LocalizationKey + "_NAME\" = "), std::string::npos) << hud->LocalizationKey;
    }
  });
  // The stage count is exact, so adding a stage to the content means changing this number, while
  // modifiers only have a lower bound.
  EXPECT_EQ(stages, 3);
  EXPECT_GE(modifiers, 10);
}

TEST(ViewContent, TheStageDocumentsPlacedHolderViewsBuildWithTheirBindings) {
  // Registration comes before Build, which has to turn the document's component entries into these
  // classes.
  client::RegisterInMatchComponents();
  engine::ManualClock clock;
  engine::Engine engine(clock);
  for (const auto& file : fs::directory_iterator(Content / "scenes/app/stages")) {
    const nlohmann::json document = engine::ReadJsonFile(file.path());
    // The stage's map with its placed views, under a root of the stage scene's name.
    const nlohmann::json& map = document["roots"][0]["children"][0];
    ASSERT_EQ(map["name"], "Map") << file.path();
    // Only the name and the children are carried over, so components on the map node itself are
    // not built here.
    nlohmann::json views = {{"name", "Map"}, {"children", map["children"]}};
    const nlohmann::json root = {{"name", "GameScene"}, {"children", {views}}};
    engine::SceneObject* built = engine::ComponentRegistry::Global().Build(root, engine.Scenes().ActiveScene(), nullptr);
    // Paths start below the built root, hence "Map/..." without "GameScene".
    for (const char* holder : {"Map/Holder0", "Map/Holder1"}) {
      engine::SceneObject* view = built->Find(holder);
      ASSERT_NE(view, nullptr) << file.path() << " " << holder;
      auto* binding = view->GetComponent<client::EntityComponentTowerHolder>();
      ASSERT_NE(binding, nullptr) << file.path() << " " << holder;
      EXPECT_NE(view->GetComponent<client::EntityComponentVeyTransform>(), nullptr) << file.path() << " " << holder;
      EXPECT_NE(view->Find("Body/Clip"), nullptr) << file.path() << " " << holder;
    }
  }
}

// The sample match played locally with the content's views, the scene framework updating them.
class ViewsOfTheSampleMatchTest : public enginetest::EngineFixture {
 protected:
  ViewsOfTheSampleMatchTest()
      : setup_(battle::testing::Sample()),
        inputs_(battle::testing::SampleTowersScript()),
        match_(setup_.Config, sim::SystemSetup::CreateSystems(), 60, &battle::testing::Content()),
        game_(match_, *setup_.Map),
        session_(battle::RunnerSession::Local(game_, lockstep::SessionConfig{60, 2, 0, 64})),
        running_(session_) {
    client::RegisterInMatchComponents();
    // The table is global, so entries left by an earlier test are dropped before the content's own
    // are loaded.
    client::ViewLooks::Global().Clear();
    client::ViewLooks::Global().LoadFile(Content / "settings/ViewLooks.asset");
    for (const auto& file : fs::directory_iterator(Content / "prefabs/views")) {
      // The stem drops the folder and extension: a file Unit.prefab is registered as "views/Unit".
      prefabs_.AddFile("views/" + file.path().stem().string(), file.path());
    }
    client::Entities::Templates() = client::Entities::TemplatesFrom(battle::testing::Content(), prefabs_);
    engine::SceneObject* stage = engine.CreateObject("Stage");
    scene_ = stage->AddComponent<StageScene>();
    entities_ = engine.CreateObject("Entities", stage)->AddComponent<client::Entities>();
    entities_->Initialize(*scene_);
    context_.Session = &running_;
  }
  // The body runs before the members are destroyed, so the static template source, made from
  // prefabs_, is gone before the library is.
  ~ViewsOfTheSampleMatchTest() override {
    client::Entities::Templates() = nullptr;
    client::Entities::LocalPlayer = -1;
    client::ViewLooks::Global().Clear();
  }
  // One tick, then one engine frame: the views follow and the scene framework updates them.
  void Tick() {
    // Both players' inputs go in for the tick about to be simulated: with tick 9 predicted, they
    // are fed for tick 10 and Step then plays it.
    const std::int32_t tick = session_.PredictedTick() + 1;
    for (std::int32_t player = 0; player < 2; ++player) inputs_.Feed(session_, tick, player);
    session_.Step();
    // This is the engine fixture's frame, not the session's step above. The view updates come
    // after both, so they read the new tick.
    Step();
    entities_->OnUpdate(context_);
    entities_->OnLateUpdate(context_);
  }

  // Members are built in declaration order, and each of the match objects needs an earlier one:
  // match_ reads setup_, game_ uses match_ and the map, session_ takes game_, running_ wraps
  // session_. Reordering them would use objects not yet constructed.
  battle::StageSetup setup_;
  battle::MatchInputs inputs_;
  sim::SimulationContext match_;
  battle::RunnerGame game_;
  battle::RunnerSession session_;
  lockstep::RunningSessionOf<battle::RunnerGame> running_;
  engine::PrefabLibrary prefabs_;
  StageScene* scene_ = nullptr;
  client::Entities* entities_ = nullptr;
  client::SceneContext context_;
};

TEST_F(ViewsOfTheSampleMatchTest, EveryViewStandsWhereItsEntityIsOnTheBoardAsTheLocalPlayerSeesIt) {
  int checked = 0;
  for (int tick = 1; tick <= 2400; ++tick) {
    // Player 1's side of the same board for the second half.
    client::Entities::LocalPlayer = tick <= 1200 ? 0 : 1;
    Tick();
    // Of 2400 ticks, 20 are compared, ten for each side; the first one seen by player 1 is tick
    // 1320.
    if (tick % 120 != 0) continue;
    const sim::Frame& frame = session_.PredictedFrame();
    const float mirror = client::Entities::LocalPlayer == 1 ? -1.0f : 1.0f;
    frame.Entities().ForEach<sim::View>([&](EntityHandle entity, const sim::View&) {
      const auto* view = static_cast<const client::Entity*>(entities_->FindView(entity));
      ASSERT_NE(view, nullptr);
      const auto* binding = view->Owner()->GetComponent<client::EntityComponentVeyTransform>();
      const sim::VeyTransform* transform = frame.Entities().TryGet<sim::VeyTransform>(entity);
      // Entities without a transform or its binding, and views that force their own position, have
      // no board position to compare. They are not counted either.
      if (binding == nullptr || transform == nullptr || binding->forceViewPosition) return;
      const engine::Vector3 shown = view->Owner()->Position();
      // Only Y is mirrored, and the view uses the result for both y and z. An entity at X 2, Y 3
      // is expected at (2, 3, 3) for player 0 and at (2, -3, -3) for player 1.
      const float y = transform->Position.Y.ToFloat() * mirror;
      EXPECT_NEAR(shown.x, transform->Position.X.ToFloat(), 1e-4) << "tick " << tick;
      EXPECT_NEAR(shown.y, y, 1e-4) << "tick " << tick;
      EXPECT_NEAR(shown.z, y, 1e-4) << "tick " << tick;
      ++checked;
    });
  }
  // Since the lambda can skip entities, this proves that enough comparisons really took place.
  EXPECT_GT(checked, 50);
}

}  // namespace
