#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/metagame/AsyncViewController.h"
#include "client/metagame/TabUIView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

class CardInfoView;
class CardView;

// The loaded controller of type T in the running scenes, or none.
template <typename T>
T* FindViewController() {
  return engine::Engine::Get().FindObjectOfType<T>(true);
}

// Opens the card information view for a card widget.
class CardInfoController : public AsyncViewController {
 public:
  static constexpr const char* DefaultAddress = "prefabs/CardInfoView";
  CardInfoController() { viewReference = DefaultAddress; }
  static CardInfoController* Instance() { return FindViewController<CardInfoController>(); }

  engine::Ref<engine::SceneObject> levelUpViewParent;
  // Shows the snapshot of the menu behind the card.
  engine::Ref<engine::RawImage> renderTextureImage;
  engine::Ref<engine::CanvasGroup> renderTextureCanvasGroup;
  // The menu canvas and the auxiliary camera that draws it into the snapshot.
  engine::Ref<engine::Canvas> menuCanvas;
  engine::Ref<engine::Camera> auxiliaryCamera;

  // The card widget to show and whether the view hides its usage buttons.
  void OpenCardView(engine::Component* cardView, bool disableButtonsInteraction);
  [[nodiscard]] engine::Component* CardView() const { return _cardView.Get(); }
  [[nodiscard]] bool DisableButtonsInteraction() const { return _disableButtonsInteraction; }
  // Hands the deck builder's card widgets to the loaded view's level-up screen.
  void RefreshLevelUpScreen(const std::vector<metagame::CardView*>& allCards);
  // The loaded card information view; none until it has arrived.
  [[nodiscard]] CardInfoView* GetCardInfoView() const { return cardInfoView_.Get(); }

 protected:
  void OnViewInstantiated() override;
  void OpenViewInternal() override;
  void CloseViewInternal() override;
  void OnDeinitialize() override;

 private:
  // The open scale on tablet-like screens.
  static constexpr float TabletScale = 0.85f;
  engine::Ref<CardInfoView> cardInfoView_;
  engine::Ref<engine::Component> _cardView;
  bool _disableButtonsInteraction = false;
};

// Loads the deck builder and opens and closes it with its main-menu tab.
class DeckBuilderView;

class DeckBuilderController : public AsyncViewController {
 public:
  static constexpr const char* DefaultAddress = "prefabs/DeckBuilderView";
  DeckBuilderController() { viewReference = DefaultAddress; }
  static DeckBuilderController* Instance() { return FindViewController<DeckBuilderController>(); }

  engine::Ref<TabUIView> tabUIView;
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::SceneObject> appearLimitPosition;
  engine::Ref<engine::SceneObject> appearBottomLimitPosition;

  void Initialize(Scene& scene) override;
  // The loaded view is deinitialised before it is released.
  void Deinitialize() override;
  void OnTabOpen() { OpenView(); }
  void OnTabClosed() { CloseView(); }
  // After a swipe on the slot tabs.
  void OnSlotSelected();
  // The loaded deck builder, or none.
  [[nodiscard]] DeckBuilderView* GetDeckBuilderView() const;

 protected:
  void OnViewInstantiated() override;
  void OnDeinitialize() override;

 private:
  engine::Ref<TabUIView> subscribedTab_;
};

// Loads the language selector.
class LanguageSelectorController : public AsyncViewController {
 public:
  static constexpr const char* DefaultAddress = "views/LanguageSelectorView";
  LanguageSelectorController() { viewReference = DefaultAddress; }
  static LanguageSelectorController* Instance() { return FindViewController<LanguageSelectorController>(); }

 protected:
  // Opens through the frontend, then shows the selector as a pop-up when it is one.
  void OpenViewInternal() override;
};

// Loads the trophy road and its information view, and plays the arena unlock once a visit.
class TrophyRoadController : public AsyncViewController {
 public:
  static constexpr const char* DefaultAddress = "prefabs/TrophyRoadView";
  TrophyRoadController() { viewReference = DefaultAddress; }
  static TrophyRoadController* Instance() { return FindViewController<TrophyRoadController>(); }

  std::string infoViewRef = "prefabs/TrophyRoadInfoView";

  // The unlock routine, started only on the first call of a main-scene visit.
  engine::RoutineHandle ShowUnlockArenaAnimation();
  [[nodiscard]] bool IsTrophyRoadOpen() const;
  [[nodiscard]] engine::SceneObject* InfoView() const { return _infoView.Get(); }

 protected:
  void OnStartInstantiateView() override;
  // Builds the loaded road once.
  void OnViewInstantiated() override;
  void OnDeinitialize() override;
  // Plays the unlock on the loaded road; the road view does the work.
  virtual void PlayUnlockArena();

 private:
  engine::Routine UnlockArenaRoutine();

  std::shared_ptr<engine::ContentOperation> infoHandle_;
  engine::Ref<engine::SceneObject> _infoView;
  engine::RoutineHandle unlockArenaRoutine_;
};

// Loads the experience road.
class XpRoadViewController : public AsyncViewController {
 public:
  static constexpr const char* DefaultAddress = "prefabs/RoadView";
  XpRoadViewController() { viewReference = DefaultAddress; }
  static XpRoadViewController* Instance() { return FindViewController<XpRoadViewController>(); }

 protected:
  // The loaded road refreshes its slots and raises its loaded event.
  void OnViewInstantiated() override;
};

}  // namespace client::metagame
