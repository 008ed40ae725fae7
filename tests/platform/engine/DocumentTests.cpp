#include <gtest/gtest.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::ComponentRegistry;
using engine::DocumentError;
using engine::Json;
using enginetest::EngineFixture;

class DocumentTests : public EngineFixture {};

const char* const PanelDocument = R"({
  "name": "Panel",
  "rect": {"size": [200, 100], "position": [5, 6]},
  "components": [{"type": "Image", "color": "#FF000080", "sprite": "panel"}],
  "children": [
    {"name": "Close", "components": [{"type": "Image"}, {"type": "Button", "targetGraphic": "Panel/Close", "interactable": false}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Text", "text": "hi", "fontSize": 18}]}
  ]
})";

TEST_F(DocumentTests, ADocumentBuildsItsTreeWithFieldsAndPathReferences) {
  engine::SceneObject* panel = ComponentRegistry::Global().Build(Json::parse(PanelDocument), engine.Scenes().ActiveScene(), nullptr);
  auto* image = panel->GetComponent<engine::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->sprite, "panel");
  EXPECT_FLOAT_EQ(image->color.a, 128.0f / 255.0f);
  EXPECT_EQ(panel->rect.sizeDelta, (engine::Vector2{200, 100}));
  auto* button = panel->Find("Close")->GetComponent<engine::Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(button->targetGraphic.Get(), panel->Find("Close")->GetComponent<engine::Image>());
  EXPECT_FALSE(panel->Find("Hidden")->ActiveSelf());
  EXPECT_EQ(panel->Find("Hidden")->GetComponent<engine::Text>()->GetText(), "hi");
}

struct BadDocument {
  const char* why;
  const char* json;
  const char* messagePart;
};

TEST_F(DocumentTests, BadDocumentsAreRefusedWithTheObjectPathInTheMessage) {
  const BadDocument cases[] = {
      {"an unknown component type", R"({"name": "A", "components": [{"type": "Nope"}]})", "A: unknown component type 'Nope'"},
      {"an unknown field", R"({"name": "A", "components": [{"type": "Image", "colour": [1, 0, 0]}]})", "unknown field 'colour'"},
      {"a field of the wrong type", R"({"name": "A", "components": [{"type": "Text", "fontSize": "big"}]})", "A:Text.fontSize"},
      {"a reference to no object", R"({"name": "A", "components": [{"type": "Button", "targetGraphic": "A/Missing"}]})", "no object at path 'A/Missing'"},
      {"a reference to an object without the type", R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "Button", "targetGraphic": "A/B"}]})",
       "no component of the field's type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    try {
      ComponentRegistry::Global().Build(Json::parse(c.json), engine.Scenes().ActiveScene(), nullptr);
      ADD_FAILURE() << "accepted";
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
  }
}

TEST_F(DocumentTests, InstantiateCopiesFieldsAndPointsInnerReferencesAtTheCopy) {
  engine::PrefabLibrary prefabs;
  prefabs.Add("Panel", Json{{"root", Json::parse(PanelDocument)}});
  const engine::SceneObject* prefab = prefabs.Find("Panel");
  ASSERT_NE(prefab, nullptr);
  engine::SceneObject* copy = engine.Instantiate(*prefab);
  engine::SceneObject* copy2 = engine.Instantiate(*prefab);
  auto* button = copy->Find("Close")->GetComponent<engine::Button>();
  EXPECT_EQ(button->targetGraphic.Get(), copy->Find("Close")->GetComponent<engine::Image>());
  EXPECT_NE(button->targetGraphic.Get(), copy2->Find("Close")->GetComponent<engine::Image>());
  EXPECT_FALSE(copy->Find("Hidden")->ActiveSelf());
  EXPECT_EQ(copy->Scene(), engine.Scenes().ActiveScene());
  // The prefab itself lives in no loaded scene and gets no hooks.
  std::vector<engine::Image*> images;
  engine.FindObjectsOfType(images, true);
  EXPECT_EQ(images.size(), 4u);
}

TEST_F(DocumentTests, ACodeOnlyComponentCannotBeCopied) {
  struct Unregistered : engine::Component {};
  engine::SceneObject* o = engine.CreateObject("O");
  o->AddComponent<Unregistered>();
  EXPECT_THROW(engine.Instantiate(*o), DocumentError);
}

TEST_F(DocumentTests, SceneDocumentsLoadByName) {
  engine::RegisterSceneDocument(engine.Scenes(), "Doc", Json::parse(R"({"roots": [{"name": "One"}, {"name": "Two"}]})"));
  auto op = engine.Scenes().LoadSceneAsync("Doc", engine::LoadSceneMode::Single);
  Steps(2);
  ASSERT_TRUE(op->IsDone());
  ASSERT_EQ(op->Scene()->RootCount(), 2u);
  EXPECT_EQ(op->Scene()->Root(1)->Name(), "Two");
}

}  // namespace
