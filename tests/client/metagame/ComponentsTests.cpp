/*
 * Builds a small scene from JSON through the component registry and checks that a pop-up, a tab
 * and a scroll item receive the values and references written for them. The fixture's constructor
 * registers the component types, the test builds three roots into the active scene, and it then
 * looks the components up by C++ type. References are written as slash-separated paths from a root
 * object, such as Settings/Content/Close.
 */
#include <gtest/gtest.h>

#include "client/metagame/CheckPositionOptimizationObject.h"
#include "client/metagame/MainMenuPopUp.h"
#include "client/metagame/MetagameComponents.h"
#include "client/metagame/TabUIView.h"
#include "platform/engine/ComponentRegistry.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

class ComponentsTests : public enginetest::EngineFixture {
 protected:
  // BuildScene turns type strings such as MainMenuPopUp into components, so these types have to be
  // registered before the test body runs.
  ComponentsTests() { client::metagame::RegisterMetagameComponents(); }
};

TEST_F(ComponentsTests, AnAuthoredPopUpTabAndScrollItemComeWithTheirFieldsAndReferences) {
  const auto document = engine::Json::parse(R"({"roots": [
    {"name": "Settings", "active": false, "components": [
       {"type": "CanvasGroup"},
       {"type": "MainMenuPopUp", "canvasGroup": "Settings", "contentRect": "Settings/Content", "closeButton": "Settings/Content/Close",
        "timeToOpen": 0.5, "fadeCanvasGroup": true, "hideFooter": true, "modifiesSwipe": true}],
     "children": [{"name": "Content", "children": [{"name": "Close", "components": [{"type": "Button"}]}]}]},
    {"name": "Shop", "components": [
       {"type": "CanvasGroup"},
       {"type": "MenuTabUIView", "buttonIndex": 2, "timeToOpenView": 0.4, "canvasGroup": "Shop", "particles": ["Shop/Sparks"]}],
     "children": [{"name": "Sparks", "components": [{"type": "ParticleSystem"}]}]},
    {"name": "Offer", "components": [
       {"type": "CheckPositionOptimizationObject", "optimizationType": 1, "topPosition": "Offer/Top", "bottomPosition": "Offer/Bottom"}],
     "children": [{"name": "Top"}, {"name": "Bottom"}]}
  ]})");
  engine::ComponentRegistry::Global().BuildScene(document, *engine.Scenes().ActiveScene());
  // The Settings root is authored inactive; the argument true makes the search include inactive
  // objects.
  auto* popUp = engine.FindObjectOfType<client::metagame::MainMenuPopUp>(true);
  ASSERT_NE(popUp, nullptr);
  EXPECT_FLOAT_EQ(popUp->GetTimeToOpen(), 0.5f);
  EXPECT_TRUE(popUp->fadeCanvasGroup && popUp->hideFooter && popUp->modifiesSwipe);
  EXPECT_EQ(popUp->contentRect->Name(), "Content");
  popUp->Show();
  EXPECT_TRUE(popUp->GetShouldScaleCloseButton()) << "the close button was found when the pop-up was created";

  // The scene says MenuTabUIView but the search asks for TabUIView, so the registered type has to
  // be a TabUIView as well.
  auto* tab = engine.FindObjectOfType<client::metagame::TabUIView>(true);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->buttonIndex, 2);
  EXPECT_TRUE(tab->GetIsTabView());
  ASSERT_EQ(tab->_particles.size(), 1u);
  // The size check alone would pass with an unresolved path, so the reference itself is checked
  // too.
  EXPECT_NE(tab->_particles[0].Get(), nullptr);

  auto* item = engine.FindObjectOfType<client::metagame::CheckPositionOptimizationObject>(true);
  ASSERT_NE(item, nullptr);
  // The enum is authored as a number: 1 has to arrive as CanvasGroupAlpha.
  EXPECT_EQ(item->type, client::metagame::CheckPositionOptimizationObject::OptimizationType::CanvasGroupAlpha);
  EXPECT_EQ(item->bottomPosition->Name(), "Bottom");
}

}  // namespace
