#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/match/VeyBehaviour.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client {

class DebugButton;
class DebugValueButton;

// A development overlay of the match scene: labelled buttons, value steppers and a spawn panel.
// It switches itself off when it wakes, and this build opens it nowhere and adds no entries.
class DebugTools : public VeyBehaviour {
 public:
  using ButtonAction = std::function<void(DebugButton&)>;
  using ValueAction = std::function<void(DebugValueButton&)>;

  engine::Ref<engine::Button> settingsButton;
  engine::Ref<engine::SceneObject> settingsContainer;
  engine::Ref<engine::SceneObject> buttonsContainer;
  engine::Ref<engine::SceneObject> valuesContainer;
  engine::Ref<engine::Button> spawnButton;
  engine::Ref<engine::SceneObject> spawnPanelTemplate;
  engine::Ref<engine::SceneObject> valueButtonTemplate;
  engine::Ref<engine::SceneObject> buttonTemplate;

  // A configured button under the button container; none without a template.
  DebugButton* AddButton(const std::string& title, ButtonAction action, ButtonAction update);
  // The same under the value container.
  DebugButton* AddPowerButton(const std::string& title, ButtonAction action, ButtonAction update);
  // A configured stepper under the value container; none without a template.
  DebugValueButton* AddValueButton(const std::string& title, ValueAction increment, ValueAction decrement, ValueAction update,
                                   ValueAction reset);
  void ToggleOptions();
  void OnSpawnButton() {}
  void OnSettingsButton() {}

 protected:
  void Awake() override;

 private:
  DebugButton* AddButtonUnder(engine::SceneObject* container, const std::string& title, ButtonAction action, ButtonAction update);
};

// One labelled debug button: a click runs its action while it is enabled; its update runs when
// it is configured, when it is enabled and after every frame.
class DebugButton : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  engine::Ref<engine::Button> button;

  void Configure(const std::string& title, DebugTools::ButtonAction action, DebugTools::ButtonAction update);
  void SetText(const std::string& title);
  // The button's normal colour: the colour of its target graphic.
  void SetColor(engine::Color color);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Subscribe();
  void RunUpdate();
  DebugTools::ButtonAction action_;
  DebugTools::ButtonAction update_;
  engine::Ref<engine::Button> subscribed_;
  int clickListener_ = 0;
};

// A labelled value with reset, increment and decrement buttons; each runs its action and then
// the update while the stepper is enabled.
class DebugValueButton : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  engine::Ref<engine::Text> value;
  engine::Ref<engine::Button> resetButton;
  engine::Ref<engine::Button> incrementButton;
  engine::Ref<engine::Button> decrementButton;

  void Configure(const std::string& title, DebugTools::ValueAction reset, DebugTools::ValueAction increment,
                 DebugTools::ValueAction decrement, DebugTools::ValueAction update);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Listener {
    engine::Ref<engine::Button> button;
    int id = 0;
  };
  void Subscribe();
  void Unsubscribe();
  void Run(const DebugTools::ValueAction& action);
  DebugTools::ValueAction reset_, increment_, decrement_, update_;
  std::vector<Listener> listeners_;
};

// The spawn panel: path toggles and spawn buttons filtered by a search text. The spawn buttons
// can be pressed only while a path is active.
class SpawnDebugTool : public VeyBehaviour {
 public:
  engine::Ref<engine::SceneObject> pathButtonTemplate;
  engine::Ref<engine::SceneObject> pathButtonsContainer;
  engine::Ref<engine::SceneObject> enemyButtonTemplate;
  engine::Ref<engine::SceneObject> enemyButtonsContainer;
  engine::Ref<engine::SceneObject> pathPreviewTemplate;
  engine::Ref<engine::InputField> searchInput;

  // One toggle per path: on or off, its object shown as the path's button.
  struct PathToggle {
    engine::Ref<engine::SceneObject> object;
    std::string path;
    bool isOn = false;
  };

  void Show();
  void Hide();
  void Toggle();
  [[nodiscard]] bool IsVisible() const { return _isVisible; }
  void Init();
  // Shows only the spawn buttons whose name contains the search text, ignoring case.
  void NewSearchQuery();
  // Switches one path on (the others off) and makes it the active path.
  void SetActivePath(std::size_t index);
  [[nodiscard]] const std::string& ActivePath() const { return _activePath; }

  bool _init = false;
  std::string _activePath;
  std::vector<PathToggle> _pathToggles;
  std::vector<std::pair<engine::Ref<engine::Button>, std::string>> _spawnButtons;
  std::vector<std::string> _pathNames;
  bool _isVisible = false;

 protected:
  void Update() override;
};

// An empty scene singleton: found, never created; this build places none.
class EditorCheats : public SingletonSimulationBehaviour<EditorCheats> {};

}  // namespace client
