/*
 * Small views that tie widgets to the rest of the client: match clock, intro, sound sliders, a
 * yes-or-no question and a content spawner. Views with listeners attach them in OnInitialize and
 * take them off in OnDeinitialize, and the per-frame updates act only while the view is open. The
 * time reader, the shared sound options and the catalogue are statics that must be set before they
 * are needed; without them the feature stays idle.
 */
#include "client/ui/SampleViews.h"

#include <cmath>
#include <cstdio>

#include "client/shell/Signals.h"
#include "client/shell/UIFrontend.h"

namespace client {

std::string UIViewHUD::FormatMatchTime(double seconds) {
  // 59.4 gives 0:59 and 59.5 gives 1:00. Minutes do not roll over into hours, so 3600 shows as
  // 60:00.
  const auto whole = seconds <= 0 ? 0LL : static_cast<long long>(std::floor(seconds + 0.5));
  char text[32];
  std::snprintf(text, sizeof(text), "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

void UIViewHUD::OnInitialize() { Signals::LocalPlayerChanged.Connect(Signal<std::int32_t, lockstep::EntityHandle>::Bind(this, &UIViewHUD::OnLocalPlayerChanged)); }

void UIViewHUD::OnDeinitialize() {
  Signals::LocalPlayerChanged.Disconnect(Signal<std::int32_t, lockstep::EntityHandle>::Bind(this, &UIViewHUD::OnLocalPlayerChanged));
}

UIViewHUD::MatchTime& UIViewHUD::MatchTimeReader() {
  static MatchTime reader;
  return reader;
}

void UIViewHUD::OnUpdate(SceneContext& context) {
  const MatchTime& reader = MatchTimeReader();
  if (!IsOpen() || !reader) return;
  const std::optional<double> seconds = reader(context);
  if (seconds && matchTimeText) matchTimeText->SetText(FormatMatchTime(*seconds));
}

void UIViewHUD::ShowMatchText(const std::string& text) {
  engine::SceneObject* o = matchText.Get();
  if (o == nullptr) return;
  // Switching the object off first makes the later SetActive(true) a real change even when it was
  // already showing.
  o->SetActive(false);
  if (auto* t = o->GetComponentInChildren<engine::Text>(true)) t->SetText(text);
  o->SetActive(true);
}

void UIViewIntro::OnUpdate(SceneContext& /*context*/) {
  if (!IsOpen() || finished_) return;
  // Set before the scene is told to finish, so the request goes out at most once in this view's
  // life, even if it is opened again.
  finished_ = true;
  if (UIFrontend* frontend = Frontend(); frontend != nullptr && frontend->Scene() != nullptr) frontend->Scene()->FinishScene();
}

void UIViewOptions::OnInitialize() {
  ISoundOptions* levels = options != nullptr ? options : SharedOptions;
  if (levels == nullptr) return;
  if (engine::Slider* music = musicSlider.Get()) {
    // The listener holds the options object by plain pointer, so that object must live until
    // OnDeinitialize removes the listener. Slider position 7 is stored as level 0.7, and the
    // stored level is shown as 7 again. Each change is saved at once.
    music->onValueChanged.AddListener([levels](float v) {
      levels->SetMusicVolume(v / 10);
      levels->Save();
    });
    music->SetValue(levels->MusicVolume() * 10);
  }
  if (engine::Slider* sounds = soundsSlider.Get()) {
    sounds->onValueChanged.AddListener([levels](float v) {
      levels->SetSoundsVolume(v / 10);
      levels->Save();
    });
    sounds->SetValue(levels->SoundsVolume() * 10);
  }
}

void UIViewOptions::OnDeinitialize() {
  // This clears the slider's whole listener list, including listeners added elsewhere.
  if (engine::Slider* music = musicSlider.Get()) music->onValueChanged.RemoveAllListeners();
  if (engine::Slider* sounds = soundsSlider.Get()) sounds->onValueChanged.RemoveAllListeners();
}

void UIViewYesNo::SetData(const std::string& description, const std::string& yes, const std::string& no) {
  if (descriptionText) descriptionText->SetText(description);
  if (yesText) yesText->SetText(yes);
  if (noText) noText->SetText(no);
}

void UIViewYesNo::OnInitialize() {
  if (engine::Button* yes = yesButton.Get()) {
    // The answer is stored before Close because OnClosed reports it. OnOpen resets it to false, so
    // closing in another way than through this button counts as no.
    yes->onClick.AddListener([this] {
      result_ = true;
      Close();
    });
  }
  Owner()->SetActive(false);
}

void UIViewYesNo::OnDeinitialize() {
  if (engine::Button* yes = yesButton.Get()) yes->onClick.RemoveAllListeners();
}

void UIViewYesNo::OnClosed() {
  if (onResult) onResult(result_);
}

void SceneObjectInstantiateAsync::Awake() {
  // The reference and the catalogue are read only here; setting them after Awake starts nothing.
  if (Catalog == nullptr || templateReference.empty()) return;
  operation_ = Catalog->InstantiateAsync(templateReference, Owner());
}

}  // namespace client
