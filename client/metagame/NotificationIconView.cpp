/*
 * Drives notification badges that pop in when a card is new or can be levelled up and shrink away
 * when no such card is left. Hub events lead to a refresh or a level-up check, which scans the
 * card catalogue and calls ShowNotification or HideNotification. Those flip notificationIsOn and
 * run one scale routine at a time, held in showRoutine_. The footer badge looks at all cards,
 * while a deck builder badge looks at the deck or at one card type. Both subscribe once and undo
 * it in Deinitialize.
 */
#include "client/metagame/NotificationIconView.h"

#include <algorithm>

#include "client/metagame/CardView.h"
#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/shell/Mathfx.h"
#include "platform/engine/Engine.h"

namespace client::metagame {

namespace {

// The reference id the deck lists a card by: its catalogue entry's, else its save's.
std::string ReferenceId(const MetagameCard& card) {
  if (card.cardReference && card.cardReference->_id) return *card.cardReference->_id;
  return card._cardsSave.referenceCardId;
}

// A locked card counts neither as new nor as upgradable, whatever its other flags say.
bool Unseen(const MetagameCard& card) { return !card.GetAcknowledge() && !card.locked; }
bool Upgradable(const MetagameCard& card) { return card.GetCanLevelUp() && !card.locked; }

// The loaded hub, never a new one: unsubscribing must not create a hub while scenes close.
MetagameEvents* LoadedHub() { return engine::Engine::Get().FindObjectOfType<MetagameEvents>(true); }

bool CatalogueLoaded() {
  const MetagameCardsDataProvider* provider = NotificationIconView::GetMetagameCardsDataProvider();
  return provider != nullptr && provider->GetWasLoaded();
}

const std::vector<MetagameCard*>& AllCards() {
  // The function returns a reference, so the empty list must outlive the call; callers can then
  // loop without checking for a provider.
  static const std::vector<MetagameCard*> none;
  const MetagameCardsDataProvider* provider = NotificationIconView::GetMetagameCardsDataProvider();
  return provider != nullptr ? provider->GetAllCards() : none;
}

}  // namespace

MetagameCardsDataProvider* NotificationIconView::GetMetagameCardsDataProvider() { return MetagameCardsDataProvider::Instance(); }

engine::SceneObject* NotificationIconView::Rect() const {
  engine::SceneObject* own = rectTransform.Get();
  return own != nullptr ? own : Owner();
}

void NotificationIconView::SetScale(float scale) { Rect()->localScale = {scale, scale, scale}; }

// OnAwake runs first, and the badge then starts at scale 0, invisible until ShowNotification.
void NotificationIconView::Awake() {
  OnAwake();
  SetScale(0);
}

void NotificationIconView::LateUpdate() {
  // Copies the position after the frame's normal updates, so the badge keeps up with a target that
  // moved in this frame. A badge that follows itself has nothing to copy.
  if (engine::SceneObject* follow = _positionTransform.Get(); follow != nullptr && follow != Rect()) Rect()->SetPosition(follow->Position());
}

void NotificationIconView::StopShowRoutine() { StopRunning(showRoutine_); }

void NotificationIconView::Deinitialize() { StopShowRoutine(); }

void NotificationIconView::Refresh() {
  NotificationType type = NotificationType::newCardAvailable;
  if (CheckNotifications(type)) {
    ShowNotification(type);
  } else if (notificationIsOn) {
    HideNotification();
  }
}

// Judges by this one card instead of a scan. Being unseen wins: an unseen card that can also level
// up still shows the badge as new. A seen card that can level up and is not maxed removes the
// badge at once, without the shrink animation; any other card lets it shrink.
void NotificationIconView::Refresh(CardView& cardView) {
  const MetagameCard* card = cardView.GetMetagameCard();
  if (card == nullptr) return;
  if (Unseen(*card)) {
    ShowNotification(NotificationType::newCardAvailable);
  } else if (card->GetCanLevelUp() && !card->GetIsMaxxed()) {
    HideNotificationImmediate();
  } else if (notificationIsOn) {
    HideNotification();
  }
}

void NotificationIconView::ShowNotification(NotificationType type) {
  // With no target set, the badge follows itself, so the pointer read on the next line is never
  // null.
  if (_positionTransform.Get() == nullptr) _positionTransform = engine::Ref<engine::SceneObject>(Rect());
  if (engine::SceneObject* follow = _positionTransform.Get(); follow != Rect()) Rect()->SetPosition(follow->Position());
  type_ = type;
  if (engine::Animator* a = animator.Get()) {
    a->Play(_default);
    a->SetBool(isNewCard, type == NotificationType::newCardAvailable);
  }
  // The type and animator are already updated here, so a visible badge can change from new to
  // level-up without popping in again.
  if (notificationIsOn) return;
  notificationIsOn = true;
  StopShowRoutine();
  showRoutine_ = StartOn(*this, Show(true));
  // An empty handle means that no routine is left running to scale the badge, so the end value is
  // set directly.
  if (!showRoutine_) SetScale(1);
}

void NotificationIconView::HideNotification() {
  // notificationIsOn drops before the animation ends, so repeated calls do not restart the shrink,
  // and a new ShowNotification can interrupt it.
  if (!notificationIsOn) return;
  notificationIsOn = false;
  StopShowRoutine();
  showRoutine_ = StartOn(*this, Show(false));
  if (!showRoutine_) SetScale(0);
}

void NotificationIconView::HideNotificationImmediate() {
  if (!notificationIsOn) return;
  notificationIsOn = false;
  StopShowRoutine();
  SetScale(0);
}

engine::Routine NotificationIconView::Show(bool shown) {
  {
    // The pause precedes hiding as well as showing, and runs on real time, so a changed time scale
    // does not stretch it. The wait object is awaited by address and has to live until the pause
    // ends.
    engine::WaitForSecondsRealtime wait(0.4f);
    co_await &wait;
  }
  float elapsed = 0;
  // The loop ends once t passes 1. A step to 1.05, for example, is clamped to k = 1, drawn for one
  // frame, and then the loop stops.
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToShow);
    const float k = std::clamp(t, 0.0f, 1.0f);
    SetScale(shown ? Mathfx::Berp(initialScale, 1, k) : Mathfx::Berp(1, 0, k));
    co_await engine::NextFrame{};
  }
  // Lands on the exact end scale whatever the curve gave last, then clears the handle so that a
  // later stop does not act on a finished routine.
  SetScale(shown ? 1 : 0);
  showRoutine_ = {};
}

// Selecting a card matters only if the badge is on and the card now counts as seen; the rescan
// then decides whether other cards keep it on.
void NotificationIconView::OnCardSelected(MetagameCard* card) {
  if (notificationIsOn && card != nullptr && card->GetAcknowledge()) Refresh();
}

// A null follow is allowed: LateUpdate skips it, and the next ShowNotification falls back to the
// badge's own object.
void NotificationIconView::SetParent(engine::SceneObject* parent, engine::SceneObject* follow) {
  Rect()->SetParent(parent, true);
  _positionTransform = engine::Ref<engine::SceneObject>(follow);
}

void NotificationIconView::EnableAnimator() {
  if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
}

void NotificationIconView::DisableAnimator() {
  if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
}

// The footer badge.

bool FooterNotificationView::Scan(NotificationType& type) {
  const auto& cards = AllCards();
  // New cards take priority over upgrades across the whole catalogue. An unseen card that is
  // already equipped does not count as new, but can still match the upgrade test below.
  if (std::any_of(cards.begin(), cards.end(), [](const MetagameCard* c) { return Unseen(*c) && !c->GetIsEquipped(); })) {
    type = NotificationType::newCardAvailable;
    return true;
  }
  if (std::any_of(cards.begin(), cards.end(), [](const MetagameCard* c) { return Upgradable(*c); })) {
    type = NotificationType::levelUpAvailable;
    return true;
  }
  return false;
}

bool FooterNotificationView::CheckNotifications(NotificationType& type) {
  type = NotificationType::newCardAvailable;
  return CatalogueLoaded() && Scan(type);
}

// Skips the loaded check of CheckNotifications; with no provider the card list is empty, so the
// badge hides.
void FooterNotificationView::CheckLevelUpNotif() {
  NotificationType type = NotificationType::newCardAvailable;
  if (Scan(type)) {
    ShowNotification(type);
  } else {
    HideNotification();
  }
}

void FooterNotificationView::Initialize() {
  if (subscribed_) return;
  subscribed_ = true;
  MetagameEvents* hub = MetagameEvents::Instance();
  // OnCardSelected belongs to the base class, so the listener is built from the base pointer.
  // Deinitialize builds it from the same pointer and method to disconnect it.
  Resubscribe(hub->EventNewCardSelected, Listen(static_cast<NotificationIconView*>(this), &NotificationIconView::OnCardSelected));
  Resubscribe(hub->EventMetagameElementAddedToUser, Listen(this, &FooterNotificationView::CheckLevelUpNotif));
  Resubscribe(hub->EventOpenChestViewClosed, Listen(this, &FooterNotificationView::CheckLevelUpNotif));
  Resubscribe(hub->EventCardLeveledUpFinished, Listen(this, &FooterNotificationView::CheckLevelUpNotif));
}

void FooterNotificationView::Deinitialize() {
  StopShowRoutine();
  if (!subscribed_) return;
  subscribed_ = false;
  MetagameEvents* hub = LoadedHub();
  // With no hub loaded there is nothing to disconnect from.
  if (hub == nullptr) return;
  hub->EventNewCardSelected.Disconnect(Listen(static_cast<NotificationIconView*>(this), &NotificationIconView::OnCardSelected));
  hub->EventMetagameElementAddedToUser.Disconnect(Listen(this, &FooterNotificationView::CheckLevelUpNotif));
  hub->EventOpenChestViewClosed.Disconnect(Listen(this, &FooterNotificationView::CheckLevelUpNotif));
  hub->EventCardLeveledUpFinished.Disconnect(Listen(this, &FooterNotificationView::CheckLevelUpNotif));
}

// The deck builder's badges.

std::function<std::vector<std::string>()>& DeckBuilderNotificationIconView::DeckCardIds() {
  // One source shared by all deck builder badges. While it is unset, callers treat the deck as
  // empty.
  static std::function<std::vector<std::string>()> source;
  return source;
}

// Without a type filter the badge covers the cards in the deck; with one it covers the cards of
// that type outside the deck. An equipped card therefore never counts for a typed badge here.
bool DeckBuilderNotificationIconView::Considers(const MetagameCard& card, const std::vector<std::string>& deck) const {
  const bool inDeck = std::find(deck.begin(), deck.end(), ReferenceId(card)) != deck.end();
  if (filterCardType == MetagameCard::CardType::None) return inDeck;
  return card.cardType() == filterCardType && !inDeck;
}

bool DeckBuilderNotificationIconView::CheckNotifications(NotificationType& type) {
  type = NotificationType::newCardAvailable;
  if (!CatalogueLoaded()) return false;
  const std::vector<std::string> deck = DeckCardIds() ? DeckCardIds()() : std::vector<std::string>{};
  // The first matching card decides the type, unlike the footer's two passes: if an upgradable
  // card comes before an unseen one, the result is levelUpAvailable. Maxed cards are passed over
  // even when unseen.
  for (const MetagameCard* card : AllCards()) {
    if (!Considers(*card, deck) || card->GetIsMaxxed()) continue;
    if (Unseen(*card)) {
      type = NotificationType::newCardAvailable;
      return true;
    }
    if (Upgradable(*card)) {
      type = NotificationType::levelUpAvailable;
      return true;
    }
  }
  return false;
}

// This check can only take the badge away; showing it is left to Refresh.
void DeckBuilderNotificationIconView::CheckLevelUpNotif() {
  const std::vector<std::string> deck = DeckCardIds() ? DeckCardIds()() : std::vector<std::string>{};
  const auto& cards = AllCards();
  const bool any = std::any_of(cards.begin(), cards.end(), [&](const MetagameCard* c) {
    if (!Upgradable(*c)) return false;
    if (filterCardType == MetagameCard::CardType::None) return std::find(deck.begin(), deck.end(), ReferenceId(*c)) != deck.end();
    return c->cardType() == filterCardType;
  });
  if (!any) HideNotification();
}

void DeckBuilderNotificationIconView::OnAwake() {
  subscribed_ = true;
  MetagameEvents* hub = MetagameEvents::Instance();
  auto* self = static_cast<NotificationIconView*>(this);
  // Refresh is overloaded, so the cast selects the version without arguments. Deinitialize repeats
  // it to name the same listener.
  auto refresh = static_cast<void (NotificationIconView::*)()>(&NotificationIconView::Refresh);
  Resubscribe(hub->EventNewCardSelected, Listen(self, &NotificationIconView::OnCardSelected));
  Resubscribe(hub->EventDeckBuilderOpen, Listen(self, refresh));
  Resubscribe(hub->EventCardEquipped, Listen(self, refresh));
  Resubscribe(hub->EventDeckSlotChanged, Listen(self, refresh));
  Resubscribe(hub->EventCardUnEquip, Listen(self, refresh));
  Resubscribe(hub->EventCardLeveledUpFinished, Listen(this, &DeckBuilderNotificationIconView::CheckLevelUpNotif));
}

void DeckBuilderNotificationIconView::Deinitialize() {
  StopShowRoutine();
  if (!subscribed_) return;
  subscribed_ = false;
  MetagameEvents* hub = LoadedHub();
  if (hub == nullptr) return;
  auto* self = static_cast<NotificationIconView*>(this);
  auto refresh = static_cast<void (NotificationIconView::*)()>(&NotificationIconView::Refresh);
  hub->EventNewCardSelected.Disconnect(Listen(self, &NotificationIconView::OnCardSelected));
  hub->EventDeckBuilderOpen.Disconnect(Listen(self, refresh));
  hub->EventCardEquipped.Disconnect(Listen(self, refresh));
  hub->EventDeckSlotChanged.Disconnect(Listen(self, refresh));
  hub->EventCardUnEquip.Disconnect(Listen(self, refresh));
  hub->EventCardLeveledUpFinished.Disconnect(Listen(this, &DeckBuilderNotificationIconView::CheckLevelUpNotif));
}

}  // namespace client::metagame
