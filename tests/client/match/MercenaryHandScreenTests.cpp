#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "client/match/GameHudView.h"
#include "client/match/MercenarySpells.h"
#include "client/match/PlayerManager.h"
#include "client/match/UserInputLock.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "tests/client/match/BoardScreenFixture.h"

namespace {

namespace fs = std::filesystem;
using boardtest::BotMatchHudTest;
using State = client::MercenariesUISpellsManager::State;

// The bot match with the card hand from its document, which carries the mercenary panel, and the
// HUD document over it: the view shown and driving the hand as the HUD controller does. The
// coin-farm event is on unless asked otherwise.
class MercenaryHandTest : public BotMatchHudTest {
 protected:
  explicit MercenaryHandTest(bool coinFarm = true) : BotMatchHudTest("", Setup(coinFarm)) {}
  ~MercenaryHandTest() override { client::UserInputLock::Release(); }
  static battle::StageSetup Setup(bool coinFarm) {
    battle::StageSetup setup = BotSetup();
    if (coinFarm) setup.Config.InGameEventType = static_cast<std::uint8_t>(sim::EInGameEvent::COINFARM);
    return setup;
  }

  // The three documents made and handed to the view, which initialises and drives the hand and
  // the wheel as the HUD controller has it do; the view is shown once the hand has filled.
  void Start() {
    RunScript(R"([{"step": "frames", "frames": 10}])");
    client::RegisterUiComponents();
    const fs::path content(BATTLE_CONTENT_DIR);
    for (const char* document : {"CardHand", "EmoteWheel", "MessageToast", "Hud"}) prefabs_.AddFile(document, content / "prefabs" / (std::string(document) + ".prefab"));
    hand_ = engine.Instantiate(*prefabs_.Find("CardHand"))->GetComponent<client::UICardManager>();
    wheel_ = engine.Instantiate(*prefabs_.Find("EmoteWheel"))->GetComponent<client::UIEmotesView>();
    hud_ = engine.Instantiate(*prefabs_.Find("Hud"));
    view_ = hud_->GetComponent<client::GameHudView>();
    ASSERT_NE(view_, nullptr);
    view_->powersUI = hand_;
    view_->emotesUI = wheel_;
    view_->OnInitialize(*scene_);
    const std::function<void()> tick = tick_;
    tick_ = [this, tick] {
      tick();
      view_->OnUpdate(context_);
    };
    RunScript(R"([{"step": "frames", "frames": 3}])");
    view_->Show();
    panel_ = hand_->mercenariesUISpellsManager.Get();
    ASSERT_NE(panel_, nullptr) << "the hand's document names its panel";
  }

  [[nodiscard]] static std::span<const sim::PowerState> LocalMercenaries() {
    const sim::Frame& frame = *client::VeyBehaviour::Frame();
    const lockstep::EntityHandle player = sim::rules::FindPlayerEntity(frame, lockstep::PlayerIndex::FromIndex(0));
    const auto* cards = frame.Entities().TryGet<sim::CardManager>(player);
    lockstep::FrameListView<sim::PowerState> powers;
    if (cards == nullptr || !frame.Heap().TryView(cards->AvailableMercenaryPowers, powers)) return {};
    return {powers.begin(), powers.end()};
  }
  [[nodiscard]] client::MercenaryButtonSpell* Button(std::size_t i) const { return panel_->_mercenaryButtonSpells.at(i).Get(); }
  [[nodiscard]] engine::SceneObject* OpenButton() const { return panel_->Owner()->Find("OpenButton"); }
  void TapOn(const engine::SceneObject& object, const std::string& shot = "") {
    const engine::Vector2 at = Centre(object);
    std::string steps = R"([{"step": "tapAt", "x": )" + std::to_string(at.x) + R"(, "y": )" + std::to_string(at.y) +
                        R"(}, {"step": "frames", "frames": 4})";
    if (!shot.empty()) steps += R"(, {"step": "screenshot", "file": ")" + shot + R"("})";
    RunScript(steps + "]");
  }
  static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }

  engine::SceneObject* hud_ = nullptr;
  client::GameHudView* view_ = nullptr;
  client::MercenariesUISpellsManager* panel_ = nullptr;
};

class NormalMatchHandTest : public MercenaryHandTest {
 protected:
  NormalMatchHandTest() : MercenaryHandTest(false) {}
};

// The panel fills with the local player's mercenary powers, starts closed, stands clear of the
// HUD and the hand's cards, opens on its own button and a press on a power sends it: the match
// takes it (its cooldown runs, and the open panel shows it), then the button closes the panel.
TEST_F(MercenaryHandTest, ThePanelFillsOpensOnItsButtonAndAPressIsCast) {
  shotsFolder_ = "hand";
  Start();
  ASSERT_TRUE(panel_->IsInitialized());
  EXPECT_TRUE(panel_->Owner()->ActiveInHierarchy());
  EXPECT_EQ(panel_->state, State::Closed);
  EXPECT_FALSE(panel_->mercenariesSpellsCanvasGroup->interactable);
  EXPECT_FALSE(panel_->mercenariesSpellsCanvasGroup->blocksRaycasts);
  for (const client::UICard* card : hand_->Cards()) EXPECT_FALSE(card->Owner()->ActiveSelf()) << "the event plays mercenaries, not cards";

  const auto powers = LocalMercenaries();
  ASSERT_FALSE(powers.empty());
  ASSERT_EQ(panel_->_mercenaryButtonSpells.size(), static_cast<std::size_t>(sim::Constants::MercenarySpellsAvailable));
  EXPECT_FALSE(panel_->mercenaryButtonSpellPrefab->Owner()->ActiveSelf()) << "the template stays out of sight";
  for (std::size_t i = 0; i < panel_->_mercenaryButtonSpells.size(); ++i) {
    const client::MercenaryButtonSpell* button = Button(i);
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button, panel_->mercenaryButtonSpellPrefab.Get());
    EXPECT_EQ(button->Owner()->Parent(), panel_->spellsParent.Get());
    EXPECT_EQ(button->Owner()->ActiveSelf(), i < powers.size()) << i << ": one button per power of the list";
    EXPECT_EQ(button->WorldPos(), (lockstep::FixedVector2{})) << "the board's centre line, whatever the screen";
    if (i >= powers.size()) continue;
    EXPECT_TRUE(button->IsEnabled);
    EXPECT_FALSE(button->door->ActiveSelf());
    EXPECT_TRUE(button->costContainer->ActiveSelf());
    EXPECT_EQ(button->cost, powers[i].Cost);
    EXPECT_EQ(button->costText->GetText(), std::to_string(powers[i].Cost));
    EXPECT_FALSE(button->icon->sprite.empty()) << "the power's HUD sprite";
  }

  // Clear of the top bar, the hero portrait, the emote button and the hand's card slots; on screen.
  const engine::Rect panel = panel_->Owner()->WorldRect();
  EXPECT_GE(panel.x, 0);
  EXPECT_LE(panel.x + panel.width, 540);
  for (const char* piece : {"TopBar", "Hero", "EmotesButton"}) {
    EXPECT_FALSE(Overlap(panel, hud_->Find(piece)->WorldRect())) << piece;
  }
  for (const client::UICard* card : hand_->Cards()) EXPECT_FALSE(Overlap(panel, card->Owner()->WorldRect())) << card->Owner()->Name();

  // The match takes casts while a wave runs.
  driver_.RunUntil([] {
    const sim::Gameplay* gameplay = client::VeyBehaviour::GetGameplay();
    const auto waves = client::VeyBehaviour::GetWaveManager();
    return gameplay != nullptr && gameplay->State == sim::EGameplayState::Match && waves.has_value() && waves->CurrentWave() >= 1;
  }, 60 * 120, "the first wave");
  RunScript(R"([{"step": "screenshot", "file": "hand-coinfarm-closed"}])");
  TapOn(*OpenButton(), "hand-coinfarm-open");
  ASSERT_EQ(panel_->state, State::Open);
  EXPECT_TRUE(panel_->mercenariesSpellsCanvasGroup->interactable);
  EXPECT_TRUE(panel_->mercenariesSpellsCanvasGroup->blocksRaycasts);
  EXPECT_TRUE(client::UserInputLock::HasLock(panel_));

  const sim::Player& player = *client::PlayerManager::GetPlayer(lockstep::PlayerIndex::FromIndex(0));
  ASSERT_GE(player.Gold, Button(0)->cost) << "the start gold buys the first power";
  EXPECT_TRUE(SentBy<sim::UseMercenaryCardCommand>(0).empty());
  TapOn(*Button(0)->Owner());
  const auto sent = SentBy<sim::UseMercenaryCardCommand>(0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->CardIndex, 0);
  EXPECT_EQ(sent[0]->Position, (lockstep::FixedVector2{}));
  RunScript(R"([{"step": "frames", "frames": 30}, {"step": "screenshot", "file": "hand-coinfarm-cast"}])");
  EXPECT_GT(LocalMercenaries()[0].CooldownRemaining.ToFloat(), 0) << "the match took the cast";
  EXPECT_GT(Button(0)->cooldownFill->fillAmount, 0) << "the open panel shows the cooldown";

  TapOn(*OpenButton());
  EXPECT_EQ(panel_->state, State::Closed);
  EXPECT_FALSE(client::UserInputLock::HasLock(panel_));
  EXPECT_EQ(SentBy<sim::UseMercenaryCardCommand>(0).size(), 1u);
  for (const client::UICard* card : hand_->Cards()) EXPECT_FALSE(card->Owner()->ActiveSelf()) << "the cards stay away all match";
}

// Outside the event the panel never wakes: it makes no buttons, the hand keeps its cards and a tap
// where the panel's button would be sends no mercenary.
TEST_F(NormalMatchHandTest, ThePanelStaysHiddenAndTheCardsStay) {
  Start();
  RunScript(R"([{"step": "frames", "frames": 60}])");
  EXPECT_FALSE(panel_->Owner()->ActiveInHierarchy());
  EXPECT_FALSE(panel_->IsInitialized());
  EXPECT_TRUE(panel_->_mercenaryButtonSpells.empty());
  ASSERT_FALSE(hand_->Cards().empty());
  for (const client::UICard* card : hand_->Cards()) EXPECT_TRUE(card->Owner()->ActiveSelf());
  view_->ShowMercenaryPowers();
  EXPECT_FALSE(panel_->Owner()->ActiveInHierarchy());
  TapOn(*OpenButton());
  EXPECT_FALSE(panel_->IsInitialized());
  EXPECT_TRUE(SentBy<sim::UseMercenaryCardCommand>(0).empty());
}

}  // namespace
