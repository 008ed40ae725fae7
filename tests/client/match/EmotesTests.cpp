/*
 * Follows emotes from the press on the wheel to the bubble over a sample match with two players. A
 * press sends a command through the session, while bubbles react to a separate emote event, which
 * the tests raise themselves. The base fixture builds the wheel and its bubbles by hand; a derived
 * one adds timed animator states. Two clocks are driven separately: Ticks for the simulation,
 * which carries commands, and Frame for the engine, which drives the cooldown, the animations and
 * the wheel's update. Looks, view assets, sounds and the input lock are global, so the fixture
 * resets them around each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/match/EmotesManager.h"
#include "client/match/Entities.h"
#include "client/match/SelectionManager.h"
#include "client/match/UIEmote.h"
#include "client/match/UIEmotesView.h"
#include "client/match/UserInputLock.h"
#include "client/match/ViewLooks.h"
#include "client/ui/Fades.h"
#include "client/ui/UiSound.h"
#include "platform/lockstep/EventDispatcher.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Constants.h"
#include "tests/client/match/InputLockRecorder.h"
#include "tests/client/match/SampleRunnerFixture.h"

namespace {

using client::UIEmote;
using client::UIEmoteBase;
using client::UIEmotesView;
using client::UITauntMessage;

// The content's emote slots, in order: hello, well-played, oops, thanks, wow, good-luck, hurry, bye.
constexpr const char* Looks = R"({
  "clips": {"wave": {"frameRate": 24, "sequences": [["Idle2_1", 12]]}},
  "emotes": {
    "emotes/hello": {"clip": "wave", "sfx": "Emote_Hello"},
    "emotes/well-played": {"taunt": true, "key": "EMOTE_WELL_PLAYED", "sfx": "Emote_Taunt"},
    "emotes/oops": {"clip": "wave"},
    "emotes/thanks": {"taunt": true, "key": "EMOTE_THANKS"},
    "emotes/wow": {"clip": "wave"},
    "emotes/good-luck": {"taunt": true, "key": "EMOTE_GOOD_LUCK"},
    "emotes/hurry": {"clip": "wave"},
    "emotes/bye": {"taunt": true, "key": "EMOTE_BYE"}}})";

// The sample match with the emote wheel of the HUD: wheel buttons of the slots' kinds (even slots
// clips, odd ones taunts), the four bubbles, a wheel panel at (300, 100)-(500, 300) and a mute
// button at (20, 20)-(60, 60) in screen pixels. The test calls the view's per-frame update.
class EmotesTest : public matchtest::SampleRunnerFixture {
 protected:
  // In seconds of engine time, which is 120 frames at the 60 per second the tests count with.
  static constexpr float Cooldown = 2;

  void SetUp() override {
    // Cleared before loading so that looks left from elsewhere cannot mix with the ones above. The
    // view assets are reset too, as they are built on those looks.
    client::ViewLooks::Global().Clear();
    client::ViewLooks::Global().Load(nlohmann::json::parse(Looks));
    client::ViewAssets::Reset();
    // RecordSound is static, so TearDown can build an equal binding and disconnect it without
    // keeping this one.
    client::UiSound::PlayRequested().Connect(client::Signal<const std::string&>::Bind(&EmotesTest::RecordSound));
    Sounds().clear();

    manager_ = engine.CreateObject("EmotesManager")->AddComponent<client::EmotesManager>();
    engine::SceneObject* root = engine.CreateObject("Emotes");
    view_ = root->AddComponent<UIEmotesView>();
    view_->animator = root->AddComponent<engine::Animator>();
    view_->cooldownTime = Cooldown;
    // Each sprite belongs to what a press would do: the mute sprite shows while emotes are on, the
    // enable sprite while they are muted.
    view_->muteSystemSprite = "sound-on";
    view_->enableSystemSprite = "sound-off";
    view_->selectionPanel = Rect("Panel", {300, 100}, {200, 200});
    engine::SceneObject* mute = Rect("Mute", {20, 20}, {40, 40});
    view_->toggleMutedSystemButton = mute->AddComponent<engine::Button>();
    view_->toggleMuteSystemImage = mute->AddComponent<engine::Image>();
    // The kinds must alternate as the content's slots do, or a clip button would be handed a
    // taunt. The cast gives both branches of the conditional one type, as the two classes are
    // related only through their base.
    for (int i = 0; i < sim::Constants::EmotesAvailable; ++i) view_->_emotes.emplace_back(i % 2 == 0 ? static_cast<UIEmoteBase*>(Clip("Button")) : Taunt("Button"));
    view_->ownEmote = Clip("OwnEmote");
    view_->ownTaunt = Taunt("OwnTaunt");
    view_->opponentEmote = Clip("OpponentEmote");
    view_->opponentTaunt = Taunt("OpponentTaunt");
    opponentHero_ = engine.CreateObject("OpponentHero");
    opponentHero_->localPosition = {40, 70, 0};
    view_->opponentHeroPosition = opponentHero_;
    // Comes last, when the buttons, bubbles, panel and animator it may need are in place.
    view_->Initialize(manager_);
  }
  void TearDown() override {
    client::UiSound::PlayRequested().Disconnect(client::Signal<const std::string&>::Bind(&EmotesTest::RecordSound));
    client::UserInputLock::Release();
    client::ViewLooks::Global().Clear();
    client::ViewAssets::Reset();
  }

  // A function-local static, because the signal calls a static function that has no fixture to
  // write to. The list outlives a test, so SetUp empties it, as do tests that care only about
  // later sounds.
  static std::vector<std::string>& Sounds() {
    static std::vector<std::string> sounds;
    return sounds;
  }
  static void RecordSound(const std::string& name) { Sounds().push_back(name); }

  engine::SceneObject* Rect(const char* name, engine::Vector2 corner, engine::Vector2 size) {
    engine::SceneObject* object = engine.CreateObject(name);
    // With anchors and pivot at zero, the local position is the lower left corner in screen
    // pixels. The panel at (300, 100) with a size of (200, 200) therefore ends at (500, 300).
    object->rect.anchorMin = object->rect.anchorMax = object->rect.pivot = {0, 0};
    object->rect.sizeDelta = size;
    object->localPosition = {corner.x, corner.y, 0};
    return object;
  }
  UIEmote* Clip(const char* name) {
    engine::SceneObject* object = engine.CreateObject(name);
    auto* emote = object->AddComponent<UIEmote>();
    emote->button = object->AddComponent<engine::Button>();
    emote->animator = object->AddComponent<engine::Animator>();
    // The button's clip and the bubble's controller are one and the same player here, so a test
    // may look at either. The locked icon is a player of its own, since it is shown in place of
    // the clip during the cooldown.
    emote->swfClip = emote->swfClipController = engine.CreateObject("Clip", object)->AddComponent<engine::VectorAnimationPlayer>();
    emote->disabledIcon = engine.CreateObject("Locked", object)->AddComponent<engine::VectorAnimationPlayer>();
    return emote;
  }
  UITauntMessage* Taunt(const char* name) {
    engine::SceneObject* object = engine.CreateObject(name);
    auto* taunt = object->AddComponent<UITauntMessage>();
    taunt->button = object->AddComponent<engine::Button>();
    taunt->animator = object->AddComponent<engine::Animator>();
    taunt->background = object->AddComponent<engine::Image>();
    taunt->tauntText = engine.CreateObject("Text", object)->AddComponent<engine::Text>();
    // The two colours differ so that a test can read the locked state from the background.
    taunt->availableColor = {1, 1, 1, 1};
    taunt->disabledColor = {0.5f, 0.5f, 0.5f, 1};
    return taunt;
  }

  // Both players' data on tick 1; this client plays player 0.
  void StartMatch(std::array<std::int32_t, 2> dataTicks = {1, 1}) {
    StartRunner(dataTicks);
    Ticks(2);
    SetLocalPlayer(0);
  }
  // One engine frame with the HUD's update of the wheel.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      // The engine steps first, so the wheel's update sees the input and the time of the same
      // frame.
      Step();
      view_->OnUpdate(context_);
    }
  }
  // Takes two frames, one with the button down and one with it released, so that the next call
  // counts as a new press and not as the same one still held.
  void PressAt(engine::Vector2 point) {
    engine.GetInput().SetMouse(point, true);
    Frame();
    engine.GetInput().SetMouse(point, false);
    Frame();
  }
  [[nodiscard]] UIEmoteBase* Button(int slot) const { return view_->_emotes[static_cast<std::size_t>(slot)].Get(); }
  // Calls the handler directly, with no hit test and no look at the button's state. A press that
  // is refused is therefore refused by the handler itself.
  void Click(int slot) { Button(slot)->button->onClick.Invoke(); }
  // The emote indexes the session carried through the simulation, in order.
  [[nodiscard]] std::vector<int> SentEmotes() const {
    std::vector<int> sent;
    for (const auto& command : runner_->GetGame()->Sent()) {
      // The session's list may hold other kinds of command as well; the cast skips those.
      if (const auto* emote = dynamic_cast<const sim::UseEmoteCommand*>(command.Command.get())) sent.push_back(emote->EmoteIndex);
    }
    return sent;
  }
  // The engine-side wrapper of the content's emote of that name.
  [[nodiscard]] const sim::authoring::EmoteSettingsAsset* Emote(const char* name) const {
    // The class name is needed: the Frame(int) of this fixture hides the base's Frame(), which
    // returns the simulation's frame. Tests compare the result by address, so the same asset has
    // to give the same wrapper on each call.
    const auto& assets = SampleRunnerFixture::Frame().Assets();
    const lockstep::Asset* asset = assets.Find(sim::authoring::AssetIdOfName(name));
    return sim::authoring::EmoteSettingsAssetExts::GetEngineAsset(asset, client::ViewAssets::For(assets));
  }
  void RaiseEmote(std::int32_t player, const char* name) {
    // A queue of its own, dispatched at once: the emote reaches the bubbles without a command, a
    // tick or the simulation taking part.
    lockstep::EventQueue queue{sim::EventKinds};
    auto* event = queue.Raise<sim::EventEventCreateEmote>(1, true);
    event->PlayerRef = lockstep::PlayerIndex::FromIndex(player);
    event->Settings.Id = sim::authoring::AssetIdOfName(name);
    lockstep::EventDispatcher::Default().Dispatch(queue, 1);
  }
  // Reads the animator's flag, not what is visible: it drops when the hide starts, while the
  // bubble can still be seen fading.
  static bool Shown(const UIEmoteBase* bubble) { return bubble->animator->GetBool("Show"); }

  client::SceneContext context_;
  client::EmotesManager* manager_ = nullptr;
  UIEmotesView* view_ = nullptr;
  engine::SceneObject* opponentHero_ = nullptr;
};

TEST_F(EmotesTest, TheWheelFillsOnceTheOpponentExistsWithTheSlotsEmotesAndTheirKinds) {
  // Player 1's data comes on tick 6. StartMatch runs two ticks, so the first frame finds one
  // player; the six ticks below bring the count to eight and both exist.
  StartMatch({1, 6});
  Frame();
  EXPECT_FALSE(view_->IsConfigured()) << "player 1's Player does not exist yet";
  Ticks(6);
  Frame();
  ASSERT_TRUE(view_->IsConfigured());
  EXPECT_FALSE(view_->IsDisabled());
  const char* names[] = {"emotes/hello", "emotes/well-played", "emotes/oops",  "emotes/thanks",
                         "emotes/wow",   "emotes/good-luck",   "emotes/hurry", "emotes/bye"};
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(Button(slot)->Settings(), Emote(names[slot])) << "slot " << slot;
  EXPECT_EQ(static_cast<UITauntMessage*>(Button(1))->tauntText->GetText(), "EMOTE_WELL_PLAYED") << "no table: the key shows";
  const auto* hello = static_cast<UIEmote*>(Button(0));
  EXPECT_EQ(hello->swfClip->clip, "wave");
  EXPECT_EQ(hello->disabledIcon->clip, "wave");
  EXPECT_FALSE(hello->disabledIcon->Owner()->ActiveSelf()) << "the locked clip starts hidden";
}

TEST_F(EmotesTest, ButtonsPastThePlayersSlotsHoldNoEmoteAndAPlayerWithoutEmotesDisablesTheWheel) {
  // One extra button of each kind, so both classes are tried without an emote. They are added
  // before the first frame because the wheel fills only once.
  view_->_emotes.emplace_back(Clip("Extra"));
  view_->_emotes.emplace_back(Taunt("Extra"));
  StartMatch();
  Frame();
  ASSERT_TRUE(view_->IsConfigured());
  for (int slot : {8, 9}) {
    EXPECT_EQ(Button(slot)->Settings(), nullptr) << "slot " << slot;
    Click(slot);
  }
  Ticks(2);
  EXPECT_TRUE(SentEmotes().empty()) << "a button without an emote sends nothing";

  // A bare view with no animator, buttons or panel: disabling the wheel must not depend on any of
  // them.
  auto* other = engine.CreateObject("OtherEmotes")->AddComponent<UIEmotesView>();
  other->RefreshCards(lockstep::EntityHandle::None);
  EXPECT_TRUE(other->IsDisabled()) << "no EmoteManager on the entity";
  EXPECT_FALSE(other->IsConfigured());
}

// Who sends what: the local player's first slot holding the active emote, for that player.
TEST_F(EmotesTest, UseEmoteSendsTheSlotOfTheActiveEmoteForTheLocalPlayerOnly) {
  StartMatch();
  // A complete emote whose id is in no slot, so its case fails at the slot lookup and not on a
  // missing setting, as the null case does.
  auto stray = std::make_shared<sim::EmoteSettings>();
  stray->Id = lockstep::AssetId{0x5eed};
  sim::authoring::EmoteSettingsAsset strayEmote;
  strayEmote.Settings = stray;
  struct Case {
    const char* why;
    std::int32_t localPlayer;
    const sim::authoring::EmoteSettingsAsset* active;
    bool localEntityKnown;
    std::vector<std::pair<int, int>> sent;  // (player, slot)
  } cases[] = {
      {"thanks is slot 3", 0, Emote("emotes/thanks"), true, {{0, 3}}},
      {"player 1 sends for itself", 1, Emote("emotes/hello"), true, {{1, 0}}},
      {"no active emote", 0, nullptr, true, {}},
      {"an emote in no slot", 0, &strayEmote, true, {}},
      {"no local Player entity yet", 0, Emote("emotes/bye"), false, {}},
  };
  // The session's list grows over the whole test. This marks where the current case begins, so
  // commands of earlier cases are not counted again.
  std::size_t before = 0;
  for (const Case& c : cases) {
    SetLocalPlayer(c.localPlayer);
    // Must follow SetLocalPlayer, which would otherwise put the entity back.
    if (!c.localEntityKnown) client::Entities::LocalPlayerEntity = lockstep::EntityHandle::None;
    manager_->ActiveEmotesSettings = c.active;
    manager_->UseEmote();
    Ticks(2);
    std::vector<std::pair<int, int>> sent;
    const auto& all = runner_->GetGame()->Sent();
    for (std::size_t i = before; i < all.size(); ++i) {
      if (const auto* emote = dynamic_cast<const sim::UseEmoteCommand*>(all[i].Command.get())) sent.emplace_back(all[i].Player, emote->EmoteIndex);
    }
    before = all.size();
    EXPECT_EQ(sent, c.sent) << c.why;
  }
}

TEST_F(EmotesTest, TwoQuickPressesSendOnlyTheFirstAndTheButtonsUnlockAfterTheCooldown) {
  StartMatch();
  Frame();
  // Opened first, so that the close caused by the choice can be seen.
  view_->SetState(UIEmotesView::State::Open);
  Click(0);
  // No frame or tick passes between the two clicks, so the lock must already be set when the first
  // handler returns.
  Click(2);
  Ticks(2);
  EXPECT_EQ(SentEmotes(), std::vector<int>{0}) << "the second press comes while the buttons are locked";
  EXPECT_EQ(Sounds(), std::vector<std::string>{"UI_Button_SelectSkill"}) << "a locked button plays nothing";
  EXPECT_EQ(view_->state, UIEmotesView::State::Close) << "a choice closes the wheel";
  ASSERT_TRUE(view_->IsLocked());
  const auto* clip = static_cast<UIEmote*>(Button(0));
  const auto* taunt = static_cast<UITauntMessage*>(Button(1));
  for (int slot = 0; slot < 8; ++slot) EXPECT_TRUE(Button(slot)->GetIsLocked()) << "slot " << slot;
  EXPECT_FALSE(clip->swfClip->Owner()->ActiveSelf());
  EXPECT_TRUE(clip->disabledIcon->Owner()->ActiveSelf());
  EXPECT_EQ(taunt->background->color, taunt->disabledColor);

  // 2 * 60 - 2 = 118 frames fall short of the cooldown of 120; the three below make 121 and pass
  // it. The margin keeps rounding of the frame time from deciding the result.
  Frame(static_cast<int>(Cooldown * 60) - 2);
  EXPECT_TRUE(view_->IsLocked()) << "engine time short of the cooldown";
  Frame(3);
  EXPECT_FALSE(view_->IsLocked());
  EXPECT_FALSE(Button(2)->GetIsLocked());
  EXPECT_TRUE(clip->swfClip->Owner()->ActiveSelf());
  EXPECT_FALSE(clip->disabledIcon->Owner()->ActiveSelf());
  EXPECT_EQ(taunt->background->color, taunt->availableColor);
  // The same slot that was refused before, so its earlier silence came from the lock and not from
  // its emote.
  Click(2);
  Ticks(2);
  EXPECT_EQ(SentEmotes(), (std::vector<int>{0, 2}));
}

TEST_F(EmotesTest, MuteHidesEveryonesBubblesAndSoundsAndKeepsPressesFromSending) {
  StartMatch();
  Frame();
  view_->SetState(UIEmotesView::State::Open);
  view_->toggleMutedSystemButton->onClick.Invoke();
  ASSERT_TRUE(view_->IsMuted());
  EXPECT_EQ(view_->toggleMuteSystemImage->sprite, "sound-off");
  EXPECT_EQ(view_->state, UIEmotesView::State::Close) << "the toggle closes the wheel";

  Click(1);
  Ticks(2);
  EXPECT_TRUE(SentEmotes().empty());
  EXPECT_FALSE(view_->IsLocked()) << "nothing sent, no cooldown";
  // Drops whatever the clicks above recorded, so that the empty list below speaks for the two
  // raised emotes alone.
  Sounds().clear();
  // One emote for each side and of each kind: the local player's clip and the opponent's taunt.
  RaiseEmote(0, "emotes/hello");
  RaiseEmote(1, "emotes/well-played");
  for (const UIEmoteBase* bubble : {view_->ownEmote.Get(), view_->opponentTaunt.Get()}) EXPECT_FALSE(Shown(bubble)) << bubble->Owner()->Name();
  EXPECT_TRUE(Sounds().empty());

  view_->ToggleMuteSystem();
  EXPECT_EQ(view_->toggleMuteSystemImage->sprite, "sound-on");
  RaiseEmote(1, "emotes/well-played");
  EXPECT_TRUE(Shown(view_->opponentTaunt.Get())) << "later emotes show again";
  EXPECT_EQ(Sounds(), std::vector<std::string>{"Emote_Taunt"});
}

// The player picks the side and the emote's taunt flag picks the kind, which gives four bubbles;
// each case covers one. The last two emotes have no "sfx" in the looks, so they must stay silent
// and not fall back to some other sound.
TEST_F(EmotesTest, EachEmoteShowsInTheBubbleOfItsSideAndKind) {
  StartMatch();
  struct Case {
    std::int32_t player;
    const char* emote;
    UIEmoteBase* bubble;
    std::vector<std::string> sounds;
  } cases[] = {
      {0, "emotes/hello", view_->ownEmote.Get(), {"Emote_Hello"}},
      {0, "emotes/well-played", view_->ownTaunt.Get(), {"Emote_Taunt"}},
      {1, "emotes/oops", view_->opponentEmote.Get(), {}},
      {1, "emotes/thanks", view_->opponentTaunt.Get(), {}},
  };
  for (const Case& c : cases) {
    Sounds().clear();
    RaiseEmote(c.player, c.emote);
    EXPECT_TRUE(Shown(c.bubble)) << c.emote;
    EXPECT_EQ(c.bubble->Settings(), Emote(c.emote)) << c.emote;
    EXPECT_EQ(Sounds(), c.sounds) << c.emote << ": only the emote's own sound";
    EXPECT_EQ(c.player == 0 ? view_->LastOwnEmote() : view_->LastOpponentEmote(), c.bubble) << c.emote;
  }
  // Each bubble was used by one case, so after the loop it still holds that case's text or clip.
  EXPECT_EQ(static_cast<UITauntMessage*>(view_->ownTaunt.Get())->tauntText->GetText(), "EMOTE_WELL_PLAYED");
  EXPECT_EQ(static_cast<UITauntMessage*>(view_->opponentTaunt.Get())->tauntText->GetText(), "EMOTE_THANKS");
  const auto* own = static_cast<UIEmote*>(view_->ownEmote.Get());
  EXPECT_EQ(own->swfClipController->clip, "wave");
  EXPECT_TRUE(own->swfClipController->Owner()->ActiveSelf());
  EXPECT_TRUE(own->swfClipController->IsPlaying());
  EXPECT_TRUE(own->swfClipController->loop);
  // The name comes from the clip's entry in the looks, where it is the one sequence "wave" has.
  EXPECT_EQ(own->swfClipController->sequence, "Idle2_1");
  const engine::Vector3 hero = opponentHero_->Position();
  for (const UIEmoteBase* bubble : {view_->opponentEmote.Get(), view_->opponentTaunt.Get()}) {
    EXPECT_FLOAT_EQ(bubble->Owner()->Position().x, hero.x) << bubble->Owner()->Name() << " moves to the opponent's portrait";
    EXPECT_FLOAT_EQ(bubble->Owner()->Position().y, hero.y) << bubble->Owner()->Name() << " moves to the opponent's portrait";
  }
}

TEST_F(EmotesTest, ABubbleHidesOnItsAnimationEvents) {
  StartMatch();
  auto* bubble = static_cast<UIEmote*>(view_->ownEmote.Get());
  // The bubble starts following its animation events when it is enabled. Switching it off while
  // the component is assigned, and on again after, makes it pick the events up.
  bubble->Owner()->SetActive(false);
  bubble->animatorEvents = bubble->Owner()->AddComponent<client::CustomAnimatorEvents>();
  bubble->Owner()->SetActive(true);
  RaiseEmote(0, "emotes/hello");
  ASSERT_TRUE(Shown(bubble));
  bubble->animatorEvents->CustomEvent01Reached();
  EXPECT_FALSE(Shown(bubble)) << "the first custom event starts the hide";
  // The hide has two steps: the first event clears the flag but leaves the clip on for the fade,
  // and the completed event switches it off.
  EXPECT_TRUE(bubble->swfClipController->Owner()->ActiveSelf());
  bubble->animatorEvents->OnEventHideCompleted();
  EXPECT_FALSE(bubble->swfClipController->Owner()->ActiveSelf());

  // The emote still sets the flag on an inactive bubble, so the event that follows would clear it
  // if the bubble were listening.
  bubble->Owner()->SetActive(false);
  RaiseEmote(0, "emotes/hello");
  bubble->animatorEvents->CustomEvent01Reached();
  EXPECT_TRUE(Shown(bubble)) << "a disabled bubble no longer follows its events";
}

// The bubbles timed as the wheel's document times them: "Show" holds the bubble for ShowTime and
// its end starts the hide, "Hide" ends with the hide-completed event; a canvas group keeps each
// bubble faded out until an emote shows it.
class TimedBubblesTest : public EmotesTest {
 protected:
  // In seconds: 60 frames of show and 15 of hide at 60 frames a second.
  static constexpr float ShowTime = 1;
  static constexpr float HideTime = 0.25f;
  static constexpr int ShowFrames = static_cast<int>(ShowTime * 60);
  static constexpr int HideFrames = static_cast<int>(HideTime * 60);

  void SetUp() override {
    EmotesTest::SetUp();
    for (UIEmoteBase* bubble : Bubbles()) {
      engine::SceneObject* object = bubble->Owner();
      // Inactive while its states and events are put in place, so that enabling it starts from the
      // full setup.
      object->SetActive(false);
      bubble->animator->states = nlohmann::json::array({State("Show", ShowTime, "CustomEvent01Reached"), State("Hide", HideTime, "OnEventHideCompleted")});
      bubble->animatorEvents = object->AddComponent<client::CustomAnimatorEvents>();
      object->AddComponent<engine::CanvasGroup>()->alpha = 0;
      object->SetActive(true);
    }
    // Already starts the match, so tests on this fixture must not call StartMatch themselves.
    StartMatch();
  }
  // A state of that length whose end raises the event.
  static nlohmann::json State(const char* name, float length, const char* event) {
    nlohmann::json end;
    end["time"] = length;
    end["function"] = event;
    nlohmann::json state;
    state["name"] = name;
    state["length"] = length;
    state["events"] = nlohmann::json::array();
    state["events"].push_back(end);
    return state;
  }
  [[nodiscard]] std::vector<UIEmoteBase*> Bubbles() const {
    return {view_->ownEmote.Get(), view_->ownTaunt.Get(), view_->opponentEmote.Get(), view_->opponentTaunt.Get()};
  }
  static float Alpha(const UIEmoteBase* bubble) { return bubble->Owner()->GetComponent<engine::CanvasGroup>()->alpha; }
};

// The two cases take one bubble of each side and each kind. Raising the emote makes the bubble
// opaque at once, before any frame runs.
TEST_F(TimedBubblesTest, ABubbleShowsForItsShowTimeThenHidesAndItsHideCompletes) {
  for (const UIEmoteBase* bubble : Bubbles()) EXPECT_EQ(Alpha(bubble), 0) << bubble->Owner()->Name() << " waits hidden";
  struct Case {
    std::int32_t player;
    const char* emote;
    UIEmoteBase* bubble;
  } cases[] = {
      {0, "emotes/hello", view_->ownEmote.Get()},
      {1, "emotes/thanks", view_->opponentTaunt.Get()},
  };
  for (const Case& c : cases) {
    RaiseEmote(c.player, c.emote);
    EXPECT_EQ(Alpha(c.bubble), 1) << c.emote;
    EXPECT_EQ(c.bubble->animator->CurrentState(), "Show") << c.emote;
    // 58 frames stay inside the show time of 60, and three more reach 61, just into the hide. The
    // hide then gets 17 frames for its 15.
    Frame(ShowFrames - 2);
    EXPECT_TRUE(Shown(c.bubble)) << c.emote << ": short of its show time";
    Frame(3);
    EXPECT_FALSE(Shown(c.bubble)) << c.emote << ": the show's end starts the hide";
    EXPECT_EQ(c.bubble->animator->CurrentState(), "Hide") << c.emote;
    EXPECT_EQ(Alpha(c.bubble), 1) << c.emote << ": seen while it hides";
    Frame(HideFrames + 2);
    EXPECT_EQ(Alpha(c.bubble), 0) << c.emote << ": the hide completed";
  }
  const auto* clip = static_cast<UIEmote*>(view_->ownEmote.Get());
  EXPECT_FALSE(clip->swfClipController->Owner()->ActiveSelf()) << "the completed hide stops the emote's clip";
  EXPECT_EQ(Alpha(view_->ownTaunt.Get()), 0) << "the other kind's bubble was never shown";
}

// A bubble is reused: a new emote while it shows holds it for a full show time again, and one
// while it hides shows it again, with no completion from the broken-off hide.
TEST_F(TimedBubblesTest, ANewEmoteOnTheSameBubbleReplaysItsShow) {
  auto* bubble = static_cast<UIEmote*>(view_->ownEmote.Get());
  RaiseEmote(0, "emotes/hello");
  Frame(ShowFrames / 2);
  RaiseEmote(0, "emotes/oops");
  // The first emote has had 30 frames and these add 58, so a show still timed from the first one
  // would have ended at 60, well before the check.
  Frame(ShowFrames - 2);
  EXPECT_TRUE(Shown(bubble)) << "the second emote's show time runs from its own start";
  EXPECT_EQ(bubble->Settings(), Emote("emotes/oops"));
  Frame(3);
  ASSERT_EQ(bubble->animator->CurrentState(), "Hide");
  // Arrives at the very start of the hide. The 17 frames that follow cover the 15 the old hide
  // needed, so a completion left over from it would fall in this span and blank the bubble.
  RaiseEmote(0, "emotes/wow");
  Frame(HideFrames + 2);
  EXPECT_TRUE(Shown(bubble));
  EXPECT_EQ(Alpha(bubble), 1);
  EXPECT_TRUE(bubble->swfClipController->Owner()->ActiveSelf());
  // Adds 75 frames to the 17 already shown, more than the 75 a full show and hide take, so the
  // last emote also runs to its end.
  Frame(ShowFrames + HideFrames);
  EXPECT_EQ(Alpha(bubble), 0);
  EXPECT_FALSE(bubble->swfClipController->Owner()->ActiveSelf());
}

TEST_F(EmotesTest, ThePressSendsTheCommandAndTheBubbleWaitsForTheEmoteEvent) {
  StartMatch();
  Frame();
  Click(1);
  Ticks(2);
  ASSERT_EQ(SentEmotes(), std::vector<int>{1});
  EXPECT_FALSE(Shown(view_->ownTaunt.Get())) << "not at the press, nor when the command went out";
  // Raised by hand to separate the two halves: the command is out by now and the bubble is still
  // hidden, so the event alone is what shows it.
  RaiseEmote(0, "emotes/well-played");
  EXPECT_TRUE(Shown(view_->ownTaunt.Get()));
  EXPECT_EQ(view_->ownTaunt->Settings(), Emote("emotes/well-played"));
  EXPECT_FALSE(Shown(view_->opponentTaunt.Get()));
}

// Opening clears whatever else was using the player's input, the selection as well as the lock's
// holder, while closing leaves a new holder alone.
TEST_F(EmotesTest, OpeningTheWheelCancelsTheSelectionAndRevokesTheInputLock) {
  StartMatch();
  auto* selection = engine.CreateObject("Selection")->AddComponent<client::SelectionManager>();
  const lockstep::EntityHandle player[] = {client::Entities::LocalPlayerEntity};
  selection->Select(player);
  ASSERT_EQ(selection->CurrentSelection().size(), 1u);
  // Stands in for a holder of the lock and counts how often it is told to give it up.
  matchtest::InputLockRecorder card;
  client::UserInputLock::Request(&card);

  view_->ToggleEmoteState();
  EXPECT_EQ(view_->state, UIEmotesView::State::Open);
  EXPECT_TRUE(view_->animator->GetBool("Open"));
  EXPECT_FALSE(view_->animator->GetBool("Close"));
  EXPECT_EQ(card.revoked, 1) << "a selected power card is told to deselect";
  EXPECT_EQ(client::UserInputLock::Holder(), nullptr);
  EXPECT_TRUE(selection->CurrentSelection().empty());

  // Takes the lock again, so that a close which revoked it would raise the count to 2.
  client::UserInputLock::Request(&card);
  view_->ToggleEmoteState();
  EXPECT_EQ(view_->state, UIEmotesView::State::Close);
  EXPECT_TRUE(view_->animator->GetBool("Close"));
  EXPECT_EQ(card.revoked, 1) << "closing takes nothing";
}

// The wheel's panel spans x from 300 to 500, so x = 501 is one pixel outside. The mute button lies
// off the panel but does not count as outside, or the press would close the wheel before the
// button could act.
TEST_F(EmotesTest, APressOutsideTheOpenWheelClosesIt) {
  StartMatch();
  struct Case {
    const char* why;
    engine::Vector2 point;
    bool staysOpen;
  } cases[] = {
      {"on the wheel", {400, 200}, true},
      {"on the mute button", {30, 30}, true},
      {"on the board", {100, 600}, false},
      {"just right of the wheel", {501, 200}, false},
  };
  for (const Case& c : cases) {
    // Opened again for each case, as an earlier press may have closed it.
    view_->SetState(UIEmotesView::State::Open);
    PressAt(c.point);
    EXPECT_EQ(view_->state == UIEmotesView::State::Open, c.staysOpen) << c.why;
  }
  view_->SetState(UIEmotesView::State::Close);
  PressAt({100, 600});
  EXPECT_EQ(view_->state, UIEmotesView::State::Close) << "a press with the wheel closed changes nothing";
}

}  // namespace
