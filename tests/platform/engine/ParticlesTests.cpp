#include <gtest/gtest.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Particles.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::ParticleSystem;

class ParticleSystemTests : public enginetest::EngineFixture {
 protected:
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
  Steps(6, 0.05);
  EXPECT_NEAR(root->Time(), 0.3f, 1e-4f);
  EXPECT_NEAR(hidden->Time(), 0.0f, 1e-6f) << "an inactive object's system is not updated";

  root->Pause();
  Steps(4, 0.05);
  EXPECT_TRUE(root->IsPaused());
  EXPECT_NEAR(root->Time(), 0.3f, 1e-4f) << "a paused system keeps its time";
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

TEST_F(ParticleSystemTests, ASingleCycleEndsAtItsDurationALoopWraps) {
  root->loop = false;
  root->duration = 0.5f;
  child->duration = 0.5f;
  root->Play();
  Steps(11, 0.05);
  EXPECT_TRUE(root->IsStopped());
  EXPECT_FALSE(root->IsAlive());
  EXPECT_TRUE(child->IsPlaying());
  EXPECT_NEAR(child->Time(), 0.05f, 1e-4f);
}

TEST_F(ParticleSystemTests, ADocumentSetsTheEmitterAndPlaysOnAwake) {
  const nlohmann::json document = {{"name", "Burst"},
                                   {"components",
                                    {{{"type", "ParticleSystem"},
                                      {"duration", 2.0},
                                      {"loop", false},
                                      {"playOnAwake", true},
                                      {"shapePosition", {1, 2, 0}}}}}};
  engine::SceneObject* object = engine::ComponentRegistry::Global().Build(document, engine.Scenes().ActiveScene(), nullptr);
  auto* system = object->GetComponent<ParticleSystem>();
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(system->IsPlaying());
  EXPECT_FLOAT_EQ(system->duration, 2);
  EXPECT_FLOAT_EQ(system->shapePosition.y, 2);
}

}  // namespace
