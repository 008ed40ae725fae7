/*
 * Registers the reusable widgets and sample views with the engine's global component registry,
 * giving each type a name and binding document keys to its members. Plain members go through
 * Field; members that are structs, lists or code points go through Custom, which takes one lambda
 * to read the JSON and one to write it back. Each such pair has to agree on keys and form, or a
 * written document would not read back the same. The shell types are registered first, and a
 * look-up of one widget keeps the rest from being registered twice.
 */
#include "client/ui/Buttons.h"
#include "client/ui/DraggableView.h"
#include "client/ui/Swipe.h"
#include "client/ui/Tabs.h"
#include "client/ui/TestUIScene.h"
#include "client/ui/GridLayoutCenter.h"
#include "client/ui/IconFlight.h"
#include "client/ui/ParallaxController.h"
#include "client/ui/RichTextTypeWriterEffect.h"
#include "client/ui/SampleViews.h"
#include "client/ui/ScrollLinks.h"
#include "client/ui/SwfPlayers.h"
#include "client/ui/TooltipPopUp.h"
#include "client/ui/UIClock.h"
#include "client/ui/UIProgressBar.h"
#include "client/ui/WidgetComponents.h"
#include "client/shell/ShellComponents.h"
#include "platform/engine/ComponentRegistry.h"

namespace client {

void RegisterWidgetComponents() {
  // Runs on every call because it stands before the guard.
  RegisterShellComponents();
  auto& r = engine::ComponentRegistry::Global();
  // One look-up answers for the whole list, since everything below is registered in the same run.
  // If UIProgressBar is ever renamed, the string here has to follow the one in its Register call,
  // or the guard stops matching and a repeat call registers everything again.
  if (r.Find("UIProgressBar") != nullptr) return;
  // Keys are matched by exact spelling and case: this type has a lower-case "image" next to a
  // capitalised "BarRect".
  r.Register<CustomFillBar>("CustomFillBar").Field("image", &CustomFillBar::image).Field("BarRect", &CustomFillBar::BarRect);
  // Most members bind directly, but sfx is a struct, so it has its own reader and writer for its
  // single addValue string. An absent addValue sets an empty string and does not keep what was
  // there. Neither lambda needs the resolver or the path, so those parameters are unnamed. A
  // further member of sfx would have to be added to both lambdas.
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
  r.Register<CustomButton>("CustomButton")
      .Field("canvasGroup", &CustomButton::canvasGroup)
      .Field("button", &CustomButton::button)
      .Field("layoutElement", &CustomButton::layoutElement);
  r.Register<CustomMainMenuButton>("CustomMainMenuButton").Field("button", &CustomMainMenuButton::button).Field("animator", &CustomMainMenuButton::animator);
  r.Register<UISFXButton>("UISFXButton").Field("customSfxOnPress", &UISFXButton::customSfxOnPress);
  // Some keys drop the member's leading underscore ("layoutElement" fills _layoutElement,
  // "animator" fills _animator), while "Content" keeps its capital.
  r.Register<TooltipPopUp>("TooltipPopUp")
      .Field("background", &TooltipPopUp::background)
      .Field("pico", &TooltipPopUp::pico)
      .Field("picoBack", &TooltipPopUp::picoBack)
      .Field("textContent", &TooltipPopUp::textContent)
      .Field("Content", &TooltipPopUp::Content)
      .Field("tooltipImage", &TooltipPopUp::tooltipImage)
      .Field("tooltipButton", &TooltipPopUp::tooltipButton)
      .Field("layoutElement", &TooltipPopUp::_layoutElement)
      .Field("canvasGroup", &TooltipPopUp::canvasGroup)
      .Field("alertIcon", &TooltipPopUp::alertIcon)
      .Field("animator", &TooltipPopUp::_animator);
  // The layers are a list of structs that each hold an object reference and a speed, so they are
  // read and written by hand. The reader needs the resolver to turn a stored path into a
  // reference, and the writer uses PathOf for the opposite direction.
  r.Register<ParallaxController>("ParallaxController")
      .Custom(
          "parallaxLayers", &ParallaxController::parallaxLayers,
          [](ParallaxController& p, const engine::Json& j, engine::ReferenceResolver& resolver, const std::string& where) {
            // Checked first because the code below relies on size and index access; a number or
            // string here would otherwise fail later, without the path in its message.
            if (!j.is_array()) throw engine::DocumentError(where + ".parallaxLayers: expected an array");
            // Replaces any earlier list with default layers, one per entry, so index i means the
            // same in both and an empty array clears the list. Sizing it up front also means the
            // vector does not grow in the loop, so the element handed to ReadRef stays where it
            // is.
            p.parallaxLayers.assign(j.size(), {});
            for (std::size_t i = 0; i < j.size(); ++i) {
              // Gives errors an exact place: the third entry under "hud" is reported as
              // hud.parallaxLayers[2], counting from 0.
              const std::string at = where + ".parallaxLayers[" + std::to_string(i) + "]";
              if (!j[i].is_object()) throw engine::DocumentError(at + ": expected an object");
              // A missing "layer" is passed on as null, which is also what the writer emits for an
              // empty reference.
              engine::detail::ReadRef(p.parallaxLayers[i].layer, j[i].value("layer", engine::Json()), resolver, at + ".layer");
              // A missing speed becomes 0. The f suffix matters, as the default's type decides
              // which type value() converts to.
              p.parallaxLayers[i].parallaxSpeed = j[i].value("parallaxSpeed", 0.0f);
            }
          },
          [](const ParallaxController& p, const engine::DocumentWriter& w, const std::string& where) {
            // Starts as an explicit array, so a controller without layers is written as [] and
            // passes the reader's array check; a default-constructed value would be null and be
            // refused.
            engine::Json out = engine::Json::array();
            for (const CustomParallaxLayer& l : p.parallaxLayers) {
              // PathOf is asked only about a set reference. Both arms of the conditional are
              // spelled as engine::Json because they need a common type.
              out.push_back({{"layer", l.layer ? engine::Json(w.PathOf(l.layer.Get(), where)) : engine::Json()}, {"parallaxSpeed", l.parallaxSpeed}});
            }
            return out;
          })
      .Field("centerPosition", &ParallaxController::centerPosition)
      .Field("distanceScale", &ParallaxController::distanceScale)
      .Field("maxY", &ParallaxController::maxY)
      .Field("maxX", &ParallaxController::maxX)
      .Field("uiCamera", &ParallaxController::_uiCamera);
  r.Register<GridLayoutCenter>("GridLayoutCenter")
      .Field("gridLayout", &GridLayoutCenter::gridLayout)
      .Field("contentPanel", &GridLayoutCenter::contentPanel)
      .Field("useCellSize", &GridLayoutCenter::useCellSize)
      .Field("indexToAdd", &GridLayoutCenter::indexToAdd);
  // The start character is stored as a number, not as text: '<' is written as 60. The writer casts
  // to an unsigned 32-bit integer so that the value comes out as an unsigned JSON number, the one
  // kind the reader accepts.
  r.Register<RichTextTypeWriterEffect>("RichTextTypeWriterEffect")
      .Field("simpleDelayAmount", &RichTextTypeWriterEffect::_simpleDelayAmount)
      .Custom(
          "charToStartEffect", &RichTextTypeWriterEffect::_charToStartEffect,
          [](RichTextTypeWriterEffect& t, const engine::Json& j, engine::ReferenceResolver&, const std::string& where) {
            // Refuses strings, fractions and negative numbers. Even "<" in quotes is an error; the
            // document has to say 60.
            if (!j.is_number_unsigned()) throw engine::DocumentError(where + ".charToStartEffect: expected a code point");
            t._charToStartEffect = j.get<char32_t>();
          },
          [](const RichTextTypeWriterEffect& t, const engine::DocumentWriter&, const std::string&) { return engine::Json(static_cast<std::uint32_t>(t._charToStartEffect)); });
  r.Register<Swipe>("Swipe")
      .Field("threshold", &Swipe::threshold)
      .Field("isDraggingThreshold", &Swipe::isDraggingThreshold)
      .Field("swipeContainer", &Swipe::_swipeContainer)
      .Field("ignoreContainer", &Swipe::_ignoreContainer)
      .Field("canvas", &Swipe::canvas);
  // Registered without fields, so a document can name it but sets nothing on it through this
  // table.
  r.Register<DraggableView>("DraggableView");
  // The keys leave out the underscore that many of the members carry, so "text" fills _text and
  // "leftTab" fills _leftTab. Capitals are not uniform either: "unselectedImage" but
  // "tabIconImageUnSelected". Documents must repeat each key exactly as written here.
  r.Register<TabView>("TabView")
      .Field("button", &TabView::button)
      .Field("contentView", &TabView::contentView)
      .Field("content", &TabView::content)
      .Field("background", &TabView::background)
      .Field("slotText", &TabView::slotText)
      .Field("selectedImage", &TabView::selectedImage)
      .Field("unselectedImage", &TabView::unselectedImage)
      .Field("tabIconImage", &TabView::_tabIconImage)
      .Field("tabIconImageSelected", &TabView::_tabIconImageSelected)
      .Field("tabIconImageUnSelected", &TabView::_tabIconImageUnSelected)
      .Field("setNativeSize", &TabView::_setNativeSize)
      .Field("heightWhenSelected", &TabView::_heightWhenSelected)
      .Field("scaleWhenNotSelected", &TabView::_scaleWhenNotSelected)
      .Field("tabIconSelectedPosition", &TabView::_tabIconSelectedPosition)
      .Field("tabIconUnSelectedPosition", &TabView::_tabIconUnSelectedPosition)
      .Field("selectedIconsAndText", &TabView::_selectedIconsAndText)
      .Field("text", &TabView::_text)
      .Field("leftTab", &TabView::_leftTab)
      .Field("rightTab", &TabView::_rightTab)
      .Field("preventLeftSwipe", &TabView::_preventLeftSwipe)
      .Field("preventRightSwipe", &TabView::_preventRightSwipe);
  r.Register<TabsView>("TabsView").Field("tabs", &TabsView::tabs).Field("setDefaultTab", &TabsView::setDefaultTab).Field("swipe", &TabsView::swipe);
  r.Register<TabToggleButton>("TabToggleButton")
      .Field("buttonImage", &TabToggleButton::buttonImage)
      .Field("pressedImage", &TabToggleButton::pressedImage)
      .Field("defaultImage", &TabToggleButton::defaultImage)
      .Field("buttonText", &TabToggleButton::buttonText)
      .Field("startPosition", &TabToggleButton::startPosition)
      .Field("moveTextOffsetOnPressed", &TabToggleButton::moveTextOffsetOnPressed)
      .Field("pressedAtStart", &TabToggleButton::pressedAtStart);
  // Here too the spelling of keys varies within one type: "unSelectedSprite" beside
  // "buttonNameTextUnselected".
  r.Register<ScrollLinkView>("ScrollLinkView")
      .Field("button", &ScrollLinkView::_button)
      .Field("header", &ScrollLinkView::_header)
      .Field("upperPositionCheck", &ScrollLinkView::_upperPositionCheck)
      .Field("bottomPositionCheck", &ScrollLinkView::_bottomPositionCheck)
      .Field("bg", &ScrollLinkView::_bg)
      .Field("selectedSprite", &ScrollLinkView::_selectedSprite)
      .Field("unSelectedSprite", &ScrollLinkView::_unSelectedSprite)
      .Field("buttonNameTextUnselected", &ScrollLinkView::buttonNameTextUnselected)
      .Field("buttonNameTextSelected", &ScrollLinkView::buttonNameTextSelected)
      .Field("debug", &ScrollLinkView::debug);
  // "timeToLerp" is the one key here that differs from its member, _timeToLerp.
  r.Register<ScrollLinksView>("ScrollLinksView")
      .Field("views", &ScrollLinksView::views)
      .Field("scrollRect", &ScrollLinksView::scrollRect)
      .Field("contentPanel", &ScrollLinksView::contentPanel)
      .Field("timeToLerp", &ScrollLinksView::_timeToLerp);
  r.Register<UIMoveIconAnimation>("UIMoveIconAnimation")
      .Field("timeToShow", &UIMoveIconAnimation::timeToShow)
      .Field("delayToMove", &UIMoveIconAnimation::delayToMove)
      .Field("timeToMove", &UIMoveIconAnimation::timeToMove)
      .Field("scaleFrom", &UIMoveIconAnimation::scaleFrom)
      .Field("spawnWithBlerp", &UIMoveIconAnimation::spawnWithBlerp);
  // Reads one string per kind of icon and is shared by the two PerKind members of UIIconsAnimation
  // below. Each missing key sets an empty string, so {"Star": "a"} fills Star and empties the
  // other six, whatever they held before.
  const auto perKind = [](UIIconsAnimation::PerKind& k, const engine::Json& j) {
    k.Star = j.value("Star", "");
    k.Key = j.value("Key", "");
    k.Coin = j.value("Coin", "");
    k.Gem = j.value("Gem", "");
    k.Xp = j.value("Xp", "");
    k.EventTickets = j.value("EventTickets", "");
    k.SummonScrolls = j.value("SummonScrolls", "");
  };
  // The inverse of perKind, and it must list the same seven keys. A kind added to the reader alone
  // would be lost on writing, and one added here alone would be ignored on reading.
  const auto perKindJson = [](const UIIconsAnimation::PerKind& k) {
    return engine::Json{{"Star", k.Star}, {"Key", k.Key}, {"Coin", k.Coin}, {"Gem", k.Gem}, {"Xp", k.Xp}, {"EventTickets", k.EventTickets}, {"SummonScrolls", k.SummonScrolls}};
  };
  // Both helpers are captured by copy: they are locals of this function, and a captured reference
  // would dangle if the registry calls the lambdas after it has returned. swfAssets and iconsImage
  // have the same shape and differ only in the member passed to the helper.
  r.Register<UIIconsAnimation>("UIIconsAnimation")
      .Field("icons", &UIIconsAnimation::icons)
      .Field("canvasBk", &UIIconsAnimation::canvasBk)
      .Field("iconsContent", &UIIconsAnimation::iconsContent)
      .Field("randomPositionStart", &UIIconsAnimation::randomPositionStart)
      .Field("firstPositionMinDistance", &UIIconsAnimation::firstPositionMinDistance)
      .Field("firstPositionMaxDistance", &UIIconsAnimation::firstPositionMaxDistance)
      .Field("delayBetween", &UIIconsAnimation::delayBetween)
      .Field("firstsMoveDuration", &UIIconsAnimation::firstsMoveDuration)
      .Custom("swfAssets", &UIIconsAnimation::swfAssets,
              [perKind](UIIconsAnimation& a, const engine::Json& j, engine::ReferenceResolver&, const std::string&) { perKind(a.swfAssets, j); },
              [perKindJson](const UIIconsAnimation& a, const engine::DocumentWriter&, const std::string&) { return perKindJson(a.swfAssets); })
      .Custom("iconsImage", &UIIconsAnimation::iconsImage,
              [perKind](UIIconsAnimation& a, const engine::Json& j, engine::ReferenceResolver&, const std::string&) { perKind(a.iconsImage, j); },
              [perKindJson](const UIIconsAnimation& a, const engine::DocumentWriter&, const std::string&) { return perKindJson(a.iconsImage); });
  // Every key equals its member's name here, so renaming a member calls for a decision on whether
  // the key, and with it the documents, should change as well.
  r.Register<UIClock>("UIClock")
      .Field("timerText", &UIClock::timerText)
      .Field("clockSWF", &UIClock::clockSWF)
      .Field("introTextKey", &UIClock::introTextKey)
      .Field("skipStartReset", &UIClock::skipStartReset)
      .Field("focusCallbackOnlyOnce", &UIClock::focusCallbackOnlyOnce);
  // "ignoreCanvasAlpha" fills _ignoreCanvasAlpha; the other two keys match their members.
  r.Register<SwfAnimatorUI>("SwfAnimatorUI")
      .Field("swfClipController", &SwfAnimatorUI::swfClipController)
      .Field("canvasRenderer", &SwfAnimatorUI::canvasRenderer)
      .Field("ignoreCanvasAlpha", &SwfAnimatorUI::_ignoreCanvasAlpha);
  r.Register<SwfUIAnimation>("SwfUIAnimation").Field("clip", &SwfUIAnimation::clip).Field("clipController", &SwfUIAnimation::clipController);
  r.Register<TestUIScene>("TestUIScene");
  r.Register<UIViewHUD>("UIViewHUD").Field("matchTimeText", &UIViewHUD::matchTimeText).Field("matchText", &UIViewHUD::matchText);
  // As with the views that follow, the base is declared right after the type's own registration,
  // because the registry cannot work it out from the C++ class. UIView is not registered in this
  // function, which is one reason the shell registration runs first.
  r.Inherit<UIViewHUD, UIView>();
  // Binds no fields of its own, so its link to UIView on the next line is all that this table adds
  // beyond the name. UIViewLoginMenu and UIViewOptionsPopUp are handled the same way.
  r.Register<UIViewIntro>("UIViewIntro");
  r.Inherit<UIViewIntro, UIView>();
  r.Register<UIViewLoginMenu>("UIViewLoginMenu");
  r.Inherit<UIViewLoginMenu, UIView>();
  r.Register<UIViewOptions>("UIViewOptions").Field("musicSlider", &UIViewOptions::musicSlider).Field("soundsSlider", &UIViewOptions::soundsSlider);
  r.Inherit<UIViewOptions, UIView>();
  r.Register<UIViewOptionsPopUp>("UIViewOptionsPopUp");
  r.Inherit<UIViewOptionsPopUp, UIView>();
  // Binds a yesButton but no matching no-button, although both texts are bound.
  r.Register<UIViewYesNo>("UIViewYesNo")
      .Field("descriptionText", &UIViewYesNo::descriptionText)
      .Field("yesText", &UIViewYesNo::yesText)
      .Field("noText", &UIViewYesNo::noText)
      .Field("yesButton", &UIViewYesNo::yesButton);
  r.Inherit<UIViewYesNo, UIView>();
  // Not declared as a UIView, so it has no Inherit line; a new view that derives from UIView needs
  // one after its Register call.
  r.Register<SceneObjectInstantiateAsync>("SceneObjectInstantiateAsync").Field("templateReference", &SceneObjectInstantiateAsync::templateReference);
}

}  // namespace client
