#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/cards/MetagameCard.h"
#include "client/cards/MetagameCardsDataProvider.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

class CardView;

// A small animated badge: a new card to look at or a card to level up. Off and at scale zero
// from creation; it pops in after a short wait and pops out the same way. Repeated shows of one
// type animate once; a show of another type only switches the animator state.
class NotificationIconView : public engine::Component {
 public:
  enum class NotificationType : int { newCardAvailable = 0, levelUpAvailable = 1 };

  // Seconds of the pop-in and pop-out.
  float timeToShow = 0.3f;
  float initialScale = 0.5f;
  // Plays the state "Default" and carries the flag "isNewCard".
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Image> notificationImage;
  // The badge's own rectangle; the owner stands in when not set.
  engine::Ref<engine::SceneObject> rectTransform;
  // The rectangle the badge follows; none: it stays where it is.
  engine::Ref<engine::SceneObject> _positionTransform;
  std::string isNewCard = "isNewCard";
  std::string _default = "Default";

  virtual void OnAwake() {}
  // The base has nothing to show.
  virtual bool CheckNotifications(NotificationType& type) {
    type = NotificationType::newCardAvailable;
    return false;
  }
  // Stops the show routine.
  virtual void Deinitialize();

  void Refresh();
  // The per-card badge of a card widget.
  void Refresh(CardView& cardView);
  void ShowNotification(NotificationType type);
  void HideNotification();
  void HideNotificationImmediate();
  // Hub: a card was selected; an active badge re-evaluates once the card is acknowledged.
  void OnCardSelected(MetagameCard* card);
  // Re-parents the badge keeping its world position and follows `follow`.
  void SetParent(engine::SceneObject* parent, engine::SceneObject* follow);
  void EnableAnimator();
  void DisableAnimator();

  [[nodiscard]] bool GetNotificationIsOn() const { return notificationIsOn; }
  [[nodiscard]] NotificationType GetType() const { return type_; }
  [[nodiscard]] bool IsAnimating() const { return static_cast<bool>(showRoutine_); }
  [[nodiscard]] static MetagameCardsDataProvider* GetMetagameCardsDataProvider();
  [[nodiscard]] engine::SceneObject* Rect() const;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override { Deinitialize(); }

  void StopShowRoutine();

  bool notificationIsOn = false;

 private:
  engine::Routine Show(bool shown);
  void SetScale(float scale);

  NotificationType type_ = NotificationType::newCardAvailable;
  engine::RoutineHandle showRoutine_;
};

// The collection tab's badge in the footer: a new card that is neither owned-and-seen nor in the
// deck first, else a card that can level up.
class FooterNotificationView : public NotificationIconView {
 public:
  // Subscribes to the hub; called by the home view's set-up.
  void Initialize();
  bool CheckNotifications(NotificationType& type) override;
  void Deinitialize() override;
  // Added cards, a closed chest view, a finished level-up: shows or hides by the same scans.
  void CheckLevelUpNotif();

 private:
  [[nodiscard]] static bool Scan(NotificationType& type);
  bool subscribed_ = false;
};

// A badge of the deck builder: on the deck (`filterCardType` None) or on a card-type filter.
class DeckBuilderNotificationIconView : public NotificationIconView {
 public:
  MetagameCard::CardType filterCardType = MetagameCard::CardType::None;

  // The backend reference ids of the cards of the deck being built: set by the deck builder
  // while it is loaded; none: an empty deck.
  static std::function<std::vector<std::string>()>& DeckCardIds();

  void OnAwake() override;
  bool CheckNotifications(NotificationType& type) override;
  void Deinitialize() override;
  // After a finished level-up: hides the badge when nothing it covers can level up any more.
  void CheckLevelUpNotif();

 private:
  [[nodiscard]] bool Considers(const MetagameCard& card, const std::vector<std::string>& deck) const;
  bool subscribed_ = false;
};

}  // namespace client::metagame
