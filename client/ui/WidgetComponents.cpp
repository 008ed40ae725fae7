#include "client/ui/UIProgressBar.h"
#include "client/ui/WidgetComponents.h"
#include "platform/engine/ComponentRegistry.h"

namespace client {

void RegisterWidgetComponents() {
  auto& r = engine::ComponentRegistry::Global();
  if (r.Find("UIProgressBar") != nullptr) return;
  r.Register<CustomFillBar>("CustomFillBar").Field("image", &CustomFillBar::image).Field("BarRect", &CustomFillBar::BarRect);
  r.Register<UIProgressBar>("UIProgressBar")
      .Field("cappedValue", &UIProgressBar::cappedValue)
      .Field("valueText", &UIProgressBar::valueText)
      .Field("maxText", &UIProgressBar::maxText)
      .Field("fillBar", &UIProgressBar::fillBar)
      .Field("fillGhostBar", &UIProgressBar::fillGhostBar)
      .Custom(
          "sfx", &UIProgressBar::sfx,
          [](UIProgressBar& b, const engine::Json& j, engine::ReferenceResolver&, const std::string&) { b.sfx.addValue = j.value("addValue", ""); },
          [](const UIProgressBar& b, const engine::DocumentWriter&, const std::string&) { return engine::Json{{"addValue", b.sfx.addValue}}; })
      .Field("icon", &UIProgressBar::icon)
      .Field("iconClip", &UIProgressBar::iconClip)
      .Field("canvasGroup", &UIProgressBar::canvasGroup)
      .Field("fillTime", &UIProgressBar::fillTime)
      .Field("barType", &UIProgressBar::barType)
      .Field("minValue", &UIProgressBar::minValue)
      .Field("dividersMask", &UIProgressBar::_dividersMask)
      .Field("ignoreGhostBar", &UIProgressBar::ignoreGhostBar);
}

}  // namespace client
