/*
 * Checks the match view's clip animator, the look table it reads from and the decorations on a
 * stage. The animator picks a frame from a time handed in by the caller and leaves the clip player
 * stopped there, so the engine's clock has no say in what is shown. Decorations work the other way
 * round: their clips run on engine frames, and a touch acts on them just while the scene's
 * gameplay input is on. The look table is partly a global object, which the animator fixture
 * clears before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "client/match/Animators.h"
#include "client/match/Decorations.h"
#include "client/match/ViewLooks.h"
#include "client/shell/Scene.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::SwfAnimator;
using client::ViewLooks;

// A clip animator on an object whose child holds the clip player, with the clip "unit" of 24
// frames a second in the look table.
class SwfAnimatorTests : public enginetest::EngineFixture {
 protected:
  // The player and its clip name exist before the animator is added, so it can find both whenever
  // it looks for them. The table is cleared first because it is global and may hold entries from
  // elsewhere.
  SwfAnimatorTests() {
    ViewLooks::Global().Clear();
    // The numbers give easy lengths: at 24 frames a second Walk lasts 1 s and Attack 0.5 s.
    ViewLooks::Global().Load(nlohmann::json::parse(R"({"clips": {
      "unit": {"frameRate": 24, "sequences": [["Walk", 24], ["Attack", 12]]},
      "other": {"frameRate": 10, "sequences": [["Spin", 5]]}}})"));
    engine::SceneObject* root = engine.CreateObject("Unit");
    clip = engine.CreateObject("Clip", root)->AddComponent<engine::VectorAnimationPlayer>();
    clip->clip = "unit";
    animator = root->AddComponent<SwfAnimator>();
  }
  ~SwfAnimatorTests() override { ViewLooks::Global().Clear(); }

  sim::authoring::AnimationSettingsAsset Settings(const std::string& clipAsset, float scale, std::uint32_t tint) {
    sim::authoring::AnimationSettingsAsset settings;
    settings.swfAsset = clipAsset;
    settings.sortingLayer = "Units";
    settings.sortingLayerOrder = 4;
    settings.Scale = scale;
    settings.Tint = tint;
    return settings;
  }
  // Configure needs a simulation frame, and a frame needs a context. Both are locals that end with
  // this call, so the animator must not hold on to them.
  void Configure(const sim::authoring::AnimationSettingsAsset& settings) {
    const sim::SimulationContext match(sim::RuntimeConfig{}, {}, 60);
    const sim::Frame frame(match);
    animator->Configure(frame, lockstep::EntityHandle::None, settings);
  }

  // Both objects belong to the engine; the fixture just keeps pointers to them.
  engine::VectorAnimationPlayer* clip = nullptr;
  SwfAnimator* animator = nullptr;
};

TEST_F(SwfAnimatorTests, ShowsTheFrameOfTheSimulationsTimeAndNeverRunsOnItsOwnClock) {
  ASSERT_EQ(animator->GetClipController(), clip) << "the first clip player under the object";
  ASSERT_NE(animator->shaderController, nullptr) << "the animator brings its effects' controller";
  // The frame is the time, wrapped or clamped to the sequence, times the frame rate, rounded down.
  // 0.99 s of Walk gives 23.76 and so frame 23; 0.25 s of Attack gives 6.
  struct Case {
    const char* name;
    bool looped;
    float time;
    int frame;
  } cases[] = {
      {"Walk", true, 2.5f, 12},   // 2.5 s mod 1 s at 24 fps
      {"Walk", false, 5.0f, 23},  // past the end: the last frame
      {"Walk", true, 0.99f, 23},
      {"Attack", false, 0.25f, 6},
      {"Attack", true, 0.75f, 6},  // 0.75 mod 0.5 s
  };
  for (const Case& c : cases) {
    animator->Play(c.name, c.time, c.looped);
    EXPECT_EQ(clip->sequence, c.name);
    EXPECT_EQ(clip->CurrentFrame(), c.frame) << c.name << " at " << c.time;
    EXPECT_EQ(clip->loop, c.looped);
    EXPECT_FALSE(clip->IsPlaying()) << "the chosen frame stays until the next call";
  }
  // Half a second passes, which would be 12 frames if the clip were running by itself.
  Steps(10, 0.05);
  EXPECT_EQ(clip->CurrentFrame(), 6) << "engine frames do not move the clip";

  animator->Play(1, 0.125f, false);
  EXPECT_EQ(clip->sequence, "Attack") << "an id is a place in the clip's sequence list";
  // 0.125 s at 24 frames a second is frame 3.
  EXPECT_EQ(clip->CurrentFrame(), 3);
  // The clip has two sequences, so 2 is the first id past the end, and -1 lies below the range.
  // Such a call is dropped whole: neither the sequence nor the frame changes.
  for (const int beyond : {2, 7, -1}) {
    animator->Play(beyond, 0.5f, true);
    EXPECT_EQ(clip->sequence, "Attack") << "id " << beyond << " shows nothing new";
    EXPECT_EQ(clip->CurrentFrame(), 3) << "id " << beyond;
  }
  animator->Play("", 1.0f, true);
  EXPECT_EQ(clip->sequence, "Attack") << "an empty name shows nothing new";

  animator->Hide();
  // Hiding switches off the object of the clip player, a child of the animator's own object.
  EXPECT_FALSE(clip->Owner()->ActiveSelf());
  animator->Play("Walk", 0, true);
  EXPECT_TRUE(clip->Owner()->ActiveSelf()) << "playing shows the clip again";
}

TEST_F(SwfAnimatorTests, ConfigureTakesTheClipLayerScaleAndTintOfTheWrapperWithUnsetValuesAsDefaults) {
  // A tint is packed as red, green, blue and alpha from the highest byte down. 0xFF000080 is full
  // red with an alpha of 0x80, that is 128 / 255. An all-zero tint means unset and is drawn white,
  // not invisible.
  struct Case {
    const char* why;
    float scale;
    std::uint32_t tint;
    float drawnScale;
    engine::Color drawnTint;
  } cases[] = {
      {"scale 0 is drawn at 1, an all-zero tint white", 0, 0, 1, {1, 1, 1, 1}},
      {"a negative scale counts as unset", -2, 0xFF000080u, 1, {1, 0, 0, 128.0f / 255.0f}},
      {"an authored scale and tint", 1.5f, 0x00FF00FFu, 1.5f, {0, 1, 0, 1}},
  };
  // The same animator is configured three times, so each row also has to overwrite what the row
  // before it left.
  for (const Case& c : cases) {
    Configure(Settings("other", c.scale, c.tint));
    EXPECT_FLOAT_EQ(clip->Owner()->localScale.x, c.drawnScale) << c.why;
    EXPECT_FLOAT_EQ(clip->Owner()->localScale.y, c.drawnScale) << c.why;
    // The scale applies within the plane; the depth axis stays at 1.
    EXPECT_FLOAT_EQ(clip->Owner()->localScale.z, 1) << c.why;
    EXPECT_NEAR(clip->tint.r, c.drawnTint.r, 1e-6) << c.why;
    EXPECT_NEAR(clip->tint.g, c.drawnTint.g, 1e-6) << c.why;
    EXPECT_NEAR(clip->tint.a, c.drawnTint.a, 1e-6) << c.why;
  }
  // The player began with "unit". Its clip name, sequences and frame rate must all have been
  // exchanged for those of "other".
  EXPECT_EQ(clip->clip, "other");
  EXPECT_EQ(clip->sequences, (nlohmann::json{{"Spin", 5}})) << "the clip asset's sequences reach the player";
  EXPECT_FLOAT_EQ(clip->frameRate, 10);
  EXPECT_EQ(clip->sortingLayer, "Units");
  EXPECT_EQ(clip->sortingOrder, 4);
  EXPECT_FLOAT_EQ(animator->Alpha(), 1);

  // Values already applied are not applied again: a change made behind the animator's back stays.
  clip->sortingOrder = 99;
  clip->sortingLayer = "Elsewhere";
  // Layer and order equal the values from Configure, so the call is skipped and the values written
  // directly to the player survive.
  animator->SetSortingLayer(client::SortingLayerOf("Units"), 4);
  EXPECT_EQ(clip->sortingOrder, 99);
  EXPECT_EQ(clip->sortingLayer, "Elsewhere");
  animator->SetSortingLayer(client::SortingLayerOf(""), 5);
  EXPECT_EQ(clip->sortingLayer, "Default") << "an empty layer name is the default layer";
  EXPECT_EQ(clip->sortingOrder, 5);

  clip->tint.a = 0.3f;
  // The animator compares with the alpha it applied last, which is 1, and not with the player's
  // current 0.3.
  animator->SetAlpha(1);
  EXPECT_FLOAT_EQ(clip->tint.a, 0.3f) << "the same alpha is not applied again";
  // Forgets the remembered alpha. It is needed when something else has changed the player's tint
  // and the same alpha must be applied again.
  animator->ResetAlpha();
  animator->SetAlpha(1);
  EXPECT_FLOAT_EQ(clip->tint.a, 1) << "a reset forces it";
  // Takes a fraction and moves the object in depth, whereas the integer order passed with the
  // layer goes into the player's sortingOrder.
  animator->SetSortingOrder(-2.5f);
  EXPECT_FLOAT_EQ(clip->Owner()->localPosition.z, -2.5f) << "order inside the layer is the depth";
}

TEST(ViewLooks, ReadsClipsAnimationLooksAndSoundGroupsAndRefusesMalformedEntriesWhole) {
  ViewLooks looks;
  // "Idle" is listed twice, with 3 and 9 frames, to show which of the two a look-up by name
  // returns.
  looks.Load(nlohmann::json::parse(R"({"clips": {"a": {"frameRate": 12, "sequences": [["Idle", 3], ["Idle", 9]]}}})"));
  const client::SwfClipAsset* clip = looks.Clip("a");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->Find("Idle")->Frames, 3) << "the first sequence of a name";
  EXPECT_EQ(clip->Find("Run"), nullptr);
  EXPECT_EQ(looks.Clip("b"), nullptr);

  // Several documents hold a valid clip "b" beside a faulty entry in another section. That "b"
  // cannot be found afterwards shows that nothing is taken over until the whole document has been
  // accepted.
  const char* refused[] = {
      R"({"clips": {"b": {"sequences": [["Idle", 0]]}}})",
      R"({"clips": {"b": {"frameRate": 0}}})",
      R"({"clips": {"b": {"sequences": [["Idle"]]}}})",
      R"({"animations": {"x": {"tint": "red"}}, "clips": {"b": {}}})",
      R"({"soundGroups": {"units/x": "one"}, "clips": {"b": {}}})",
      R"({"clips": []})",
  };
  for (const char* document : refused) {
    EXPECT_THROW(looks.Load(nlohmann::json::parse(document)), std::invalid_argument) << document;
    EXPECT_EQ(looks.Clip("b"), nullptr) << document << ": nothing of a refused document is kept";
  }
  // 0.5 * 255 is 127.5, which has to round up to 0x80; cutting it off would give 0x7F.
  EXPECT_EQ(ViewLooks::PackTint({1, 0.5f, 0, 1}), 0xFF8000FFu);
  EXPECT_EQ(ViewLooks::UnpackTint(0x00FF00FFu), (engine::Color{0, 1, 0, 1}));
}

// The scene's gameplay input, switched on or off by the test.
class InputState final : public engine::Component, public client::ISceneComponent, public client::IGameplayInputState {
 public:
  // Can be flipped between two presses, because a touch has to go by the state at that moment.
  bool disabled = false;
  void Initialize(client::Scene&) override {}
  void Deinitialize() override {}
  [[nodiscard]] bool IsInputDisabled() const override { return disabled; }
};

// A scene without behaviour of its own, there to register components and to be handed to the
// decorations.
class StageScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

class DecorationTests : public enginetest::EngineFixture {
 protected:
  // The input is registered with the scene before any decoration is initialised, as a decoration
  // gets to know the input state through the scene it is given. The clip player sits on a child of
  // the decoration's object.
  DecorationTests() {
    engine::SceneObject* stage = engine.CreateObject("Stage");
    scene = stage->AddComponent<StageScene>();
    input = stage->AddComponent<InputState>();
    scene->RegisterComponent(*input);
    deco = engine.CreateObject("Tree", stage);
    clip = engine.CreateObject("Clip", deco)->AddComponent<engine::VectorAnimationPlayer>();
    // At 10 frames a second "Shake" lasts 0.4 s and each idle clip 1 s; the step sizes in the
    // tests are chosen around these lengths.
    clip->sequences = {{"Idle1", 10}, {"Idle2", 10}, {"Shake", 4}};
    clip->frameRate = 10;
  }
  StageScene* scene = nullptr;
  InputState* input = nullptr;
  engine::SceneObject* deco = nullptr;
  engine::VectorAnimationPlayer* clip = nullptr;
};

TEST_F(DecorationTests, ATouchPlaysTheTouchAnimationOnceWhileTheInputIsOnAndTheIdleSequenceWaitsForIt) {
  auto* touch = deco->AddComponent<client::PlayAnimationSwfDeco>();
  touch->animation = "Shake";
  auto* idle = deco->AddComponent<client::IdleSequenceSwfDeco>();
  idle->animations = {"Idle1", "Idle2"};
  Step();
  // The test asks which idle animation was picked instead of assuming one, so it holds for either
  // choice.
  const int first = idle->CurrentAnimation();
  EXPECT_EQ(clip->sequence, idle->animations[static_cast<std::size_t>(first)]) << "the first frame starts the next sequence";
  EXPECT_TRUE(clip->loop);

  touch->Press();
  EXPECT_FALSE(touch->animationBlocked) << "not initialised by the scene: no input known, no touch";
  touch->Initialize(*scene);
  input->disabled = true;
  touch->Press();
  EXPECT_FALSE(touch->animationBlocked) << "the gameplay input is off";
  input->disabled = false;
  touch->Press();
  EXPECT_TRUE(touch->animationBlocked);
  EXPECT_EQ(clip->sequence, "Shake");
  EXPECT_FALSE(clip->loop);
  // 0.2 s is half of "Shake", so the touch animation is still blocking the idle timer.
  Steps(2, 0.1);
  EXPECT_FLOAT_EQ(idle->CurrentTime(), 0) << "the idle timer is held while the touch animation plays";
  // Brings the total to 0.5 s, past the 0.4 s of "Shake", so the block has to be released by now.
  Steps(3, 0.1);
  EXPECT_FALSE(touch->animationBlocked) << "released on the last frame";
  // One more short frame lets the idle decoration notice the release and start its own clip again.
  Step(0.01);
  EXPECT_EQ(clip->sequence, idle->animations[static_cast<std::size_t>(idle->CurrentAnimation())]) << "the idle sequence resumes at once";
}

TEST_F(DecorationTests, APauseDecorationStopsAndPlaysOnWithoutRewinding) {
  auto* pause = deco->AddComponent<client::PauseSwfDeco>();
  pause->Initialize(*scene);
  // Looping keeps the clip from ending by itself, so a stopped clip can be put down to the press.
  clip->loop = true;
  clip->Play("Idle1");
  Steps(3, 0.1);
  pause->Press();
  EXPECT_FALSE(clip->IsPlaying());
  // The frame is remembered so that both the pause and the resumption can be compared with it; a
  // rewind would show as frame 0.
  const int at = clip->CurrentFrame();
  Steps(3, 0.1);
  EXPECT_EQ(clip->CurrentFrame(), at);
  pause->Press();
  EXPECT_TRUE(clip->IsPlaying());
  EXPECT_EQ(clip->CurrentFrame(), at) << "no rewind";
}

TEST_F(DecorationTests, PositionZOrderTakesTheHeightAsDepth) {
  const nlohmann::json document = {{"name", "Rock"}, {"rect", {{"position", {1, -2.5, 0}}}}, {"components", {{{"type", "PositionZOrder"}}}}};
  // Build finds "PositionZOrder" by its type name, so the decorations have to be registered first.
  client::RegisterDecorations();
  engine::SceneObject* rock = engine::ComponentRegistry::Global().Build(document, engine.Scenes().ActiveScene(), nullptr);
  // The authored depth is 0 and the height -2.5, so the two are equal just if the component has
  // copied the height over.
  EXPECT_FLOAT_EQ(rock->localPosition.z, rock->localPosition.y);
}

}  // namespace
