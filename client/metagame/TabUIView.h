#pragma once

#include <vector>

#include "client/shell/Signal.h"
#include "client/shell/UIView.h"
#include "platform/engine/Particles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

class MetagameEvents;

// The base of the full-screen tabs of the footer: slides in from the side of the previous tab
// and out towards the next one, plays its particle effects while open, and hides its canvas
// while the experience road or the chest opening view covers the screen.
class TabUIView : public client::TabUIView {
 public:
  // The tab's root, moved by the slides; the view's own object when not set.
  engine::Ref<engine::SceneObject> rectTransform;
  float timeToOpenView = 0.3f;
  // Set at initialisation: on screen, one tab width to the left and to the right.
  engine::Vector3 centerPosition;
  engine::Vector3 leftPosition;
  engine::Vector3 rightPosition;
  std::vector<engine::Ref<engine::ParticleSystem>> _particles;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  // Raised when the tab starts opening and starts closing.
  Signal<> EventOnOpen;
  Signal<> EventOnClosed;

  virtual void CheckShouldShowCanvas();
  virtual void HideCanvasGroup();
  virtual void ShowCanvasGroup();
  virtual void OnCurrentTabReachedPosition();

  [[nodiscard]] bool IsSliding() const { return slide_.IsRunning(); }

 protected:
  void OnInitialize() override;
  void OnOpen() override;
  void OnOpen(int previousTabIndex) override;
  void OnClosed() override;
  void OnClosed(int nextTabIndex) override;
  void OnDestroy() override;

 private:
  engine::Routine Slide(engine::Vector3 from, engine::Vector3 to, bool opening);
  void StartSlide(engine::Vector3 from, engine::Vector3 to, bool opening);
  void EndSlide(engine::Vector3 to, bool opening);
  void PlaceAt(engine::Vector3 position);
  [[nodiscard]] engine::SceneObject* Root() const;
  void PlayParticles();
  void StopParticles();

  engine::RoutineHandle slide_;
  engine::Ref<MetagameEvents> hub_;
};

}  // namespace client::metagame
