#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/EntityView.h"
#include "platform/lockstep/FixedQuaternion.h"
#include "platform/lockstep/FixedVector.h"

namespace lockstep {

// Keeps the client's views in line with a game's frames: a view for every entity that names a view
// asset, given back when the entity is gone, and the views placed in the scene (map views) switched
// on while their map entity exists. The game's subclass makes and recycles the views through the
// four hooks. Generic over the game like Session.h; Source provides
//   using Frame = ...;
//   template <typename F> static void ForEachView(const Frame&, F&& visit);
//                     visit(EntityHandle, AssetId) for every entity with a view asset, in entity order
//   static bool Exists(const Frame&, EntityHandle);
//   static EntityHandle MapEntity(const Frame&, std::int32_t slot);
//                     the map's entity of a slot (its position in the map plus one); none
// and optionally
//   static bool Placement(const Frame&, EntityHandle, FixedVector3& position, FixedQuaternion& rotation);
//                     where a new view of the entity goes, in the views' world; false: nowhere.
//
// Views are compared by handle, version included: an entity that exists before and after a
// rollback keeps its view, and a slot reused by a new entity gets a view of its own. Once the live
// views and the look-up have grown to a match's size, a pass allocates nothing. Main thread only.
template <typename Source>
class EntityViewUpdater {
 public:
  using Frame = typename Source::Frame;
  using View = EntityView<Frame>;

  EntityViewUpdater() = default;
  EntityViewUpdater(const EntityViewUpdater&) = delete;
  EntityViewUpdater& operator=(const EntityViewUpdater&) = delete;
  virtual ~EntityViewUpdater() = default;

  // Binds a view placed in the scene to the map's entity of `slot` (1 or more), from the next
  // Synchronize on. A view is added once.
  void AddMapView(View& view, std::int32_t slot) {
    assert(slot >= 1 && !view.map_ && !view.IsBound());
    view.map_ = true;
    mapViews_.push_back({&view, slot});
  }

  // One pass over the frame: map views whose entity appeared are activated and those whose entity
  // went are disabled; every entity with a view asset and no view gets one (a view whose entity
  // now names another asset is given back first); views of entities the frame no longer holds
  // are given back. A view hears "instantiated" after it was bound and "destroyed" before it is
  // given back, with this frame.
  void Synchronize(const Frame& frame) {
    ++pass_;
    SynchronizeMapViews(frame);
    Source::ForEachView(frame, [&](EntityHandle entity, AssetId asset) {
      if (!asset.IsValid()) return;
      View* held = Held(entity.Index);
      if (held != nullptr) {
        if (held->entity_ == entity && (held->map_ || held->asset_ == asset)) {
          // A map entity that also names a view asset is shown by its map view.
          held->seen_ = pass_;
          return;
        }
        GiveBack(*held, frame);
      }
      std::optional<FixedVector3> position;
      std::optional<FixedQuaternion> rotation;
      PlacementOf(frame, entity, position, rotation);
      View* view = CreateViewInstance(asset, position, rotation);
      // No template for the asset: no view, and the next pass asks again.
      if (view == nullptr) return;
      assert(!view->IsBound() && !view->map_);
      Bind(*view, entity, asset);
      view->Raise(View::Event::Instantiated, frame);
    });
    // Backwards: giving a view back moves the last live view into its place, which is then passed.
    for (std::size_t i = live_.size(); i-- > 0;) {
      View* view = live_[i];
      if (!view->map_ && view->seen_ != pass_) GiveBack(*view, frame);
    }
  }

  // The live view of the entity (the same handle, version included); none.
  [[nodiscard]] View* FindView(EntityHandle entity) const {
    View* held = Held(entity.Index);
    return held != nullptr && held->entity_ == entity ? held : nullptr;
  }
  // Every view bound to an entity, made or placed, in no set order.
  [[nodiscard]] std::span<View* const> LiveViews() const { return live_; }

 protected:
  // A view of the asset, not bound; null when the asset has no view. Position and rotation are
  // given only where the source places new views.
  virtual View* CreateViewInstance(AssetId asset, const std::optional<FixedVector3>& position,
                                   const std::optional<FixedQuaternion>& rotation) = 0;
  // The view of an entity that is gone, already unbound.
  virtual void DestroyViewInstance(View& view) = 0;
  // A map view, now bound to its entity.
  virtual void ActivateMapView(View& view, const std::optional<FixedVector3>& position,
                               const std::optional<FixedQuaternion>& rotation) = 0;
  // A map view whose entity is gone, already unbound.
  virtual void DisableMapView(View& view) = 0;

 private:
  struct MapBinding {
    View* Bound;
    std::int32_t Slot;
  };

  [[nodiscard]] View* Held(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < byIndex_.size() ? byIndex_[static_cast<std::size_t>(index)] : nullptr;
  }

  static void PlacementOf(const Frame& frame, EntityHandle entity, std::optional<FixedVector3>& position,
                          std::optional<FixedQuaternion>& rotation) {
    if constexpr (requires(FixedVector3& p, FixedQuaternion& r) {
                    { Source::Placement(frame, entity, p, r) } -> std::convertible_to<bool>;
                  }) {
      FixedVector3 p{};
      FixedQuaternion r{};
      if (Source::Placement(frame, entity, p, r)) {
        position = p;
        rotation = r;
      }
    }
  }

  void SynchronizeMapViews(const Frame& frame) {
    for (const MapBinding& binding : mapViews_) {
      View& view = *binding.Bound;
      const EntityHandle entity = Source::MapEntity(frame, binding.Slot);
      const bool exists = entity.IsValid() && Source::Exists(frame, entity);
      if (view.IsBound() && (!exists || view.entity_ != entity)) {
        view.Raise(View::Event::Destroyed, frame);
        Unbind(view);
        DisableMapView(view);
      }
      if (!exists || view.IsBound()) continue;
      // The entity's slot may still hold the view of a former occupant.
      if (View* held = Held(entity.Index); held != nullptr) GiveBack(*held, frame);
      std::optional<FixedVector3> position;
      std::optional<FixedQuaternion> rotation;
      PlacementOf(frame, entity, position, rotation);
      Bind(view, entity, AssetId::None);
      ActivateMapView(view, position, rotation);
      view.Raise(View::Event::Instantiated, frame);
    }
  }

  void Bind(View& view, EntityHandle entity, AssetId asset) {
    const auto index = static_cast<std::size_t>(entity.Index);
    if (index >= byIndex_.size()) byIndex_.resize(index + 1, nullptr);
    byIndex_[index] = &view;
    view.entity_ = entity;
    view.asset_ = asset;
    view.seen_ = pass_;
    view.live_ = static_cast<std::int32_t>(live_.size());
    live_.push_back(&view);
  }

  void Unbind(View& view) {
    const auto place = static_cast<std::size_t>(view.live_);
    View* last = live_.back();
    live_[place] = last;
    last->live_ = static_cast<std::int32_t>(place);
    live_.pop_back();
    view.live_ = -1;
    byIndex_[static_cast<std::size_t>(view.entity_.Index)] = nullptr;
  }

  // A view whose entity is gone: it hears so, leaves the live views, and goes to its hook.
  void GiveBack(View& view, const Frame& frame) {
    view.Raise(View::Event::Destroyed, frame);
    Unbind(view);
    if (view.map_) {
      DisableMapView(view);
    } else {
      DestroyViewInstance(view);
    }
  }

  std::vector<View*> live_;
  // The live view of each entity index.
  std::vector<View*> byIndex_;
  std::vector<MapBinding> mapViews_;
  std::uint32_t pass_ = 0;
};

}  // namespace lockstep
