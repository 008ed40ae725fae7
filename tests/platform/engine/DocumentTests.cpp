/*
 * Builds scene objects from JSON through the global ComponentRegistry and checks the resulting
 * tree, the references between objects, and the text of the errors for bad input. Valid documents
 * are built into the active scene of the fixture's engine and then walked with Find and
 * GetComponent, while bad ones go through Refusal, which turns the thrown DocumentError into a
 * message to search. The prefab tests add a library that the global registry points at for the
 * life of one fixture, plus a probe component that logs what its reference held when each hook
 * ran. Registry, probe log and probe list are shared by the whole process, so the fixture has to
 * reset what it uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Elements.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

using engine::ComponentRegistry;
using engine::DocumentError;
using engine::Json;
using enginetest::EngineFixture;

class DocumentTests : public EngineFixture {};

// Reference paths begin with the root's own name, so the button names its own object as
// "Panel/Close". The color's last two hex digits are alpha: 80 is 128, which the test expects as
// 128/255.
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
  // Find takes a path relative to the object it is called on, so "Close" here is what the document
  // calls "Panel/Close".
  auto* button = panel->Find("Close")->GetComponent<engine::Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->interactable);
  // The path names an object, not a component. The Image on Close is picked because it fits the
  // type of the field.
  EXPECT_EQ(button->targetGraphic.Get(), panel->Find("Close")->GetComponent<engine::Image>());
  EXPECT_FALSE(panel->Find("Hidden")->ActiveSelf());
  EXPECT_EQ(panel->Find("Hidden")->GetComponent<engine::Text>()->GetText(), "hi");
}

struct BadDocument {
  const char* why;
  const char* json;
  const char* messagePart;
};

// The message of the DocumentError that `build` throws; a test failure when it throws none.
std::string Refusal(const std::function<void()>& build) {
  try {
    build();
  } catch (const DocumentError& e) {
    return e.what();
  }
  // The failure is not fatal, so a loop over cases goes on. The empty string returned next also
  // fails the caller's search for its message part.
  ADD_FAILURE() << "accepted";
  return {};
}

TEST_F(DocumentTests, BadDocumentsAreRefusedWithTheObjectPathInTheMessage) {
  // Each message part is matched as a substring, so it holds just the words that matter: the
  // object path, the component and field, or the offending name. In the last case A/B does exist,
  // which separates a missing object from one that lacks a fitting component.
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
    // A fresh object tree is asked for in each round. The parse sits inside the lambda too, but a
    // JSON syntax error would not be a DocumentError and so would not count as a refusal.
    const std::string message = Refusal([&] { ComponentRegistry::Global().Build(Json::parse(c.json), engine.Scenes().ActiveScene(), nullptr); });
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
  }
}

TEST_F(DocumentTests, InstantiateCopiesFieldsAndPointsInnerReferencesAtTheCopy) {
  engine::PrefabLibrary prefabs;
  // The library takes the tree under a "root" key, unlike Build, which takes the object itself.
  prefabs.Add("Panel", Json{{"root", Json::parse(PanelDocument)}});
  const engine::SceneObject* prefab = prefabs.Find("Panel");
  ASSERT_NE(prefab, nullptr);
  engine::SceneObject* copy = engine.Instantiate(*prefab);
  // The second copy is there to show that a reference in the first one does not land in a sibling
  // made from the same prefab.
  engine::SceneObject* copy2 = engine.Instantiate(*prefab);
  auto* button = copy->Find("Close")->GetComponent<engine::Button>();
  EXPECT_EQ(button->targetGraphic.Get(), copy->Find("Close")->GetComponent<engine::Image>());
  EXPECT_NE(button->targetGraphic.Get(), copy2->Find("Close")->GetComponent<engine::Image>());
  EXPECT_FALSE(copy->Find("Hidden")->ActiveSelf());
  EXPECT_EQ(copy->Scene(), engine.Scenes().ActiveScene());
  // The prefab itself lives in no loaded scene and gets no hooks.
  std::vector<engine::Image*> images;
  engine.FindObjectsOfType(images, true);
  // Each copy has two Images, one on Panel and one on Close, so two copies give 4. If the prefab's
  // own objects were found as well, the count would be 6.
  EXPECT_EQ(images.size(), 4u);
}

TEST_F(DocumentTests, ACodeOnlyComponentCannotBeCopied) {
  // The type is local to this test and never registered, so the registry has no field list to copy
  // it by. Instantiate reports that with the same exception type as a bad document.
  struct Unregistered : engine::Component {};
  engine::SceneObject* o = engine.CreateObject("O");
  o->AddComponent<Unregistered>();
  EXPECT_THROW(engine.Instantiate(*o), DocumentError);
}

TEST_F(DocumentTests, SceneDocumentsLoadByName) {
  engine::RegisterSceneDocument(engine.Scenes(), "Doc", Json::parse(R"({"roots": [{"name": "One"}, {"name": "Two"}]})"));
  auto op = engine.Scenes().LoadSceneAsync("Doc", engine::LoadSceneMode::Single);
  // Loading is asynchronous and moves on with the engine's frames; two of them must be enough to
  // finish it.
  Steps(2);
  // Fatal on purpose, because the lines below dereference the loaded scene.
  ASSERT_TRUE(op->IsDone());
  ASSERT_EQ(op->Scene()->RootCount(), 2u);
  // Roots keep the order of the document, so index 1 is the second entry.
  EXPECT_EQ(op->Scene()->Root(1)->Name(), "Two");
}


// Notes each hook with the object its reference points at then ("-" for none yet), and with
// "unset" while any probe in being still waits for its reference.
class RefProbe : public engine::Component {
 public:
  std::string tag;
  engine::Ref<engine::SceneObject> target;
  // Listing itself at construction lets a hook on one probe see the others, even those whose own
  // hooks have not run. Probes inside prefab templates are listed as well.
  RefProbe() { Live().push_back(this); }
  // Without this, Note would read the target of a destroyed probe.
  ~RefProbe() override { std::erase(Live(), this); }
  static std::vector<std::string>& Log() {
    // One log for the whole process, so entries outlive a test until the fixture's constructor
    // clears them.
    static std::vector<std::string> log;
    return log;
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }

 private:
  static std::vector<RefProbe*>& Live() {
    static std::vector<RefProbe*> live;
    return live;
  }
  // Looks at all living probes and not just this one, which catches a hook that runs while another
  // object of the same document is still waiting. With tag "hud" and everything set, Awake logs
  // "hud:Awake:Gold". A probe whose own target is unset logs "-" and also ":unset", since it is in
  // the list itself.
  void Note(const char* hook) {
    bool waiting = false;
    for (const RefProbe* probe : Live()) waiting |= !probe->target;
    Log().push_back(tag + ":" + hook + ":" + (target ? target->Name() : "-") + (waiting ? ":unset" : ""));
  }
};

// A HUD prefab whose own references use its own paths, and a prefab holding an instance of it.
const char* const HudPrefab = R"({"root": {
  "name": "HudView",
  "rect": {"size": [300, 80], "position": [1, 2]},
  "components": [{"type": "TestRefProbe", "tag": "hud", "target": "HudView/TopBar/Gold"}],
  "children": [
    {"name": "TopBar", "children": [
      {"name": "Gold", "components": [{"type": "Image"}, {"type": "Button", "targetGraphic": "HudView/TopBar/Gold"}]}]},
    {"name": "Hidden", "active": false}
  ]
}})";
// The instance is renamed to Top, so the path from Game runs through "Top" and not through the
// prefab's own root name "HudView".
const char* const GamePrefab = R"({"root": {
  "name": "Game",
  "components": [{"type": "Button", "targetGraphic": "Game/Top/TopBar/Gold"}],
  "children": [{"prefab": "Hud", "name": "Top"}]
}})";

class PrefabInstanceTests : public EngineFixture {
 protected:
  // The order matters: the probe type must be registered before Hud, which names it, and Hud must
  // be in the library before Game, which contains an instance of it.
  PrefabInstanceTests() {
    // The registry outlives the fixture, which is constructed anew for each test. A function-level
    // static runs the registration once per process.
    static const bool registered = [] {
      ComponentRegistry::Global().Register<RefProbe>("TestRefProbe").Field("tag", &RefProbe::tag).Field("target", &RefProbe::target);
      return true;
    }();
    (void)registered;
    RefProbe::Log().clear();
    prefabs.Add("Hud", Json::parse(HudPrefab));
    prefabs.Add("Game", Json::parse(GamePrefab));
    ComponentRegistry::Global().SetPrefabs(&prefabs);
  }
  // The global registry holds a pointer to a member of this fixture. The destructor body runs
  // before members are destroyed, so the pointer is cleared while the library still exists.
  ~PrefabInstanceTests() override { ComponentRegistry::Global().SetPrefabs(nullptr); }

  // Adds the document's roots to the active scene and returns the last of them. Roots from earlier
  // calls stay, so the index is taken from the end; the document must have at least one root.
  engine::SceneObject* BuildScene(const std::string& json) {
    ComponentRegistry::Global().BuildScene(Json::parse(json), *engine.Scenes().ActiveScene());
    return engine.Scenes().ActiveScene()->Root(engine.Scenes().ActiveScene()->RootCount() - 1);
  }
  // Takes the root of a Hud copy under whatever name it has, since the path starts below it. The
  // lookup is not checked, so TopBar/Gold must exist.
  static engine::Image* GoldOf(engine::SceneObject* hud) { return hud->Find("TopBar/Gold")->GetComponent<engine::Image>(); }
  // Gives null when the target is unset or is some other kind of graphic, so a comparison with a
  // real Image then fails. The object must have a Button.
  static engine::Image* TargetOf(engine::SceneObject* o) { return dynamic_cast<engine::Image*>(o->GetComponent<engine::Button>()->targetGraphic.Get()); }

  // As a member of the derived fixture it is destroyed before the base's engine and clock, so the
  // templates go first.
  engine::PrefabLibrary prefabs;
};

// A case pairs a scene document with a check that gets the built root and the library's Hud
// template. The template is there for checks that a copy is separate from it.
struct InstanceCase {
  const char* why;
  const char* scene;
  std::function<void(engine::SceneObject* root, const engine::SceneObject* hudTemplate)> check;
};

TEST_F(PrefabInstanceTests, InstancesResolveTheirOwnAndTheDocumentsReferences) {
  const InstanceCase cases[] = {
      {"inner references point inside the copy, not at the prefab",
       R"({"roots": [{"name": "GameUI", "children": [{"prefab": "Hud"}]}]})",
       [](engine::SceneObject* ui, const engine::SceneObject* hud) {
         // No name is given in this instance, so the copy keeps the name of the prefab's root,
         // "HudView".
         engine::SceneObject* copy = ui->Find("HudView");
         ASSERT_NE(copy, nullptr);
         EXPECT_EQ(TargetOf(copy->Find("TopBar/Gold")), GoldOf(copy));
         // Comparing with the template's Image catches a reference that was copied as it stood
         // instead of being moved into the copy.
         EXPECT_NE(TargetOf(copy->Find("TopBar/Gold")), hud->Find("TopBar/Gold")->GetComponent<engine::Image>());
         EXPECT_EQ(copy->GetComponent<RefProbe>()->target.Get(), copy->Find("TopBar/Gold"));
       }},
      {"outer references reach into a renamed instance and at its root",
       R"({"roots": [{"name": "GameUI",
           "components": [{"type": "Button", "targetGraphic": "GameUI/Hud/TopBar/Gold"}, {"type": "TestRefProbe", "target": "GameUI/Hud"}],
           "children": [{"prefab": "Hud", "name": "Hud"}]}]})",
       [](engine::SceneObject* ui, const engine::SceneObject*) {
         engine::SceneObject* copy = ui->Find("Hud");
         ASSERT_NE(copy, nullptr);
         // The new name replaces the old one, so the prefab's root name no longer finds the
         // instance from outside.
         EXPECT_EQ(ui->Find("HudView"), nullptr);
         EXPECT_EQ(TargetOf(ui), GoldOf(copy));
         EXPECT_EQ(ui->GetComponent<RefProbe>()->target.Get(), copy);
         // The prefab's own paths still hold inside the renamed copy.
         EXPECT_EQ(TargetOf(copy->Find("TopBar/Gold")), GoldOf(copy));
       }},
      {"two instances of one prefab keep to their own copies",
       R"({"roots": [{"name": "GameUI",
           "components": [{"type": "TestRefProbe", "target": "GameUI/Right/TopBar/Gold"}],
           "children": [{"prefab": "Hud", "name": "Left"}, {"prefab": "Hud", "name": "Right"}]}]})",
       [](engine::SceneObject* ui, const engine::SceneObject*) {
         engine::SceneObject* left = ui->Find("Left");
         engine::SceneObject* right = ui->Find("Right");
         EXPECT_EQ(TargetOf(left->Find("TopBar/Gold")), GoldOf(left));
         EXPECT_EQ(TargetOf(right->Find("TopBar/Gold")), GoldOf(right));
         // Both the probe on the instance's root and the one on GameUI end at the same Gold,
         // though one path is read in the prefab and the other in the scene document.
         EXPECT_EQ(right->GetComponent<RefProbe>()->target.Get(), right->Find("TopBar/Gold"));
         EXPECT_EQ(ui->GetComponent<RefProbe>()->target.Get(), right->Find("TopBar/Gold"));
       }},
      {"the active override sets the instance root only; inner objects keep the prefab's",
       R"({"roots": [{"name": "GameUI", "children": [{"prefab": "Hud", "name": "Off", "active": false}, {"prefab": "Hud", "name": "On"}]}]})",
       [](engine::SceneObject* ui, const engine::SceneObject*) {
         for (const char* name : {"Off", "On"}) {
           SCOPED_TRACE(name);
           engine::SceneObject* copy = ui->Find(name);
           // ActiveSelf is the object's own flag and not that of its parents, which is why the
           // children of "Off" can still be expected to be active.
           EXPECT_EQ(copy->ActiveSelf(), std::string(name) == "On");
           EXPECT_TRUE(copy->Find("TopBar")->ActiveSelf());
           EXPECT_TRUE(copy->Find("TopBar/Gold")->ActiveSelf());
           EXPECT_FALSE(copy->Find("Hidden")->ActiveSelf());
         }
       }},
      {"the rect override replaces only the keys it gives",
       R"({"roots": [{"name": "GameUI", "children": [{"prefab": "Hud", "rect": {"position": [10, 20], "anchor": [1, 1]}}]}]})",
       [](engine::SceneObject* ui, const engine::SceneObject*) {
         engine::SceneObject* copy = ui->Find("HudView");
         EXPECT_EQ(copy->localPosition, (engine::Vector3{10, 20, 0}));
         EXPECT_EQ(copy->rect.anchorMin, (engine::Vector2{1, 1}));
         // The scene gives position and anchor but no size, so the prefab's 300 by 80 has to
         // survive the override.
         EXPECT_EQ(copy->rect.sizeDelta, (engine::Vector2{300, 80}));
       }},
      {"a prefab's nested instance comes along, its references inside the new copy",
       R"({"roots": [{"name": "GameUI",
           "components": [{"type": "TestRefProbe", "target": "GameUI/Game/Top/TopBar/Gold"}],
           "children": [{"prefab": "Game"}]}]})",
       [](engine::SceneObject* ui, const engine::SceneObject*) {
         engine::SceneObject* game = ui->Find("Game");
         engine::SceneObject* top = ui->Find("Game/Top");
         ASSERT_NE(top, nullptr);
         // The reference passes through two copies: Hud into the Game prefab, then Game into the
         // scene. It has to be moved along each time, or it would point at a template.
         EXPECT_EQ(TargetOf(game), GoldOf(top));
         EXPECT_EQ(TargetOf(top->Find("TopBar/Gold")), GoldOf(top));
         EXPECT_EQ(top->GetComponent<RefProbe>()->target.Get(), top->Find("TopBar/Gold"));
         EXPECT_EQ(ui->GetComponent<RefProbe>()->target.Get(), top->Find("TopBar/Gold"));
       }},
      {"overrides set the copy's fields, their references read in the outer document",
       R"({"roots": [{"name": "GameUI",
           "children": [{"prefab": "Hud", "name": "Hud", "overrides": {
             "HudView:TestRefProbe": {"tag": "outer", "target": "GameUI/Panel"},
             "HudView/TopBar/Gold:Button": {"targetGraphic": "GameUI/Hud/TopBar/Gold"}}},
             {"name": "Panel"}]}]})",
       [](engine::SceneObject* ui, const engine::SceneObject* hud) {
         // Two sets of names meet in the overrides. A key such as "HudView/TopBar/Gold:Button"
         // uses the prefab's own path even though the instance is renamed to Hud, while a
         // reference in the value is a path of the scene document, such as
         // "GameUI/Hud/TopBar/Gold".
         engine::SceneObject* copy = ui->Find("Hud");
         EXPECT_EQ(copy->GetComponent<RefProbe>()->tag, "outer");
         EXPECT_EQ(copy->GetComponent<RefProbe>()->target.Get(), ui->Find("Panel")) << "a sibling of the instance";
         EXPECT_EQ(TargetOf(copy->Find("TopBar/Gold")), GoldOf(copy));
         EXPECT_NE(hud->GetComponent<RefProbe>()->tag, "outer") << "the prefab itself is left as it was";
       }},
      {"an instance may be a scene root",
       R"({"roots": [{"prefab": "Hud", "name": "Root"}]})",
       [](engine::SceneObject* root, const engine::SceneObject*) {
         EXPECT_EQ(root->Name(), "Root");
         EXPECT_EQ(root->Parent(), nullptr);
         EXPECT_EQ(TargetOf(root->Find("TopBar/Gold")), GoldOf(root));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Earlier cases leave their roots in the same scene, several of them also called GameUI. The
    // checks hold only if paths are resolved within the document being built and not across the
    // scene.
    engine::SceneObject* root = BuildScene(c.scene);
    c.check(root, prefabs.Find("Hud"));
  }
}

TEST_F(PrefabInstanceTests, BadInstancesAreRefusedNamingTheNodeAndThePrefab) {
  // Messages start from the node's path. An instance without a name is shown by its prefab key
  // ("GameUI/Hud") when its keys are refused, but by the prefab's root name ("A/HudView") once its
  // overrides are being read.
  const BadDocument cases[] = {
      {"an unknown prefab", R"({"roots": [{"name": "GameUI", "children": [{"prefab": "Nope", "name": "Hud"}]}]})", "GameUI/Hud: unknown prefab 'Nope'"},
      {"children on an instance", R"({"roots": [{"name": "GameUI", "children": [{"prefab": "Hud", "children": [{"name": "X"}]}]}]})",
       "GameUI/Hud: an instance of prefab 'Hud' cannot have \"children\" (not supported"},
      {"components on an instance", R"({"roots": [{"name": "GameUI", "children": [{"prefab": "Hud", "components": [{"type": "Image"}]}]}]})",
       "cannot have \"components\""},
      {"another key on an instance", R"({"roots": [{"name": "A", "children": [{"prefab": "Hud", "layer": 5}]}]})", "not \"layer\""},
      {"an outer reference to a path the instance does not have",
       R"({"roots": [{"name": "A", "components": [{"type": "TestRefProbe", "target": "A/HudView/Gold"}], "children": [{"prefab": "Hud"}]}]})",
       "no object at path 'A/HudView/Gold'"},
      {"an override of a path the prefab does not have",
       R"({"roots": [{"name": "A", "children": [{"prefab": "Hud", "overrides": {"HudView/Nope:Image": {}}}]}]})",
       "A/HudView.overrides.HudView/Nope:Image: no object at 'HudView/Nope' in prefab 'HudView'"},
      {"an override of a component the object does not have",
       R"({"roots": [{"name": "A", "children": [{"prefab": "Hud", "overrides": {"HudView:Image": {}}}]}]})", "no Image on 'HudView'"},
      {"an override of an unknown field",
       R"({"roots": [{"name": "A", "children": [{"prefab": "Hud", "overrides": {"HudView:TestRefProbe": {"nope": 1}}}]}]})",
       "unknown field 'nope'"},
      {"an override without a type", R"({"roots": [{"name": "A", "children": [{"prefab": "Hud", "overrides": {"HudView": {}}}]}]})",
       "an override is \"path:Type\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string message = Refusal([&] { BuildScene(c.json); });
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
  }
  // Done after the loop because the cases above need the library. Without one, the same kind of
  // error carries an extra note on the cause.
  ComponentRegistry::Global().SetPrefabs(nullptr);
  const std::string message = Refusal([&] { BuildScene(R"({"roots": [{"prefab": "Hud"}]})"); });
  EXPECT_NE(message.find("Hud: unknown prefab 'Hud' (no prefab library is set)"), std::string::npos) << message;
}

TEST_F(PrefabInstanceTests, APrefabContainingItselfIsRefused) {
  // Directly; through a prefab already in the library; and within one set of files.
  std::string message = Refusal([&] { prefabs.Add("Loop", Json::parse(R"({"root": {"name": "L", "children": [{"prefab": "Loop"}]}})")); });
  // The prefab is not yet in the library while it is being added, yet the error must speak of the
  // cycle and not of an unknown prefab.
  EXPECT_NE(message.find("L/Loop: prefab 'Loop' would contain itself (Loop -> Loop)"), std::string::npos) << message;
  // A refused prefab leaves no half-built entry behind.
  EXPECT_EQ(prefabs.Find("Loop"), nullptr);
  // Here the cycle closes through the library: the new Hud would hold Game, and the stored Game
  // already holds a Hud.
  message = Refusal([&] { prefabs.Add("Hud", Json::parse(R"({"root": {"name": "HudView", "children": [{"prefab": "Game"}]}})")); });
  EXPECT_NE(message.find("prefab 'Hud' would contain itself"), std::string::npos) << message;
  EXPECT_NE(prefabs.Find("Hud")->Find("TopBar"), nullptr);  // the old one stays

  const auto folder = std::filesystem::path(::testing::TempDir()) / "prefab-cycle";
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before
  // AddFiles reads the file.
  std::ofstream(folder / "A.prefab") << R"({"root": {"name": "A", "children": [{"prefab": "B"}]}})";
  std::ofstream(folder / "B.prefab") << R"({"root": {"name": "B", "children": [{"name": "C", "children": [{"prefab": "A"}]}]}})";
  message = Refusal([&] { prefabs.AddFiles({{"A", folder / "A.prefab"}, {"B", folder / "B.prefab"}}); });
  // Loading A calls for B, and B asks for A again. The message names the file and node where the
  // loop closes, then the whole chain.
  EXPECT_NE(message.find("B.prefab: B/C/A: prefab 'A' would contain itself (A -> B -> A)"), std::string::npos) << message;
}

TEST_F(PrefabInstanceTests, FilesMayComeInAnyOrderAndAMissingPrefabNamesTheFile) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "prefab-order";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Outer.prefab") << R"({"root": {"name": "Outer", "children": [{"prefab": "Inner", "name": "In"}]}})";
  std::ofstream(folder / "Inner.prefab") << R"({"root": {"name": "Inner", "children": [{"prefab": "Hud"}]}})";
  std::ofstream(folder / "Broken.prefab") << R"({"root": {"name": "Broken", "children": [{"prefab": "Gone"}]}})";
  // Outer is listed ahead of Inner, which it needs, so the files cannot simply be added in the
  // order given. Inner in turn takes Hud from what the library already holds.
  prefabs.AddFiles({{"Outer", folder / "Outer.prefab"}, {"Inner", folder / "Inner.prefab"}});
  ASSERT_NE(prefabs.Find("Outer"), nullptr);
  // In is the new name of Inner's root, while the Hud inside it was not renamed and stays HudView.
  const engine::SceneObject* gold = prefabs.Find("Outer")->Find("In/HudView/TopBar/Gold");
  ASSERT_NE(gold, nullptr);
  // Find on a const template gives a const object, but TargetOf takes a plain pointer. The cast is
  // just for that, as TargetOf only reads.
  EXPECT_EQ(TargetOf(const_cast<engine::SceneObject*>(gold)), gold->GetComponent<engine::Image>());
  const std::string message = Refusal([&] { prefabs.AddFile("Broken", folder / "Broken.prefab"); });
  EXPECT_NE(message.find("Broken.prefab: Broken/Gone: unknown prefab 'Gone'"), std::string::npos) << message;
}

TEST_F(PrefabInstanceTests, NoHookOfAnInstanceRunsBeforeTheDocumentsReferencesAreSet) {
  // Into a loaded scene, where hooks run as soon as an object is active: a root pointing into an
  // instance that is a later root, instances below it, and one built under a live parent.
  BuildScene(R"({"roots": [
      {"name": "GameUI", "components": [{"type": "TestRefProbe", "tag": "ui", "target": "Last/TopBar/Gold"}],
       "children": [{"prefab": "Hud", "name": "Hud"}, {"prefab": "Hud", "name": "Off", "active": false}]},
      {"prefab": "Hud", "name": "Last"}]})");
  engine::SceneObject* live = engine.CreateObject("Live");
  // The scene argument is null because the parent places the new object. The parent is already
  // live, so hooks could run during the build if nothing held them back.
  ComponentRegistry::Global().Build(Json::parse(R"({"prefab": "Game"})"), nullptr, live);
  // Runs one frame so that Start hooks are logged as well.
  Step();
  // The inactive instance's probe runs nothing; every hook that ran saw the references set.
  std::vector<std::string> awakeAndEnable;
  for (const std::string& entry : RefProbe::Log()) {
    // Testing the end of the entry rules out both faults at once: a missing target would show "-",
    // and a probe still waiting would add ":unset" after the name.
    EXPECT_TRUE(entry.ends_with(":Gold")) << entry;
    // Start entries get the check above but are kept out of the exact list below.
    if (entry.find(":Start:") == std::string::npos) awakeAndEnable.push_back(entry);
  }
  // The order of hooks between objects is not part of what is tested, so the log is sorted before
  // the comparison.
  std::sort(awakeAndEnable.begin(), awakeAndEnable.end());
  // Three active Hud copies log here: the one under GameUI, the root Last, and the one inside
  // Game. With the probe on GameUI that makes four probes with two hooks each, so 8 entries.
  const std::vector<std::string> expected = {"hud:Awake:Gold", "hud:Awake:Gold", "hud:Awake:Gold", "hud:OnEnable:Gold",
                                             "hud:OnEnable:Gold", "hud:OnEnable:Gold", "ui:Awake:Gold", "ui:OnEnable:Gold"};
  EXPECT_EQ(awakeAndEnable, expected);
}

TEST_F(PrefabInstanceTests, AWrittenSceneHoldsTheInstanceAsPlainObjectsAndReadsBack) {
  engine::SceneObject* ui = BuildScene(R"({"roots": [{"name": "GameUI",
      "components": [{"type": "Button", "targetGraphic": "GameUI/Hud/TopBar/Gold"}],
      "children": [{"prefab": "Hud", "name": "Hud", "rect": {"position": [7, 8]}}]}]})");
  const Json written = ComponentRegistry::Global().WriteScene(*engine.Scenes().ActiveScene());
  const Json& hud = written["roots"].back()["children"][0];
  // The link to the prefab is not written, so the scene can be read back without expanding an
  // instance.
  EXPECT_FALSE(hud.contains("prefab"));
  EXPECT_EQ(hud["name"], "Hud");
  EXPECT_EQ(written["roots"].back()["components"][0]["targetGraphic"], "GameUI/Hud/TopBar/Gold");
  // A separate scene, built from the written JSON, leaves the first tree in place to compare with.
  engine::EngineScene again("Again", -1);
  ComponentRegistry::Global().BuildScene(written, again);
  engine::SceneObject* copy = again.Root(again.RootCount() - 1);
  EXPECT_EQ(TargetOf(copy), GoldOf(copy->Find("Hud")));
  // This reference came from inside the prefab. It must have been written with a path that holds
  // in the scene, or reading it back could not find the object.
  EXPECT_EQ(TargetOf(copy->Find("Hud/TopBar/Gold")), GoldOf(copy->Find("Hud")));
  // The instance's position override was written as an ordinary value of the plain object.
  EXPECT_EQ(copy->Find("Hud")->localPosition, ui->Find("Hud")->localPosition);
}

}  // namespace
