/*
 * Plays the hand of power cards with a simulated finger and checks what the player sees and what
 * the match receives. Tests that use a card first wait for wave 1, because cards are locked until
 * then. A release is judged by the commands sent, the Valid or Invalid marker and the state of the
 * card afterwards. One test also runs the same match again without a scene, to show that holding a
 * card does not touch the simulation.
 */
#include <gtest/gtest.h>

#include <map>

#include "client/match/ClientEvents.h"
#include "platform/engine/ObjectTweens.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "tests/client/match/CardHandFixture.h"

namespace {

using cardtest::CardHandFixture;

lockstep::AssetId Power(const char* name) { return sim::authoring::AssetIdOfName(name); }

engine::Vector2 Float(lockstep::FixedVector2 v) { return {v.X.ToFloat(), v.Y.ToFloat()}; }

// Refuses every cast position, or blocks every card, while registered.
struct Veto : client::ICheckValidSpellCastPosition, client::ICheckBlockedSpell {
  // Shows that the hand did ask; without it, a cast refused for some other reason would look the
  // same.
  int asked = 0;
  bool CheckValidCastSpellPosition(engine::Vector2 /*position*/) override {
    ++asked;
    return false;
  }
  bool IsBlockedSpell(client::UICard* /*card*/) override { return true; }
};

class CardHandTest : public CardHandFixture {};

TEST_F(CardHandTest, TheHandMirrorsThePowersAndLocksTheSurplusCard) {
  StartMatch();
  ASSERT_EQ(hand_->Cards().size(), 3u);
  ASSERT_EQ(inits_.size(), 1u) << "filled once, for the local player";
  EXPECT_EQ(inits_[0], hand_->Cards());
  EXPECT_EQ(Card(0)->Settings()->GetAssetId(), Power("powers/fireball"));
  EXPECT_EQ(Card(1)->Settings()->GetAssetId(), Power("powers/reinforcements"));
  EXPECT_EQ(Card(2)->Settings(), nullptr);
  EXPECT_TRUE(Card(0)->frame->ActiveSelf());
  EXPECT_TRUE(Card(2)->GetIsLocked());
  // Every copy is its own card, with its own parts.
  EXPECT_NE(Card(1)->icon.Get(), Card(0)->icon.Get());
  EXPECT_EQ(Card(1)->Owner()->Parent(), Card(0)->Owner()->Parent());
}

TEST_F(CardHandTest, CardsStayLockedUntilTheFirstWave) {
  StartMatch();
  // Has to hold for the lock below to mean anything: card 0 has a power, so it is the missing wave
  // that keeps it locked.
  ASSERT_LT(client::VeyBehaviour::GetWaveManager()->CurrentWave(), 1);
  EXPECT_TRUE(Card(0)->GetIsLocked());
  driver_.TapAt(CardScreen(0));
  EXPECT_FALSE(Card(0)->GetIsSelected()) << "a locked card ignores the press";

  RunUntilWave(1);
  EXPECT_FALSE(Card(0)->GetIsLocked());
  EXPECT_FALSE(Card(1)->GetIsLocked());
  EXPECT_TRUE(Card(2)->GetIsLocked()) << "no power in the third slot";
  driver_.TapAt(CardScreen(0));
  EXPECT_TRUE(Card(0)->GetIsSelected());
  EXPECT_TRUE(client::UserInputLock::HasLock(Card(0)));
}

TEST_F(CardHandTest, PressingSelectsAndASecondPressOrAnotherCardDeselects) {
  StartMatch();
  RunUntilWave(1);
  driver_.TapAt(CardScreen(0));
  ASSERT_TRUE(Card(0)->GetIsSelected());
  EXPECT_EQ(input_->CurrentSelectedCard(), Card(0));
  driver_.TapAt(CardScreen(1));
  EXPECT_FALSE(Card(0)->GetIsSelected()) << "the input lock moved on";
  EXPECT_TRUE(Card(1)->GetIsSelected());
  driver_.TapAt(CardScreen(1));
  EXPECT_FALSE(Card(1)->GetIsSelected());
  EXPECT_EQ(input_->CurrentSelectedCard(), nullptr);
  // A command sent by mistake would need a moment to show up, so frames run before the list is
  // checked.
  driver_.RunFrames(2);
  EXPECT_TRUE(SentCards().empty());
}

TEST_F(CardHandTest, PressThenBoardTapCastsThere) {
  StartMatch();
  RunUntilWave(1);
  const engine::Vector2 target = OnPath();
  driver_.TapAt(CardScreen(1));
  driver_.TapAt(Screen(target));
  driver_.RunFrames(3);
  const auto sent = SentCards();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->CardIndex, 1);
  // 0.02 units are about two pixels at 96 a unit, which leaves room for rounding between the
  // screen and the fixed-point position.
  EXPECT_NEAR(Float(sent[0]->Position).x, target.x, 0.02f);
  EXPECT_NEAR(Float(sent[0]->Position).y, target.y, 0.02f);
  EXPECT_EQ(markers_["Valid"], 1);
  EXPECT_FALSE(Card(1)->GetIsSelected());
  EXPECT_EQ(cards_->ActiveCardSettings, nullptr);
}

TEST_F(CardHandTest, ReleasesTheClientRefusesSendNothing) {
  StartMatch();
  RunUntilWave(1);
  // A point that is accepted on the own half, so its mirror image is refused for the side it lies
  // on, and the last release of this test for the cooldown.
  const engine::Vector2 onPath = OnPath();
  struct Case {
    const char* name;
    engine::Vector2 screen;
  };
  const Case cases[] = {
      {"over the hand", {450, HandHeight / 2}},
      {"on the opponent's half", Screen({onPath.x, -onPath.y})},
  };
  // The marker counts run on through the test, so the expected number has to grow with each
  // refusal.
  int invalid = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Stroke(0, {CardScreen(0), c.screen}, 6);
    driver_.RunFrames(2);
    EXPECT_TRUE(SentCards().empty());
    EXPECT_EQ(markers_["Invalid"], ++invalid);
    EXPECT_FALSE(Card(0)->GetIsSelected());
    EXPECT_EQ(Card(0)->DragView(), nullptr) << "the drag view goes";
  }

  // A card still charging.
  DragCardTo(0, onPath);
  ASSERT_EQ(SentCards().size(), 1u);
  ASSERT_TRUE(Card(0)->IsOnCooldown());
  // The same card at the same point: no second command, and a third Invalid marker.
  DragCardTo(0, onPath);
  EXPECT_EQ(SentCards().size(), 1u);
  EXPECT_EQ(markers_["Invalid"], invalid + 1);
}

TEST_F(CardHandTest, AReleaseAwayFromThePathsIsSnappedOntoTheClosest) {
  StartMatch();
  RunUntilWave(1);
  const engine::Vector2 away = OffPath();
  // Both limits are squared distances: more than about 0.32 units off the paths before the
  // release, less than 0.1 after it.
  ASSERT_GT(DistanceToPaths(away), 0.1f);
  DragCardTo(0, away);
  const auto sent = SentCards();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->CardIndex, 0);
  EXPECT_LT(DistanceToPaths(Float(sent[0]->Position)), 0.01f);
  EXPECT_EQ(markers_["Valid"], 1);
}

TEST_F(CardHandTest, TheTutorialVetoesRefuseWhatTheClientAccepts) {
  StartMatch();
  RunUntilWave(1);
  // The hand is given the address of this local object, so each list is cleared once its part of
  // the test is done.
  Veto veto;
  hand_->CheckValidCastSpellPosition.push_back(&veto);
  const engine::Vector2 target = OnPath();
  // The second argument is an offset from the start and not a target. The last one keeps the
  // finger down until ReleaseHeld().
  driver_.DragAt(CardScreen(0), Screen(target) - CardScreen(0), 6, true);
  ASSERT_NE(Card(0)->DragView(), nullptr);
  // The colour is still that of a valid position although the veto refuses it; the refusal shows
  // at the release, as an Invalid marker.
  EXPECT_EQ(Card(0)->DragView()->CurrentColor(), client::PowerDragView::Blue);
  EXPECT_TRUE(Card(0)->DragView()->RangeShown()) << "fireball has a range";
  driver_.ReleaseHeld();
  driver_.RunFrames(2);
  EXPECT_TRUE(SentCards().empty());
  EXPECT_EQ(markers_["Invalid"], 1);
  EXPECT_GT(veto.asked, 0);
  hand_->CheckValidCastSpellPosition.clear();

  hand_->CheckBlockedSpells.push_back(&veto);
  // The lock follows the list only when the hand updates, so a change takes a frame to show, here
  // and after the clear.
  driver_.RunFrames(1);
  EXPECT_TRUE(Card(0)->GetIsLocked());
  hand_->CheckBlockedSpells.clear();
  driver_.RunFrames(1);
  EXPECT_FALSE(Card(0)->GetIsLocked());
}

TEST_F(CardHandTest, ACardDraggedFromTheSelectedStateIsDroppedWithoutAPlay) {
  StartMatch();
  RunUntilWave(1);
  driver_.TapAt(CardScreen(0));
  ASSERT_TRUE(Card(0)->GetIsSelected());
  // The target is a valid one, so the lack of a command comes from the card having been selected
  // before the drag began.
  DragCardTo(0, OnPath());
  EXPECT_TRUE(SentCards().empty());
  EXPECT_FALSE(Card(0)->GetIsSelected());
  EXPECT_EQ(Card(0)->DragView(), nullptr);
}

TEST_F(CardHandTest, TheCardFlashesOnceWhenItsCooldownEnds) {
  StartMatch();
  RunUntilWave(1);
  DragCardTo(0, OnPath());
  ASSERT_EQ(SentCards().size(), 1u);
  const engine::Image* overlay = Card(0)->iconFlash->flashImage.Get();
  const engine::Image* icon = Card(0)->icon.Get();
  ASSERT_TRUE(Card(0)->IsOnCooldown());
  EXPECT_EQ(icon->color, Card(0)->disabledColor);
  int flashes = 0;
  float before = overlay->color.a;
  driver_.RunUntil([&] {
    // A flash is counted when the overlay's alpha rises from one frame to the next; fading out
    // does not count.
    if (overlay->color.a > before) ++flashes;
    before = overlay->color.a;
    return !Card(0)->IsOnCooldown();
  }, 60 * 30, "the cooldown's end");
  EXPECT_EQ(overlay->color.a, 1) << "flashed on the frame the card became ready";
  EXPECT_EQ(icon->color, (engine::Color{1, 1, 1, 1}));
  // 120 frames are two seconds, enough for the flash to fade to nothing.
  driver_.RunFrames(120);
  if (overlay->color.a > before) ++flashes;
  EXPECT_EQ(flashes, 1);
  EXPECT_EQ(overlay->color.a, 0);
}

// Holding a card over the board validates the position every frame (snapping an off-path point
// onto a path); none of it may reach the match.
TEST_F(CardHandTest, HoldingACardLeavesTheVerifiedChecksumsAlone) {
  std::map<std::int32_t, std::uint64_t> holding;
  StartMatch();
  // Connected after StartMatch(), so the first ticks are not in the map. The comparison at the end
  // therefore uses the ticks that both runs recorded.
  runner_->GameSession()->OnVerified([&](std::int32_t tick, std::uint64_t checksum) { holding[tick] = checksum; });
  RunUntilWave(1);
  const engine::Vector2 away = OffPath();
  driver_.DragAt(CardScreen(0), Screen(away) - CardScreen(0), 6, true);
  ASSERT_NE(Card(0)->DragView(), nullptr);
  driver_.RunFrames(120);
  EXPECT_EQ(Card(0)->DragView()->CurrentColor(), client::PowerDragView::Blue) << "snapped, so valid";
  EXPECT_EQ(cards_->ActiveCardSettings, Card(0)->Settings());
  // Dropped over the hand: nothing is sent.
  driver_.Press(0, {450, HandHeight / 2});
  driver_.RunFrames(1);
  driver_.Release(0);
  driver_.RunFrames(2);
  ASSERT_TRUE(SentCards().empty());
  // Read while the first runner still exists; it tells the second match how far to run.
  const std::int32_t lastTick = runner_->GameSession()->VerifiedTick();

  // The old runner goes before the new match starts. No driver frame may run until StartRunnerOn()
  // has set runner_ again, because the frame step uses it.
  lockstep::SessionRunnerBase::ShutdownAll();
  lockstep::SessionRunnerBase::DestroyShutDown();
  sim::SimulationContext fresh(setup_.Config, sim::SystemSetup::CreateSystems(), 60, &battle::testing::Content());
  std::map<std::int32_t, std::uint64_t> plain;
  StartRunnerOn(fresh);
  Ticks(1);
  runner_->GameSession()->OnVerified([&](std::int32_t tick, std::uint64_t checksum) { plain[tick] = checksum; });
  while (runner_->GameSession()->VerifiedTick() < lastTick) Ticks(1);

  int compared = 0;
  for (const auto& [tick, checksum] : holding) {
    const auto other = plain.find(tick);
    if (other == plain.end()) continue;
    ASSERT_EQ(checksum, other->second) << "tick " << tick;
    ++compared;
  }
  // Guards against a comparison of next to nothing: a mismatch can be found only on shared ticks,
  // so more of them are demanded than the 120 frames of holding.
  EXPECT_GT(compared, 120);
}

}  // namespace

namespace {

TEST_F(CardHandTest, TheHandDocumentPlaysACard) {
  // Set ahead of StartMatch(), which builds the HUD. The same play then has to work with parts
  // wired by the prefab instead of by MakeCard().
  hudFromDocument_ = true;
  StartMatch();
  ASSERT_EQ(hand_->Cards().size(), 3u);
  RunUntilWave(1);
  const engine::Vector2 target = OnPath();
  driver_.DragAt(CardScreen(1), Screen(target) - CardScreen(1), 6, true);
  EXPECT_TRUE(hand_->dragCard->Owner()->ActiveSelf()) << "the drag card follows the finger";
  ASSERT_NE(Card(1)->DragView(), nullptr);
  EXPECT_TRUE(Card(1)->DragView()->RangeShown());
  driver_.ReleaseHeld();
  driver_.RunFrames(2);
  const auto sent = SentCards();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->CardIndex, 1);
  EXPECT_FALSE(hand_->dragCard->Owner()->ActiveSelf());
}

}  // namespace
