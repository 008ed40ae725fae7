/*
 * Checks particle systems as clocks and counters: playing, pausing, stopping and clearing,
 * emission over time, and setup from a JSON document. The fixture nests three systems, the
 * innermost inactive, because calls on the root reach its descendants unless told otherwise. Tests
 * move time by stepping fixed intervals and compare particle counts with rate times time. Stopping
 * ends emission but leaves live particles to age out, while clearing removes them and keeps the
 * play state.
 */
#include <gtest/gtest.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Particles.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::ParticleSystem;

class ParticleSystemTests : public enginetest::EngineFixture {
 protected:
  // Each system's object is the parent of the next: Smoke, Sparks, Embers. The last is switched
  // off, so it takes part in calls from the root but not in updates.
  ParticleSystemTests() {
    root = engine.CreateObject("Smoke")->AddComponent<ParticleSystem>();
    child = engine.CreateObject("Sparks", root->Owner())->AddComponent<ParticleSystem>();
    hidden = engine.CreateObject("Embers", child->Owner())->AddComponent<ParticleSystem>();
    hidden->Owner()->SetActive(false);
  }
  ParticleSystem* root = nullptr;
  ParticleSystem* child = nullptr;
  ParticleSystem* hidden = nullptr;
};

TEST_F(ParticleSystemTests, PlayPauseStopAndClearReachTheChildrenInactiveOnesTooUnlessToldNot) {
  root->Play();
  for (ParticleSystem* s : {root, child, hidden}) EXPECT_TRUE(s->IsPlaying());
  // Six steps of 0.05 s make 0.3 s on the root's clock.
  Steps(6, 0.05);
  EXPECT_NEAR(root->Time(), 0.3f, 1e-4f);
  EXPECT_NEAR(hidden->Time(), 0.0f, 1e-6f) << "an inactive object's system is not updated";

  root->Pause();
  Steps(4, 0.05);
  EXPECT_TRUE(root->IsPaused());
  EXPECT_NEAR(root->Time(), 0.3f, 1e-4f) << "a paused system keeps its time";
  // Passing false resumes the root alone, so the Stop below meets a playing root and a paused
  // child and must bring both to rest.
  root->Play(false);
  EXPECT_TRUE(root->IsPlaying());
  EXPECT_TRUE(child->IsPaused()) << "without children only the system itself";

  root->Stop();
  for (ParticleSystem* s : {root, child, hidden}) {
    EXPECT_TRUE(s->IsStopped());
    EXPECT_FLOAT_EQ(s->Time(), 0);
    EXPECT_TRUE(s->IsAlive()) << "stopping leaves the particles out so far";
  }
  root->Clear();
  for (ParticleSystem* s : {root, child, hidden}) EXPECT_FALSE(s->IsAlive());
}

TEST_F(ParticleSystemTests, ASingleCycleEndsAtItsDurationItsParticlesLiveOutALoopWraps) {
  root->loop = false;
  root->duration = 0.5f;
  root->startLifetime = 0.3f;
  child->duration = 0.5f;
  root->Play();
  // Eleven steps make 0.55 s. The root's single cycle ended at 0.5, while the looping child
  // wrapped and stands at 0.05.
  Steps(11, 0.05);
  EXPECT_TRUE(root->IsStopped());
  EXPECT_TRUE(root->IsAlive()) << "the last particles are still out";
  EXPECT_GT(root->ParticleCount(), 0);
  EXPECT_TRUE(child->IsPlaying());
  EXPECT_NEAR(child->Time(), 0.05f, 1e-4f);
  const int left = root->ParticleCount();
  Steps(1, 0.05);
  EXPECT_LE(root->ParticleCount(), left) << "no emission after the cycle";
  // Now 0.9 s have passed. A particle born at the end of the cycle, at 0.5, lives 0.3 s and is
  // gone by 0.8.
  Steps(6, 0.05);
  EXPECT_EQ(root->ParticleCount(), 0);
  EXPECT_FALSE(root->IsAlive());
}

// Ten particles a second living one second, stepped by tenths.
class ParticleCountTests : public ParticleSystemTests {
 protected:
  // The base constructor has already made the systems. At 10 a second and steps of 0.1 s, one
  // particle is born per step, which lets the tests count in whole numbers; the 5 s duration keeps
  // the cycle's end out of most sums.
  ParticleCountTests() {
    for (ParticleSystem* s : {root, child}) {
      s->emissionRate = 10;
      s->startLifetime = 1;
      s->duration = 5;
    }
  }
};

TEST_F(ParticleCountTests, PlayingEmitsAtTheRateStopLetsTheParticlesDieOutClearTakesThemAtOnce) {
  EXPECT_EQ(root->ParticleCount(), 0);
  root->Play();
  Steps(5, 0.1);
  EXPECT_EQ(root->ParticleCount(), 5);
  // After twelve steps twelve were born, and the first two have passed their one second of life,
  // leaving 10.
  Steps(7, 0.1);
  EXPECT_EQ(root->ParticleCount(), 10) << "a second's worth: the first ones died";

  root->Pause();
  Steps(5, 0.1);
  EXPECT_EQ(root->ParticleCount(), 10) << "paused: none emitted, none dies";

  // Play resumes from the pause, so Stop acts on a running system; no frame passes between them
  // and the count cannot change.
  root->Play();
  root->Stop();
  EXPECT_EQ(root->ParticleCount(), 10) << "stopping keeps what is out";
  // No new ones are born, and one dies per step: 10 - 4 = 6, and six more steps empty the system.
  Steps(4, 0.1);
  EXPECT_EQ(root->ParticleCount(), 6);
  EXPECT_TRUE(root->IsAlive());
  Steps(6, 0.1);
  EXPECT_EQ(root->ParticleCount(), 0);
  EXPECT_FALSE(root->IsAlive()) << "stopped with its last particle gone";

  root->Play();
  Steps(3, 0.1);
  EXPECT_EQ(root->ParticleCount(), 3) << "a new play starts from nothing owed";
  root->Clear(false);
  EXPECT_EQ(root->ParticleCount(), 0);
  EXPECT_TRUE(root->IsPlaying()) << "clearing leaves a playing system playing";
  // Clearing did not interrupt emission, so two more steps give two particles.
  Steps(2, 0.1);
  EXPECT_EQ(root->ParticleCount(), 2);
}

TEST_F(ParticleCountTests, TheLiveCountNeverPassesTheMaximumAndFractionalRatesAddUp) {
  struct Case {
    float rate;
    int maximum;
    int steps;
    int count;
  };
  const Case cases[] = {
      {100, 7, 5, 7},    // full: emission waits
      {2.5f, 100, 8, 2}, // 0.8 s at 2.5 a second
      {0, 100, 5, 0},
      {10, 0, 5, 0},
  };
  for (const Case& c : cases) {
    // Clear drops the previous case's particles and Stop ends its run, so the following Play
    // starts counting from zero.
    root->Clear(false);
    root->Stop(false);
    root->emissionRate = c.rate;
    root->maxParticles = c.maximum;
    root->Play(false);
    Steps(c.steps, 0.1);
    EXPECT_EQ(root->ParticleCount(), c.count) << c.rate << " a second, at most " << c.maximum;
  }
  // Room made by dying particles is filled again, one frame's worth at a time.
  root->Clear(false);
  root->emissionRate = 100;
  root->maxParticles = 7;
  root->startLifetime = 0.25f;
  // At 100 a second one step owes ten particles, more than the seven allowed, so a single frame
  // can refill the room left by those that died.
  Steps(3, 0.1);
  EXPECT_EQ(root->ParticleCount(), 7);
}

TEST_F(ParticleCountTests, StopWithChildrenCanClearTheirParticlesTooWithoutChildrenOnlyItself) {
  root->Play();
  Steps(4, 0.1);
  ASSERT_EQ(child->ParticleCount(), 4);
  root->Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(root->ParticleCount(), 0);
  EXPECT_FALSE(root->IsAlive());
  EXPECT_TRUE(child->IsPlaying());
  // The child was left out of the stop, so it emits its fifth particle while the root stays empty.
  Steps(1, 0.1);
  EXPECT_EQ(child->ParticleCount(), 5);
  EXPECT_EQ(root->ParticleCount(), 0);

  root->Play();
  Steps(2, 0.1);
  // With children included, the stop also reaches the inactive system, which must report stopped
  // and empty like the others.
  root->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  for (ParticleSystem* s : {root, child, hidden}) {
    EXPECT_TRUE(s->IsStopped());
    EXPECT_EQ(s->ParticleCount(), 0);
    EXPECT_FALSE(s->IsAlive());
  }
  Steps(3, 0.1);
  EXPECT_EQ(child->ParticleCount(), 0) << "emitting stopped";

  // Stop, then Clear, as a tab closing does.
  root->Play();
  Steps(2, 0.1);
  // The default behaviour just stops emission, so the child's two particles remain until Clear
  // takes them.
  root->Stop(true);
  EXPECT_EQ(child->ParticleCount(), 2);
  root->Clear(true);
  EXPECT_EQ(child->ParticleCount(), 0);
}

TEST_F(ParticleSystemTests, ADocumentSetsTheEmitterAndPlaysOnAwake) {
  const nlohmann::json document = {{"name", "Burst"},
                                   {"components",
                                    {{{"type", "ParticleSystem"},
                                      {"duration", 2.0},
                                      {"loop", false},
                                      {"playOnAwake", true},
                                      {"shapePosition", {1, 2, 0}},
                                      {"emissionRate", 4.0},
                                      {"startLifetime", 0.5},
                                      {"maxParticles", 3}}}}};
  // Builds the object into the active scene without a parent. No Play call follows, so the system
  // can be playing only because of playOnAwake.
  engine::SceneObject* object = engine::ComponentRegistry::Global().Build(document, engine.Scenes().ActiveScene(), nullptr);
  auto* system = object->GetComponent<ParticleSystem>();
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->IsPlaying());
  EXPECT_FLOAT_EQ(system->duration, 2);
  EXPECT_FLOAT_EQ(system->shapePosition.y, 2);
  EXPECT_FLOAT_EQ(system->emissionRate, 4);
  EXPECT_FLOAT_EQ(system->startLifetime, 0.5f);
  EXPECT_EQ(system->maxParticles, 3);
}

}  // namespace
