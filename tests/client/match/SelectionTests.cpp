/*
 * Follows a selection from the manager through the client event hub to the rings drawn around the
 * selected entities. The fixture notes each hub event as text in the order it arrives, so a test
 * can check both what was raised and when. Rings are clones of a template built here and are
 * checked by the clip they show, the entity they follow and their position. Deaths are sent as
 * bare events, while changes to the simulation go through frame edits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/match/ClientEvents.h"
#include "client/match/SelectableFeedback.h"
#include "client/match/SelectedUnitFeedbackSystem.h"
#include "client/match/SelectionFeedbackSystem.h"
#include "client/match/SelectionManager.h"
#include "platform/engine/Animator.h"
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/EventQueue.h"
#include "tests/client/match/BoardInputFixture.h"

namespace {

using client::ClientEvents;
using client::SelectableFeedback;
using client::SelectedUnitFeedbackSystem;
using inputtest::UnitSpec;
using lockstep::EntityHandle;

// The selection with its hub events noted, and the rings of the selected-unit feedback.
class SelectionTest : public inputtest::BoardInputFixture {
 protected:
  void StartWith(std::vector<UnitSpec> specs, std::int32_t localPlayer = 0) {
    Start(
        [this, specs](sim::Frame& frame) {
          // Emptied first, so that a setup run more than once does not leave doubled handles and
          // the indexes keep matching the specs.
          entities_.clear();
          for (const UnitSpec& spec : specs) entities_.push_back(Add(frame, spec));
        },
        false, localPlayer);
    // Connected after the start, so that nothing raised while starting gets into the log.
    ClientEvents* events = ClientEvents::Instance();
    events->EventSelect.Connect(Note<EntityHandle>("select"));
    events->EventSelectOnEnd.Connect(Note<EntityHandle>("info"));
    events->EventUnselect.Connect(Note<EntityHandle>("unselect"));
    events->EventUnselectAll.Connect({nullptr, {}, [this] { log_.push_back("unselect all"); }});
    MakeRings();
  }
  template <typename... Args>
  client::Signal<EntityHandle>::Handler Note(const char* what) {
    // Writes the entity's index only, for example "select 3", which is the form Name gives for
    // comparison.
    return {nullptr, {}, [this, what](EntityHandle entity) { log_.push_back(std::string(what) + " " + std::to_string(entity.Index)); }};
  }
  std::string Name(std::size_t i) const { return std::to_string(entities_[i].Index); }
  std::vector<EntityHandle> One(std::size_t i) const { return {entities_[i]}; }

  // The ring: the feedback on its root, each clip on a child of its own.
  void MakeRings() {
    engine::SceneObject* ring = engine.CreateObject("Ring");
    // The template stays inactive, so it never counts as a shown ring itself.
    ring->SetActive(false);
    auto* feedback = ring->AddComponent<SelectableFeedback>();
    feedback->playerSelectorAnimation = ring->CreateChild("Player")->AddComponent<engine::VectorAnimationPlayer>();
    feedback->opponentSelectorAnimation = ring->CreateChild("Opponent")->AddComponent<engine::VectorAnimationPlayer>();
    feedback->towerSelectorAnimation = ring->CreateChild("Tower")->AddComponent<engine::VectorAnimationPlayer>();
    engine::SceneObject* object = engine.CreateObject("Rings");
    // Inactive until the template is set, so the system does not wake without one.
    object->SetActive(false);
    rings_ = object->AddComponent<SelectedUnitFeedbackSystem>();
    rings_->selectorTemplate = ring;
    object->SetActive(true);
  }
  // The name of the one clip shown by each active ring, in the order they were made.
  std::vector<std::string> Clips() const {
    std::vector<std::string> shown;
    for (const SelectableFeedback* ring : rings_->ActiveFeedbacks()) {
      for (const auto* clip : {ring->playerSelectorAnimation.Get(), ring->opponentSelectorAnimation.Get(), ring->towerSelectorAnimation.Get()}) {
        // Checked through the hierarchy, because a clip's own flag can be on while its ring is
        // switched off.
        if (clip->Owner()->ActiveInHierarchy()) shown.push_back(clip->Owner()->Name());
      }
    }
    return shown;
  }
  // Sends the death event alone, through a queue of its own. The entity stays in the simulation
  // frame, which is why a test can select it again afterwards.
  void Die(EntityHandle entity) {
    lockstep::EventQueue queue{sim::EventKinds};
    queue.Raise<sim::EventDeath>(1, true)->Entity = entity;
    lockstep::EventDispatcher::Default().Dispatch(queue, 1);
  }

  std::vector<EntityHandle> entities_;
  std::vector<std::string> log_;
  SelectedUnitFeedbackSystem* rings_ = nullptr;
};

TEST_F(SelectionTest, SelectingClearsFirstAndAddsOnlyEntitiesThatExist) {
  StartWith({{.position = {0, -1}}, {.position = {1, -1}}});
  selection_->Select(One(0));
  EXPECT_EQ(log_, (std::vector<std::string>{"unselect all", "select " + Name(0)}));
  log_.clear();
  // A handle to an entity that was never created: the scene holds two.
  const EntityHandle gone[] = {EntityHandle{40, 1}};
  selection_->Select(gone);
  EXPECT_EQ(log_, std::vector<std::string>{"unselect all"}) << "the old selection goes, nothing comes";
  EXPECT_TRUE(selection_->CurrentSelection().empty());

  log_.clear();
  // Both entities come in one call, so the old selection is cleared once, before the first of
  // them, and not between them.
  selection_->Select(entities_);
  selection_->Unselect(gone);
  EXPECT_EQ(log_, (std::vector<std::string>{"unselect all", "select " + Name(0), "select " + Name(1)})) << "an unselected entity is ignored";
  EXPECT_EQ(selection_->CurrentSelection(), entities_);
}

TEST_F(SelectionTest, AnEntitySelectedTwiceForInformationIsListedTwiceWithTwoRingsAndOneUnselectTakesOneEntryAndBothRings) {
  StartWith({{.position = {0, -1}}, {.position = {1, -1}}});
  // Selecting for information neither clears what is there nor looks for duplicates.
  selection_->SelectOnEnd(One(0));
  selection_->SelectOnEnd(One(0));
  selection_->SelectOnEnd(One(1));
  EXPECT_EQ(selection_->CurrentSelection(), (std::vector<EntityHandle>{entities_[0], entities_[0], entities_[1]}));
  EXPECT_EQ(rings_->ActiveFeedbacks().size(), 3u) << "rings stack";

  // The list gives up its first match only, [0, 0, 1] becoming [0, 1], while the single event
  // removes every ring of that entity. Entity 0 stays selected without a ring.
  selection_->Unselect(One(0));
  EXPECT_EQ(selection_->CurrentSelection(), (std::vector<EntityHandle>{entities_[0], entities_[1]}));
  ASSERT_EQ(rings_->ActiveFeedbacks().size(), 1u) << "both rings of the entity go";
  EXPECT_EQ(rings_->ActiveFeedbacks()[0]->FollowedEntity(), entities_[1]);
  EXPECT_EQ(log_.back(), "unselect " + Name(0));

  selection_->UnselectAll();
  selection_->UnselectAll();
  EXPECT_TRUE(rings_->ActiveFeedbacks().empty());
  // Exactly two, both from the calls above, which also shows that selecting for information raised
  // none.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "unselect all"), 2) << "raised also for an empty selection";
}

TEST_F(SelectionTest, TheDeathOfASelectedEntityUnselectsItAndHidingTheHudClearsTheSelection) {
  StartWith({{.position = {0, -1}}, {.position = {1, -1}}});
  selection_->SelectOnEnd(One(0));
  log_.clear();
  // The hub hears nothing because the manager checks its own list before it raises an unselect.
  Die(entities_[1]);
  EXPECT_TRUE(log_.empty()) << "an unselected entity's death raises nothing";
  Die(entities_[0]);
  EXPECT_EQ(log_, std::vector<std::string>{"unselect " + Name(0)});
  EXPECT_TRUE(selection_->CurrentSelection().empty());

  selection_->Select(entities_);
  log_.clear();
  ClientEvents::Instance()->EventHideHud.Emit();
  EXPECT_EQ(log_, std::vector<std::string>{"unselect all"});
  EXPECT_TRUE(selection_->CurrentSelection().empty());

  // Entity 0 can be selected again because only its death event was sent.
  selection_->Select(One(0));
  // Switching off the manager's object has to cut its event connections, or the death below would
  // still empty the selection.
  selection_->Owner()->SetActive(false);
  Die(entities_[0]);
  EXPECT_EQ(selection_->CurrentSelection(), One(0)) << "disabled, it hears nothing and keeps its selection";
}

TEST_F(SelectionTest, TowersLivingUnitsAndEntitiesWithoutAUnitGetARingOfTheirKindAndHoldersAndTheDeadNone) {
  StartWith({
      {.position = {0, -1}},                                                          // 0: own unit
      {.owner = 1, .position = {1, -1}},                                               // 1: the opponent's unit
      {.position = {2, -1}, .type = sim::EUnitType::Tower, .tower = true},             // 2: a tower
      {.position = {-1, -1}, .type = sim::EUnitType::Holder},                          // 3: a holder
      {.position = {-2, -1}, .alive = false},                                          // 4: a dead unit
      {.owner = -1, .position = {-1, -2}},                                             // 5: no unit, below
  });
  // Removes the unit after the entity is built, leaving a selectable that has no owner or type to
  // read. It falls back to the player's clip.
  Edit([&](sim::Frame& frame) { frame.Entities().Remove<sim::Unit>(entities_[5]); });
  struct Case {
    const char* why;
    std::size_t entity;
    std::vector<std::string> clips;
  } cases[] = {
      {"an own unit", 0, {"Player"}},
      {"the opponent's unit", 1, {"Opponent"}},
      {"a tower", 2, {"Tower"}},
      {"a holder", 3, {}},
      {"a dead unit", 4, {}},
      {"a selectable without a unit", 5, {"Player"}},
  };
  for (const Case& c : cases) {
    // Needed for each row: selecting for information only adds, so the rings of earlier rows would
    // show up in the list.
    selection_->UnselectAll();
    selection_->SelectOnEnd(One(c.entity));
    EXPECT_EQ(Clips(), c.clips) << c.why;
  }
}

TEST_F(SelectionTest, ARingFollowsItsEntityMirroredForTheSecondPlayerAndStaysPutOnceTheEntityIsGone) {
  StartWith({{.owner = 1, .position = {1, 2}}, {.owner = 1, .position = {-1, 3}, .type = sim::EUnitType::Tower, .tower = true}}, 1);
  // Done before selecting, because the ring positions are checked right after the selection, with
  // no frame run in between.
  Edit([&](sim::Frame& frame) {
    auto& points = frame.Entities().AddOrGet<sim::AttachPoints>(entities_[1]);
    points.Floor = {lockstep::FixedPoint::FromRatio(1, 4), lockstep::FixedPoint::FromRatio(1, 2), lockstep::FixedPoint::FromRatio(1, 4)};
  });
  selection_->SelectOnEnd(entities_);
  ASSERT_EQ(rings_->ActiveFeedbacks().size(), 2u);
  const engine::SceneObject* unitRing = rings_->ActiveFeedbacks()[0]->Owner();
  const engine::SceneObject* towerRing = rings_->ActiveFeedbacks()[1]->Owner();
  EXPECT_FLOAT_EQ(unitRing->Position().x, 1);
  // The view of player 1 negates y and keeps x, so (1, 2) is shown at (1, -2).
  EXPECT_FLOAT_EQ(unitRing->Position().y, -2) << "player 1 sees its half below";
  // (-1, 3) plus the floor point (0.25, 0.5 + 0.25) as shown, then 0.1 up in simulation space.
  EXPECT_FLOAT_EQ(towerRing->Position().x, -0.75f);
  // The floor point lifts the ring 0.75 on screen, which is 0.75 less in the mirrored simulation's
  // y; the 0.1 counts the other way. So y is 3 - 0.75 + 0.1 = 2.35, shown at -2.35.
  EXPECT_FLOAT_EQ(towerRing->Position().y, -(3 - 0.75f + 0.1f));

  Edit([&](sim::Frame& frame) { frame.Entities().Get<sim::VeyTransform>(entities_[0]).Position.X = lockstep::FixedPoint::FromInt(2); });
  driver_.RunFrames(1);
  EXPECT_FLOAT_EQ(unitRing->Position().x, 2) << "followed each frame";

  // No death event is sent with this, so nothing unselects the entity. The ring notices by itself
  // in the next frame, drops its handle and keeps its last place at x = 2.
  Edit([&](sim::Frame& frame) { frame.Entities().DestroyInstantly(entities_[0]); });
  driver_.RunFrames(1);
  EXPECT_EQ(rings_->ActiveFeedbacks()[0]->FollowedEntity(), EntityHandle::None) << "forgotten";
  EXPECT_TRUE(unitRing->ActiveSelf()) << "and still shown";
  EXPECT_FLOAT_EQ(unitRing->Position().x, 2);
  selection_->UnselectAll();
  EXPECT_FALSE(unitRing->ActiveSelf()) << "until the selection goes";
}

TEST_F(SelectionTest, WithoutMarkerTemplatesTheMarkersAreSkipped) {
  // No entities are needed: the marker system is called directly with positions.
  StartWith({});
  engine::SceneObject* object = engine.CreateObject("Bare");
  auto* bare = object->AddComponent<client::SelectionFeedbackSystem>();
  bare->ShowValidPosition({0, -1});
  bare->ShowInvalidPosition({0, -1});
  bare->ShowRallyPoint({0, -1});
  // Start, move and stop run in the order of a real drag, so each step has to cope with a line
  // that was never made.
  bare->StartDragging({0, -1});
  bare->SetDraggingEndPosition({1, -1});
  bare->StopDragging();
  // One frame more, so that the per-frame update also runs without templates.
  driver_.RunFrames(1);
  EXPECT_EQ(bare->DragLine(), nullptr);
}

}  // namespace
