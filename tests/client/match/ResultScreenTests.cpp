/*
 * Checks the result screen at two levels. Table-driven tests call the view's static choosers and
 * the text helpers with hand-built backend records, needing no engine objects. The fixture tests
 * start a sample match, place the screen's prefab on a stage scene and call Show, then read the
 * view's state and what the fixture recorded from the audio and exit signals. A match must be
 * running before Show if the screen is to appear, and backend records have to be in the shared
 * cache by then. That cache and the tutorial hook are process-wide, so the fixture clears them
 * when a test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/MatchRecords.h"
#include "client/backend/UserRecords.h"
#include "client/localization/Localization.h"
#include "client/match/InMatchComponents.h"
#include "client/match/MatchExit.h"
#include "client/match/PlainText.h"
#include "client/match/VictoryDefeatView.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/client/match/FakeMatchEndHost.h"
#include "tests/client/match/SampleRunnerFixture.h"

namespace {

namespace fs = std::filesystem;
using client::MatchEndMedals;
using client::VictoryDefeatView;
using RewardKinds = VictoryDefeatView::RewardKinds;
using PrizeSlots = VictoryDefeatView::PrizeSlots;

backend::MatchData Match(const char* type, std::int32_t trophies, const char* arena = "arena-1") {
  backend::MatchData match{};
  match.matchType = type;
  match.trophies = trophies;
  match.arena = arena;
  return match;
}

// Always sets the reward list, so nullopt gives an event with an empty list, which differs from
// the unset list that Match leaves. The type passed in becomes the first and only reward.
backend::MatchData EventMatch(std::optional<std::string> firstRewardType) {
  backend::MatchData match = Match("event", 0);
  match.eventRewards = std::vector<backend::EventReward>{};
  if (firstRewardType) {
    backend::EventReward reward{};
    reward.type = *firstRewardType;
    reward.summonScroll = 4;
    match.eventRewards->push_back(reward);
  }
  return match;
}

// Derives block from the three kinds, so a case expecting all three false also expects the whole
// reward block to be hidden.
RewardKinds Kinds(bool trophies, bool medals, bool scrolls) {
  RewardKinds kinds;
  kinds.trophies = trophies;
  kinds.medals = medals;
  kinds.scrolls = scrolls;
  kinds.block = trophies || medals || scrolls;
  return kinds;
}

// A nullopt match is handed to the chooser as a null pointer, and colosseumAdmin decides whether
// it gets admin settings or null.
struct RewardCase {
  const char* why;
  std::optional<backend::MatchData> match;
  bool colosseumAdmin;
  RewardKinds expected;
};

// An event is judged by the type of its first reward. Elsewhere medals need three things together:
// admin settings, an arena equal to their coliseumId, and 0 trophies. The last three cases each
// break one of these conditions and fall back to trophies.
TEST(ResultScreenRewards, TheCachedMatchChoosesTrophiesMedalsOrScrolls) {
  const RewardCase cases[] = {
      {"no match data: trophies, not counted", std::nullopt, false, Kinds(true, false, false)},
      {"an event whose first reward is summon scrolls", EventMatch("SummonScrolls"), false, Kinds(false, false, true)},
      {"an event without rewards hides the block", EventMatch(std::nullopt), false, Kinds(false, false, false)},
      {"an event rewarding something else hides it too", EventMatch("SoftCoin"), false, Kinds(false, false, false)},
      {"a colosseum match with 0 trophies shows medals", Match("pvp", 0, "colosseum"), true, Kinds(false, true, false)},
      {"a colosseum match with trophies shows trophies", Match("pvp", 8, "colosseum"), true, Kinds(true, false, false)},
      {"0 trophies in another arena", Match("pvp", 0, "arena-1"), true, Kinds(true, false, false)},
      {"0 trophies without admin settings", Match("pvp", 0, "colosseum"), false, Kinds(true, false, false)},
  };
  backend::AdminSettingsData admin{};
  admin.coliseumId = "colosseum";
  for (const RewardCase& c : cases) {
    // The case's text is streamed into the failure message, since all cases share this one
    // expectation.
    EXPECT_EQ(VictoryDefeatView::ChooseRewards(c.match ? &*c.match : nullptr, c.colosseumAdmin ? &admin : nullptr), c.expected) << c.why;
  }
}

// Seven positional flags in the same order as those of Slots, so the input and expected rows of a
// case can be compared column by column.
backend::StarsData Stars(bool survivor, bool unbreakable, bool conqueror, bool blitz, bool slayer, bool challenger, bool tutorialStars) {
  backend::StarsData stars{};
  stars.survivor = survivor;
  stars.unbreakable = unbreakable;
  stars.conqueror = conqueror;
  stars.blitz = blitz;
  stars.slayer = slayer;
  stars.challenger = challenger;
  stars.tutorialStars = tutorialStars;
  return stars;
}

// The amount is passed separately because it is not the number of true flags: the tutorial slot
// shows with an amount of 0, and an event's rewards give 1 with every flag false.
PrizeSlots Slots(bool survivor, bool unbreakable, bool conqueror, bool blitz, bool slayer, bool challenger, bool tutorial, std::int32_t amount) {
  PrizeSlots slots;
  slots.survivor = survivor;
  slots.unbreakable = unbreakable;
  slots.conqueror = conqueror;
  slots.blitz = blitz;
  slots.slayer = slayer;
  slots.challenger = challenger;
  slots.completeTutorial = tutorial;
  slots.slotsAmount = amount;
  return slots;
}

// Where stars is nullopt the chooser gets null and falls back to medals; the cases that do have
// stars leave medals at its default.
struct SlotsCase {
  const char* why;
  bool win;
  std::optional<backend::StarsData> stars;
  bool eventRewards;
  MatchEndMedals medals;
  PrizeSlots expected;
};

// Blitz suppresses survivor, unbreakable and conqueror from either source, but the sources differ
// in the blitz slot itself. With backend stars, blitz plus challenger shows two slots and counts
// 2. With the client's medals only challenger shows, yet the amount is still 2.
TEST(ResultScreenSlots, TheBackendsStarsChooseTheSlotsElseTheClientsOwnMedals) {
  MatchEndMedals blitzAndChallenger;
  blitzAndChallenger.survivor = blitzAndChallenger.conqueror = blitzAndChallenger.blitz = blitzAndChallenger.challenger = true;
  MatchEndMedals plain;
  plain.survivor = plain.unbreakable = true;
  const SlotsCase cases[] = {
      {"three plain stars", true, Stars(true, true, true, false, false, false, false), false, {},
       Slots(true, true, true, false, false, false, false, 3)},
      {"blitz hides survivor, unbreakable and conqueror", true, Stars(true, true, true, true, false, false, false), false, {},
       Slots(false, false, false, true, false, false, false, 1)},
      {"blitz with challenger counts 2", true, Stars(true, true, true, true, false, true, false), false, {},
       Slots(false, false, false, true, false, true, false, 2)},
      {"an event's rewards hide every star slot", true, Stars(true, true, true, true, true, true, false), true, {},
       Slots(false, false, false, false, false, false, false, 1)},
      {"the tutorial slot needs the win", false, Stars(false, false, false, false, false, false, true), false, {},
       Slots(false, false, false, false, false, false, false, 0)},
      {"the tutorial slot after a win", true, Stars(false, false, false, false, false, false, true), false, {},
       Slots(false, false, false, false, false, false, true, 0)},
      {"no stars: the client's plain medals", false, std::nullopt, false, plain, Slots(true, true, false, false, false, false, false, 2)},
      {"no stars: the client's blitz hides the plain ones and shows no blitz slot", true, std::nullopt, false, blitzAndChallenger,
       Slots(false, false, false, false, false, true, false, 2)},
  };
  for (const SlotsCase& c : cases) {
    // The event match makes its rewards override the stars; the plain match has no reward list, so
    // stars or medals decide.
    backend::MatchData match = c.eventRewards ? EventMatch("SummonScrolls") : Match("pvp", 1);
    EXPECT_EQ(VictoryDefeatView::ChoosePrizeSlots(c.win, c.stars ? &*c.stars : nullptr, &match, c.medals), c.expected) << c.why;
  }
}

TEST(ResultScreenCountUp, ShownValuesAreTruncatedAndEndOnTheTargetWithASignOrABlank) {
  struct Case {
    std::int32_t target;
    float t;
    const char* shown;
  };
  const Case cases[] = {
      {25, 2, "+25"}, {0, 2, " 0"}, {-12, 2, " -12"}, {25, 0.5f, "+12"}, {-12, 0.5f, " -6"}, {-12, 0.55f, " -6"}, {7, 0, " 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VictoryDefeatView::CountText(VictoryDefeatView::CountValue(c.target, c.t)), c.shown) << c.target << " at t " << c.t;
  }
}

// A truncated but so far valid sequence becomes one U+FFFD, as with E2 82. In ED A0 80 the second
// byte can't follow ED, so each of the three bytes is replaced on its own.
TEST(PlayerNames, BadUtf8IsReplacedAndGoodTextKept) {
  EXPECT_EQ(client::ValidUtf8("Ann"), "Ann");
  EXPECT_EQ(client::ValidUtf8("Zo\xC3\xAB"), "Zo\xC3\xAB");
  EXPECT_EQ(client::ValidUtf8("Zo\xC3"), "Zo\xEF\xBF\xBD") << "a name cut inside a character";
  EXPECT_EQ(client::ValidUtf8("Zo\xE2\x82"), "Zo\xEF\xBF\xBD") << "one replacement for the cut character";
  // The literal is split because a hex escape takes every hex digit that follows; unsplit, the
  // letter a would become part of the escape.
  EXPECT_EQ(client::ValidUtf8("\xE2\x82" "a"), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(client::ValidUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(client::ValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << "no surrogates";
  EXPECT_EQ(client::ValidUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

// Empty hooks make the scene concrete; its state changes come from the base class.
class StageScene final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// The result screen document over the sample match, with its sounds and exits recorded.
class ResultScreenTest : public matchtest::SampleRunnerFixture {
 protected:
  // Each handler records a request in a field that the tests read, so an expectation can check
  // names, delays and counts.
  ResultScreenTest() {
    client::RegisterUiComponents();
    client::RegisterInMatchComponents();
    prefabs_.AddFile("ResultScreen", fs::path(BATTLE_CONTENT_DIR) / "prefabs/ResultScreen.prefab");
    Listen(client::MatchAudio::PlayRequested(), [this](const std::string& name, float delay) {
      // The delay is stored in whole milliseconds so that it compares exactly as text: "Victory"
      // after 0.2 s becomes "Victory@200".
      sounds_.push_back(name + "@" + std::to_string(static_cast<int>(delay * 1000)));
    });
    Listen(client::MatchAudio::PlayOnObjectRequested(), [this](const std::string& name, engine::SceneObject*) { onScreen_.push_back(name); });
    Listen(client::MatchAudio::StopAllOfObjectRequested(), [this](engine::SceneObject*) { ++stops_; });
    Listen(client::MatchAudio::StopMusicRequested(), [this](float seconds) { musicFade_ = seconds; });
    Listen(client::MatchExit::QuitToStartSceneRequested(), [this] { ++quits_; });
    Listen(client::MatchExit::NextTutorialMatchRequested(), [this] { ++nextTutorials_; });
  }
  // Disconnects first, because the handlers capture this fixture and the signals outlive it. The
  // tutorial hook and cached records would otherwise carry over into the next test. The base
  // destructor then shuts the runners down.
  ~ResultScreenTest() override {
    for (const auto& stop : stoppers_) stop();
    client::MatchExit::TutorialCompleted() = nullptr;
    auto& cache = backend::DataManagerBase::Cache();
    cache.RemoveData<backend::MatchData>();
    cache.RemoveData<backend::StarsData>();
    cache.RemoveData<backend::AdminSettingsData>();
  }
  template <typename... Args, typename F>
  void Listen(client::Signal<Args...>& signal, F f) {
    // The same handler value is used to connect and, through the stored closure, to disconnect.
    // The closure holds the signal by reference, so the signal must outlive the fixture.
    typename client::Signal<Args...>::Handler handler;
    handler.target = this;
    handler.call = f;
    signal.Connect(handler);
    stoppers_.push_back([&signal, handler] { signal.Disconnect(handler); });
  }
  // The sample match with both players' data, this client playing `local`.
  void StartMatch(std::int32_t local, std::array<std::int32_t, 2> dataTicks = {1, 1}) {
    // The ticks come before SetLocalPlayer because it looks the player's entity up in the
    // predicted frame. Data due at tick 1 is sent within these two ticks; a dataTicks entry of 0
    // is never sent.
    StartRunner(dataTicks);
    Ticks(2);
    SetLocalPlayer(local);
  }
  // Initialization is a routine that advances with engine steps, so the loop steps until the scene
  // reports Initialized, giving up after 5 steps rather than hanging. The view is bound to the
  // scene and the fake host but not yet shown.
  VictoryDefeatView* MakeScreen() {
    scene_ = engine.CreateObject("Stage")->AddComponent<StageScene>();
    engine.Routines().Start(scene_, scene_->Initialize());
    for (int i = 0; i < 5 && scene_->State() != client::Scene::EState::Initialized; ++i) Step();
    scene_->Activate();
    auto* view = engine.Instantiate(*prefabs_.Find("ResultScreen"))->GetComponent<VictoryDefeatView>();
    view->OnInitialize(*scene_, &host_);
    return view;
  }
  // Reads only the first group of a look; at() throws if the prefab left the list empty.
  static float Alpha(const std::vector<engine::Ref<engine::CanvasGroup>>& look) { return look.at(0)->alpha; }

  engine::PrefabLibrary prefabs_;
  matchtest::FakeMatchEndHost host_;
  StageScene* scene_ = nullptr;
  // One disconnect closure per Listen call, run by the destructor.
  std::vector<std::function<void()>> stoppers_;
  std::vector<std::string> sounds_;
  std::vector<std::string> onScreen_;
  int stops_ = 0;
  // -1 means no fade was requested, which a fade of 0 seconds could not express.
  float musicFade_ = -1;
  int quits_ = 0;
  int nextTutorials_ = 0;
};

// A winner of -1 is a draw; otherwise winner and local are player indices, and a match between
// them is a win. The label is a localization key, not the shown text.
struct OutcomeCase {
  const char* why;
  std::int32_t local;
  std::int32_t winner;
  bool tutorialCompleted;
  const char* look;
  std::vector<std::string> sounds;
  const char* label;
};

// In these cases a finished tutorial gives the exit label; before that a win offers the next
// match, and a loss or draw a retry.
TEST_F(ResultScreenTest, TheOutcomeChoosesTheLookTheSoundAndTheButtonAndEachPanelGetsItsHearts) {
  const OutcomeCase cases[] = {
      {"a draw plays no outcome sound and retries before the tutorial is done", 0, -1, false, "draw", {}, "BUTTON_RETRY"},
      {"a win once the tutorial is done", 0, 0, true, "victory", {"Victory@200"}, "BUTTON_EXIT"},
      {"a loss before the tutorial is done", 0, 1, false, "defeat", {"Defeat@200"}, "BUTTON_RETRY"},
      {"player 1 wins before the tutorial is done", 1, 1, false, "victory", {"Victory@200"}, "BUTTON_NEXT"},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.why);
    StartMatch(c.local);
    // Captures the case by value, since the hook is static and keeps the callable after this
    // statement.
    client::MatchExit::TutorialCompleted() = [c] { return c.tutorialCompleted; };
    VictoryDefeatView* view = MakeScreen();
    EXPECT_EQ(view->canvasGroup->alpha, 0) << "hidden until shown";
    // Drops what earlier cases and the screen's creation recorded, so the lists below hold only
    // what follows from Show.
    sounds_.clear();
    onScreen_.clear();
    sim::VeyGameResult result{};
    result.Winner = c.winner;
    // Hearts are given by player index while the panels are local and opponent, so unequal numbers
    // reveal a swap.
    result.Player0Hearts = 3;
    result.Player1Hearts = 1;
    view->animator->SetEnabled(false);
    view->Show(result);
    EXPECT_EQ(view->canvasGroup->alpha, 1);
    EXPECT_TRUE(view->canvasGroup->interactable);
    // The conversion to std::string compares characters; comparing the two const char pointers
    // would compare addresses.
    EXPECT_EQ(Alpha(view->victoryObjects), std::string(c.look) == "victory" ? 1 : 0);
    EXPECT_EQ(Alpha(view->defeatObjects), std::string(c.look) == "defeat" ? 1 : 0);
    EXPECT_EQ(Alpha(view->drawObjects), std::string(c.look) == "draw" ? 1 : 0);
    EXPECT_EQ(view->_won, std::string(c.look) == "victory");
    EXPECT_EQ(sounds_, c.sounds);
    EXPECT_EQ(view->buttonText->GetText(), client::Localization::GetLocalizedString(c.label));
    EXPECT_EQ(view->player->_heartCount, c.local == 1 ? 1 : 3) << "the local panel shows the local player's hearts";
    EXPECT_EQ(view->opponent->_heartCount, c.local == 1 ? 3 : 1);
    EXPECT_EQ(view->player->playerName->GetText(), "player " + std::to_string(c.local));
    EXPECT_EQ(view->opponent->playerName->GetText(), "player " + std::to_string(1 - c.local)) << "the frame's name wins over the HUD's";
    EXPECT_EQ(view->player->playerPortrait->sprite, "Knight");
    EXPECT_EQ(musicFade_, 1);
    // "Victory_Loop" at once and again half a second later, whatever the outcome.
    EXPECT_EQ(onScreen_, std::vector<std::string>{"Victory_Loop"});
    // Frames run at 60 per second here, so half a second is 30 steps, with 2 to spare.
    Steps(32);
    EXPECT_EQ(onScreen_, (std::vector<std::string>{"Victory_Loop", "Victory_Loop"}));
    EXPECT_EQ(view->blackGradientCanvasGroup->alpha, 1) << "the gradient faded in";
    // The next case starts its own match and screen, so this one's are removed first. Runners are
    // shut down before DestroyShutDown, the same order as in the fixture's destructor.
    engine.Destroy(view->Owner());
    engine.Destroy(scene_->Owner());
    lockstep::SessionRunnerBase::ShutdownAll();
    lockstep::SessionRunnerBase::DestroyShutDown();
    Step();
  }
}

// Three shown slots appear 0.5 s apart; the reward block's animation starts 1.5 s after the first
// slot and its count-ups end on the match's values.
TEST_F(ResultScreenTest, SlotsAppearHalfASecondApartThenTheRewardsCountUpToTheMatchsValues) {
  auto& cache = backend::DataManagerBase::Cache();
  // A negative and a positive value cover both text forms at the end: " -12" for trophies and
  // "+25" for gold.
  auto match = std::make_shared<backend::MatchData>(Match("pvp", -12));
  match->gold = 25;
  cache.UpdateOrAddData(match);
  cache.UpdateOrAddData(std::make_shared<backend::StarsData>(Stars(true, true, true, false, false, false, false)));
  StartMatch(0);
  VictoryDefeatView* view = MakeScreen();
  view->animator->SetEnabled(false);
  sim::VeyGameResult result{};
  result.Winner = 0;
  view->Show(result);
  EXPECT_TRUE(view->_trophyParent->ActiveSelf());
  EXPECT_FALSE(view->_medalsParent->ActiveSelf());
  EXPECT_FALSE(view->_scrollsParent->ActiveSelf());
  EXPECT_EQ(view->_slotsAmount, 3);
  EXPECT_FALSE(view->blitzSlot->Owner()->ActiveSelf());

  view->ShowPrizeSlots();
  EXPECT_FLOAT_EQ(view->TotalSlotsDelay(), 1.5f);
  // Holds the first frame at which the animator's bool was seen true; -1 stands for not yet seen.
  struct Seen {
    engine::Animator* animator;
    const char* parameter;
    int frame = -1;
  };
  // Listed in order of appearance, with conqueror before unbreakable, because the entries are
  // paired by index with the expected frames below.
  std::vector<Seen> seen = {{view->survivorSlot->animator.Get(), "Show", -1},
                            {view->conquerorSlot->animator.Get(), "Show", -1},
                            {view->unbreakableSlot->animator.Get(), "Show", -1},
                            {view->trophiesAnimator.Get(), "ShowTrophies", -1}};
  for (int frame = 0; frame < 150; ++frame) {
    Step();
    for (Seen& s : seen) {
      if (s.frame < 0 && s.animator->GetBool(s.parameter)) s.frame = frame;
    }
  }
  // 0.5 s is 30 frames, so three slots start at 0, 30 and 60, and the rewards follow at 3 * 0.5 =
  // 1.5 s, frame 90.
  const int expected[] = {0, 30, 60, 90};
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i].frame, expected[i], 2) << "appearance " << i;
  // Brings the run to 224 frames, 134 after the rewards' expected start, by when the count-ups
  // have reached their targets.
  Steps(24 + 50);
  EXPECT_EQ(view->_trophyAmount->GetText(), " -12");
  EXPECT_EQ(view->_goldAmount->GetText(), "+25");
  // Two values count up, trophies and gold, and two counter sounds are expected; the three slots
  // go with three achievement sounds.
  const int counters = static_cast<int>(std::count(sounds_.begin(), sounds_.end(), "Victory_Counter@0"));
  EXPECT_EQ(counters, 2);
  EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "Victory_Achievement@0"), 3);
}

TEST_F(ResultScreenTest, TheOpponentsNameFromTheHudIsShownAsLiteralText) {
  // The opponent's data never arrives: the HUD's name (a peer's, cut inside a character) is used.
  StartMatch(0, {1, 0});
  // Combines a rich-text tag, a format placeholder and the first two bytes of a three-byte
  // character. The first two must come through unchanged and the cut bytes become one replacement
  // character.
  host_.opponentName = "<color=red>Bob</color>{0}\xE2\x82";
  VictoryDefeatView* view = MakeScreen();
  view->Show(sim::VeyGameResult{});
  const engine::Text& name = *view->opponent->playerName.Get();
  EXPECT_EQ(name.GetText(), "<color=red>Bob</color>{0}\xEF\xBF\xBD");
  EXPECT_EQ(name.ParsedText(), name.GetText()) << "markup is shown, not applied";
}

// Both passes share one match and one set of counters, so the expected values are running totals:
// stops go 1, 2, while nextTutorials_ reaches 1 in the first pass and must stay there in the
// second.
TEST_F(ResultScreenTest, TheButtonFinishesTheStageOnceTheTutorialIsDoneElseStartsTheNextTutorialMatch) {
  StartMatch(0);
  for (const bool completed : {false, true}) {
    client::MatchExit::TutorialCompleted() = [completed] { return completed; };
    VictoryDefeatView* view = MakeScreen();
    view->Show(sim::VeyGameResult{});
    view->buttonExit->onClick.Invoke();
    EXPECT_EQ(stops_, completed ? 2 : 1) << "the screen's sounds stop";
    EXPECT_EQ(scene_->Finished(), completed);
    EXPECT_EQ(nextTutorials_, 1);
    view->Deinitialize();
    // Deinitialize has to remove the view's click listener, so that the button holds no callback
    // into a view about to be destroyed.
    EXPECT_EQ(view->buttonExit->onClick.ListenerCount(), 0u);
    engine.Destroy(view->Owner());
    Step();
  }
}

// No StartMatch here, so no runner exists and Show has no frame to read; it requests the quit once
// and leaves the canvas at alpha 0.
TEST_F(ResultScreenTest, WithoutAFrameTheScreenQuitsToTheStartSceneAndStaysHidden) {
  VictoryDefeatView* view = MakeScreen();
  view->Show(sim::VeyGameResult{});
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(view->canvasGroup->alpha, 0);
}

}  // namespace
