// Health bars and spawn progress bars over the units of the predicted frame.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "client/match/Entities.h"
#include "client/match/HealthBars.h"
#include "client/shell/SceneObjectPool.h"
#include "tests/client/match/BoardInputFixture.h"

namespace {

using client::HealthBar;
using client::HealthBarSystem;
using client::ProgressBar;
using client::ProgressBarSystem;
using lockstep::EntityHandle;
using lockstep::FixedPoint;

// Defaults describe a unit at full health, so a test names just the values that matter to it.
struct UnitHealth {
  float current = 10;
  float maximum = 10;
  sim::EHealthBarSize size = sim::EHealthBarSize::Default;
};

// Runs the two bar systems over a started session. Tests lay out units, change the frame through
// Change or SetHealth, let time pass with Seconds, and look up a unit's bar by its entity.
class BarsTest : public inputtest::BoardInputFixture {
 protected:
  // Both players and whatever `layout` adds; the bar systems over it.
  void StartBars(std::function<void(sim::Frame&)> layout, std::int32_t localPlayer = 0, int poolSize = 3) {
    EntityHandle local;
    Start([&, layout](sim::Frame& frame) {
      auto& store = frame.Entities();
      // Both player entities are made before the layout runs, and the local one is remembered for
      // the static LocalPlayerEntity set after the start.
      for (int p = 0; p < 2; ++p) {
        const EntityHandle player = store.Create();
        store.AddOrGet<sim::Player>(player).PlayerRef = lockstep::PlayerIndex::FromIndex(p);
        if (p == localPlayer) local = player;
      }
      layout(frame);
    }, false, localPlayer);
    client::Entities::LocalPlayerEntity = local;
    engine::SceneObject* systems = engine.CreateObject("Bars");
    // The systems get their templates and pool sizes while inactive, because they start using them
    // once active.
    systems->SetActive(false);
    health_ = systems->AddComponent<HealthBarSystem>();
    health_->barTemplate = HealthBarTemplate();
    health_->poolSize = poolSize;
    progress_ = systems->AddComponent<ProgressBarSystem>();
    progress_->barTemplate = ProgressBarTemplate();
    progress_->poolSize = poolSize;
    systems->SetActive(true);
    // Gives the systems one frame to hand out bars, so tests can look them up right after the
    // start.
    driver_.RunFrames(1);
  }

  static EntityHandle AddUnit(sim::Frame& frame, engine::Vector2 at, UnitHealth h = {}) {
    auto& store = frame.Entities();
    const EntityHandle entity = store.Create();
    store.AddOrGet<sim::VeyTransform>(entity).Position = {FixedPoint::FromFloat(at.x), FixedPoint::FromFloat(at.y), FixedPoint::Zero()};
    auto& health = store.AddOrGet<sim::Health>(entity);
    health.CurrentHealth = FixedPoint::FromFloat(h.current);
    health.MaxHealth = FixedPoint::FromFloat(h.maximum);
    health.HealthBarSize = h.size;
    return entity;
  }
  // The edit lands after the frame's views ran: one more frame shows it.
  void Change(std::function<void(sim::Frame&)> edit) {
    Edit(std::move(edit));
    driver_.RunFrames(1);
  }
  // The maximum stays as it was, so the new value alone decides how full the bar is.
  void SetHealth(EntityHandle entity, float current) {
    Change([=](sim::Frame& frame) { frame.Entities().Get<sim::Health>(entity).CurrentHealth = FixedPoint::FromFloat(current); });
  }
  // Destroy only queues the entity. Carrying out the queue here makes it gone from the frame
  // before the edit ends.
  static void DestroyNow(sim::Frame& frame, EntityHandle entity) {
    frame.Entities().Destroy(entity);
    frame.Entities().DestroyPending();
  }
  // Converts to frames at 60 a second. Adding 0.5 rounds to the nearest frame, as the cast alone
  // would drop one when the product lands just below a whole number.
  void Seconds(double seconds) { driver_.RunFrames(static_cast<int>(seconds * 60 + 0.5)); }

  // A bar 1 x 0.2 with its background and health sprite 0.5 in from the offset.
  engine::SceneObject* HealthBarTemplate() {
    engine::SceneObject* bar = engine.CreateObject("HealthBar");
    bar->SetActive(false);
    engine::SceneObject* model = bar->CreateChild("Model");
    engine::SceneObject* offset = model->CreateChild("Offset");
    auto sprite = [&](const char* name) {
      engine::SceneObject* object = offset->CreateChild(name);
      // The sprite is 1 wide and centred 0.5 to the right, so its left edge sits exactly on the
      // offset object.
      object->localPosition = {0.5f, 0, 0};
      auto* renderer = object->AddComponent<engine::SpriteRenderer>();
      renderer->size = {1, 0.2f};
      return renderer;
    };
    auto* view = bar->AddComponent<HealthBar>();
    view->model = model;
    view->offset = offset;
    view->bgSprite = sprite("Background");
    view->healthSprite = sprite("Health");
    view->borderSprite = sprite("Border");
    auto fill = [&](const char* name) {
      // The fills hang under the health sprite, so their positions are measured from the middle of
      // the bar and not from its left end.
      auto* renderer = view->healthSprite->Owner()->CreateChild(name)->AddComponent<engine::SpriteRenderer>();
      renderer->size = {1, 0.2f};
      return renderer;
    };
    view->spriteCommon = fill("Common");
    view->spriteArmor = fill("Armor");
    view->spriteMagic = fill("Magic");
    auto* fade = bar->AddComponent<client::ProgressBarVisibility>();
    // Lists the fills beside the main sprites, so that the whole bar fades together whichever fill
    // is in use.
    fade->sprites = {view->bgSprite.Get(), view->healthSprite.Get(), view->borderSprite.Get(), view->spriteCommon.Get(),
                     view->spriteArmor.Get(), view->spriteMagic.Get()};
    view->visibility = fade;
    return bar;
  }
  engine::SceneObject* ProgressBarTemplate() {
    engine::SceneObject* bar = engine.CreateObject("ProgressBar");
    bar->SetActive(false);
    engine::SceneObject* model = bar->CreateChild("Model");
    auto* foreground = model->CreateChild("Foreground")->AddComponent<engine::SpriteRenderer>();
    // Two units wide at full progress, so three quarters measure 1.5.
    foreground->size = {2, 0.2f};
    auto* view = bar->AddComponent<ProgressBar>();
    view->model = model;
    view->foregroundSprite = foreground;
    auto* fade = bar->AddComponent<client::ProgressBarVisibility>();
    fade->sprites = {foreground};
    view->visibility = fade;
    return bar;
  }

  // Drawn: the health sprite is on; its alpha says how far the fade got.
  [[nodiscard]] bool Shown(EntityHandle entity) const {
    // A unit without a bar counts as not shown, so this may be asked about any entity. Alpha below
    // needs a unit that has one.
    const HealthBar* bar = health_->BarOf(entity);
    return bar != nullptr && bar->Owner()->ActiveInHierarchy() && bar->healthSprite->Enabled();
  }
  [[nodiscard]] float Alpha(EntityHandle entity) const { return health_->BarOf(entity)->healthSprite->color.a; }

  HealthBarSystem* health_ = nullptr;
  ProgressBarSystem* progress_ = nullptr;
};

TEST_F(BarsTest, ADamagedUnitFadesItsBarInAndAHealedOneFadesItOutAfterTheDelay) {
  EntityHandle unit;
  StartBars([&](sim::Frame& frame) {
    unit = AddUnit(frame, {1, -2});
    auto& points = frame.Entities().AddOrGet<sim::AttachPoints>(unit);
    // The lift adds y and z: 0.25 + 0.5 = 0.75.
    points.HealthBar = {FixedPoint::Zero(), FixedPoint::FromFloat(0.25f), FixedPoint::FromFloat(0.5f)};
  });
  ASSERT_NE(health_->BarOf(unit), nullptr) << "a bar waits hidden over a unit at full health";
  EXPECT_FALSE(Shown(unit));

  SetHealth(unit, 5);
  ASSERT_TRUE(Shown(unit));
  EXPECT_LT(Alpha(unit), 1) << "still fading in";
  // Nine more frames are enough to finish fading in.
  Seconds(0.15);
  EXPECT_FLOAT_EQ(Alpha(unit), 1);
  const HealthBar& bar = *health_->BarOf(unit);
  EXPECT_NEAR(bar.Owner()->Position().x, 1, 1e-4f);
  EXPECT_NEAR(bar.Owner()->Position().y, -2, 1e-4f);
  EXPECT_NEAR(bar.model->localPosition.y, 0.75f, 1e-3f) << "lifted by the attach point's y plus z";
  EXPECT_NEAR(bar.healthSprite->size.x, 1.5f, 1e-4f) << "the default size's width";
  // Health 5 of 10 fills half of 1.5, which is 0.75. The left end lies at -0.75 from the middle,
  // so the fill is centred at -0.75 + 0.375 = -0.375.
  EXPECT_NEAR(bar.FillSprite()->size.x, 0.75f, 1e-4f) << "half of it";
  EXPECT_NEAR(bar.FillSprite()->Owner()->localPosition.x, -0.375f, 1e-4f) << "from the bar's left end";

  SetHealth(unit, 10);
  // At 0.6 s the delay of 0.5 s is over but the fade is still running. The next 0.25 s bring it
  // past its end.
  Seconds(0.6);
  EXPECT_TRUE(Shown(unit)) << "healed to full: the bar waits 0.5 s before fading";
  Seconds(0.25);
  EXPECT_FALSE(Shown(unit));
}

TEST_F(BarsTest, ADyingUnitHidesItsBarWithoutTheDelay) {
  EntityHandle unit;
  StartBars([&](sim::Frame& frame) { unit = AddUnit(frame, {0, -1}, {.current = 4}); });
  Seconds(0.2);
  ASSERT_TRUE(Shown(unit));
  SetHealth(unit, 0);
  // Shorter than the 0.5 s delay a healed unit gets, so the bar can be gone by now just if death
  // skips that delay.
  Seconds(0.3);
  EXPECT_FALSE(Shown(unit));
}

struct DespawnCase {
  bool fading, disabled, shown;
};

// GoogleTest finds this by argument type and uses it to print the parameter, which would otherwise
// appear as raw bytes.
void PrintTo(const DespawnCase& c, std::ostream* out) { *out << "fading " << c.fading << ", disabled " << c.disabled; }

class DespawnBarsTest : public BarsTest, public ::testing::WithParamInterface<DespawnCase> {};

TEST_P(DespawnBarsTest, ADespawningUnitShowsItsBarOnlyWhileTheDespawnIsDisabled) {
  const DespawnCase c = GetParam();
  EntityHandle unit;
  StartBars([&](sim::Frame& frame) {
    unit = AddUnit(frame, {0, -1}, {.current = 4});
    auto& despawn = frame.Entities().AddOrGet<sim::Despawn>(unit);
    despawn.IsFading = c.fading;
    despawn.IsDisabled = c.disabled;
  });
  // Long enough for the fade-in, or for the delay and the fade-out, so the check sees a settled
  // bar.
  Seconds(1);
  EXPECT_EQ(Shown(unit), c.shown);
}

// Fading hides the bar of the damaged unit unless the despawn is disabled, as the last case shows.
INSTANTIATE_TEST_SUITE_P(Despawn, DespawnBarsTest,
                         ::testing::Values(DespawnCase{false, false, true}, DespawnCase{true, false, false}, DespawnCase{true, true, true}));

TEST_F(BarsTest, NoBarForNoMaximumHealthAndTheFillFollowsTheResistances) {
  EntityHandle noMaximum, magic, armored, even;
  StartBars([&](sim::Frame& frame) {
    // With a maximum of zero there is no fraction to show, so the unit gets no bar at all, not
    // even a hidden one.
    noMaximum = AddUnit(frame, {-1, -1}, {.current = 0, .maximum = 0});
    auto resisted = [&](engine::Vector2 at, float magicResistance, float armor) {
      const EntityHandle unit = AddUnit(frame, at, {.current = 5});
      auto& r = frame.Entities().AddOrGet<sim::Resistances>(unit);
      r.MagicResistance = FixedPoint::FromFloat(magicResistance);
      r.PhysicalArmor = FixedPoint::FromFloat(armor);
      return unit;
    };
    magic = resisted({0, -1}, 30, 10);
    armored = resisted({1, -1}, 10, 30);
    even = resisted({2, -1}, 20, 20);
  });
  Seconds(0.2);
  EXPECT_EQ(health_->BarOf(noMaximum), nullptr);
  // The larger resistance picks the fill: 30 magic against 10 armor gives the magic one, the
  // reverse gives armor, and equal values fall back to the common one.
  EXPECT_EQ(health_->BarOf(magic)->FillSprite(), health_->BarOf(magic)->spriteMagic.Get());
  EXPECT_EQ(health_->BarOf(armored)->FillSprite(), health_->BarOf(armored)->spriteArmor.Get());
  EXPECT_EQ(health_->BarOf(even)->FillSprite(), health_->BarOf(even)->spriteCommon.Get());
  const HealthBar& bar = *health_->BarOf(armored);
  EXPECT_NEAR(bar.spriteArmor->size.x, 0.75f, 1e-4f) << "half of the scaled width";
  EXPECT_FALSE(bar.spriteMagic->Owner()->ActiveSelf());
}

TEST_F(BarsTest, ABarBackFromAUnitThatLeftTheFrameIsResizedAndRefilledForTheNextUnit) {
  EntityHandle small, big;
  StartBars([&](sim::Frame& frame) {
    small = AddUnit(frame, {0, -1}, {.current = 5});
    frame.Entities().AddOrGet<sim::Resistances>(small).PhysicalArmor = FixedPoint::FromInt(30);
  }, 0, 1);
  // The start above asked for a pool of one bar, which the next unit is expected to get back.
  Seconds(0.2);
  const HealthBar* first = health_->BarOf(small);
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->bgSprite->size.x, 1.5f, 1e-4f);
  // One unit leaves and the next arrives in the same edit. For the new unit to get the same bar,
  // the system has to take bars back before it hands them out.
  Change([&](sim::Frame& frame) {
    DestroyNow(frame, small);
    big = AddUnit(frame, {1, -3}, {.current = 5, .size = sim::EHealthBarSize::Big});
  });
  EXPECT_EQ(health_->BarOf(small), nullptr) << "an entity gone from the frame gives its bar back";
  const HealthBar* reused = health_->BarOf(big);
  ASSERT_EQ(reused, first) << "the pool's one bar";
  // The template's 1 x 0.2 becomes 3 x 0.3, a scale of 3 across and 1.5 up. The inner offset grows
  // with the width, 0.5 x 3 = 1.5, and the outer one of -1.5 cancels it, which centres the bar.
  // Scaling the reused bar from its previous 1.5 instead of the template's size would give other
  // numbers.
  EXPECT_NEAR(reused->bgSprite->size.x, 3, 1e-4f);
  EXPECT_NEAR(reused->bgSprite->size.y, 0.3f, 1e-4f);
  EXPECT_NEAR(reused->bgSprite->Owner()->localPosition.x, 1.5f, 1e-4f) << "the inner offset scaled";
  EXPECT_NEAR(reused->offset->localPosition.x, -1.5f, 1e-4f) << "centred on the unit";
  EXPECT_NEAR(reused->FillSprite()->size.x, 1.5f, 1e-4f) << "half of the big width";
  EXPECT_EQ(reused->FillSprite(), reused->spriteCommon.Get()) << "the armoured unit's fill is not kept";
  EXPECT_FALSE(reused->spriteArmor->Owner()->ActiveSelf());
}

TEST_F(BarsTest, ForPlayerOneTheBarIsMirroredLikeTheUnit) {
  EntityHandle unit;
  StartBars([&](sim::Frame& frame) { unit = AddUnit(frame, {1, 2}, {.current = 5}); }, 1);
  Seconds(0.2);
  ASSERT_TRUE(Shown(unit));
  EXPECT_NEAR(health_->BarOf(unit)->Owner()->Position().y, -2, 1e-4f);
  // The unit's position is mirrored but the lift is not, so the bar still sits above the unit on
  // screen.
  EXPECT_NEAR(health_->BarOf(unit)->model->localPosition.y, 0.5f, 1e-4f) << "0.5 without attach points";
}

TEST_F(BarsTest, ASpawnShowsItsProgressUntilItIsDisabledOrItsSpawnerIsGone) {
  EntityHandle timed, instant, hidden, doomed;
  StartBars([&](sim::Frame& frame) {
    // The units are at full health, so what is tested here depends on the Spawn component alone.
    auto spawner = [&](engine::Vector2 at, float total, float remaining, bool show) {
      const EntityHandle unit = AddUnit(frame, at);
      auto& spawn = frame.Entities().AddOrGet<sim::Spawn>(unit);
      spawn.ShowProgressBar = show;
      spawn.TotalTime = FixedPoint::FromFloat(total);
      spawn.RemainingTime = FixedPoint::FromFloat(remaining);
      return unit;
    };
    timed = spawner({0, -1}, 4, 1, true);
    instant = spawner({1, -1}, 0, 0, true);
    hidden = spawner({2, -1}, 4, 2, false);
    doomed = spawner({-1, -1}, 4, 3, true);
  });
  ASSERT_NE(progress_->BarOf(timed), nullptr);
  // Progress is the time already passed: (4 - 1) / 4 = 0.75, times the template's width of 2.
  EXPECT_NEAR(progress_->BarOf(timed)->foregroundSprite->size.x, 1.5f, 1e-4f) << "3 of 4 s of a 2 wide bar";
  ASSERT_NE(progress_->BarOf(instant), nullptr);
  // Without a total there is nothing to divide by, and the bar counts as complete.
  EXPECT_NEAR(progress_->BarOf(instant)->foregroundSprite->size.x, 2, 1e-4f) << "no total time: full";
  EXPECT_EQ(progress_->BarOf(hidden), nullptr);
  EXPECT_NEAR(progress_->BarOf(doomed)->Owner()->Position().x, -1, 1e-4f);

  // Read while three bars are in use. The unit with ShowProgressBar off has taken none, so three
  // is also the number that has to come back.
  const int pooled = progress_->Pool()->PooledObjectsCount();
  // Three different ways to lose a bar in one edit: the spawn is switched off, its entity
  // disappears, or the component is removed from an entity that stays.
  Change([&](sim::Frame& frame) {
    frame.Entities().Get<sim::Spawn>(timed).IsDisabled = true;
    DestroyNow(frame, doomed);
    frame.Entities().Remove<sim::Spawn>(instant);
  });
  EXPECT_EQ(progress_->BarCount(), 0u);
  EXPECT_EQ(progress_->Pool()->PooledObjectsCount(), pooled + 3) << "a disabled spawn, a destroyed spawner and a removed Spawn";
}

}  // namespace
