/*
 * Drives the sample UI scene through an offscreen engine: the fixture builds it from its scene
 * document, runs its Initialize routine, activates it, and then feeds it frames and pointer input.
 * Tests find widgets by their path under the canvas, act on them by taps, strokes or direct calls,
 * step some frames, and check text, sprites, positions and callbacks. The wall clock, the sound
 * signal and the match time reader are static, so what a test installs there has to be taken out
 * again. Screenshots are saved along the way and need the presenter created in SetUp.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/shell/UIFrontend.h"
#include "client/ui/Buttons.h"
#include "client/ui/DraggableView.h"
#include "client/ui/GridLayoutCenter.h"
#include "client/ui/IconFlight.h"
#include "client/ui/NoEmojiValidator.h"
#include "client/ui/ParallaxController.h"
#include "client/ui/RarityVisuals.h"
#include "client/ui/RichTextTypeWriterEffect.h"
#include "client/ui/SampleViews.h"
#include "client/ui/ScrollLinks.h"
#include "client/ui/SwfPlayers.h"
#include "client/ui/Tabs.h"
#include "client/ui/TestUIScene.h"
#include "client/ui/TooltipPopUp.h"
#include "client/ui/UIClock.h"
#include "client/ui/UIProgressBar.h"
#include "client/ui/UiSound.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using namespace client;

// Stands in for Game: runs the scene's updates each frame.
class SceneTicker : public engine::Component {
 public:
  // Null until SetUp assigns it; frames that run before then do nothing here.
  Scene* scene = nullptr;
  SceneContext context;
  void Update() override {
    if (scene != nullptr) scene->OnUpdate_Internal(context);
  }
  void LateUpdate() override {
    if (scene != nullptr) scene->OnLateUpdate_Internal(context);
  }
};

// Sound levels kept in memory.
class MemoryOptions : public ISoundOptions {
 public:
  // The options view shows these levels in tenths, so 0.7 puts the music slider at 7.
  float music = 0.7f, sounds = 0.4f;
  int saves = 0;
  float MusicVolume() const override { return music; }
  float SoundsVolume() const override { return sounds; }
  void SetMusicVolume(float level) override { music = level; }
  void SetSoundsVolume(float level) override { sounds = level; }
  void Save() override { ++saves; }
};

// The sample scene document with one of each widget, opened, initialised and activated like a
// scene of the application, driven through the UI driver; a screenshot per page and widget.
class TestUISceneTests : public uitest::UiFixture {
 protected:
  // Order matters: the language tables and the fixed clock are in place before the scene is built,
  // the hooks and options are set before Initialize runs, and Activate comes only once the scene
  // has reported Initialized.
  void SetUp() override {
    UsePresenter();
    UseLanguage("en_US");
    UiSound::PlayRequested().Connect(Signal<const std::string&>::Bind(&TestUISceneTests::Record));
    Sounds().clear();
    // The function captures this fixture, so TearDown must replace it before the fixture is
    // destroyed.
    UIClock::Now = [this] { return now; };
    now = backend::DateTime::Parse("2026-03-01T12:00:00Z");
    engine::ComponentRegistry::Global().BuildScene(engine::ReadJsonFile(std::filesystem::path(BATTLE_CONTENT_DIR) / "scenes/samples/TestUIScene.scene"),
                                                   *engine.Scenes().ActiveScene());
    scene = driver.Require("TestUIScene").GetComponent<TestUIScene>();
    ASSERT_NE(scene, nullptr);
    scene->isTrainingArenaCompleted = [] { return true; };
    scene->requestNotificationAuthorization = [this] { ++authorizations; };
    views = driver.Require("TestUIScene/Canvas/Pages/Views/Options").GetComponent<UIViewOptions>();
    views->options = &options;
    auto handle = engine.Routines().Start(scene, scene->Initialize());
    // Initialize is a routine that advances with the frames. The cap of 10 turns one that never
    // finishes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 10 && handle.IsRunning(); ++i) Step();
    ASSERT_EQ(scene->State(), Scene::EState::Initialized);
    // Created only after initialisation, so the scene receives no update calls while Initialize is
    // still running.
    ticker = engine.CreateObject("Ticker")->AddComponent<SceneTicker>();
    ticker->scene = scene;
    scene->Activate();
    Steps(2);
  }
  void TearDown() override {
    // The signal outlives the test. Binding the same static function again gives the value that
    // removes the connection made in SetUp.
    UiSound::PlayRequested().Disconnect(Signal<const std::string&>::Bind(&TestUISceneTests::Record));
    UIClock::Now = [] { return backend::DateTime::UtcNow(); };
  }
  // Static because Record is bound without a fixture instance. The list therefore survives from
  // one test to the next, which is why SetUp clears it.
  static std::vector<std::string>& Sounds() {
    static std::vector<std::string> sounds;
    return sounds;
  }
  static void Record(const std::string& name) { Sounds().push_back(name); }
  // Finds a component by its path below the canvas. A missing one is recorded as a failure and
  // returned as null, because GoogleTest's fatal assertions cannot be used in a function that
  // returns a value.
  template <typename T>
  T* Get(const std::string& path) {
    T* c = driver.Require("TestUIScene/Canvas/" + path).GetComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  std::string TextAt(const std::string& path) { return driver.TextOf("TestUIScene/Canvas/" + path); }
  void Tap(const std::string& path) { driver.Tap("TestUIScene/Canvas/" + path); }
  int SelectedTab() {
    auto* bar = Get<TabsView>("Tabs");
    return bar->IndexOf(bar->SelectedTab());
  }

  // Stands still unless a test changes it; stepping frames does not move it.
  backend::DateTime now;
  TestUIScene* scene = nullptr;
  UIViewOptions* views = nullptr;
  SceneTicker* ticker = nullptr;
  MemoryOptions options;
  int authorizations = 0;
};

// The single authorization request depends on SetUp answering that the training arena is
// completed.
TEST_F(TestUISceneTests, TheSceneActivatesAfterAFrameAsksForNotificationsAndOpensOnItsFirstTab) {
  EXPECT_EQ(scene->State(), Scene::EState::Active);
  EXPECT_EQ(authorizations, 1) << "the training arena is done";
  EXPECT_EQ(engine.GetDevice().targetFrameRate, 0);
  EXPECT_EQ(SelectedTab(), 0);
  EXPECT_TRUE(driver.IsVisible("TestUIScene/Canvas/Pages/Widgets"));
  EXPECT_FALSE(driver.IsActive("TestUIScene/Canvas/Pages/Lists"));
}

TEST_F(TestUISceneTests, TheWidgetsPage) {
  auto* bar = Get<UIProgressBar>("Pages/Widgets/Bar");
  // Starting from 3, the first call adds one and the second adds 2: 3 + 1 + 2 = 6, so the text is
  // 6/10 and the fill 0.6. Both are read 40 frames later, not straight after the calls.
  bar->Configure(3, 10);
  bar->AddValue(false);
  bar->AddValue(2, true);
  Steps(40);
  EXPECT_EQ(TextAt("Pages/Widgets/Bar/Value"), "6/10");
  EXPECT_NEAR(bar->GetFillValue(), 0.6f, 1e-6);

  Tap("Pages/Widgets/Buttons/Sfx");
  EXPECT_EQ(Sounds().back(), UISFXButton::DefaultSfx);
  Get<CustomMainMenuButton>("Pages/Widgets/Buttons/MainMenu")->Hide();
  EXPECT_FALSE(driver.IsInteractable("TestUIScene/Canvas/Pages/Widgets/Buttons/MainMenu"));

  backend::DateTime end = now;
  end.Ticks += (29 * 3600 + 180) * UIClock::TicksPerSecond;  // 1 day, 5 hours, 3 minutes
  auto* clock = Get<UIClock>("Pages/Widgets/Clock");
  clock->Configure(end, nullptr);
  clock->EnableClock(true);
  // The text is written on a frame, not by Configure. Only the two largest units appear, so the 3
  // minutes are dropped.
  Step();
  EXPECT_EQ(TextAt("Pages/Widgets/Clock"), "Ends in 1d 5h");

  auto settings = std::make_shared<UiAnimationSettings>();
  settings->swfAsset = "chest";
  // Offsets are fixed point with 65536 to the unit: 30 * 65536 and 20 * 65536 come back below as
  // 30 and 20 for attach point 1. The event's 0.4 * 65536 = 26214.4 is cut to 26214 by the cast,
  // and its id 3 is what OnEvent receives.
  settings->animations.push_back({"open", {{0, {{1, 30 * 65536, 20 * 65536, 0}}}}, {{static_cast<std::int64_t>(0.4 * 65536), 3}}});
  auto* follower = Get<SwfUIAnimation>("Pages/Widgets/Chest");
  std::vector<std::int32_t> chestEvents;
  follower->OnEvent = [&](std::int32_t e) { chestEvents.push_back(e); };
  follower->clipSettings(settings);
  auto* chest = Get<SwfAnimatorUI>("Pages/Widgets/Chest");
  // The clip "open" is followed by "idle_loop". After 70 frames the event must have arrived
  // exactly once and the follow-up sequence must be the one playing.
  chest->Play("open", false, "idle_loop", true);
  Steps(70);
  EXPECT_EQ(chestEvents, (std::vector<std::int32_t>{3}));
  auto* player = Get<engine::VectorAnimationPlayer>("Pages/Widgets/Chest");
  EXPECT_EQ(player->sequence, "idle_loop");
  Get<DropShadowText>("Pages/Widgets/Chest/Sequence")->SetText(player->sequence);
  // The marker sits on the clip's attach point of the frame shown (there is none in idle).
  player->Play("open");
  Steps(2);
  const engine::Vector3 attach = follower->GetAttachPointPosition(1);
  EXPECT_EQ(attach, (engine::Vector3{30, 20, 0}));
  driver.Require("TestUIScene/Canvas/Pages/Widgets/Chest/Attach").localPosition = attach;

  HSB_Rarity_Values::Initialize();
  const auto assets = MetagameUIAssets::FromJson(engine::ReadJsonFile(std::filesystem::path(BATTLE_CONTENT_DIR) / "settings/MetagameUIAssets.asset"));
  // The index doubles as the rarity, 0 to 3, and only the last card is a Power card, hence the
  // spell frame expected for Card3. Each card configures a material under its own name, so one
  // rarity's values do not overwrite another's.
  for (int i = 0; i < 4; ++i) {
    auto* card = Get<engine::Image>("Pages/Widgets/Cards/Card" + std::to_string(i));
    card->sprite = assets.GetFrameByRarity(static_cast<MetagameCard::CardRarity>(i), i == 3 ? MetagameCard::CardType::Power : MetagameCard::CardType::Tower);
    HSB_Rarity_Values::ConfigureMaterial(engine::MaterialLibrary::Global().GetOrCreate("CardArt" + std::to_string(i)), static_cast<MetagameCard::CardRarity>(i));
  }
  EXPECT_EQ(Get<engine::Image>("Pages/Widgets/Cards/Card3")->sprite, "SpellFrameLegendary");
  Shot("sample-widgets");
}

TEST_F(TestUISceneTests, TheListsPageWithItsQuickAccessLinksAndACentredGrid) {
  Tap("Tabs/Tab1");
  EXPECT_EQ(SelectedTab(), 1);
  EXPECT_FALSE(driver.IsActive("TestUIScene/Canvas/Pages/Widgets"));
  auto* links = Get<ScrollLinksView>("Pages/Lists/Scroll");
  auto* scroll = Get<engine::ScrollRect>("Pages/Lists/Scroll");
  // Connects scrolling to the links: every scroll change refreshes the icons, which is how the
  // tapped link is expected to end up selected with its "link_on" sprite.
  scroll->onValueChanged.AddListener([links](engine::Vector2) { links->RefreshIcons(); });
  // Seven items, Item0 to Item6, fill three columns as 3 + 3 + 1, so Item6 is alone in the last
  // row and Item1 marks the middle column. The frame stepped next comes before the rectangles are
  // read.
  Get<GridLayoutCenter>("Pages/Lists/Grid")->CenterLastRow();
  Step();
  const engine::Rect lastItem = driver.Require("TestUIScene/Canvas/Pages/Lists/Grid/Item6").WorldRect();
  const engine::Rect middle = driver.Require("TestUIScene/Canvas/Pages/Lists/Grid/Item1").WorldRect();
  EXPECT_FLOAT_EQ(lastItem.x, middle.x) << "the one item of the last row sits under the middle column";
  Shot("sample-lists");
  Tap("Pages/Lists/Links/Link1");
  // The content travels to the header over several frames, so the position is checked only after
  // 40 of them.
  Steps(40);
  auto* second = Get<ScrollLinkView>("Pages/Lists/Links/Link1");
  EXPECT_TRUE(second->GetIsSelected());
  EXPECT_EQ(Get<engine::Image>("Pages/Lists/Links/Link1")->sprite, "link_on");
  const engine::Rect header = driver.Require("TestUIScene/Canvas/Pages/Lists/Scroll/Content/Header1").WorldRect();
  const engine::Rect viewport = driver.Require("TestUIScene/Canvas/Pages/Lists/Scroll").WorldRect();
  // A rectangle's y is its lower edge and y grows upwards, so viewport.y + viewport.height is the
  // top edge. With the tolerance of 3, the header's bottom may lie 17 to 23 below it.
  EXPECT_NEAR(header.y, viewport.y + viewport.height - 20, 3) << "the header's bottom just short of 20 below the top";
  Shot("sample-scroll-links");
}

// Starts from tab 1 so that one swipe to the left has to land on tab 2. The rest of the test uses
// widgets of that page, so a wrong tab ends it at once.
TEST_F(TestUISceneTests, TheMotionPageReachedByASwipe) {
  Tap("Tabs/Tab1");
  // A stroke to the left over the page opens the tab on the right.
  driver.Stroke(0, {{400, 500}, {250, 500}}, 5);
  ASSERT_EQ(SelectedTab(), 2);
  auto* tooltip = Get<TooltipPopUp>("Pages/Motion/Tooltip");
  // Takes a localization key, not the text itself; the sentence expected below comes from the
  // en_US tables chosen in SetUp.
  tooltip->Show("SAMPLE_TOOLTIP");
  EXPECT_EQ(TextAt("Pages/Motion/Tooltip/Text"), "Tap a tab or swipe the page");
  auto* story = Get<engine::Text>("Pages/Motion/Story");
  story->SetText("Tip: a <b>51 px</b> stroke swipes once");
  Get<RichTextTypeWriterEffect>("Pages/Motion/Story")->StartEffect();
  auto* field = Get<engine::InputField>("Pages/Motion/Name");
  NoEmojiValidator validator;
  // The field is given only the address, so the validator has to stay alive for as long as text is
  // typed.
  field->validator = &validator;
  // The literal is split after \xA4 because the following "e" is a hexadecimal digit and would be
  // read as part of the escape. The three-byte heart and the four-byte smiley are dropped, leaving
  // "Ann" + "e " + "Lee".
  field->Type("Ann\xE2\x9D\xA4" "e \xF0\x9F\x98\x80" "Lee");
  EXPECT_EQ(field->text, "Anne Lee");
  Get<engine::Text>("Pages/Motion/Name/Text")->SetText(field->text);
  auto* parallax = Get<ParallaxController>("Pages/Motion/Parallax");
  parallax->Initialize();
  engine.GetInput().SetMouse({330, 220}, false);
  Step();
  parallax->CustomUpdate();

  // Drag the panel by 60 to the right and 30 up (its first 10 px start the drag).
  const engine::Rect before = driver.Require("TestUIScene/Canvas/Pages/Motion/Drag").WorldRect();
  driver.Drag("TestUIScene/Canvas/Pages/Motion/Drag", {80, 40}, 8);
  const engine::Rect after = driver.Require("TestUIScene/Canvas/Pages/Motion/Drag").WorldRect();
  EXPECT_GT(after.x, before.x + 50);
  EXPECT_EQ(SelectedTab(), 2) << "the drag panel is the swipe's ignore rectangle";

  auto* flight = Get<UIIconsAnimation>("Pages/Motion/Flight");
  flight->SetIcon(UIIconsAnimation::Type::Coins);
  int counted = 0;
  auto* amount = Get<DropShadowText>("Pages/Motion/Flight/Counter/Amount");
  const engine::SceneObject& counter = driver.Require("TestUIScene/Canvas/Pages/Motion/Flight/Counter");
  // The callback adds up whatever it is handed, so the counter ends at 10 only if the parts sum to
  // the whole amount. It captures locals by reference, so the flight has to finish within this
  // test.
  flight->Initialize(10, 3, counter.Position(), [&](std::int32_t v, bool) {
    counted += v;
    amount->SetText(std::to_string(counted));
  }, nullptr, driver.Require("TestUIScene/Canvas/Pages/Motion/Flight/Source").Position(), false);
  // Frame 85 falls in the middle of the flight, for the screenshot; by frame 205 it must be over
  // and the counter complete.
  Steps(85);
  EXPECT_TRUE(flight->IsPlaying());
  Shot("sample-icon-flight");
  Steps(120);
  EXPECT_EQ(TextAt("Pages/Motion/Flight/Counter/Amount"), "10");
  EXPECT_FALSE(flight->IsPlaying());
  Shot("sample-motion");
}

TEST_F(TestUISceneTests, TheSampleViewsOnTheirPage) {
  Tap("Tabs/Tab3");
  // An empty path leaves just the canvas, which carries the UIFrontend.
  auto* frontend = Get<UIFrontend>("");
  ASSERT_NE(frontend, nullptr);
  frontend->OpenView(*views);
  EXPECT_FLOAT_EQ(Get<engine::Slider>("Pages/Views/Options/Sliders/Music")->Value(), 7);
  auto* yesNo = Get<UIViewYesNo>("Pages/Views/YesNo");
  bool answered = false;
  yesNo->onResult = [&](bool yes) { answered = yes; };
  yesNo->SetData("Leave the match?", "Yes", "No");
  frontend->OpenView(*yesNo);
  auto* hud = Get<UIViewHUD>("Pages/Views/Hud");
  // The reader is static and shared by all HUD views, so it is cleared again after the frames that
  // need it. 64.5 seconds round up to 65, shown as 1:05.
  UIViewHUD::MatchTimeReader() = [](const SceneContext&) { return std::optional<double>(64.5); };
  frontend->OpenView(*hud);
  hud->ShowMatchText("Wave 3");
  frontend->OpenView(*Get<UIViewLoginMenu>("Pages/Views/Login"));
  Steps(3);
  UIViewHUD::MatchTimeReader() = nullptr;
  EXPECT_EQ(TextAt("Pages/Views/Hud/Time"), "1:05");
  // Drag the sound slider to its right end.
  const engine::Rect sounds = driver.Require("TestUIScene/Canvas/Pages/Views/Options/Sliders/Sounds").WorldRect();
  // One pixel inside the right edge, so the tap still hits the slider; the level must nevertheless
  // be exactly 1.
  driver.TapAt({sounds.x + sounds.width - 1, sounds.y + sounds.height / 2});
  EXPECT_FLOAT_EQ(options.sounds, 1);
  // Only a lower bound, since the number of saves per change is not part of what is tested.
  EXPECT_GE(options.saves, 1);
  Shot("sample-views");
  Tap("Pages/Views/YesNo/Yes");
  Steps(2);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(driver.IsActive("TestUIScene/Canvas/Pages/Views/YesNo"));
}

TEST(UIViewHUDTests, TheMatchTimeIsWholeSecondsAsMinutesAndTwoDigitSeconds) {
  struct Case { double seconds; const char* text; };
  // Seconds are rounded before they are split, with halves going up: 64.5 gives 65, and 599.6
  // gives 600 and so 10:00, never 9:60. Negative times show as zero, and minutes run on past an
  // hour: 3725 = 62 * 60 + 5.
  const Case cases[] = {{64.5, "1:05"}, {64.49, "1:04"}, {-3, "0:00"}, {0, "0:00"}, {599.6, "10:00"}, {3725, "62:05"}};
  for (const Case& c : cases) EXPECT_EQ(UIViewHUD::FormatMatchTime(c.seconds), c.text) << c.seconds;
}

// Opens the same view three times with one handler and one SetData call, so both must survive
// closing. The last No follows a Yes: an answer kept from the second opening would make the third
// report true. Each closing reports exactly once.
TEST_F(TestUISceneTests, TheYesNoViewReportsFalseWhenClosedByItsCloseButton) {
  Tap("Tabs/Tab3");
  auto* frontend = Get<UIFrontend>("");
  auto* yesNo = Get<UIViewYesNo>("Pages/Views/YesNo");
  std::vector<bool> answers;
  yesNo->onResult = [&](bool yes) { answers.push_back(yes); };
  yesNo->SetData("Leave the match?", "Yes", "No");
  frontend->OpenView(*yesNo);
  Step();
  Tap("Pages/Views/YesNo/No");
  frontend->OpenView(*yesNo);
  Step();
  Tap("Pages/Views/YesNo/Yes");
  frontend->OpenView(*yesNo);
  Step();
  Tap("Pages/Views/YesNo/No");
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false})) << "opening clears the last answer";
}

}  // namespace
