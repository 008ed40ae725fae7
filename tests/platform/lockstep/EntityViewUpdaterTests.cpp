/*
 * Checks how an EntityViewUpdater turns successive frames into view calls as entities come, go, or
 * change version or asset. A test builds a ViewFrame by hand, often through FrameOf, and passes it
 * to Synchronize, which reads it through the static functions of a source type. RecordingUpdater
 * overrides the view hooks and logs calls and positions, so a test can compare them in the order
 * the updater acted. Bindings carry over from pass to pass, so the sequence of Synchronize calls
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/lockstep/EntityViewUpdater.h"

namespace lockstep {
namespace {

// A frame as the updater sees one: the entities naming a view asset (in entity order), every
// entity that exists, and the map's entities by slot.
struct ViewFrame {
  std::vector<std::pair<EntityHandle, AssetId>> Views;
  std::vector<EntityHandle> Alive;
  std::vector<EntityHandle> Map;
  std::int32_t Tick = 0;
};

struct ViewSource {
  using Frame = ViewFrame;
  // Pairs go out in list order, which fixes the order of the create calls the tests expect. Pairs
  // naming AssetId::None are handed over too, so skipping them is left to the updater.
  template <typename F>
  static void ForEachView(const Frame& frame, F&& visit) {
    for (const auto& [entity, asset] : frame.Views) visit(entity, asset);
  }
  // Existence is read from Alive alone, apart from Map, so a map slot can still name an entity
  // that is gone. The map view test depends on that split.
  static bool Exists(const Frame& frame, EntityHandle entity) {
    return std::find(frame.Alive.begin(), frame.Alive.end(), entity) != frame.Alive.end();
  }
  // Slots count from one: with two map entities, slot 2 reads Map[1] and slot 3 gives None. With
  // an empty Map even slot 1 gives None, which is how a frame without a map looks. A slot must be
  // at least 1, since the index is slot - 1.
  static EntityHandle MapEntity(const Frame& frame, std::int32_t slot) {
    return slot <= static_cast<std::int32_t>(frame.Map.size()) ? frame.Map[static_cast<std::size_t>(slot - 1)] : EntityHandle::None;
  }
};

// A source that places every new view at its entity's index along x.
struct PlacingSource : ViewSource {
  // Entity 6 lands at x = 6, so a recorded position tells which entity it was asked for.
  // ViewSource has no such function, and views made through it get no position at all.
  static bool Placement(const Frame& /*frame*/, EntityHandle entity, FixedVector3& position, FixedQuaternion& rotation) {
    position = FixedVector3{FixedPoint::FromInt(entity.Index), FixedPoint{}, FixedPoint{}};
    rotation = FixedQuaternion::Identity();
    return true;
  }
};

constexpr AssetId Creep{11};
constexpr AssetId Arrow{12};
constexpr AssetId NoTemplate{13};

template <typename Source>
class RecordingUpdater : public EntityViewUpdater<Source> {
 public:
  using View = typename EntityViewUpdater<Source>::View;
  // The views these tests hand to the updater are all of this type, which keeps the downcasts in
  // IdOf and DestroyViewInstance valid.
  struct Made : View {
    explicit Made(std::int32_t id) : Id(id) {}
    std::int32_t Id;
  };

  std::vector<std::string> Calls;
  // Filled by CreateViewInstance and ActivateMapView alike, so its order shows which of the two
  // ran first.
  std::vector<std::optional<FixedVector3>> Positions;
  // Owns the made views as long as the updater lives, so a test may still read a view after it was
  // given back. Pool only borrows pointers and may also hold a view that a test owns.
  std::vector<std::unique_ptr<Made>> Instances;
  std::vector<Made*> Pool;

  std::int32_t IdOf(const View* view) const { return view == nullptr ? -1 : static_cast<const Made*>(view)->Id; }

 protected:
  View* CreateViewInstance(AssetId asset, const std::optional<FixedVector3>& position,
                           const std::optional<FixedQuaternion>& rotation) override {
    // Logged before the null return below, so an asset without a template still leaves a create
    // call and a position entry.
    Calls.push_back("create " + std::to_string(asset.Value));
    Positions.push_back(position);
    EXPECT_EQ(position.has_value(), rotation.has_value());
    if (asset == NoTemplate) return nullptr;
    // The view given back last is reused first, whatever asset it showed before. When creep
    // changes its asset, view 0 is destroyed for asset 11 and comes straight back for asset 12.
    if (!Pool.empty()) {
      Made* view = Pool.back();
      Pool.pop_back();
      return view;
    }
    // The size is read before the push, so ids run 0, 1, 2 and match the positions in Instances.
    // Holding each view by pointer keeps its address stable while the vector grows.
    Instances.push_back(std::make_unique<Made>(static_cast<std::int32_t>(Instances.size())));
    return Instances.back().get();
  }
  void DestroyViewInstance(View& view) override {
    EXPECT_FALSE(view.IsBound()) << "given back unbound";
    Calls.push_back("destroy " + std::to_string(IdOf(&view)));
    Pool.push_back(static_cast<Made*>(&view));
  }
  void ActivateMapView(View& view, const std::optional<FixedVector3>& position,
                       const std::optional<FixedQuaternion>& /*rotation*/) override {
    EXPECT_TRUE(view.IsBound()) << "bound before its activation";
    Calls.push_back("activate map " + std::to_string(view.BoundHandle().Index));
    Positions.push_back(position);
  }
  void DisableMapView(View& view) override {
    EXPECT_FALSE(view.IsBound());
    // The view is unbound by now, yet BoundHandle still names the entity it last showed, so its
    // index can be logged. Pool is left alone, so a map view is not handed to another entity.
    Calls.push_back("disable map " + std::to_string(view.BoundHandle().Index));
  }
};

using Updater = RecordingUpdater<ViewSource>;

ViewFrame FrameOf(std::vector<std::pair<EntityHandle, AssetId>> views) {
  ViewFrame frame;
  // Has to run before the move below, after which the contents of views can't be relied on. Map
  // stays empty and Tick stays 0 unless the test sets them.
  for (const auto& [entity, asset] : views) frame.Alive.push_back(entity);
  frame.Views = std::move(views);
  return frame;
}

TEST(EntityViewUpdaterTest, AnEntityWithAViewAssetGetsAViewUntilItIsGone) {
  Updater updater;
  const EntityHandle creep{3, 1};
  updater.Synchronize(FrameOf({{creep, Creep}}));
  ASSERT_EQ(updater.Calls, std::vector<std::string>{"create 11"});
  Updater::View* view = updater.FindView(creep);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->BoundHandle(), creep);
  EXPECT_EQ(view->ViewAsset(), Creep);
  EXPECT_EQ(updater.LiveViews().size(), 1u);
  EXPECT_EQ(updater.FindView(EntityHandle{3, 2}), nullptr) << "another version of the slot";

  updater.Synchronize(FrameOf({{creep, Creep}}));
  EXPECT_EQ(updater.Calls.size(), 1u) << "the same frame asks for nothing";

  updater.Synchronize(FrameOf({}));
  EXPECT_EQ(updater.Calls.back(), "destroy 0");
  EXPECT_EQ(updater.FindView(creep), nullptr);
  EXPECT_TRUE(updater.LiveViews().empty());
  EXPECT_FALSE(view->IsBound());
  EXPECT_EQ(view->BoundHandle(), creep) << "the entity it last showed";
}

TEST(EntityViewUpdaterTest, EntitiesWithoutAViewAssetAndAssetsWithoutATemplateGetNoView) {
  Updater updater;
  // None is skipped without a call, while NoTemplate is asked for, yields null and leaves no live
  // view.
  updater.Synchronize(FrameOf({{EntityHandle{1, 1}, AssetId::None}, {EntityHandle{2, 1}, NoTemplate}}));
  EXPECT_EQ(updater.Calls, std::vector<std::string>{"create 13"});
  EXPECT_TRUE(updater.LiveViews().empty());
  updater.Synchronize(FrameOf({{EntityHandle{2, 1}, NoTemplate}}));
  EXPECT_EQ(updater.Calls.size(), 2u) << "asked again on the next pass";
}

// The frame before a step and the frame after it (a rollback and re-simulation in between): what
// the views of the entities do.
TEST(EntityViewUpdaterTest, ViewsFollowTheFrameAcrossARollbackByHandleAndVersion) {
  const EntityHandle creep{3, 1};
  const EntityHandle arrow{4, 1};
  const EntityHandle reused{4, 2};
  struct Case {
    const char* why;
    ViewFrame before;
    ViewFrame after;
    // Creep comes first in the before frames, so its view has id 0 and arrow's has id 1; hence
    // "destroy 1" for a lost arrow. Destroys are expected ahead of creates.
    std::vector<std::string> calls;  // of the second pass
  } cases[] = {
      {"an entity that exists before and after keeps its view", FrameOf({{creep, Creep}, {arrow, Arrow}}),
       FrameOf({{creep, Creep}, {arrow, Arrow}}), {}},
      {"a mispredicted entity's view is given back", FrameOf({{creep, Creep}, {arrow, Arrow}}), FrameOf({{creep, Creep}}),
       {"destroy 1"}},
      {"an entity the prediction missed gets its view", FrameOf({{creep, Creep}}), FrameOf({{creep, Creep}, {arrow, Arrow}}),
       {"create 12"}},
      {"a slot taken by a new entity: the old view back first, then a view of its own",
       FrameOf({{creep, Creep}, {arrow, Arrow}}), FrameOf({{creep, Creep}, {reused, Arrow}}), {"destroy 1", "create 12"}},
      {"an entity now naming another asset gets a view of that one", FrameOf({{creep, Creep}}), FrameOf({{creep, Arrow}}),
       {"destroy 0", "create 12"}},
  };
  for (const Case& c : cases) {
    Updater updater;
    updater.Synchronize(c.before);
    const Updater::View* creepView = updater.FindView(creep);
    updater.Calls.clear();
    updater.Synchronize(c.after);
    EXPECT_EQ(updater.Calls, c.calls) << c.why;
    // Compared just for the unchanged frame, because after a destroy the pool can hand out the
    // same pointer for a new binding.
    if (c.calls.empty()) {
      EXPECT_EQ(updater.FindView(creep), creepView) << c.why;
    }
    for (const auto& [entity, asset] : c.after.Views) {
      const Updater::View* view = updater.FindView(entity);
      ASSERT_NE(view, nullptr) << c.why;
      EXPECT_EQ(view->ViewAsset(), asset) << c.why;
    }
    EXPECT_EQ(updater.LiveViews().size(), c.after.Views.size()) << c.why;
    // Arrow's view must exist exactly when the after frame lists version 1 of slot 4. In the reuse
    // case Views[1] holds {4, 2}, so the old handle must find nothing. The size test comes first
    // because it guards the index.
    EXPECT_EQ(updater.FindView(arrow) != nullptr, c.after.Views.size() == 2 && c.after.Views[1].first == arrow) << c.why;
  }
}

TEST(EntityViewUpdaterTest, AMapViewIsActivatedWhileItsMapEntityExists) {
  Updater updater;
  Updater::Made placed(100);
  // Slot 2 is Map[1], the holder with index 1. The log therefore says "activate map 1": it prints
  // the entity index, not the slot.
  updater.AddMapView(placed, 2);
  const EntityHandle holder{1, 1};
  ViewFrame loaded;
  loaded.Map = {EntityHandle{0, 1}, holder};
  loaded.Alive = loaded.Map;

  updater.Synchronize(ViewFrame{});
  EXPECT_TRUE(updater.Calls.empty()) << "no map yet";
  EXPECT_TRUE(placed.IsMapView());

  updater.Synchronize(loaded);
  ASSERT_EQ(updater.Calls, std::vector<std::string>{"activate map 1"});
  EXPECT_EQ(updater.FindView(holder), &placed);
  EXPECT_EQ(updater.LiveViews().size(), 1u);
  updater.Synchronize(loaded);
  EXPECT_EQ(updater.Calls.size(), 1u) << "activated once";

  // A prediction destroyed the holder; the rollback finds it standing.
  ViewFrame destroyed = loaded;
  // Map still names the holder, so its absence from Alive is the one thing that disables the view.
  destroyed.Alive = {EntityHandle{0, 1}};
  updater.Synchronize(destroyed);
  EXPECT_EQ(updater.Calls.back(), "disable map 1");
  EXPECT_EQ(updater.FindView(holder), nullptr);
  EXPECT_TRUE(updater.LiveViews().empty());
  updater.Synchronize(loaded);
  EXPECT_EQ(updater.Calls.back(), "activate map 1");
  EXPECT_EQ(updater.FindView(holder), &placed);
  EXPECT_TRUE(updater.Instances.empty()) << "a map view is never made";
}

TEST(EntityViewUpdaterTest, AMapEntityNamingAViewAssetIsShownByItsMapViewAlone) {
  Updater updater;
  Updater::Made placed(100);
  updater.AddMapView(placed, 1);
  ViewFrame frame = FrameOf({{EntityHandle{0, 1}, Creep}});
  frame.Map = {EntityHandle{0, 1}};
  updater.Synchronize(frame);
  // A second pass on the same frame would log "create 11" if an already bound map view did not
  // count as the entity's view.
  updater.Synchronize(frame);
  EXPECT_EQ(updater.Calls, std::vector<std::string>{"activate map 0"});
  EXPECT_EQ(updater.LiveViews().size(), 1u);
}

TEST(EntityViewUpdaterTest, AViewHearsItsEntityInstantiatedOnceBoundAndDestroyedBeforeItGoes) {
  Updater updater;
  const EntityHandle creep{5, 1};
  ViewFrame first = FrameOf({{creep, Creep}});
  first.Tick = 7;
  updater.Synchronize(first);
  Updater::View& view = *updater.FindView(creep);
  // A pooled view's parts subscribe once, when it is made; the pass that bound it is over.
  std::vector<std::string> heard;
  view.OnEntityInstantiated([&](const ViewFrame& frame) {
    heard.push_back("instantiated " + std::to_string(view.BoundHandle().Version) + " at " + std::to_string(frame.Tick) +
                    (view.IsBound() ? " bound" : " unbound"));
  });
  view.OnEntityDestroyed([&](const ViewFrame& frame) {
    heard.push_back("destroyed " + std::to_string(view.BoundHandle().Version) + " at " + std::to_string(frame.Tick) +
                    (view.IsBound() ? " bound" : " unbound"));
  });

  ViewFrame gone;
  gone.Tick = 8;
  updater.Synchronize(gone);
  ViewFrame again = FrameOf({{EntityHandle{5, 2}, Creep}});
  again.Tick = 9;
  updater.Synchronize(again);
  // Nothing is heard of tick 7, as the handlers came later. The destroyed event carries the frame
  // that lacks the entity, tick 8, and runs before unbinding. The instantiated event runs after
  // binding, so version 2 is already visible. Both subscriptions outlive the trip through the
  // pool.
  EXPECT_EQ(heard, (std::vector<std::string>{"destroyed 1 at 8 bound", "instantiated 2 at 9 bound"}));
  EXPECT_EQ(updater.FindView(EntityHandle{5, 2}), &view) << "the pooled view, bound anew";
}

TEST(EntityViewUpdaterTest, AHandlerThatUnsubscribesOrSubscribesWhileAnEventRunsChangesOnlyLaterEvents) {
  Updater updater;
  Updater::Made view(1);
  std::vector<std::string> heard;
  // Captured by reference, because the first handler is added before the second one has its id.
  Updater::View::SubscriptionId second = 0;
  view.OnEntityDestroyed([&](const ViewFrame&) {
    heard.push_back("first");
    view.Unsubscribe(second);
    view.OnEntityDestroyed([&](const ViewFrame&) { heard.push_back("added"); });
  });
  second = view.OnEntityDestroyed([&](const ViewFrame&) { heard.push_back("second"); });
  // Seeding the pool lets the handlers subscribe before the view is ever bound. Both creates then
  // return this same view.
  updater.Pool.push_back(&view);
  updater.Synchronize(FrameOf({{EntityHandle{0, 1}, Creep}}));
  updater.Synchronize(FrameOf({}));
  // Removing the second handler takes effect within the running event, as its turn had not come,
  // while the added one has to wait for the next event.
  EXPECT_EQ(heard, std::vector<std::string>{"first"});
  updater.Synchronize(FrameOf({{EntityHandle{0, 2}, Creep}}));
  heard.clear();
  updater.Synchronize(FrameOf({}));
  // The first handler subscribes yet another handler during this event, but just the one from the
  // earlier event is heard. It also unsubscribes the same id again, which must leave the rest
  // undisturbed.
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

TEST(EntityViewUpdaterTest, APlacingSourcePlacesNewViewsAndMapViews) {
  RecordingUpdater<PlacingSource> updater;
  RecordingUpdater<PlacingSource>::Made placed(100);
  updater.AddMapView(placed, 1);
  ViewFrame frame = FrameOf({{EntityHandle{6, 1}, Creep}});
  frame.Map = {EntityHandle{2, 1}};
  // FrameOf marks just the listed entities as alive, so the map entity has to be added here or its
  // view would not be activated.
  frame.Alive.push_back(EntityHandle{2, 1});
  updater.Synchronize(frame);
  ASSERT_EQ(updater.Positions.size(), 2u);
  ASSERT_TRUE(updater.Positions[0].has_value());
  EXPECT_EQ(updater.Positions[0]->X, FixedPoint::FromInt(2)) << "the map view first";
  ASSERT_TRUE(updater.Positions[1].has_value());
  EXPECT_EQ(updater.Positions[1]->X, FixedPoint::FromInt(6));

  Updater plain;
  plain.Synchronize(FrameOf({{EntityHandle{6, 1}, Creep}}));
  ASSERT_EQ(plain.Positions.size(), 1u);
  EXPECT_FALSE(plain.Positions[0].has_value()) << "a source without placement places nothing";
}

}  // namespace
}  // namespace lockstep
