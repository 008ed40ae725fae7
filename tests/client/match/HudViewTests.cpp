/*
 * Checks the match HUD both alone, as a prefab in an engine fixture, and over a running sample
 * match with a hand of cards and a mercenary panel. The tests call the view components directly,
 * let frames or clock time pass, then read back texts, colours, animator parameters and clip
 * sequences. Sound requests reach the assertions through a file-level pointer that the fixture
 * aims at its own list while it lives. A separate group checks how outside bytes become valid
 * UTF-8 drawn without markup.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/match/GameHudView.h"
#include "client/match/MercenarySpells.h"
#include "client/match/UICardManager.h"
#include "client/match/InMatchComponents.h"
#include "client/match/PlainText.h"
#include "client/ui/LoadingView.h"
#include "client/ui/SwfPlayers.h"
#include "client/ui/UiSound.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Elements.h"
#include "tests/client/match/SampleRunnerFixture.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using client::PlayerLivesView;

// The signal is bound to a free function, which has no fixture to reach, so the target list goes
// through this pointer. It is null while no HudViewTest lives, and requests are then dropped.
std::vector<std::string>* sounds = nullptr;
void RecordSound(const std::string& name) {
  if (sounds != nullptr) sounds->push_back(name);
}

// The HUD document outside a match: its pieces that do not read a frame.
class HudViewTest : public enginetest::EngineFixture {
 protected:
  // The component types are registered before the prefab is instantiated, because the tests look
  // its components up by type. The closing Step gives the HUD one frame before a test body touches
  // it.
  HudViewTest() {
    client::RegisterUiComponents();
    client::RegisterInMatchComponents();
    sounds = &played_;
    client::UiSound::PlayRequested().Connect(client::Signal<const std::string&>::Bind(&RecordSound));
    prefabs_.AddFile("MessageToast", fs::path(BATTLE_CONTENT_DIR) / "prefabs/MessageToast.prefab");
    prefabs_.AddFile("Hud", fs::path(BATTLE_CONTENT_DIR) / "prefabs/Hud.prefab");
    hud_ = engine.Instantiate(*prefabs_.Find("Hud"));
    Step();
  }
  ~HudViewTest() override {
    // The signal is reached through a static accessor and outlives the fixture, so the handler is
    // taken off here, by an equal binding built anew. Left connected, it would still be there when
    // the next test connects its own.
    client::UiSound::PlayRequested().Disconnect(client::Signal<const std::string&>::Bind(&RecordSound));
    sounds = nullptr;
  }
  // The path starts at the HUD's root. A missing object and a missing component both come back as
  // null.
  template <typename T>
  T* At(const std::string& path) const {
    engine::SceneObject* o = hud_->Find(path);
    return o == nullptr ? nullptr : o->GetComponent<T>();
  }

  std::vector<std::string> played_;
  engine::PrefabLibrary prefabs_;
  engine::SceneObject* hud_ = nullptr;
};

TEST_F(HudViewTest, LivesSoundOnlyWhenTheyGoDownAndTheHeartSettlesOnItsLoop) {
  PlayerLivesView* lives = At<PlayerLivesView>("TopBar/PlayerLives");
  ASSERT_NE(lives, nullptr);
  const engine::VectorAnimationPlayer* heart = lives->heartAnimator->swfClipController.Get();
  ASSERT_NE(heart, nullptr);
  struct Case {
    int lives;
    bool sound;
    const char* settles;
  };
  // The cases run in order on one view, so each count is judged against the one before it: 20 to
  // 19 sounds, 19 to 21 does not, 21 to 2 sounds again. Reordering them changes the expected
  // sounds.
  const Case cases[] = {
      {20, false, "Idle"},  // the first update, from none
      {19, true, "Idle"},
      {21, false, "Idle"},  // a rise is silent
      {2, true, "Idle"},
      {1, true, "Last_life"},
      {0, true, "Last_life"},
  };
  for (const Case& c : cases) {
    played_.clear();
    lives->UpdateLives(c.lives);
    EXPECT_EQ(played_, c.sound ? std::vector<std::string>{"Life_Lost"} : std::vector<std::string>{}) << c.lives;
    // The Damage clip starts on every change, the silent first update and the rise included; the
    // sound alone depends on the direction.
    EXPECT_EQ(heart->sequence, "Damage") << c.lives;
    EXPECT_EQ(lives->livesText->GetText(), std::to_string(c.lives));
    EXPECT_EQ(lives->animator->GetInteger("lives"), c.lives);
    // Gives the Damage clip time to end and hand over to the loop for the count: 2 still settles
    // on Idle, 1 and 0 on Last_life.
    Steps(30);
    EXPECT_EQ(heart->sequence, c.settles) << c.lives;
    EXPECT_TRUE(heart->loop);
  }
  // The same number again changes nothing.
  played_.clear();
  lives->UpdateLives(0);
  EXPECT_TRUE(played_.empty());
  EXPECT_EQ(heart->sequence, "Last_life");
}

TEST_F(HudViewTest, TheHeroPortraitGreysWhileDeadWithItsRespawnFillAndFadesBackToWhite) {
  auto* portrait = At<client::HeroPortraitView>("Hero/Portrait");
  ASSERT_NE(portrait, nullptr);
  engine::Image* picture = portrait->portraitAlive.Get();
  engine::Image* fill = portrait->respawnFill.Get();
  portrait->SetIsDead(true);
  EXPECT_EQ(picture->color, client::HeroPortraitView::DeadTint);
  EXPECT_TRUE(fill->Owner()->ActiveSelf());
  // Respawn progress from the time still to count down: the fill is 1 - progress.
  struct Case {
    float remaining, total, fill;
  };
  // With 5 of 10 seconds left the progress is 0.5 and so is the fill. A total of 0 has to count as
  // finished, giving fill 0 whatever time remains, instead of dividing by zero.
  for (const Case c : {Case{10, 10, 1}, Case{5, 10, 0.5f}, Case{0, 10, 0}, Case{3, 0, 0}}) {
    portrait->SetRespawnProgress(client::HeroView::RespawnProgress(c.remaining, c.total));
    EXPECT_FLOAT_EQ(fill->fillAmount, c.fill) << c.remaining << " of " << c.total;
  }
  Steps(5);
  EXPECT_EQ(picture->color, client::HeroPortraitView::DeadTint) << "no fade while dead";
  // Revival hides the fill at once, but the picture returns to white over the following frames, so
  // its colour is compared after ten steps and with a tolerance.
  portrait->SetIsDead(false);
  EXPECT_FALSE(fill->Owner()->ActiveSelf());
  Steps(10);
  EXPECT_NEAR(picture->color.r, 1, 1e-3f);
  EXPECT_NEAR(picture->color.g, 1, 1e-3f);
}

TEST_F(HudViewTest, TheDamageFlashComesAtMostOncePerTenthOfASecond) {
  auto* portrait = At<client::HeroPortraitView>("Hero/Portrait");
  engine::Image* picture = portrait->portraitAlive.Get();
  Steps(10);
  portrait->DoDamageFeedback();
  EXPECT_EQ(picture->color, client::HeroPortraitView::DamageTint);
  // White is put back by hand so that a second flash would show as a change. No frame runs from
  // here on; just the clock moves, so no fade can alter the colour between the checks.
  picture->color = {1, 1, 1, 1};
  clock.Advance(0.05);
  portrait->DoDamageFeedback();
  EXPECT_EQ(picture->color, (engine::Color{1, 1, 1, 1})) << "too soon";
  // The gap counts from the last flash shown, not from the refused call: 0.05 + 0.06 makes 0.11 s
  // since the first flash, while the refused one is just 0.06 s back.
  clock.Advance(0.06);
  portrait->DoDamageFeedback();
  EXPECT_EQ(picture->color, client::HeroPortraitView::DamageTint);
}

TEST_F(HudViewTest, TheTimerFormatsWholeSecondsAsMinutesAndSeconds) {
  struct Case {
    long long seconds;
    const char* shown;
  };
  // Seconds are padded to two digits and minutes are not: 61 gives 1 minute and 1 second, "1:01".
  // Negative time is shown as zero.
  for (const Case c : {Case{0, "0:00"}, Case{9, "0:09"}, Case{59, "0:59"}, Case{61, "1:01"}, Case{600, "10:00"}, Case{-3, "0:00"}}) {
    EXPECT_EQ(client::GameHudView::FormatTime(c.seconds), c.shown) << c.seconds;
  }
}

TEST_F(HudViewTest, HidingOrGoldOnlyTellTheAnimatorOnTheLateFrame) {
  auto* view = hud_->GetComponent<client::GameHudView>();
  ASSERT_NE(view, nullptr);
  view->Show();
  // The view hands its state to the animator during a frame, so a Step stands between each call
  // and the check of its parameters.
  Step();
  EXPECT_TRUE(view->animator->GetBool("visible"));
  EXPECT_FALSE(view->animator->GetBool("showGoldOnly"));
  view->ShowGoldOnly();
  Step();
  EXPECT_TRUE(view->animator->GetBool("showGoldOnly"));
  view->Hide(true);
  Step();
  EXPECT_FALSE(view->animator->GetBool("visible"));
  EXPECT_EQ(view->animator->CurrentState(), "Hide");
  // Both calls flip the timer, so their results differ in whichever order the operands are
  // evaluated, and the pair leaves the timer as it was.
  EXPECT_FALSE(view->ToggleDebugTimer() == view->ToggleDebugTimer()) << "the timer flips each time";
}

// A peer's name is shown as it is: never as markup, and a name cut inside a character shows a
// replacement character instead of broken bytes.
class PlainTextTest : public enginetest::EngineFixture {};

TEST_F(PlainTextTest, OutsideTextIsValidUtf8AndDrawnWithoutMarkup) {
  struct Case {
    std::string in, out;
  };
  // U+FFFD, the replacement character, as its three UTF-8 bytes.
  const std::string R = "\xEF\xBF\xBD";
  // A sequence that starts well but is cut short yields one replacement for all its bytes, as E2
  // 82 does; bytes that can't begin or continue a valid character yield one each, so ED A0 80
  // gives three. Some literals are split because a hex escape takes every hex digit that follows:
  // "\x80b" would be read as a single escape.
  const Case cases[] = {
      {"Player", "Player"},
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},
      {"\xF0\x9F\x98\x80 smile", "\xF0\x9F\x98\x80 smile"},
      {"name\xE2\x82", "name" + R},         // cut at the byte limit inside a character
      {"a\x80\x80" "b", "a" + R + R + "b"},  // stray continuation bytes, one each
      {"\xC0\xAF", R + R},                  // overlong
      {"\xED\xA0\x80x", R + R + R + "x"},   // a surrogate
      {"\xF5\x80\x80\x80", R + R + R + R},  // past U+10FFFF
      {"\xC3" "A", R + "A"},                // lead byte without its continuation
  };
  for (const Case& c : cases) EXPECT_EQ(client::ValidUtf8(c.in), c.out) << c.in;

  engine::Text& text = *engine.CreateObject("Name")->AddComponent<engine::Text>();
  // Covers both halves at once: the tags must survive as plain letters, and the lone lead byte at
  // the end must become a replacement character.
  client::SetPlainText(text, "<color=red>Bot</color>\xE2");
  EXPECT_FALSE(text.richText);
  EXPECT_EQ(text.ParsedText(), "<color=red>Bot</color>" + R);
}

// The HUD over the sample match, this client playing player 0 with its hand of cards and a
// mercenary panel; the coin-farm event is on unless asked otherwise. The match's settings name no
// first mercenary wave, so the panel may open from the start.
class HudCoinFarmTest : public matchtest::SampleRunnerFixture {
 protected:
  // The default argument lets the test framework construct the fixture without arguments; the
  // derived fixture passes false to run the same set-up without the event.
  explicit HudCoinFarmTest(bool coinFarm = true) : SampleRunnerFixture(CoinFarm(coinFarm)) {}
  // The match is started, ticked and given its local player before the HUD and the hand are
  // created over it.
  void SetUp() override {
    client::RegisterUiComponents();
    client::RegisterInMatchComponents();
    StartRunner();
    Ticks(2);
    SetLocalPlayer(0);
    prefabs_.AddFile("MessageToast", fs::path(BATTLE_CONTENT_DIR) / "prefabs/MessageToast.prefab");
    prefabs_.AddFile("Hud", fs::path(BATTLE_CONTENT_DIR) / "prefabs/Hud.prefab");
    prefabs_.AddFile("CardHand", fs::path(BATTLE_CONTENT_DIR) / "prefabs/CardHand.prefab");
    view_ = engine.Instantiate(*prefabs_.Find("Hud"))->GetComponent<client::GameHudView>();
    hand_ = engine.Instantiate(*prefabs_.Find("CardHand"))->GetComponent<client::UICardManager>();
    engine::SceneObject* panel = engine.CreateObject("Mercenaries");
    panel_ = panel->AddComponent<client::MercenariesUISpellsManager>();
    panel_->state = client::MercenariesUISpellsManager::State::Closed;
    // The view reaches the panel through the hand, so both links are set before a test calls
    // ShowMercenaryPowers on the view.
    hand_->mercenariesUISpellsManager = panel_;
    view_->powersUI = hand_;
    hand_->Initialize(nullptr, nullptr);
    Step();
    // Every card starts switched on, so a hidden hand after Show is the view's doing.
    for (client::UICard* card : hand_->Cards()) card->Owner()->SetActive(true);
  }
  // The input lock is static and would otherwise carry over from one test into the next.
  void TearDown() override { client::UserInputLock::Release(); }
  // Looks at each card's own active flag, not its parents'. An empty hand gives false too, which
  // is why the tests first assert that there are cards.
  [[nodiscard]] bool AnyCardShown() const {
    for (const client::UICard* card : hand_->Cards()) {
      if (card->Owner()->ActiveSelf()) return true;
    }
    return false;
  }

  engine::PrefabLibrary prefabs_;
  client::GameHudView* view_ = nullptr;
  client::UICardManager* hand_ = nullptr;
  client::MercenariesUISpellsManager* panel_ = nullptr;
};

class HudOutsideCoinFarmTest : public HudCoinFarmTest {
 protected:
  HudOutsideCoinFarmTest() : HudCoinFarmTest(false) {}
};

TEST_F(HudCoinFarmTest, ShowingTheHudSwapsTheCardsForTheMercenaryPanel) {
  ASSERT_FALSE(hand_->Cards().empty());
  view_->Show();
  EXPECT_TRUE(view_->IsVisible());
  EXPECT_FALSE(AnyCardShown()) << "the coin farm plays mercenaries, not power cards";
  view_->ShowMercenaryPowers();
  EXPECT_EQ(panel_->state, client::MercenariesUISpellsManager::State::Open);
  view_->HideMercenaryPowers();
  EXPECT_EQ(panel_->state, client::MercenariesUISpellsManager::State::Closed);
}

TEST_F(HudOutsideCoinFarmTest, ShowingTheHudKeepsTheCardsAndLeavesThePanel) {
  ASSERT_FALSE(hand_->Cards().empty());
  view_->Show();
  EXPECT_TRUE(AnyCardShown());
  // Outside the event this request must have no effect: the panel keeps the Closed state it got in
  // SetUp.
  view_->ShowMercenaryPowers();
  EXPECT_EQ(panel_->state, client::MercenariesUISpellsManager::State::Closed);
}

}  // namespace
