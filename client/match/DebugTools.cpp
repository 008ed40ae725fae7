#include "client/match/DebugTools.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Engine.h"

namespace client {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

template <typename T>
T* InstantiateUnder(const engine::Ref<engine::SceneObject>& templateObject, engine::SceneObject* container) {
  const engine::SceneObject* source = templateObject.Get();
  if (source == nullptr) return nullptr;
  engine::SceneObject* instance = engine::Engine::Get().Instantiate(*source, container);
  instance->SetActive(true);
  return instance->GetComponent<T>();
}

}  // namespace

// The overlay.

void DebugTools::Awake() { Owner()->SetActive(false); }

DebugButton* DebugTools::AddButtonUnder(engine::SceneObject* container, const std::string& title, ButtonAction action, ButtonAction update) {
  auto* button = InstantiateUnder<DebugButton>(buttonTemplate, container);
  if (button != nullptr) button->Configure(title, std::move(action), std::move(update));
  return button;
}

DebugButton* DebugTools::AddButton(const std::string& title, ButtonAction action, ButtonAction update) {
  return AddButtonUnder(buttonsContainer.Get(), title, std::move(action), std::move(update));
}

DebugButton* DebugTools::AddPowerButton(const std::string& title, ButtonAction action, ButtonAction update) {
  return AddButtonUnder(valuesContainer.Get(), title, std::move(action), std::move(update));
}

DebugValueButton* DebugTools::AddValueButton(const std::string& title, ValueAction increment, ValueAction decrement, ValueAction update,
                                             ValueAction reset) {
  auto* stepper = InstantiateUnder<DebugValueButton>(valueButtonTemplate, valuesContainer.Get());
  if (stepper != nullptr) stepper->Configure(title, std::move(reset), std::move(increment), std::move(decrement), std::move(update));
  return stepper;
}

void DebugTools::ToggleOptions() {
  if (engine::SceneObject* container = settingsContainer.Get()) container->SetActive(!container->ActiveSelf());
}

// Buttons.

void DebugButton::Configure(const std::string& title, DebugTools::ButtonAction action, DebugTools::ButtonAction update) {
  SetText(title);
  action_ = std::move(action);
  update_ = std::move(update);
  RunUpdate();
}

void DebugButton::SetText(const std::string& title) {
  if (engine::Text* text = label.Get()) text->SetText(title);
}

void DebugButton::SetColor(engine::Color color) {
  if (engine::Button* b = button.Get()) {
    if (engine::Graphic* graphic = b->targetGraphic.Get()) graphic->color = color;
  }
}

void DebugButton::Subscribe() {
  engine::Button* b = button.Get();
  if (b == nullptr || subscribed_.Get() == b) return;
  subscribed_ = b;
  clickListener_ = b->onClick.AddListener([this] {
    if (IsActiveAndEnabled() && action_) action_(*this);
  });
}

void DebugButton::OnEnable() {
  Subscribe();
  RunUpdate();
}

void DebugButton::OnDisable() {
  if (engine::Button* b = subscribed_.Get()) b->onClick.RemoveListener(clickListener_);
  subscribed_ = nullptr;
}

void DebugButton::LateUpdate() { RunUpdate(); }

void DebugButton::RunUpdate() {
  if (update_) update_(*this);
}

// Value steppers.

void DebugValueButton::Configure(const std::string& title, DebugTools::ValueAction reset, DebugTools::ValueAction increment,
                                 DebugTools::ValueAction decrement, DebugTools::ValueAction update) {
  if (engine::Text* text = label.Get()) text->SetText(title);
  reset_ = std::move(reset);
  increment_ = std::move(increment);
  decrement_ = std::move(decrement);
  update_ = std::move(update);
  if (update_) update_(*this);
}

void DebugValueButton::Run(const DebugTools::ValueAction& action) {
  if (!IsActiveAndEnabled()) return;
  if (action) action(*this);
  if (update_) update_(*this);
}

void DebugValueButton::Subscribe() {
  Unsubscribe();
  const auto add = [this](const engine::Ref<engine::Button>& button, DebugTools::ValueAction DebugValueButton::*action) {
    engine::Button* b = button.Get();
    if (b == nullptr) return;
    listeners_.push_back({b, b->onClick.AddListener([this, action] { Run(this->*action); })});
  };
  add(resetButton, &DebugValueButton::reset_);
  add(incrementButton, &DebugValueButton::increment_);
  add(decrementButton, &DebugValueButton::decrement_);
}

void DebugValueButton::Unsubscribe() {
  for (const Listener& listener : listeners_) {
    if (engine::Button* b = listener.button.Get()) b->onClick.RemoveListener(listener.id);
  }
  listeners_.clear();
}

void DebugValueButton::OnEnable() {
  Subscribe();
  if (update_) update_(*this);
}

void DebugValueButton::OnDisable() { Unsubscribe(); }

void DebugValueButton::LateUpdate() {
  if (update_) update_(*this);
}

// The spawn panel.

void SpawnDebugTool::Init() {
  if (_init) return;
  _init = true;
  for (const std::string& path : _pathNames) {
    const engine::SceneObject* source = pathButtonTemplate.Get();
    if (source == nullptr) break;
    engine::SceneObject* object = engine::Engine::Get().Instantiate(*source, pathButtonsContainer.Get());
    object->SetActive(true);
    _pathToggles.push_back({object, path, false});
  }
}

void SpawnDebugTool::Show() {
  Owner()->SetActive(true);
  _isVisible = true;
  Init();
  if (!_pathToggles.empty()) SetActivePath(0);
}

void SpawnDebugTool::Hide() {
  _isVisible = false;
  Owner()->SetActive(false);
}

void SpawnDebugTool::Toggle() {
  if (_isVisible) {
    Hide();
  } else {
    Show();
  }
}

void SpawnDebugTool::SetActivePath(std::size_t index) {
  if (index >= _pathToggles.size()) return;
  for (std::size_t i = 0; i < _pathToggles.size(); ++i) _pathToggles[i].isOn = i == index;
  _activePath = _pathToggles[index].path;
}

void SpawnDebugTool::NewSearchQuery() {
  const std::string query = searchInput ? Lower(searchInput->text) : std::string();
  for (auto& [button, name] : _spawnButtons) {
    if (engine::Button* b = button.Get()) b->Owner()->SetActive(Lower(name).find(query) != std::string::npos);
  }
}

void SpawnDebugTool::Update() {
  const bool pathActive = !_activePath.empty();
  for (auto& [button, name] : _spawnButtons) {
    if (engine::Button* b = button.Get()) b->interactable = pathActive;
  }
}

}  // namespace client
