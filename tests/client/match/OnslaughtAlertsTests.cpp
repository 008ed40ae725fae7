/*
 * Checks the two alert systems of a match: the onslaught warning, which starts when one side's
 * wave is done before the other's, and the pulse over an exit that a creep is about to reach. Both
 * are fed hand-made snapshots, wave states through Observe and unit candidates through Evaluate,
 * so no match has to run. Results are read from the overlays, where a pulse is a running tween,
 * and from a fake HUD that records its calls in order. The flash sequence needs passing time, so
 * tests that follow it advance the engine with Step and Steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/match/Entities.h"
#include "client/match/FlashEffects.h"
#include "client/match/InMatchComponents.h"
#include "client/match/OnslaughtAlerts.h"
#include "platform/engine/ObjectTweens.h"
#include "platform/engine/SpriteRenderer.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::CreepNearExitSystem;
using client::ExitCandidate;
using client::LoopedFlashEffect;
using client::OnslaughtSystem;
using client::OnslaughtWaveState;
using EState = client::OnslaughtSystem::EState;

// Stores each call as text in arrival order, with the player number in entries such as "clear 1".
// The fixture never hands it to the system, so being a component in the scene has to be enough for
// the calls to arrive.
class FakeHud : public engine::Component, public client::IWaveAlertsHud {
 public:
  std::vector<std::string> calls;
  void ShowWaveDraw() override { calls.emplace_back("draw"); }
  void ShowWaveClear(std::int32_t player) override { calls.push_back("clear " + std::to_string(player)); }
  void UpdateFeedbackLives() override { calls.emplace_back("lives"); }
};

// The renderer sits on the same object as the effect, and that object is the one Pulsing asks
// about.
LoopedFlashEffect* Overlay(engine::SceneObject* parent, const std::string& name) {
  engine::SceneObject* object = parent->CreateChild(name);
  auto* flash = object->AddComponent<LoopedFlashEffect>();
  flash->spriteRenderer = object->AddComponent<engine::SpriteRenderer>();
  return flash;
}

// Looks for a tween on the object that owns the sprite, so it reports the animation itself and not
// a flag kept by the effect.
bool Pulsing(const LoopedFlashEffect* flash) { return engine::ObjectTweens::IsTweening(*flash->spriteRenderer->Owner()); }
engine::Color ColorOf(const LoopedFlashEffect* flash) { return flash->spriteRenderer->color; }

// LocalPlayer is static and would leak into later tests, so the destructor puts it back to -1, the
// value for no local player.
class AlertsTest : public enginetest::EngineFixture {
 protected:
  AlertsTest() { client::RegisterInMatchComponents(); }
  ~AlertsTest() override { client::Entities::LocalPlayer = -1; }
};

class OnslaughtTest : public AlertsTest {
 protected:
  OnslaughtTest() {
    client::Entities::LocalPlayer = 0;
    hud_ = engine.CreateObject("Hud")->AddComponent<FakeHud>();
    engine::SceneObject* effect = engine.CreateObject("OnslaughtEffectTemplate");
    auto* template_ = effect->AddComponent<client::OnslaughtEffect>();
    template_->_flashEffect = Overlay(effect, "Full");
    template_->_topEffect = Overlay(effect, "Top");
    template_->_bottomEffect = Overlay(effect, "Bottom");
    system_ = engine.CreateObject("Onslaught")->AddComponent<OnslaughtSystem>();
    system_->effectTemplate = effect;
    // One step lets the system make its effect from the template, which must be assigned before
    // it. The pointer is then kept for the whole test, and the first test checks that it isn't
    // null.
    Step();
    effect_ = system_->Effect();
  }
  // The flags are indexed by player number. The overall waveDone isn't derived from them, so a
  // finished wave has to be asked for with bothDone, as in Wave(1, true, true, true).
  static OnslaughtWaveState Wave(std::int32_t number, bool player0Done, bool player1Done, bool bothDone = false) {
    OnslaughtWaveState wave;
    wave.currentWave = number;
    wave.ownWaveDone = {player0Done, player1Done};
    wave.waveDone = bothDone;
    return wave;
  }
  LoopedFlashEffect* Top() const { return effect_->_topEffect.Get(); }
  LoopedFlashEffect* Bottom() const { return effect_->_bottomEffect.Get(); }
  LoopedFlashEffect* Full() const { return effect_->_flashEffect.Get(); }

  FakeHud* hud_ = nullptr;
  OnslaughtSystem* system_ = nullptr;
  client::OnslaughtEffect* effect_ = nullptr;
};

// A done flag for player 1 alone puts player 1 under countdown: the top half pulses red and the
// HUD is told once. When the whole wave is done in time, the warning ends in a draw and the state
// falls back to None.
TEST_F(OnslaughtTest, TheLocalPlayerClearsFirstAndTheOpponentClearsInTime) {
  ASSERT_NE(effect_, nullptr) << "the effect is made from its template before the first frame";
  system_->Observe(Wave(1, false, false));
  EXPECT_EQ(system_->GetState(), EState::None);

  // The opponent's creeps on the local half are dead: the opponent is under countdown.
  system_->Observe(Wave(1, false, true));
  EXPECT_EQ(system_->GetState(), EState::WarningEffect);
  EXPECT_EQ(system_->CurrentPlayer(), 1);
  EXPECT_TRUE(Pulsing(Top()));
  EXPECT_FALSE(Pulsing(Bottom()));
  EXPECT_EQ(ColorOf(Top()).g, 0) << "red";
  EXPECT_EQ(hud_->calls, std::vector<std::string>{"clear 1"});
  system_->Observe(Wave(1, false, true));
  EXPECT_EQ(hud_->calls.size(), 1U) << "the warning is shown once";

  system_->Observe(Wave(1, true, true, true));
  EXPECT_EQ(system_->GetState(), EState::None);
  EXPECT_FALSE(Pulsing(Top()));
  EXPECT_FALSE(effect_->InPreEffect(1));
  EXPECT_EQ(hud_->calls, (std::vector<std::string>{"clear 1", "draw"}));
  system_->OnslaughtStartTimeOut();
  EXPECT_EQ(system_->GetState(), EState::None) << "a time-out outside the warning changes nothing";
}

// The mirrored case, with player 0 under countdown on the bottom half. Here the time runs out, so
// the HUD updates the lives before it shows the draw, and the flash sequence follows.
TEST_F(OnslaughtTest, TheOpponentClearsFirstAndTheLocalPlayerTimesOut) {
  system_->Observe(Wave(2, true, false));
  EXPECT_EQ(system_->CurrentPlayer(), 0);
  EXPECT_TRUE(Pulsing(Bottom()));
  EXPECT_FALSE(Pulsing(Top()));
  EXPECT_TRUE(hud_->calls.empty()) << "no wave-clear message for the local player";

  system_->OnslaughtStartTimeOut();
  EXPECT_EQ(hud_->calls, (std::vector<std::string>{"lives", "draw"}));
  EXPECT_EQ(system_->GetState(), EState::EndWave);
  // -1 says that nobody is under countdown any more, although the state stays at EndWave.
  EXPECT_EQ(system_->CurrentPlayer(), -1);
  EXPECT_FALSE(effect_->InPreEffect(0));
  // Each colour is recognised by a channel that must be zero: no red means green, no green means
  // red. The side that ran out of time gets the red.
  EXPECT_EQ(ColorOf(Top()).r, 0) << "upper half green";
  EXPECT_EQ(ColorOf(Bottom()).g, 0) << "lower half red";

  // The full-screen flash, then both halves, on real time.
  Step();
  EXPECT_TRUE(Pulsing(Full()));
  EXPECT_FALSE(Pulsing(Bottom()));
  // The phases are sampled by step count: the full flash runs after 1 step, the two halves after
  // 26 more, and nothing after another 26.
  Steps(26);
  EXPECT_FALSE(Pulsing(Full()));
  EXPECT_TRUE(Pulsing(Top()));
  EXPECT_TRUE(Pulsing(Bottom()));
  Steps(26);
  EXPECT_FALSE(Pulsing(Top()));
  EXPECT_FALSE(Pulsing(Bottom()));
  EXPECT_FALSE(effect_->EffectRunning());

  // The time-out's state holds through the wave's end until the next wave number.
  system_->Observe(Wave(2, true, true, true));
  EXPECT_EQ(system_->GetState(), EState::EndWave);
  // Repeating wave 2 with a fresh-looking flag must not start a new warning; the state is cleared
  // by the change of number from 2 to 3.
  system_->Observe(Wave(2, true, false));
  EXPECT_EQ(system_->GetState(), EState::EndWave);
  system_->Observe(Wave(3, false, false));
  EXPECT_EQ(system_->GetState(), EState::None);
  EXPECT_EQ(hud_->calls.size(), 2U);
}

TEST_F(OnslaughtTest, AFlashSequenceAskedForWhileOneRunsIsDropped) {
  effect_->ShowEffect(0, 0);
  effect_->ShowEffect(1, 0);
  EXPECT_EQ(ColorOf(Top()).r, 0) << "the colours of the first stay";
  // Longer than the 53 steps (1 + 26 + 26) after which the time-out test finds the sequence over,
  // so a dropped second request shows as nothing running.
  Steps(60);
  EXPECT_FALSE(effect_->EffectRunning());
}

// Builds one alert template, from which the system makes the two overlays during the first step.
// The tests then call Evaluate directly and pass the local player as an argument, so LocalPlayer
// isn't set here.
class CreepNearExitTest : public AlertsTest {
 protected:
  CreepNearExitTest() {
    engine::SceneObject* alert = engine.CreateObject("AlertTemplate");
    auto* flash = alert->AddComponent<LoopedFlashEffect>();
    flash->spriteRenderer = alert->AddComponent<engine::SpriteRenderer>();
    system_ = engine.CreateObject("NearExit")->AddComponent<CreepNearExitSystem>();
    system_->alertTemplate = alert;
    Step();
  }
  // Makes a unit that qualifies in full. Tests then take away one property at a time, so a missing
  // alert can be put down to that property.
  static ExitCandidate Creep(std::int32_t owner, float distance) {
    ExitCandidate unit;
    unit.owner = owner;
    unit.hasHealth = true;
    unit.hasFollowPath = true;
    unit.distanceToExit = lockstep::FixedPoint::FromFloat(distance);
    return unit;
  }
  // The overlay index means a half of the screen and not a player: 0 is the local player's lower
  // half, even when the local player is number 1.
  bool Lower() const { return Pulsing(system_->Overlay(0)); }
  bool Upper() const { return Pulsing(system_->Overlay(1)); }

  CreepNearExitSystem* system_ = nullptr;
};

TEST_F(CreepNearExitTest, OverlaysSitOnTheirHalves) {
  EXPECT_NEAR(system_->Overlay(0)->Owner()->Position().y, -2.99f, 1e-4f);
  EXPECT_NEAR(system_->Overlay(1)->Owner()->Position().y, 2.99f, 1e-4f);
}

// A creep threatens the exit of the player who doesn't own it, and that exit alerts at 1 life but
// not at 2. With player 1 local, a creep of player 0 and lives {5, 1}, player 1's exit is in
// danger and the lower overlay pulses.
TEST_F(CreepNearExitTest, ACreepNearTheLocalExitAlertsOnlyAtTheLastLife) {
  struct Case {
    const char* name;
    std::int32_t local;
    std::int32_t creepOwner;  // walks the other player's half to that player's exit
    // Indexed by player number, unlike the two overlay flags below.
    std::array<std::int32_t, 2> lives;
    bool lower;
    bool upper;
  };
  const Case cases[] = {
      {"player 0, 2 lives", 0, 1, {2, 5}, false, false},
      {"player 0, 1 life", 0, 1, {1, 5}, true, false},
      {"player 1, 2 lives", 1, 0, {5, 2}, false, false},
      {"player 1, 1 life", 1, 0, {5, 1}, true, false},
      {"player 0, the opponent at 1 life", 0, 0, {5, 1}, false, true},
      {"player 1, the opponent at 1 life", 1, 1, {1, 5}, false, true},
      {"an unowned unit counts for player 0's exit", 0, -1, {1, 1}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system_->Evaluate({Creep(c.creepOwner, 2)}, c.lives, c.local);
    EXPECT_EQ(Lower(), c.lower);
    EXPECT_EQ(Upper(), c.upper);
    // 2 is still within the alert distance and 2.1 is outside. This second pass must also stop the
    // pulse of the first, which gives the next case a quiet start.
    system_->Evaluate({Creep(c.creepOwner, 2.1f)}, c.lives, c.local);
    EXPECT_FALSE(Lower()) << "stops once no enemy is within the distance";
    EXPECT_FALSE(Upper());
  }
}

TEST_F(CreepNearExitTest, OnlyWalkingUnitsWithHealthAndAPathCount) {
  ExitCandidate tower = Creep(1, 0);
  tower.unitType = sim::EUnitType::Tower;
  ExitCandidate noHealth = Creep(1, 0);
  noHealth.hasHealth = false;
  ExitCandidate noPath = Creep(1, 0);
  noPath.hasFollowPath = false;
  // The units stand at distance 0 with both players on their last life, so the missing property is
  // the one thing that can keep the alert off.
  system_->Evaluate({tower, noHealth, noPath}, {1, 1}, 0);
  EXPECT_FALSE(Lower());
  EXPECT_FALSE(system_->ExitFlag(0));

  // Both exits found: the pass stops; a pulse that runs goes on unchanged.
  system_->Evaluate({Creep(1, 1), Creep(0, 1), Creep(1, 0)}, {1, 1}, 0);
  // With player 0 local, the creep of player 1 raises the lower alert and the creep of player 0
  // the upper one; the third creep adds nothing new.
  EXPECT_TRUE(Lower());
  EXPECT_TRUE(Upper());
  EXPECT_TRUE(system_->ExitFlag(0));
  EXPECT_TRUE(system_->ExitFlag(1));
}

}  // namespace
