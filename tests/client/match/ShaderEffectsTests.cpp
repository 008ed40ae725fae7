#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/match/ShaderController.h"
#include "client/match/ShaderEffectTemplates.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using client::IShaderAnimator;
using client::ShaderController;
using client::ShaderEffectTemplates;
using client::ShaderList;
using client::ShaderLogic;
using engine::Color;

constexpr Color White{1, 1, 1, 1};
constexpr Color Grey{0.5f, 0.5f, 0.5f, 1};
constexpr Color Blue{0, 0, 1, 1};

// An animator as the views build it: a tint, the effect list, and the removal forwarded to its
// controller. One that does not forward stands for an animator that draws nothing.
class TestAnimator : public engine::Component, public IShaderAnimator {
 public:
  ShaderList shaders;
  Color tint = Grey;
  bool forwardsRemoval = true;
  ShaderController* controller = nullptr;
  std::vector<std::string> made;
  std::vector<std::string> released;
  int alphaResets = 0;

  ShaderList& Shaders() override { return shaders; }
  [[nodiscard]] Color GetTint() const override { return tint; }
  void SetTint(Color color) override { tint = color; }
  void MakeEffect(ShaderLogic& logic) override { made.push_back(MaterialOf(logic)); }
  void RemoveShader(ShaderLogic& logic) override {
    if (forwardsRemoval) controller->RemoveShader(this, &logic);
  }
  void ReleaseEffect(ShaderLogic& logic) override { released.push_back(MaterialOf(logic)); }
  void ResetAlpha() override { ++alphaResets; }

 private:
  static std::string MaterialOf(ShaderLogic& logic) {
    auto* material = dynamic_cast<client::MaterialShaderLogic*>(&logic);
    return material != nullptr ? material->GetMaterial() : logic.Owner()->Name();
  }
};

// Templates from a document, as the content holds them: tints of every phase shape and a glow
// material effect. Each step is 0.25 s of engine time, then one effect update per view.
class ShaderEffectsTests : public enginetest::EngineFixture {
 protected:
  ShaderEffectsTests() {
    templates.Load(nlohmann::json::parse(R"({
      "materials": [{"name": "Glow", "shader": "Sprites/Glow", "floats": {"_Glow": 0.125}}],
      "effects": [
        {"asset": "t/stun-steady", "shaderLogic": {"name": "StunSteady", "components": [
          {"type": "TintShaderLogic", "ID": 0, "loopTime": 0, "endTime": 0, "tintColor": [0, 0, 1, 1]}]}},
        {"asset": "t/stun-fading", "shaderLogic": {"name": "StunFading", "components": [
          {"type": "TintShaderLogic", "ID": 0, "loopTime": 0, "endTime": 0.5, "tintColor": [0, 0, 1, 1]}]}},
        {"asset": "t/enrage", "shaderLogic": {"name": "Enrage", "components": [
          {"type": "TintShaderLogic", "ID": 2, "startTime": 0.5, "loopTime": 1, "endTime": 0.5,
           "loopMinValue": 0.5, "tintColor": [1, 0, 0, 1]}]}},
        {"asset": "t/glow", "shaderLogic": {"name": "Glow", "components": [
          {"type": "MaterialShaderLogic", "ID": 1, "startTime": 1, "loopTime": 1, "endTime": 1,
           "loopMinValue": 0.25, "loopMaxValue": 1, "endValue": 0, "material": "Glow", "propertiesToModify": ["_Glow"]}]}}
      ]})"));
  }
  TestAnimator* NewView(const std::string& name) {
    engine::SceneObject* view = engine.CreateObject(name);
    auto* animator = view->AddComponent<TestAnimator>();
    animator->controller = view->AddComponent<ShaderController>();
    return animator;
  }
  const engine::SceneObject* Template(const std::string& asset) {
    const engine::SceneObject* found = templates.Find(asset);
    EXPECT_NE(found, nullptr) << asset;
    return found;
  }
  // Engine frames of 0.25 s, each followed by the effects' update of every given view.
  void Frames(int count, std::initializer_list<TestAnimator*> views) {
    for (int i = 0; i < count; ++i) {
      Step(0.25);
      for (TestAnimator* view : views) view->controller->ShadersUpdate(view);
    }
  }
  static int Pooled(TestAnimator* view, const engine::SceneObject* templateObject) {
    const client::SceneObjectPool* pool = view->controller->Pools().PoolOf(templateObject);
    return pool == nullptr ? 0 : pool->PooledObjectsCount();
  }
  static float GlowOf(const ShaderLogic* effect) {
    const auto* material = dynamic_cast<const client::MaterialShaderLogic*>(effect);
    return engine::MaterialLibrary::Global().Find(material->GetMaterial())->GetFloat("_Glow");
  }

  ShaderEffectTemplates templates;
};

TEST_F(ShaderEffectsTests, OneUnfinishedEffectPerIdWhateverItsTemplate) {
  TestAnimator* view = NewView("Creep");
  EXPECT_TRUE(view->controller->TryAddShader(*view, Template("t/stun-steady")));
  EXPECT_FALSE(view->controller->TryAddShader(*view, Template("t/stun-steady")));
  // Another template of the same id is the same state.
  EXPECT_FALSE(view->controller->TryAddShader(*view, Template("t/stun-fading")));
  EXPECT_TRUE(view->controller->TryAddShader(*view, Template("t/enrage")));
  ASSERT_EQ(view->shaders.size(), 2u);
  EXPECT_EQ(view->shaders[0]->Owner()->Name(), "StunSteady");
  EXPECT_EQ(view->shaders[1]->Owner()->Name(), "Enrage");
  EXPECT_EQ(view->made, (std::vector<std::string>{"StunSteady", "Enrage"}));
  // A template that could never run takes nothing.
  engine::SceneObject* bare = engine.CreateObject("Bare");
  EXPECT_FALSE(view->controller->TryAddShader(*view, bare));
  EXPECT_FALSE(view->controller->TryAddShader(*view, nullptr));
  EXPECT_EQ(view->controller->Pools().PoolOf(bare), nullptr);
}

TEST_F(ShaderEffectsTests, SteadyTintShowsFromInitAndHoldsUntilFinished) {
  TestAnimator* view = NewView("Creep");
  ASSERT_TRUE(view->controller->TryAddShader(*view, Template("t/stun-fading")));
  EXPECT_EQ(view->tint, Blue);
  Frames(8, {view});
  EXPECT_EQ(view->tint, Blue);
  EXPECT_EQ(view->shaders[0]->GetState(), ShaderLogic::State::Loop);
}

// The end of a tint, with and without an end fade, through an animator that forwards the removal
// and one that does not: the colour of Init comes back and the instance goes back to its pool.
struct TintEndCase {
  const char* why;
  const char* asset;
  bool forwards;
  int framesToComplete;  // of 0.25 s after the removal
};
constexpr TintEndCase TintEndCases[] = {
    {"endTime 0 completes in the removal and restores before completing", "t/stun-steady", true, 0},
    {"endTime 0.5 fades out over two frames, listed until it completes", "t/stun-fading", true, 2},
    {"an animator that does not forward still gets the effect finished", "t/stun-fading", false, 2},
    {"and one without an end fade completes at once", "t/stun-steady", false, 0},
};

TEST_F(ShaderEffectsTests, FinishedTintIsRestoredAndPooled) {
  for (const TintEndCase& c : TintEndCases) {
    SCOPED_TRACE(c.why);
    TestAnimator* view = NewView("Creep");
    view->forwardsRemoval = c.forwards;
    const engine::SceneObject* stun = Template(c.asset);
    ASSERT_TRUE(view->controller->TryAddShader(*view, stun));
    ShaderLogic* first = view->shaders[0];
    Frames(2, {view});
    ASSERT_EQ(view->tint, Blue);

    EXPECT_TRUE(view->controller->TryRemoveShader(*view, stun));
    EXPECT_EQ(view->alphaResets, 1);
    if (c.framesToComplete > 0) {
      ASSERT_EQ(view->shaders.size(), 1u);
      EXPECT_TRUE(first->IsFinished());
      EXPECT_EQ(first->GetState(), ShaderLogic::State::End);
      // Finished: a second removal finds nothing to remove.
      EXPECT_FALSE(view->controller->TryRemoveShader(*view, stun));
      Frames(c.framesToComplete - 1, {view});
      EXPECT_EQ(view->shaders.size(), 1u);
      Frames(1, {view});
    }
    EXPECT_TRUE(view->shaders.empty());
    EXPECT_EQ(view->tint, Grey);
    EXPECT_EQ(view->released, std::vector<std::string>{stun->Name()});
    EXPECT_EQ(Pooled(view, stun), 1);
    EXPECT_EQ(first->GetAnimator(), nullptr);
    // The pooled instance serves the next stun, which takes the tint it finds.
    view->tint = White;
    ASSERT_TRUE(view->controller->TryAddShader(*view, stun));
    EXPECT_EQ(view->shaders[0], first);
    EXPECT_FALSE(first->IsFinished());
    EXPECT_EQ(dynamic_cast<client::TintShaderLogic*>(first)->OriginalColor(), White);
  }
}

TEST_F(ShaderEffectsTests, PhasesOfTintAndMaterialLevels) {
  TestAnimator* view = NewView("Tower");
  ASSERT_TRUE(view->controller->TryAddShader(*view, Template("t/enrage")));
  ASSERT_TRUE(view->controller->TryAddShader(*view, Template("t/glow")));
  ShaderLogic* enrage = view->shaders[0];
  ShaderLogic* glow = view->shaders[1];
  // Each row: the levels after one more frame of 0.25 s.
  struct Row {
    float enrage;
    float glow;
  };
  const Row rows[] = {
      {0.25f, 0.4375f},  // ramps: the tint from 0 to loopMinValue, the material from loopMin to loopMax
      {0.5f, 0.625f},    // the tint's ramp ends: its loop starts at loopMinValue
      {0.625f, 0.8125f}, // the tint's loop climbs towards the full colour over loopTime
      {0.75f, 0.25f},    // the material's ramp ends at loopMax and its loop restarts at loopMin
      {0.875f, 0.4375f},
      {1.0f, 0.625f},    // full tint at loopTime, then back down
      {0.875f, 0.8125f},
      {0.75f, 1.0f},
      {0.625f, 0.8125f},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    Frames(1, {view});
    EXPECT_FLOAT_EQ(enrage->currentValue, rows[i].enrage);
    EXPECT_FLOAT_EQ(GlowOf(glow), rows[i].glow);
  }
  // Grey towards red by the level, alpha included.
  EXPECT_FLOAT_EQ(view->tint.r, 0.5f + 0.5f * 0.625f);
  EXPECT_FLOAT_EQ(view->tint.g, 0.5f - 0.5f * 0.625f);

  // The end fades blend from the last level: the tint towards none, the material to endValue.
  ASSERT_TRUE(view->controller->TryRemoveShader(*view, Template("t/glow")));
  Frames(2, {view});
  EXPECT_FLOAT_EQ(GlowOf(glow), 0.8125f * 0.5f);
  Frames(2, {view});
  EXPECT_EQ(view->shaders.size(), 1u);
  EXPECT_EQ(view->shaders[0], enrage);
  EXPECT_EQ(view->released.size(), 1u);
}

TEST_F(ShaderEffectsTests, RemovedDuringItsFadeAndAddedAgain) {
  TestAnimator* view = NewView("Creep");
  const engine::SceneObject* stun = Template("t/stun-fading");
  ASSERT_TRUE(view->controller->TryAddShader(*view, stun));
  ShaderLogic* fading = view->shaders[0];
  ASSERT_TRUE(view->controller->TryRemoveShader(*view, stun));
  Frames(1, {view});  // half of the fade

  // Stunned again while the first stun fades: a second instance runs beside the finishing one.
  ASSERT_TRUE(view->controller->TryAddShader(*view, stun));
  ASSERT_EQ(view->shaders.size(), 2u);
  ShaderLogic* again = view->shaders[1];
  EXPECT_NE(again, fading);
  EXPECT_FALSE(view->controller->TryAddShader(*view, stun));

  // Removing it finishes the new one, not the fading one a second time (both share a name).
  ASSERT_TRUE(view->controller->TryRemoveShader(*view, stun));
  EXPECT_TRUE(again->IsFinished());
  Frames(1, {view});
  // The first completes on its own schedule; the second half a fade later.
  ASSERT_EQ(view->shaders.size(), 1u);
  EXPECT_EQ(view->shaders[0], again);
  EXPECT_EQ(Pooled(view, stun), 1);
  Frames(1, {view});
  EXPECT_TRUE(view->shaders.empty());
  EXPECT_EQ(Pooled(view, stun), 2);
  EXPECT_EQ(view->tint, Grey);
  // Both instances serve again without new objects.
  ASSERT_TRUE(view->controller->TryAddShader(*view, stun));
  EXPECT_TRUE(view->shaders[0] == fading || view->shaders[0] == again);
}

TEST_F(ShaderEffectsTests, LettingTheViewGoCompletesEveryEffectAtOnce) {
  TestAnimator* view = NewView("Creep");
  const engine::SceneObject* stun = Template("t/stun-fading");
  const engine::SceneObject* glow = Template("t/glow");
  ASSERT_TRUE(view->controller->TryAddShader(*view, stun));
  ASSERT_TRUE(view->controller->TryAddShader(*view, glow));
  ASSERT_TRUE(view->controller->TryRemoveShader(*view, stun));  // fading out
  Frames(1, {view});
  ASSERT_TRUE(view->controller->TryAddShader(*view, stun));  // and stunned again
  ASSERT_EQ(view->shaders.size(), 3u);

  view->controller->RemoveAllShaders(*view);
  EXPECT_TRUE(view->shaders.empty());
  EXPECT_EQ(Pooled(view, stun), 2);
  EXPECT_EQ(Pooled(view, glow), 1);
  EXPECT_EQ(view->released.size(), 3u);
  EXPECT_EQ(view->tint, Grey);
  // Nothing keeps running on the view afterwards.
  Frames(4, {view});
  EXPECT_EQ(view->tint, Grey);
}

TEST_F(ShaderEffectsTests, EveryViewDrivesItsOwnCopyOfTheMaterial) {
  TestAnimator* first = NewView("TowerA");
  TestAnimator* second = NewView("TowerB");
  const engine::SceneObject* glow = Template("t/glow");
  ASSERT_TRUE(first->controller->TryAddShader(*first, glow));
  Frames(2, {first});
  ASSERT_TRUE(second->controller->TryAddShader(*second, glow));
  Frames(1, {first, second});

  const auto* a = dynamic_cast<client::MaterialShaderLogic*>(first->shaders[0]);
  const auto* b = dynamic_cast<client::MaterialShaderLogic*>(second->shaders[0]);
  ASSERT_FALSE(a->GetMaterial().empty());
  ASSERT_FALSE(b->GetMaterial().empty());
  EXPECT_NE(a->GetMaterial(), b->GetMaterial());
  EXPECT_NE(a->GetMaterial(), "Glow");
  // The animators were handed the copies, never the authored material.
  EXPECT_EQ(first->made, std::vector<std::string>{a->GetMaterial()});
  EXPECT_EQ(second->made, std::vector<std::string>{b->GetMaterial()});
  EXPECT_FLOAT_EQ(GlowOf(a), 0.8125f);
  EXPECT_FLOAT_EQ(GlowOf(b), 0.4375f);
  EXPECT_FLOAT_EQ(engine::MaterialLibrary::Global().Find("Glow")->GetFloat("_Glow"), 0.125f);

  // A pooled instance keeps its copy; a destroyed one takes it out of the library.
  const std::string copy = a->GetMaterial();
  first->controller->RemoveAllShaders(*first);
  ASSERT_TRUE(first->controller->TryAddShader(*first, glow));
  EXPECT_EQ(dynamic_cast<client::MaterialShaderLogic*>(first->shaders[0])->GetMaterial(), copy);
  first->controller->OnEntityRemoved(first->Owner());
  EXPECT_TRUE(first->shaders.empty());
  Step(0.25);
  EXPECT_EQ(engine::MaterialLibrary::Global().Find(copy), nullptr);
}

TEST_F(ShaderEffectsTests, EffectsCompletingInOneWalkDoNotSkipTheNext) {
  TestAnimator* view = NewView("Creep");
  ASSERT_TRUE(view->controller->TryAddShader(*view, Template("t/stun-fading")));
  ASSERT_TRUE(view->controller->TryAddShader(*view, Template("t/enrage")));
  ShaderLogic* enrage = view->shaders[1];
  ASSERT_TRUE(view->controller->TryRemoveShader(*view, Template("t/stun-fading")));
  Frames(2, {view});  // the stun completes in the second frame's walk
  ASSERT_EQ(view->shaders.size(), 1u);
  EXPECT_FLOAT_EQ(enrage->currentValue, 0.5f);
}

struct DocumentCase {
  const char* why;
  const char* document;
  const char* message;
};
constexpr DocumentCase BadDocuments[] = {
    {"no effect list", R"({"effects": {}})", "expected {\"effects\""},
    {"an effect without its asset", R"({"effects": [{"shaderLogic": {"name": "X"}}]})", "effects[0]: needs \"asset\""},
    {"a template without a shader logic", R"({"effects": [{"asset": "t/x", "shaderLogic": {"name": "X"}}]})",
     "effects[0] (t/x): the template has no"},
    {"a component the registry cannot build", R"({"effects": [{"asset": "t/x", "shaderLogic": {"name": "X", "components": [{"type": "Nope"}]}}]})",
     "effects[0] (t/x): "},
    {"a material float that is not a number", R"({"materials": [{"name": "M", "floats": {"_A": "high"}}], "effects": []})",
     "materials[0].floats._A"},
};

TEST_F(ShaderEffectsTests, DocumentsThatDoNotFitAreRefusedNamingTheEntry) {
  for (const DocumentCase& c : BadDocuments) {
    SCOPED_TRACE(c.why);
    ShaderEffectTemplates other;
    try {
      other.Load(nlohmann::json::parse(c.document));
      ADD_FAILURE() << "accepted";
    } catch (const engine::DocumentError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// The content's effects: one template per effect id, each for a ShaderEffectsSettings asset of the
// simulation content, material effects over materials the document installs.
TEST_F(ShaderEffectsTests, ContentEffectsStandForSimulationAssets) {
  ShaderEffectTemplates content;
  content.LoadFile(std::string(BATTLE_CONTENT_DIR) + "/settings/ShaderEffects.asset");
  const auto simulation = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  ASSERT_TRUE(simulation.Ok());
  const auto document = engine::ReadJsonFile(std::string(BATTLE_CONTENT_DIR) + "/settings/ShaderEffects.asset");
  std::vector<int> ids;
  for (const auto& entry : document["effects"]) {
    const std::string asset = entry["asset"].get<std::string>();
    SCOPED_TRACE(asset);
    const lockstep::AssetId id = sim::authoring::AssetIdOfName(asset);
    const lockstep::Asset* settings = simulation.Assets.Find(id);
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->Kind(), "ShaderEffectsSettings");
    const engine::SceneObject* templateObject = content.Find(id);
    ASSERT_NE(templateObject, nullptr);
    const auto* logic = templateObject->GetComponent<ShaderLogic>();
    ids.push_back(static_cast<int>(logic->_ID));
    if (const auto* material = dynamic_cast<const client::MaterialShaderLogic*>(logic)) {
      EXPECT_NE(engine::MaterialLibrary::Global().Find(material->material), nullptr);
      EXPECT_FALSE(material->propertiesToModify.empty());
    }
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4}));
}

}  // namespace
