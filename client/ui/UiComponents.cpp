/*
 * Registers the UI component types with the engine's global registry, each under a string name and
 * with a table that ties document keys to members. RegisterUiComponents first runs the shell,
 * localization and widget registrations, then adds its own types once, guarded by a look-up of one
 * of them. The message views that share a large set of members get it from one template helper,
 * and the remaining types list their fields in place. A new component becomes known to the
 * registry by adding its entry below the guard.
 */
#include "client/localization/LocalizedText.h"
#include "client/shell/ShellComponents.h"
#include "client/shell/UIView.h"
#include "client/ui/DropShadowText.h"
#include "client/ui/Fades.h"
#include "client/ui/LoadingView.h"
#include "client/ui/MessageViewVariants.h"
#include "client/ui/Overlays.h"
#include "client/ui/WidgetComponents.h"
#include "platform/engine/ComponentRegistry.h"

namespace client {

namespace {
// Takes the builder a Register call returns, or the end of a Field chain on it, and appends the
// fields the larger message views have in common. The members are named through T, so it accepts
// any type that declares or inherits all of them, and a type lacking one fails to compile. A field
// added here therefore has to exist in every view passed in.
template <typename T>
void MessageViewFields(engine::TypeBuilder<T> b) {
  b.Field("animator", &T::animator)
      .Field("titleText", &T::titleText)
      .Field("descriptionText", &T::descriptionText)
      .Field("descriptionWithBackgroundText", &T::descriptionWithBackgroundText)
      .Field("okButtonText", &T::okButtonText)
      .Field("cancelButtonText", &T::cancelButtonText)
      .Field("okButton", &T::okButton)
      .Field("cancelButton", &T::cancelButton)
      .Field("greenButtonSprite", &T::greenButtonSprite)
      .Field("yellowButtonSprite", &T::yellowButtonSprite)
      .Field("redButtonSprite", &T::redButtonSprite)
      .Field("blueButtonSprite", &T::blueButtonSprite)
      .Field("backgroundButton", &T::backgroundButton)
      .Field("closeButton", &T::closeButton)
      .Field("background", &T::background)
      .Field("warningLogoTitle", &T::warningLogoTitle)
      .Field("content", &T::content);
}
}  // namespace

void RegisterUiComponents() {
  // These three calls stand before the guard and so run on every call. The widget registration
  // calls the shell registration again, which means that one is entered twice per run and has to
  // tolerate repeats.
  RegisterShellComponents();
  RegisterLocalizationComponents();
  RegisterWidgetComponents();
  auto& r = engine::ComponentRegistry::Global();
  // One type stands for the whole list below. The name looked up must stay equal to one registered
  // here, or a second call would register everything again.
  if (r.Find("DropShadowText") != nullptr) return;
  // The string is the document's key and the pointer the member it fills, and the two may differ:
  // "text" fills _text and "helperText" fills _helperText. Renaming a member leaves documents
  // alone, while changing a string does not.
  r.Register<DropShadowText>("DropShadowText")
      .Field("text", &DropShadowText::_text)
      .Field("canvasGroup", &DropShadowText::canvasGroup)
      .Field("unselectedColor", &DropShadowText::_unselectedColor)
      .Field("helperText", &DropShadowText::_helperText)
      .Field("helperOutsideText", &DropShadowText::helperOutsideText)
      .Field("updateAlways", &DropShadowText::updateAlways);
  r.Register<FadeUIView>("FadeUIView")
      .Field("viewCanvas", &FadeUIView::viewCanvas)
      .Field("fadeInTime", &FadeUIView::fadeInTime)
      .Field("fadeOutTime", &FadeUIView::fadeOutTime)
      .Field("alpha", &FadeUIView::alpha);
  // No fields are bound for this type or the next, so a document can name them but has no members
  // to set through this table.
  r.Register<AnimationEventsDelegate>("AnimationEventsDelegate");
  r.Register<CustomAnimatorEvents>("CustomAnimatorEvents");
  r.Register<LoadingTextAnimator>("LoadingTextAnimator")
      .Field("animator", &LoadingTextAnimator::animator)
      .Field("delay", &LoadingTextAnimator::delay)
      .Field("adjustPivot", &LoadingTextAnimator::adjustPivot)
      .Field("text", &LoadingTextAnimator::text)
      .Field("maxLoop", &LoadingTextAnimator::_maxLoop);
  MessageViewFields(r.Register<GenericMessageView>("GenericMessageView"));
  // The two extra fields are chained on first and the resulting builder is handed to the helper,
  // which adds the common ones to the same type.
  MessageViewFields(r.Register<GenericMessageViewWithButton>("GenericMessageViewWithButton")
                        .Field("auxButton", &GenericMessageViewWithButton::auxButton)
                        .Field("auxButtonText", &GenericMessageViewWithButton::auxButtonText));
  // The extra fields come in pairs, one for the cloud save and one for the local save; a new value
  // to compare needs both halves.
  MessageViewFields(r.Register<PlayerSwitchAccountView>("PlayerSwitchAccountView")
                        .Field("cloudSaveTitle", &PlayerSwitchAccountView::cloudSaveTitle)
                        .Field("localSaveTitle", &PlayerSwitchAccountView::localSaveTitle)
                        .Field("playerCloudXpLevel", &PlayerSwitchAccountView::playerCloudXpLevel)
                        .Field("playerLocalXpLevel", &PlayerSwitchAccountView::playerLocalXpLevel)
                        .Field("playerCloudXpProgress", &PlayerSwitchAccountView::playerCloudXpProgress)
                        .Field("playerLocalXpProgress", &PlayerSwitchAccountView::playerLocalXpProgress)
                        .Field("playerCloudTrophies", &PlayerSwitchAccountView::playerCloudTrophies)
                        .Field("playerLocalTrophies", &PlayerSwitchAccountView::playerLocalTrophies)
                        .Field("playerCloudXpBar", &PlayerSwitchAccountView::playerCloudXpBar)
                        .Field("playerLocalXpBar", &PlayerSwitchAccountView::playerLocalXpBar));
  // Listed by hand because this view binds just six of the common message fields. It has no cancel
  // button, button sprites or background here, so it does not go through MessageViewFields.
  r.Register<BasicMessageView>("BasicMessageView")
      .Field("animator", &BasicMessageView::animator)
      .Field("titleText", &BasicMessageView::titleText)
      .Field("descriptionText", &BasicMessageView::descriptionText)
      .Field("okButtonText", &BasicMessageView::okButtonText)
      .Field("okButton", &BasicMessageView::okButton)
      .Field("content", &BasicMessageView::content);
  r.Register<GenericLoadingView>("GenericLoadingView").Field("animator", &GenericLoadingView::animator).Field("loadingText", &GenericLoadingView::loadingText);
  r.Register<GenericSlowConnectionView>("GenericSlowConnectionView").Field("animator", &GenericSlowConnectionView::animator);
  r.Register<PlayerDisconnectedView>("PlayerDisconnectedView")
      .Field("canvasGroup", &PlayerDisconnectedView::canvasGroup)
      .Field("reconnectButton", &PlayerDisconnectedView::reconnectButton)
      .Field("connectionLostViews", &PlayerDisconnectedView::connectionLostViews)
      .Field("reconnectingViews", &PlayerDisconnectedView::reconnectingViews);
  r.Register<LoadingProgressView>("LoadingProgressView")
      .Field("animator", &LoadingProgressView::animator)
      .Field("fill", &LoadingProgressView::fill)
      .Field("percentageText", &LoadingProgressView::percentageText)
      .Field("titleText", &LoadingProgressView::titleText)
      .Field("detailText", &LoadingProgressView::detailText);
  r.Register<GameVersionView>("GameVersionView").Field("text", &GameVersionView::text);
  r.Register<UserIdView>("UserIdView").Field("text", &UserIdView::text).Field("copyTextButton", &UserIdView::copyTextButton);
  r.Register<LoadingView>("LoadingView")
      .Field("spritesByAspect", &LoadingView::spritesByAspect)
      .Field("anim", &LoadingView::anim)
      .Field("image", &LoadingView::image)
      .Field("canvasGroup", &LoadingView::canvasGroup)
      .Field("progressView", &LoadingView::progressView)
      .Field("loadingText", &LoadingView::loadingText)
      .Field("versionView", &LoadingView::versionView)
      .Field("userIdView", &LoadingView::userIdView);
  // C++ gives the registry no way to discover a type's bases, so the link to UIView is declared by
  // hand after LoadingView has been registered.
  r.Inherit<LoadingView, UIView>();
}

}  // namespace client
