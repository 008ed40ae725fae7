/*
 * Checks how touches on the board turn into simulation commands, selections and markers, and which
 * unit a touch picks. The first group starts a session through the fixture, plays presses, drags
 * and taps in simulation coordinates, runs frames, and then reads the captured commands in sent_
 * and the shown markers in markers_. Both lists accumulate, so loops clear them between cases. The
 * second group calls the hit tests directly on frames it builds itself. Both depend on the static
 * local player index, which decides whose half is whose and which way is up on screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "client/match/ClientEvents.h"
#include "client/match/FindUnitsHelper.h"
#include "client/match/GameplayInputSystem.h"
#include "client/match/HudBoundsManager.h"
#include "client/match/SelectionManager.h"
#include "tests/client/match/BoardInputFixture.h"

namespace {

using client::InputState;
using inputtest::UnitSpec;
using lockstep::EntityHandle;

// Absorbs the rounding of fixed-point positions and of the conversions between board and screen.
constexpr float Near = 1e-4f;

void ExpectAt(lockstep::FixedVector2 actual, engine::Vector2 expected, const std::string& why) {
  EXPECT_NEAR(actual.X.ToFloat(), expected.x, Near) << why;
  EXPECT_NEAR(actual.Y.ToFloat(), expected.y, Near) << why;
}

using Markers = std::vector<std::pair<std::string, engine::Vector2>>;

// Compares names and positions in the order the markers were shown. The size check returns from
// this helper before the loop could index past the shorter list, but the calling test carries on.
void ExpectMarkers(const Markers& actual, const Markers& expected, const std::string& why = "") {
  ASSERT_EQ(actual.size(), expected.size()) << why;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].first, expected[i].first) << why << ", marker " << i;
    EXPECT_NEAR(actual[i].second.x, expected[i].second.x, Near) << why << ", marker " << i;
    EXPECT_NEAR(actual[i].second.y, expected[i].second.y, Near) << why << ", marker " << i;
  }
}

class GameplayInputTest : public inputtest::BoardInputFixture {
 protected:
  // Simulation (0.5, -5): the path column, tile 3 + 5 x 6.
  static constexpr engine::Vector2 PathPoint{0.5f, -5};
  // Tiles count along x first, six to a row: column 3 of row 5 is 3 + 5 x 6 = 33.
  static constexpr std::int32_t PathPointTile = 33;
};

// Taps on an opponent's tappable unit standing on the local player's half, in a local match
// against no bot, where the player plays both sides.
class TapWindowTest : public GameplayInputTest {
 protected:
  void SetUp() override {
    Start([this](sim::Frame& frame) { unit_ = Add(frame, {.owner = 1, .position = {0.5f, -2}, .tappable = true}); });
  }
  EntityHandle unit_;
};

TEST_F(TapWindowTest, AReleaseCountsAsATapUpToHalfASecondAfterTheTouchBegan) {
  struct Case {
    const char* why;
    // The press frame starts the clock, so the lift comes 0.25 s plus this value later: 0.25 +
    // 0.25 = 0.5 or 0.25 + 0.26 = 0.51. The limit itself still counts as a tap.
    double heldFor;  // seconds between the two frames after the press
    bool tap;
  } cases[] = {
      {"lifted at 0.5 s: still a tap", 0.25, true},
      {"lifted at 0.51 s: no tap", 0.26, false},
  };
  for (const Case& c : cases) {
    sent_.clear();
    frameSeconds_ = 1.0 / 60;
    driver_.Press(0, ScreenOfSimulation({0.5f, -2}));
    driver_.RunFrames(1);
    // Two long frames add up to the hold time directly, where many short ones would pile up
    // rounding right at the limit.
    frameSeconds_ = 0.25;
    driver_.RunFrames(1);
    frameSeconds_ = c.heldFor;
    driver_.Release(0);
    driver_.RunFrames(1);
    frameSeconds_ = 1.0 / 60;
    driver_.RunFrames(1);
    const auto taps = Sent<sim::TapCommand>();
    ASSERT_EQ(taps.size(), c.tap ? 1u : 0u) << c.why;
    // The lines below index the first command, which exists just in the tap case.
    if (!c.tap) continue;
    EXPECT_EQ(taps[0]->Entity, unit_) << c.why;
    ExpectAt(taps[0]->WorldPosition, {0.5f, -2}, c.why);
    EXPECT_EQ(sent_[0].Player, 1) << c.why << ": a local match plays the unit's owner";
  }
}

TEST_F(TapWindowTest, ATouchThatBeginsOnTheHudStartsNothingAndIsATapOnlyWithinTheWindowOfTheLastBeginOffIt) {
  // A bottom bar of 100 pixels: board y below -3.96 lies under it.
  engine::SceneObject* hud = engine.CreateObject("Hud");
  hud->AddComponent<engine::Canvas>();
  // With both anchors at one corner the rect does not stretch, so sizeDelta is its whole size: 540
  // by 100 pixels from the bottom left.
  hud->rect.anchorMin = hud->rect.anchorMax = hud->rect.pivot = {0, 0};
  hud->rect.sizeDelta = {540, 100};
  // Inactive while the bounds component is added and filled, so that it wakes with its list
  // complete.
  hud->SetActive(false);
  hud->AddComponent<client::HudElementBounds>()->bounds.push_back(hud);
  hud->SetActive(true);
  const engine::Vector2 onHud = ScreenOfSimulation({0.5f, -4.5f});
  const engine::Vector2 unit = ScreenOfSimulation({0.5f, -2});
  // No unit stands here. A tap on this spot restarts the window's clock without sending a command
  // of its own.
  const engine::Vector2 empty = ScreenOfSimulation({-2.5f, -1});
  // Long frames make the window easy to count: the third case moves for two frames more than the
  // second, which turns 0.4 s into 0.6 s.
  frameSeconds_ = 0.1;
  struct Case {
    const char* why;
    bool tapOffHudFirst;
    std::vector<engine::Vector2> stroke;  // begins on the HUD
    int moveFrames;
    bool tap;
  } cases[] = {
      {"begun and lifted on the HUD", false, {onHud, onHud}, 1, false},
      {"begun on the HUD, lifted on the unit 0.4 s after the last begin off the HUD", true, {onHud, unit}, 1, true},
      {"the same, lifted 0.6 s after it", true, {onHud, unit}, 3, false},
  };
  for (const Case& c : cases) {
    sent_.clear();
    // Ten frames of 0.1 s let a full second pass, so a begin from the previous case lies well
    // outside the half-second window.
    driver_.RunFrames(10);
    if (c.tapOffHudFirst) driver_.TapAt(empty);
    driver_.Stroke(0, c.stroke, c.moveFrames);
    // A touch that begins on the HUD starts no drag, even when it ends on a unit.
    EXPECT_EQ(input_->State, InputState::Idle) << c.why;
    driver_.RunFrames(1);
    EXPECT_EQ(Sent<sim::TapCommand>().size(), c.tap ? 1u : 0u) << c.why;
  }
}

TEST_F(TapWindowTest, AFrameWithTwoTouchesIsIgnoredAndTheInputKeepsTheEngineToOneFinger) {
  EXPECT_FALSE(engine.GetInput().multiTouchEnabled) << "switched off when the input wakes";
  const engine::Vector2 unit = ScreenOfSimulation({0.5f, -2});
  const engine::Vector2 elsewhere = ScreenOfSimulation({-2.5f, -1});
  for (const bool multiTouch : {true, false}) {
    sent_.clear();
    // Set by hand in both rounds, overriding what the input chose on waking. The first round shows
    // what happens if the engine reports both fingers anyway, the second what the input's own
    // setting leads to.
    engine.GetInput().multiTouchEnabled = multiTouch;
    driver_.Press(0, unit);
    driver_.Press(1, elsewhere);
    driver_.RunFrames(1);
    driver_.Release(0);
    driver_.Release(1);
    driver_.RunFrames(2);
    EXPECT_EQ(Sent<sim::TapCommand>().size(), multiTouch ? 0u : 1u)
        << (multiTouch ? "both fingers reported: ignored" : "only the first finger reported: a tap");
  }
}

class DragTest : public GameplayInputTest {
 protected:
  std::vector<EntityHandle> SelectionNow() const { return selection_->CurrentSelection(); }
};

// Follows the two-step way of sending a hero: a short drag arms it, and a later tap names the
// target. Nothing may be sent between the two, and sending disarms the hero.
TEST_F(DragTest, AShortDragShowsTheHeroAndArmsItAndTheNextTapOnTheBoardSendsIt) {
  EntityHandle hero;
  Start([&](sim::Frame& frame) { hero = Add(frame, {.position = {0.5f, -2}, .draggable = true, .hero = true}); });
  std::vector<EntityHandle> dragged;
  client::ClientEvents::Instance()->EventEntityDrag.Connect(client::Signal<EntityHandle, engine::Vector2>::Handler{
      nullptr, {}, [&](EntityHandle entity, engine::Vector2) { dragged.push_back(entity); }});

  // The finger moves just 0.05 units, too little to count as a drag to a new place.
  Drag({0.5f, -2}, {0.55f, -2});
  EXPECT_EQ(input_->State, InputState::Idle);
  EXPECT_EQ(input_->DraggingEntity(), hero) << "armed";
  EXPECT_EQ(SelectionNow(), (std::vector<EntityHandle>{hero, hero})) << "selected on the touch, then for information";
  // One more frame, so a command that was merely late would be noticed before the tap.
  driver_.RunFrames(1);
  EXPECT_TRUE(sent_.empty());

  Tap(PathPoint);
  driver_.RunFrames(1);
  const auto drags = Sent<sim::DragDraggableCommand>();
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0]->Entity, hero);
  ExpectAt(drags[0]->WorldPosition, PathPoint, "the tapped point");
  EXPECT_EQ(drags[0]->Tile, PathPointTile);
  EXPECT_EQ(sent_[0].Player, 0);
  EXPECT_EQ(input_->DraggingEntity(), EntityHandle::None);
  EXPECT_TRUE(SelectionNow().empty()) << "a tap on empty board clears the selection";
  // The drag event comes once over both gestures.
  EXPECT_EQ(dragged, std::vector<EntityHandle>{hero});
  ExpectMarkers(markers_, {{"Valid", PathPoint}});
}

TEST_F(DragTest, ADragReleasedBeyondItsBarracksRallyEllipseSendsTheSoldiersToItsEdgeTowardTheRelease) {
  // Makes every tile a path tile, so that the rally ellipse alone decides where a release ends up.
  path = [](int, int) { return true; };
  EntityHandle soldier;
  EntityHandle squad;
  Start([&](sim::Frame& frame) {
    auto& entities = frame.Entities();
    const EntityHandle barrack = Add(frame, {.position = {0, -3}, .type = sim::EUnitType::Tower, .bounds = {0, 0}});
    // The radius R of the cases below: 3/2 = 1.5 along x, and 1.5 x 0.75 = 1.125 along y.
    entities.AddOrGet<sim::TowerBarrack>(barrack).Range = lockstep::FixedPoint::FromRatio(3, 2);
    soldier = Add(frame, {.position = {-1, -3.5f}, .bounds = {0.2f, 0.2f}, .draggable = true});
    // The soldier names its barrack itself. The squad further down has no such link, so its
    // barrack has to be found through its member.
    entities.Get<sim::Unit>(soldier).TowerBarrack = barrack;
    // A squad of one soldier of the barrack, through which it is reached.
    squad = Add(frame, {.position = {1, -3.5f}, .type = sim::EUnitType::None, .bounds = {0.2f, 0.2f}, .draggable = true});
    // Stands on the same spot as the squad but is disabled for selection and has an empty box, so
    // a touch there picks the squad.
    const EntityHandle member = Add(frame, {.position = {1, -3.5f}, .bounds = {0, 0}, .selectableDisabled = true});
    entities.Get<sim::Unit>(member).TowerBarrack = barrack;
    entities.Get<sim::Unit>(member).Squad = squad;
    auto& members = entities.AddOrGet<sim::Squad>(squad);
    // The squad stores a handle to a list on the frame's heap. The list has to be allocated and
    // then resolved before the member can be added.
    members.Entities = frame.Heap().AllocateList<EntityHandle>(1);
    lockstep::FrameList<EntityHandle> list;
    if (frame.Heap().TryResolve(members.Entities, list)) list.Add(member);
  });
  // The ellipse is centred on the barrack at (0, -3). For the diagonal, the release is (2, 2)
  // away, direction (0.707, 0.707); times 1.5 that is (1.061, 1.061), and with y x 0.75 the target
  // becomes about (1.061, -2.205). The inside case is (0.5, -0.2) away, and (0.5/1.5)² +
  // (0.2/1.125)² is about 0.14, below 1, so it stays as released.
  struct Case {
    const char* why;
    bool bySquad;
    engine::Vector2 release;
    engine::Vector2 sent;
  } cases[] = {
      {"straight right: R along x", false, {2.5f, -3}, {1.5f, -3}},
      {"straight up: R x 0.75 along y", false, {0, -1}, {0, -3 + 1.5f * 0.75f}},
      {"diagonal: the direction kept, y scaled", false, {2, -1}, {1.5f / std::sqrt(2.0f), -3 + 1.5f / std::sqrt(2.0f) * 0.75f}},
      {"inside the ellipse: where released", false, {0.5f, -3.2f}, {0.5f, -3.2f}},
      {"the squad reaches the barrack through its first member", true, {2.5f, -3}, {1.5f, -3}},
  };
  for (const Case& c : cases) {
    sent_.clear();
    markers_.clear();
    // Every case picks its unit up at its starting point, so the loop relies on earlier commands
    // not having moved it.
    Drag(c.bySquad ? engine::Vector2{1, -3.5f} : engine::Vector2{-1, -3.5f}, c.release);
    driver_.RunFrames(2);
    const auto drags = Sent<sim::DragDraggableCommand>();
    ASSERT_EQ(drags.size(), 1u) << c.why;
    EXPECT_EQ(drags[0]->Entity, c.bySquad ? squad : soldier) << c.why;
    ExpectAt(drags[0]->WorldPosition, c.sent, c.why);
    // A squad shows the rally marker first and then the valid one, both at the clamped point. A
    // lone soldier shows just the valid one.
    if (c.bySquad) {
      ExpectMarkers(markers_, {{"Rally", c.sent}, {"Valid", c.sent}}, c.why);
    } else {
      ExpectMarkers(markers_, {{"Valid", c.sent}}, c.why);
    }
  }
}

TEST_F(DragTest, ASnapFailureOrAVetoShowsTheInvalidMarkerSendsNothingAndKeepsTheUnitArmed) {
  // Refuses every position and keeps what it was asked, so the test can tell a veto from a drag
  // that failed before reaching the check.
  struct Veto : client::ICheckValidUnitDragPosition {
    bool CheckValidUnitDragPosition(engine::Vector2 position) override {
      asked.push_back(position);
      return false;
    }
    std::vector<engine::Vector2> asked;
  };
  EntityHandle offPath;
  EntityHandle onPath;
  Start([&](sim::Frame& frame) {
    offPath = Add(frame, {.position = {-2.5f, -2}, .draggable = true});
    onPath = Add(frame, {.position = {0.5f, -2}, .draggable = true});
  });

  // From a passable tile down its own column: no path tile on the way.
  Drag({-2.5f, -2}, {-2.5f, -5});
  driver_.RunFrames(2);
  EXPECT_TRUE(sent_.empty());
  ExpectMarkers(markers_, {{"Invalid", {-2.5f, -5}}});
  // A failed drag keeps the unit armed, so the player can correct the target with a single tap
  // instead of dragging again.
  EXPECT_EQ(input_->DraggingEntity(), offPath) << "still armed";
  EXPECT_EQ(input_->State, InputState::Idle);
  // Armed, it goes where the next tap on the board sends it.
  Tap(PathPoint);
  driver_.RunFrames(1);
  ASSERT_EQ(Sent<sim::DragDraggableCommand>().size(), 1u);
  EXPECT_EQ(Sent<sim::DragDraggableCommand>()[0]->Entity, offPath);

  sent_.clear();
  markers_.clear();
  Veto veto;
  // The list belongs to a shared instance and holds a pointer to a local object. It is emptied
  // again before the first ASSERT below, since a failing ASSERT leaves the test early and would
  // leave the pointer behind.
  client::ClientEvents::Instance()->CheckValidUnitDragPosition.push_back(&veto);
  Drag({0.5f, -2}, PathPoint);
  driver_.RunFrames(2);
  client::ClientEvents::Instance()->CheckValidUnitDragPosition.clear();
  EXPECT_TRUE(sent_.empty());
  ASSERT_EQ(veto.asked.size(), 1u);
  // The position passed to the check is not yet turned into client space.
  EXPECT_NEAR(veto.asked[0].y, PathPoint.y, Near) << "asked with the simulation position";
  ExpectMarkers(markers_, {{"Invalid", PathPoint}});
  EXPECT_EQ(input_->DraggingEntity(), onPath);
}

TEST_F(DragTest, AnArmedFlyingUnitGoesToATappedSelectableWhereAnArmedGroundUnitLetsTheTapSelectIt) {
  EntityHandle armed;
  EntityHandle other;
  Start([&](sim::Frame& frame) {
    armed = Add(frame, {.position = {0.5f, -2}, .draggable = true, .flying = true});
    other = Add(frame, {.position = PathPoint, .draggable = true});
  });
  // Arms the unit directly, without the short drag that does it in play.
  input_->SetDraggingEntity(armed);
  Tap(PathPoint);
  driver_.RunFrames(1);
  const auto drags = Sent<sim::DragDraggableCommand>();
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0]->Entity, armed);
  ExpectAt(drags[0]->WorldPosition, PathPoint, "sent onto the selectable");
  EXPECT_TRUE(selection_->CurrentSelection().empty());

  sent_.clear();
  Edit([&](sim::Frame& frame) { frame.Entities().Get<sim::Unit>(armed).MovementSpace = sim::EMovementSpace::Ground; });
  // The command sent above disarmed the unit, so it has to be armed again for the second half.
  input_->SetDraggingEntity(armed);
  Tap(PathPoint);
  driver_.RunFrames(1);
  EXPECT_TRUE(sent_.empty()) << "on the ground";
  EXPECT_EQ(selection_->CurrentSelection(), std::vector<EntityHandle>{other}) << "the tapped unit is selected";
  EXPECT_EQ(input_->DraggingEntity(), armed) << "and the armed one waits";
}

TEST_F(DragTest, ForTheSecondPlayerTheBoardIsMirroredAndTheCommandCarriesSimulationSpace) {
  EntityHandle hero;
  // The last argument makes player 1 the local player, whose own half has positive y.
  Start([&](sim::Frame& frame) { hero = Add(frame, {.owner = 1, .position = {0.5f, 2}, .draggable = true}); }, false, 1);
  Drag({0.5f, 2}, {0.5f, 5});
  driver_.RunFrames(2);
  const auto drags = Sent<sim::DragDraggableCommand>();
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0]->Entity, hero);
  ExpectAt(drags[0]->WorldPosition, {0.5f, 5}, "player 1's half is positive y");
  // Simulation (0.5, 5) mirrors to (0.5, -5), the point PathPoint names, and so gives the same
  // tile 33 as for player 0.
  EXPECT_EQ(drags[0]->Tile, PathPointTile) << "tiles are counted on player 0's board";
  EXPECT_EQ(sent_[0].Player, 1);
  ExpectMarkers(markers_, {{"Valid", {0.5f, -5}}}, "markers in client space");
}

TEST_F(DragTest, AgainstTheBotOnlyOwnUnitsOnTheOwnHalfAreDraggedAndAnOpponentsUnitIsNeitherDraggedNorTapped) {
  EntityHandle own;
  Start(
      [&](sim::Frame& frame) {
        own = Add(frame, {.position = {0.5f, -2}, .draggable = true});
        // Draggable and tappable, so if the owner were not checked this unit would answer either
        // to the press or to the release.
        Add(frame, {.owner = 1, .position = {-1.5f, -2}, .draggable = true, .tappable = true});
        Add(frame, {.position = {1.5f, 1}, .draggable = true});
      },
      true);
  struct Case {
    const char* why;
    engine::Vector2 from;
    bool dragged;
  } cases[] = {
      {"the own unit", {0.5f, -2}, true},
      {"the opponent's unit on the own half", {-1.5f, -2}, false},
      {"an own unit on the opponent's half", {1.5f, 1}, false},
  };
  for (const Case& c : cases) {
    sent_.clear();
    driver_.Press(0, ScreenOfSimulation(c.from));
    driver_.RunFrames(1);
    // Checked while the finger is still down, because the state leaves Dragging on release.
    EXPECT_EQ(input_->State == InputState::Dragging, c.dragged) << c.why;
    driver_.Release(0);
    driver_.RunFrames(2);
    EXPECT_EQ(Sent<sim::TapCommand>().size(), 0u) << c.why;
    // A press and release on the spot can leave a unit armed, and an armed unit would change what
    // the next touch does.
    input_->SetDraggingEntity(EntityHandle::None);
  }
  Drag({0.5f, -2}, PathPoint);
  driver_.RunFrames(2);
  ASSERT_EQ(Sent<sim::DragDraggableCommand>().size(), 1u);
  EXPECT_EQ(Sent<sim::DragDraggableCommand>()[0]->Entity, own);
  EXPECT_EQ(sent_.back().Player, 0);
}

TEST_F(DragTest, NothingIsSentWhileTheLocalPlayerIsUnknown) {
  EntityHandle hero;
  Start([&](sim::Frame& frame) { hero = Add(frame, {.position = {0.5f, -2}, .draggable = true}); });
  // The value -1 means that no local player is known. The unit is armed and the target is one that
  // other tests send to, so the missing player is what stops the command.
  client::Entities::LocalPlayer = -1;
  input_->SetDraggingEntity(hero);
  Tap(PathPoint);
  driver_.RunFrames(1);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(GameplayInputTest, TheGameplayStateSwitchesTheInputOffInWarmUpModifierSelectionAndAfterTheEndAndBackOn) {
  EntityHandle unit;
  Start([&](sim::Frame& frame) { unit = Add(frame, {.owner = 1, .position = {0.5f, -2}, .tappable = true}); });
  EXPECT_FALSE(input_->IsDisabled()) << "the match";
  // Each step differs from the one before it, so every row is a state change the input has to
  // notice. The list ends on a state that disables the input, which the tap below needs.
  struct Step {
    sim::EGameplayState state;
    bool disabled;
  } steps[] = {
      {sim::EGameplayState::Warmup, true},
      {sim::EGameplayState::Deactivate, true},
      {sim::EGameplayState::Match, false},
      {sim::EGameplayState::TutorialPhasePaused, false},
      {sim::EGameplayState::WaveModifierSelection, true},
      {sim::EGameplayState::WaitingForPlayers, true},
      {sim::EGameplayState::WaveCountdown, false},
      {sim::EGameplayState::MatchEnd, true},
  };
  for (const Step& s : steps) {
    Edit([&](sim::Frame& frame) { frame.Entities().GetSingleton<sim::Gameplay>().State = s.state; });
    driver_.RunFrames(1);
    EXPECT_EQ(input_->IsDisabled(), s.disabled) << "state " << static_cast<int>(s.state);
  }
  // The same tap on the same kind of unit sends a command in TapWindowTest, so silence here comes
  // from the disabled input and not from a miss.
  Tap({0.5f, -2});
  driver_.RunFrames(1);
  EXPECT_TRUE(sent_.empty()) << "a disabled input taps nothing";

  Edit([&](sim::Frame& frame) { frame.Entities().GetSingleton<sim::Gameplay>().State = sim::EGameplayState::Match; });
  driver_.RunFrames(1);
  // The state decides about the input just when it changes. Were the table applied every frame,
  // this call would be undone at once, since Match enables the input.
  input_->Disable();
  driver_.RunFrames(2);
  EXPECT_TRUE(input_->IsDisabled()) << "switched off from outside while the state stays";
  Edit([&](sim::Frame& frame) { frame.Entities().GetSingleton<sim::Gameplay>().State = sim::EGameplayState::WaveCountdown; });
  driver_.RunFrames(1);
  EXPECT_FALSE(input_->IsDisabled()) << "the next state change applies the table";
  // Dragging has a switch of its own, which leaves the rest of the input on.
  input_->DisableDrag();
  EXPECT_TRUE(input_->IsDragDisabled());
  EXPECT_FALSE(input_->IsDisabled());
}

TEST_F(GameplayInputTest, TappingAnOwnHolderWithAUnitArmedShowsTheInvalidMarker) {
  EntityHandle hero;
  Start([&](sim::Frame& frame) {
    Add(frame, {.position = {-1.5f, -2}, .type = sim::EUnitType::Holder});
    hero = Add(frame, {.position = {0.5f, -2}, .draggable = true});
  });
  input_->SetDraggingEntity(hero);
  // The armed unit is not sent to a holder. The tap gives the marker as its answer and leaves the
  // unit waiting for a better target.
  Tap({-1.5f, -2});
  driver_.RunFrames(1);
  EXPECT_TRUE(sent_.empty());
  ExpectMarkers(markers_, {{"Invalid", {-1.5f, -2}}});
  EXPECT_EQ(input_->DraggingEntity(), hero);
}

}  // namespace

namespace {

using client::FindUnitsHelper;

// The hit tests on a frame of their own, no session needed.
class FindUnitsTest : public inputtest::BoardInputFixture {
 protected:
  FindUnitsTest() : context_(sim::RuntimeConfig{}, {}, 60), frame_(context_) {}
  // The index is static and outlives the test, so it is put back to unknown for whatever runs
  // next.
  ~FindUnitsTest() override { client::Entities::LocalPlayer = -1; }
  EntityHandle Put(const UnitSpec& spec) { return Add(frame_, spec); }
  // Takes the place of the fixture's gesture of the same name: no touch is played, the hit test is
  // asked directly. The flag it returns can be dropped because the handle stays None when nothing
  // is hit.
  EntityHandle Drag(engine::Vector2 at, bool isLocal = true) {
    EntityHandle found = EntityHandle::None;
    static_cast<void>(FindUnitsHelper::TryGetSelectableToDrag(frame_, isLocal, at, found));
    return found;
  }

  sim::SimulationContext context_;
  sim::Frame frame_;
};

TEST_F(FindUnitsTest, PriorityWinsThenTheLowestOnScreenThenTheFirst) {
  client::Entities::LocalPlayer = 0;
  // Bounds are half sizes: this box spans y -3 to -1, and the next one -2.5 to -0.5. Both hold the
  // point at -1.8, so priority has to decide.
  const EntityHandle low = Put({.position = {0, -2}, .bounds = {1, 1}});
  const EntityHandle high = Put({.position = {0, -1.5f}, .bounds = {1, 1}, .priority = 2});
  EXPECT_EQ(Drag({0, -1.8f}), high) << "the higher priority, though higher on screen";
  const EntityHandle lower = Put({.position = {0.2f, -2.2f}, .bounds = {1, 1}, .priority = 2});
  EXPECT_EQ(Drag({0, -1.8f}), lower) << "of equal priority, the lower on screen";
  // Same priority and height as the unit before it, and its box holds the point as well, so the
  // order of creation is all that is left.
  Put({.position = {-0.2f, -2.2f}, .bounds = {1, 1}, .priority = 2});
  EXPECT_EQ(Drag({0, -1.8f}), lower) << "of equal height, the first";
  EXPECT_EQ(Drag({0, -0.5f}), high) << "edges included: only its box reaches y -0.5";
  static_cast<void>(low);
}

TEST_F(FindUnitsTest, SkippedAreDisabledCreepsOwnUnitsOffTheOwnHalfAndOnlineOrAgainstTheBotOthersUnits) {
  client::Entities::LocalPlayer = 0;
  // For player 0 the own half is negative y. The rule about halves applies to own units alone: at
  // y 0.2 an own unit is skipped, while the opponent's is found in a local match.
  struct Case {
    const char* why;
    UnitSpec spec;
    bool isLocal;
    bool found;
  } cases[] = {
      {"an own unit", {.position = {0, -1}}, false, true},
      {"a disabled selectable", {.position = {0, -1}, .selectableDisabled = true}, true, false},
      {"a wave creep", {.owner = 1, .position = {0, -1}, .creep = true}, true, false},
      {"an own unit on the opponent's half", {.position = {0, 0.2f}}, true, false},
      {"the opponent's unit in a local match", {.owner = 1, .position = {0, -1}}, true, true},
      {"the opponent's unit online", {.owner = 1, .position = {0, -1}}, false, false},
      {"the opponent's unit on its own half in a local match", {.owner = 1, .position = {0, 0.2f}}, true, true},
  };
  for (const Case& c : cases) {
    // A new frame for each case, so that its unit is the one candidate.
    sim::Frame frame(context_);
    const EntityHandle entity = Add(frame, c.spec);
    EntityHandle found = EntityHandle::None;
    EXPECT_EQ(FindUnitsHelper::TryGetSelectableToDrag(frame, c.isLocal, {c.spec.position.x, c.spec.position.y}, found), c.found) << c.why;
    EXPECT_EQ(found, c.found ? entity : EntityHandle::None) << c.why;
  }
}

TEST_F(FindUnitsTest, SecondaryBoxesCountForUnitsOnlyAndOnlyWhenNoMainBoxHoldsThePoint) {
  client::Entities::LocalPlayer = 0;
  // Along x the main box reaches 0.2 either way and the secondary box 1, so the point at 0.5 lies
  // in the secondary box alone.
  const EntityHandle unit = Put({.position = {0, -2}, .bounds = {0.2f, 0.2f}, .secondaryBounds = {1, 1}});
  Put({.position = {2, -2}, .type = sim::EUnitType::Holder, .bounds = {0.2f, 0.2f}, .secondaryBounds = {1, 1}});
  const EntityHandle near = Put({.position = {0.9f, -2}, .bounds = {0.2f, 0.2f}});
  EXPECT_EQ(Drag({0.5f, -2}), unit) << "within the unit's secondary box";
  // The point at 1.5 lies outside the first unit's secondary box, which ends at 1, and outside the
  // near unit's box, which ends at 1.1. The holder's secondary box, from 1 to 3, is the one left
  // to hit.
  EXPECT_EQ(Drag({1.5f, -2}), EntityHandle::None) << "a holder's secondary box does not count";
  EXPECT_EQ(Drag({0.9f, -2}), near) << "a main box first, even inside another's secondary box";
}

TEST_F(FindUnitsTest, TheBoxOffsetPointsTheSameWayOnScreenForBothPlayers) {
  for (const std::int32_t player : {0, 1}) {
    client::Entities::LocalPlayer = player;
    sim::Frame frame(context_);
    // Puts the unit on its owner's half: y -2 for player 0, y 2 for player 1.
    const float side = player == 0 ? -1.0f : 1.0f;
    const EntityHandle unit = Add(frame, {.owner = player, .position = {0, 2 * side}, .bounds = {0.2f, 0.2f}, .offset = {0, 0.5f}});
    EntityHandle found = EntityHandle::None;
    // Half a unit up on screen: towards y 0 from either half.
    EXPECT_TRUE(FindUnitsHelper::TryGetSelectableToDrag(frame, true, {0, 1.5f * side}, found)) << player;
    EXPECT_EQ(found, unit) << player;
    // The box would be here if the offset kept the wrong sign: centred on 2.5 instead of 1.5, with
    // 0.2 to either side.
    EXPECT_FALSE(FindUnitsHelper::TryGetSelectableToDrag(frame, true, {0, 2.5f * side}, found)) << player;
  }
}

TEST_F(FindUnitsTest, InformationTakesAnyEnabledSelectableLowestOnScreen) {
  client::Entities::LocalPlayer = 0;
  Put({.owner = 1, .position = {0, 0.5f}, .bounds = {1, 1}, .creep = true});
  const EntityHandle lower = Put({.owner = 1, .position = {0, 0.2f}, .bounds = {1, 1}, .priority = 0});
  // Its box holds the point too and it stands lowest of the three, so it would win if disabled
  // units were not skipped.
  Put({.position = {0, -0.2f}, .bounds = {1, 1}, .selectableDisabled = true});
  EntityHandle found = EntityHandle::None;
  EXPECT_TRUE(FindUnitsHelper::TryGetSelectableToShowInfo(frame_, {0, 0.4f}, found));
  EXPECT_EQ(found, lower) << "no owner, side or creep filter; the disabled one is skipped";
}

}  // namespace
