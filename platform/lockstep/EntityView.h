#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"

namespace lockstep {

template <typename Source>
class EntityViewUpdater;

// What the client shows of one entity of a game's frames: the entity it is bound to, the view
// asset it was made from, and the two moments its parts hear of. An EntityViewUpdater binds and
// unbinds it; nothing else does. Main thread only.
template <typename Frame>
class EntityView {
 public:
  using Handler = std::function<void(const Frame& frame)>;
  using SubscriptionId = std::int32_t;

  EntityView() = default;
  EntityView(const EntityView&) = delete;
  EntityView& operator=(const EntityView&) = delete;
  virtual ~EntityView() = default;

  // The entity while the view is bound to one; after it was given back, the entity it last showed.
  [[nodiscard]] EntityHandle BoundHandle() const { return entity_; }
  [[nodiscard]] bool IsBound() const { return live_ >= 0; }
  // The view asset of a view made for one; none for a view placed in the scene (a map view).
  [[nodiscard]] AssetId ViewAsset() const { return asset_; }
  [[nodiscard]] bool IsMapView() const { return map_; }

  // Called, in subscription order, with the frame in which the view was bound to a new entity.
  SubscriptionId OnEntityInstantiated(Handler handler) { return Subscribe(Event::Instantiated, std::move(handler)); }
  // Called, in subscription order, with the first frame without the entity, before the view is
  // given back.
  SubscriptionId OnEntityDestroyed(Handler handler) { return Subscribe(Event::Destroyed, std::move(handler)); }
  // A handler may unsubscribe itself or another while an event runs: it is not called after.
  void Unsubscribe(SubscriptionId id) {
    for (Subscription& s : subscriptions_) {
      if (s.Id == id) s.Active = false;
    }
    for (Subscription& s : added_) {
      if (s.Id == id) s.Active = false;
    }
  }

 private:
  template <typename Source>
  friend class EntityViewUpdater;

  enum class Event : std::uint8_t { Instantiated, Destroyed };
  struct Subscription {
    SubscriptionId Id;
    Event On;
    bool Active;
    Handler Call;
  };

  SubscriptionId Subscribe(Event on, Handler handler) {
    // While an event runs, the list it walks does not move: a new handler waits beside it.
    if (raising_ > 0) {
      added_.push_back({++lastId_, on, true, std::move(handler)});
    } else {
      std::erase_if(subscriptions_, [](const Subscription& s) { return !s.Active; });
      subscriptions_.push_back({++lastId_, on, true, std::move(handler)});
    }
    return lastId_;
  }
  void Raise(Event on, const Frame& frame) {
    ++raising_;
    for (Subscription& s : subscriptions_) {
      if (s.On == on && s.Active) s.Call(frame);
    }
    if (--raising_ > 0 || added_.empty()) return;
    for (Subscription& s : added_) subscriptions_.push_back(std::move(s));
    added_.clear();
  }

  EntityHandle entity_ = EntityHandle::None;
  AssetId asset_ = AssetId::None;
  bool map_ = false;
  // Its place in the updater's live views; -1 while not bound.
  std::int32_t live_ = -1;
  // The updater's pass that last found the entity in the frame.
  std::uint32_t seen_ = 0;
  std::vector<Subscription> subscriptions_;
  std::vector<Subscription> added_;
  std::int32_t raising_ = 0;
  SubscriptionId lastId_ = 0;
};

}  // namespace lockstep
