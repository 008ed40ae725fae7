#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/shell/UIView.h"
#include "client/ui/DropShadowText.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/ui/Elements.h"
#include "platform/lockstep/EntityHandle.h"

namespace client {

// Shows the match time while open: the gameplay state time of the frame in the context, in
// whole seconds, as "m:ss". The in-match client installs the reader of that time from the
// context's predicted frame; while none is installed, or it reads none, the text is left as it is.
class UIViewHUD : public UIView {
 public:
  using MatchTime = std::function<std::optional<double>(const SceneContext&)>;
  engine::Ref<engine::Text> matchTimeText;
  engine::Ref<engine::SceneObject> matchText;

  [[nodiscard]] static MatchTime& MatchTimeReader();

  // Seconds rounded half up; negative shows 0:00.
  [[nodiscard]] static std::string FormatMatchTime(double seconds);
  // Restarts the match text's appearance with a new text.
  void ShowMatchText(const std::string& text);
  void OnUpdate(SceneContext& context) override;

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;

 private:
  void OnLocalPlayerChanged(std::int32_t /*player*/, lockstep::EntityHandle /*entity*/) {}
};

// Finishes the scene at its first update while open.
class UIViewIntro : public UIView, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  void OnUpdate(SceneContext& context) override;
  void OnPointerDown(engine::PointerEventData& e) override { pressed_ = true; e.Use(); }
  void OnPointerUp(engine::PointerEventData&) override { pressed_ = false; }
  [[nodiscard]] bool Pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
  bool finished_ = false;
};

class UIViewLoginMenu : public UIView {};

// The stored sound levels (0 to 1) and where a change goes: the music and sound masters and the
// options file. The application implements it over its sound options and audio controller.
class ISoundOptions {
 public:
  virtual ~ISoundOptions() = default;
  [[nodiscard]] virtual float MusicVolume() const = 0;
  [[nodiscard]] virtual float SoundsVolume() const = 0;
  // Applies the level to the master volume and stores it.
  virtual void SetMusicVolume(float level) = 0;
  virtual void SetSoundsVolume(float level) = 0;
  virtual void Save() = 0;
};

// Two sliders on a 0 to 10 scale over the music and sound levels.
class UIViewOptions : public UIView {
 public:
  engine::Ref<engine::Slider> musicSlider;
  engine::Ref<engine::Slider> soundsSlider;
  // None takes SharedOptions; with neither the sliders stay unbound.
  ISoundOptions* options = nullptr;
  // The application's sound levels, set at start-up.
  static inline ISoundOptions* SharedOptions = nullptr;

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
};

// Hooks that only run the base steps; its data has no effect.
class UIViewOptionsPopUp : public UIView {
 public:
  void SetData(const std::string& /*description*/, const std::string& /*optionA*/, const std::string& /*optionB*/,
               const std::function<void()>& /*actionA*/, const std::function<void()>& /*actionB*/) {}
};

// A yes-or-no question; closing reports whether yes was pressed.
class UIViewYesNo : public UIView {
 public:
  engine::Ref<DropShadowText> descriptionText;
  engine::Ref<DropShadowText> yesText;
  engine::Ref<DropShadowText> noText;
  engine::Ref<engine::Button> yesButton;
  std::function<void(bool)> onResult;

  void SetData(const std::string& description, const std::string& yes, const std::string& no);
  [[nodiscard]] bool Result() const { return result_; }

 protected:
  void OnInitialize() override;
  void OnDeinitialize() override;
  void OnOpen() override { result_ = false; }
  void OnClosed() override;

 private:
  bool result_ = false;
};

// Instantiates the content template named by its reference under itself when created, without
// waiting for the result.
class SceneObjectInstantiateAsync : public engine::Component {
 public:
  std::string templateReference;
  // The catalogue it instantiates from; none (or an empty reference) instantiates nothing.
  static inline engine::ContentCatalog* Catalog = nullptr;
  [[nodiscard]] const std::shared_ptr<engine::ContentOperation>& Operation() const { return operation_; }

 protected:
  void Awake() override;

 private:
  std::shared_ptr<engine::ContentOperation> operation_;
};

}  // namespace client
