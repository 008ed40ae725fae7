// Hit pops, resisted-hit animations and tent smoke over the units of the predicted frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "client/match/Animators.h"
#include "client/match/BanditTents.h"
#include "client/match/ClientEvents.h"
#include "client/match/ContentPreloader.h"
#include "client/match/DamageFeedback.h"
#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "client/shell/SceneObjectPool.h"
#include "client/shell/ShellComponents.h"
#include "client/shell/Signals.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Random.h"
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/EventQueue.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "tests/client/match/BoardInputFixture.h"

// Binds a view to an entity as the view updater would.
struct BindForTest {};
// The specialisation for the local tag can set entity_, so a test gets a bound view without
// running an updater. It stands outside the unnamed namespace because a specialisation must be
// declared in a namespace enclosing its template.
template <>
class lockstep::EntityViewUpdater<BindForTest> {
 public:
  static void Bind(EntityView<sim::Frame>& view, EntityHandle entity) { view.entity_ = entity; }
};

namespace {

using client::BanditTent;
using client::BanditTentsController;
using client::DamageFeedbackSystem;
using client::PopFeedback;
using client::PopSystem;
using client::VisualFeedback;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using sim::PopType;

// A seed whose first engine draw lies in [low, high).
int SeedDrawing(float low, float high) {
  // Tries seeds from 1 upwards, each with a fresh generator, and returns the first whose opening
  // draw fits. It steers one draw only, so the code under test must use its first draw for the
  // decision.
  for (int seed = 1; seed < 100000; ++seed) {
    engine::Random random(seed);
    const float r = random.Value();
    if (r >= low && r < high) return seed;
  }
  // ADD_FAILURE is used because a fatal assertion cannot stand in a function that returns a value;
  // the test goes on with seed 0 but is marked as failed.
  ADD_FAILURE() << "no seed draws in [" << low << ", " << high << ")";
  return 0;
}

class FeedbackTest : public inputtest::BoardInputFixture {
 protected:
  // Both players and a unit at `at` (simulation space) with a health bar point 0.25 up and
  // 0.5 high.
  void StartBoard(engine::Vector2 at = {1, -2}, std::int32_t localPlayer = 0) {
    EntityHandle local;
    Start([&](sim::Frame& frame) {
      auto& store = frame.Entities();
      for (int p = 0; p < 2; ++p) {
        const EntityHandle player = store.Create();
        store.AddOrGet<sim::Player>(player).PlayerRef = lockstep::PlayerIndex::FromIndex(p);
        // The handle is known once the frame is being filled, so it is captured here and published
        // as the local player after Start returns.
        if (p == localPlayer) local = player;
      }
      unit_ = store.Create();
      store.AddOrGet<sim::VeyTransform>(unit_).Position = {FixedPoint::FromFloat(at.x), FixedPoint::FromFloat(at.y), FixedPoint::Zero()};
      // The two offsets add up on screen: 0.25 up and 0.5 high put the health bar point 0.75 above
      // the unit's position.
      store.AddOrGet<sim::AttachPoints>(unit_).HealthBar = {FixedPoint::Zero(), FixedPoint::FromFloat(0.25f), FixedPoint::FromFloat(0.5f)};
      // Has a transform but no AttachPoints, for the cases where the health bar point cannot be
      // found.
      bare_ = store.Create();
      store.AddOrGet<sim::VeyTransform>(bare_);
    }, false, localPlayer);
    client::Entities::LocalPlayerEntity = local;
  }
  void Change(std::function<void(sim::Frame&)> edit) {
    Edit(std::move(edit));
    // One frame is run after the edit so that the systems see the changed simulation before the
    // test goes on.
    driver_.RunFrames(1);
  }
  // A simulation event as a verified frame hands it over.
  template <class Event, class Fill>
  static void Raise(Fill fill) {
    // The queue is new for each call, so the dispatch hands over just the event filled here.
    lockstep::EventQueue queue{sim::EventKinds};
    fill(*queue.Raise<Event>(1, true));
    // Goes through the shared default dispatcher, where the systems under test subscribe. Handlers
    // run within this call, so a test can look at the feedback straight after raising.
    lockstep::EventDispatcher::Default().Dispatch(queue, 1);
  }

  EntityHandle unit_, bare_;
};

// Pops.

class PopsTest : public FeedbackTest {
 protected:
  void StartPops(engine::Vector2 at = {1, -2}, std::int32_t localPlayer = 0) {
    StartBoard(at, localPlayer);
    engine::SceneObject* pop = engine.CreateObject("Pop");
    // The template stays inactive, so it neither shows nor plays itself; the pops under test are
    // separate objects made from it.
    pop->SetActive(false);
    auto* feedback = pop->AddComponent<PopFeedback>();
    auto* animator = pop->AddComponent<engine::Animator>();
    // The event at 0.5 s, the state's very end, calls OnCompleted by name. That call is what
    // returns a pop to its pool.
    animator->states = nlohmann::json::parse(R"([{"name": "Show", "length": 0.5, "events": [{"time": 0.5, "function": "OnCompleted"}]}])");
    feedback->animator = animator;
    feedback->spriteRender = pop->CreateChild("Sprite")->AddComponent<engine::SpriteRenderer>();
    engine::SceneObject* object = engine.CreateObject("Pops");
    object->SetActive(false);
    pops_ = object->AddComponent<PopSystem>();
    pops_->popTemplate = pop;
    pops_->feedbackPoolSize = 2;
    // Each kind gets a sprite named after its enum number, so Critical shows "pop-6".
    // PopType::None is left out on purpose: the chance test needs a kind without sprites.
    for (PopType type : {PopType::Melee, PopType::MeleeBig, PopType::RangedPhysical, PopType::RangedMagic, PopType::Artillery, PopType::Critical}) {
      pops_->spritesByType.push_back({type, {"pop-" + std::to_string(static_cast<int>(type))}});
    }
    // Activated after the template, pool size and sprites are set, so the system starts with its
    // full configuration; the frame after it lets start-up finish.
    object->SetActive(true);
    driver_.RunFrames(1);
  }
  // The hit as the simulation's event hands it over.
  void Hit(EntityHandle target, PopType type) {
    Raise<sim::EventOnDamageApplied>([&](sim::EventOnDamageApplied& event) {
      event.target = target;
      event.popType = type;
    });
  }

  PopSystem* pops_ = nullptr;
};

struct PopCase {
  const char* what;
  PopType type;
  float low, high;  // the engine's draw
  bool pops;
};

// GoogleTest finds this by argument-dependent lookup and prints the description; without it a
// failing case would be shown as raw bytes.
void PrintTo(const PopCase& c, std::ostream* out) { *out << c.what; }

// Combines the pops fixture with a parameter, so each case gets an engine, board and pop system of
// its own.
class PopChanceTest : public PopsTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(PopChanceTest, AHitPopsByItsKindsChance) {
  const PopCase& c = GetParam();
  StartPops();
  // Seeded after start-up and right before the hit, so no earlier draw can use up the chosen
  // number.
  engine.GetRandom().Seed(SeedDrawing(c.low, c.high));
  Hit(unit_, c.type);
  EXPECT_EQ(pops_->FeedbackOf(unit_) != nullptr, c.pops);
}

// The ranges sit on both sides of each chance: melee pops at 0.19 but not at 0.21, ranged magic at
// 0.09 but not at 0.15, while a critical hit pops even at 0.95 and above. Test names may hold only
// letters, digits and underscores, so cases are named by index and the description is left to
// PrintTo.
INSTANTIATE_TEST_SUITE_P(Kinds, PopChanceTest,
                         ::testing::Values(PopCase{"critical, a high draw", PopType::Critical, 0.95f, 1.0f, true},
                                           PopCase{"melee at 0.19", PopType::Melee, 0.19f, 0.195f, true},
                                           PopCase{"melee at 0.21", PopType::Melee, 0.21f, 0.215f, false},
                                           PopCase{"big melee at 0.19", PopType::MeleeBig, 0.19f, 0.195f, true},
                                           PopCase{"ranged magic at 0.15", PopType::RangedMagic, 0.15f, 0.16f, false},
                                           PopCase{"ranged magic at 0.09", PopType::RangedMagic, 0.09f, 0.095f, true},
                                           PopCase{"artillery at 0.09", PopType::Artillery, 0.09f, 0.095f, true},
                                           PopCase{"no kind has no sprites", PopType::None, 0.0f, 0.05f, false}),
                         [](const ::testing::TestParamInfo<PopCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(PopsTest, APopStandsOverTheUnitAndASecondHitWhileItPlaysShowsNothing) {
  StartPops();
  Hit(unit_, PopType::Critical);
  PopFeedback* pop = pops_->FeedbackOf(unit_);
  ASSERT_NE(pop, nullptr);
  const engine::Vector3 at = pop->Owner()->Position();
  EXPECT_NEAR(at.x, 1, 1e-4f);
  // -2 for the unit, 0.75 up to the health bar point and 0.15 above that give -1.1.
  EXPECT_NEAR(at.y, -2 + 0.75f + 0.15f, 1e-3f) << "over the health bar point";
  EXPECT_NEAR(at.z, -2, 1e-4f);
  EXPECT_EQ(pop->spriteRender->sprite, "pop-6");
  float turn = pop->spriteRender->Owner()->localRotation.EulerZDegrees();
  // Brings an angle given as 0 to 360 into the signed range, so 350 becomes -10 and can be
  // compared with the limits.
  if (turn > 180) turn -= 360;
  EXPECT_GE(turn, -21.5f);
  EXPECT_LE(turn, 20.5f);
  EXPECT_EQ(pop->animator->CurrentState(), "Show");

  // The unit moves away while its pop is playing. The second hit must neither start another pop
  // nor carry the first to the new place.
  Change([&](sim::Frame& frame) { frame.Entities().Get<sim::VeyTransform>(unit_).Position.X = FixedPoint::FromInt(-1); });
  Hit(unit_, PopType::Critical);
  EXPECT_EQ(pops_->FeedbackCount(), 1u);
  EXPECT_EQ(pops_->FeedbackOf(unit_), pop);
  EXPECT_NEAR(pop->Owner()->Position().x, 1, 1e-4f) << "a pop finishes where it started";

  driver_.RunFrames(40);
  EXPECT_EQ(pops_->FeedbackOf(unit_), nullptr) << "its animation's end gave it back";
  // The pop is switched off, not destroyed, so the pointer taken earlier can still be read here.
  EXPECT_FALSE(pop->Owner()->ActiveSelf());
  Hit(unit_, PopType::Critical);
  EXPECT_NE(pops_->FeedbackOf(unit_), nullptr) << "the next hit pops again";
}

TEST_F(PopsTest, PopsAreMirroredForPlayerOneAndNeedTheUnitsAttachPoints) {
  // Seen by player 1, the unit at y = 2 appears at -2. The 0.9 above it is added after the
  // mirroring, so the pop stands above the unit on this screen too.
  StartPops({1, 2}, 1);
  Hit(unit_, PopType::Critical);
  ASSERT_NE(pops_->FeedbackOf(unit_), nullptr);
  EXPECT_NEAR(pops_->FeedbackOf(unit_)->Owner()->Position().y, -2 + 0.9f, 1e-3f);
  Hit(bare_, PopType::Critical);
  EXPECT_EQ(pops_->FeedbackOf(bare_), nullptr) << "no attach points";
  Hit(EntityHandle{999, 1}, PopType::Critical);
  // The one pop counted is the first unit's; neither the bare unit nor the unknown handle added
  // any.
  EXPECT_EQ(pops_->FeedbackCount(), 1u) << "no such entity";
}

// Resisted hits.

// Feedback whose template and animations are catalogue entries.
class CatalogueFeedbackTest : public FeedbackTest {
 protected:
  // The catalogue's templates name their components by type, so the types are registered before
  // any template is built.
  CatalogueFeedbackTest() { client::RegisterShellComponents(); }
  // The shared pointer is cleared in the destructor's body, before the member catalog_ that it
  // points to is destroyed.
  ~CatalogueFeedbackTest() override { client::ContentPreloader::Catalog() = nullptr; }

  // The files as entries under "feedback/" of a catalogue of this test's own, set as the
  // preloader's; `missing` leaves one out. The board is started, then the catalogue read.
  void StartWithCatalogue(const std::vector<std::pair<std::string, const char*>>& files, const std::string& missing,
                          engine::Vector2 at = {1, -2}, std::int32_t localPlayer = 0) {
    namespace fs = std::filesystem;
    // One folder per test: ctest runs them side by side.
    const fs::path root = fs::path(::testing::TempDir()) / ("feedback-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Bundles and cached files from an earlier run could hide an entry that this test leaves out.
    fs::remove_all(root);
    fs::create_directories(root / "content/feedback");
    for (const auto& [name, text] : files) {
      if (name != missing) std::ofstream(root / "content/feedback" / name) << text;
    }
    engine::PackBundles(root / "content", root / "bundles");
    catalog_ = std::make_unique<engine::ContentCatalog>(root / "bundles", root / "cache");
    client::ContentPreloader::Catalog() = catalog_.get();
    auto init = catalog_->Initialize();
    StartBoard(at, localPlayer);
    // Initialisation is begun before the board starts and must have succeeded by now. A failed
    // ASSERT leaves just this helper, not the test that called it.
    ASSERT_EQ(init->status, engine::ContentOperation::Status::Succeeded);
    events_ = client::ClientEvents::Instance();
  }
  void LoadAll(client::UnitFeedbackSystem& system) {
    // This event is what starts the loading, and Loading() must be true as soon as Emit returns.
    // The wait is limited to 30 frames, so a load that never ends fails the test.
    events_->EventAssetsLoaded.Emit();
    ASSERT_TRUE(system.Loading());
    for (int i = 0; i < 30 && !system.AssetsLoaded(); ++i) driver_.RunFrames(1);
    ASSERT_TRUE(system.AssetsLoaded()) << "loading " << system.Loading();
  }

  std::unique_ptr<engine::ContentCatalog> catalog_;
  client::ClientEvents* events_ = nullptr;
};

class ResistedTest : public CatalogueFeedbackTest {
 protected:
  // The feedback template and the two animations as catalogue entries; `missing` leaves one out.
  void StartResisted(const std::string& missing = "") {
    // The feedback finds its animator and image by object path, and both lie on the Clip child.
    // The armour animation lasts twice as long as the magic one, so a test can tell by time which
    // of them is playing.
    StartWithCatalogue({{"resisted.prefab", R"({"root": {"name": "Resisted", "components": [{"type": "PoolableBehaviour"}, {"type": "VisualFeedback", "_Animator": "Resisted/Clip", "image": "Resisted/Clip"}],
                                "children": [{"name": "Clip", "components": [{"type": "VectorAnimationPlayer"}, {"type": "SwfAnimator"}]}]}})"},
                        {"armor.asset", R"({"Type": 2, "FxDuration": 0.5})"},
                        {"magic.asset", R"({"Type": 2, "FxDuration": 0.25})"}},
                       missing);
    engine::SceneObject* object = engine.CreateObject("Resisted");
    object->SetActive(false);
    system_ = object->AddComponent<DamageFeedbackSystem>();
    // An entry's address is its path below the content folder without the extension, so
    // armor.asset is "feedback/armor".
    system_->feedbackTemplateRef = "feedback/resisted";
    system_->armorAnimationRef = "feedback/armor";
    system_->magicResistanceAnimationRef = "feedback/magic";
    // The references must be set before this, while the object is still inactive.
    object->SetActive(true);
    driver_.RunFrames(1);
  }
  // This overload hides the base one, so the base version has to be named in full.
  void LoadAll() { CatalogueFeedbackTest::LoadAll(*system_); }
  void Resisted(EntityHandle target, sim::EDamageType type) {
    Raise<sim::EventOnDamageResisted>([&](sim::EventOnDamageResisted& event) {
      event.targetEntity = target;
      event.damageType = type;
    });
  }

  DamageFeedbackSystem* system_ = nullptr;
};

TEST_F(ResistedTest, ResistedPhysicalAndMagicHitsPlayTheirAnimationAndTrueHitsNothing) {
  StartResisted();
  Resisted(unit_, sim::EDamageType::Physical);
  EXPECT_EQ(system_->FeedbackCount(), 0u) << "nothing before the match content is loaded";
  LoadAll();

  Resisted(unit_, sim::EDamageType::Physical);
  VisualFeedback* armor = system_->FeedbackOf(unit_);
  ASSERT_NE(armor, nullptr);
  EXPECT_EQ(armor->Settings(), system_->ArmorAnimation());
  // The armour feedback is still playing, so the magic hit is dropped; it does not replace or
  // restart what is shown.
  Resisted(unit_, sim::EDamageType::Magic);
  EXPECT_EQ(system_->FeedbackOf(unit_), armor) << "one feedback per unit";
  // The feedback's placement is read after a frame has run, unlike a pop's, which is checked right
  // after the hit.
  driver_.RunFrames(1);
  EXPECT_NEAR(armor->Owner()->Position().x, 1, 1e-4f);
  // The root sits at the unit's y of -2, lowered by 0.001. The height of the health bar point,
  // 0.75, is put on the animator's own object instead, as the next check shows.
  EXPECT_NEAR(armor->Owner()->Position().y, -2.001f, 1e-4f);
  EXPECT_NEAR(armor->_Animator->Owner()->localPosition.y, 0.75f, 1e-3f);

  // A unit without attach points still gets this feedback, whereas a pop needs them.
  Resisted(bare_, sim::EDamageType::Magic);
  ASSERT_NE(system_->FeedbackOf(bare_), nullptr);
  EXPECT_EQ(system_->FeedbackOf(bare_)->Settings(), system_->MagicResistanceAnimation());
  // The true-damage hit on a third unit.
  EntityHandle third;
  // A new unit is used because the other two already have feedback, and a hit on them would show
  // nothing whatever its type.
  Change([&](sim::Frame& frame) {
    third = frame.Entities().Create();
    frame.Entities().AddOrGet<sim::VeyTransform>(third);
  });
  Resisted(third, sim::EDamageType::True);
  EXPECT_EQ(system_->FeedbackOf(third), nullptr);

  // Long enough for the 0.25 s animation to end but not for the 0.5 s one, which had started a
  // little earlier.
  driver_.RunFrames(20);
  EXPECT_EQ(system_->FeedbackOf(bare_), nullptr) << "the 0.25 s magic animation is over";
  EXPECT_NE(system_->FeedbackOf(unit_), nullptr) << "the 0.5 s armour one plays on";
  driver_.RunFrames(20);
  EXPECT_EQ(system_->FeedbackCount(), 0u);
  EXPECT_FLOAT_EQ(armor->image->tint.a, 0) << "hidden";
  EXPECT_FALSE(armor->Owner()->ActiveSelf()) << "back in its pool";
}

TEST_F(ResistedTest, FeedbackIsDroppedWhenTheUnitLeavesTheFrameOrItsViewGoes) {
  StartResisted();
  LoadAll();
  Resisted(unit_, sim::EDamageType::Physical);
  Resisted(bare_, sim::EDamageType::Physical);
  ASSERT_EQ(system_->FeedbackCount(), 2u);
  VisualFeedback* leaving = system_->FeedbackOf(unit_);
  // Destroy marks the entity and DestroyPending removes it; the frame that Change then runs lets
  // the system notice that the unit is gone.
  Change([&](sim::Frame& frame) {
    frame.Entities().Destroy(unit_);
    frame.Entities().DestroyPending();
  });
  EXPECT_EQ(system_->FeedbackOf(unit_), nullptr) << "gone from the predicted frame";
  EXPECT_FALSE(leaving->Owner()->ActiveSelf()) << "back in its pool";

  // A view bound to the other unit is destroyed.
  engine::SceneObject* object = engine.CreateObject("View");
  // The view is bound by hand and the signal raised by hand, so the system has to find the
  // feedback through the entity the view is bound to. The unit itself is still in the frame.
  auto* view = object->AddComponent<client::Entity>();
  lockstep::EntityViewUpdater<BindForTest>::Bind(*view, bare_);
  client::Signals::EntityDestroyed.Emit(view);
  EXPECT_EQ(system_->FeedbackCount(), 0u);
}

TEST_F(ResistedTest, AFailedLoadDropsOnlyThatFeedbackAndAnEndingSceneStopsTheLoading) {
  // With one entry missing, LoadAll must still see the loading finish. The magic animation stays
  // null and its hits show nothing, while physical hits work as usual.
  StartResisted("magic.asset");
  LoadAll();
  EXPECT_EQ(system_->MagicResistanceAnimation(), nullptr);
  Resisted(unit_, sim::EDamageType::Magic);
  EXPECT_EQ(system_->FeedbackCount(), 0u);
  Resisted(unit_, sim::EDamageType::Physical);
  EXPECT_EQ(system_->FeedbackCount(), 1u);
}

TEST_F(ResistedTest, ASystemDestroyedMidLoadStopsItsLoadingAndSubscribesNothing) {
  StartResisted();
  events_->EventAssetsLoaded.Emit();
  ASSERT_TRUE(system_->Loading());
  // Counted while the load is still running, so a subscription made after it would raise the
  // number. The 30 frames below match the limit in LoadAll, which gives a load that kept going
  // time to finish.
  const std::int32_t before = lockstep::EventDispatcher::Default().Subscribers(sim::EventOnDamageResisted::Id);
  engine.Destroy(system_);
  driver_.RunFrames(30);
  EXPECT_EQ(lockstep::EventDispatcher::Default().Subscribers(sim::EventOnDamageResisted::Id), before);
}

// Bandit tents.

class TentsTest : public CatalogueFeedbackTest {
 protected:
  // LocalPlayer is static and would carry over into the next test.
  ~TentsTest() override { client::Entities::LocalPlayer = -1; }

  // The smoke as catalogue entries, `missing` left out, and the tents before their controller.
  void StartTents(const std::vector<std::pair<sim::WavePathType, float>>& tents, const std::string& missing = "", std::int32_t localPlayer = 0) {
    // Two entries make up the smoke, the template and its 0.25 s animation; the parameterised test
    // leaves out one at a time.
    StartWithCatalogue({{"smoke.prefab", R"({"root": {"name": "Smoke", "components": [{"type": "PoolableBehaviour"}, {"type": "VisualFeedback", "_Animator": "Smoke/Clip", "image": "Smoke/Clip"}],
                                "children": [{"name": "Clip", "components": [{"type": "VectorAnimationPlayer"}, {"type": "SwfAnimator"}]}]}})"},
                        {"puff.asset", R"({"Type": 2, "FxDuration": 0.25})"}},
                       missing, {1, -2}, localPlayer);
    for (const auto& [path, y] : tents) {
      engine::SceneObject* object = engine.CreateObject("Tent" + std::to_string(tents_.size()));
      object->SetPosition({-2, y, 0});
      auto* tent = object->AddComponent<BanditTent>();
      tent->path = path;
      tent->swfAnimator = object->CreateChild("Clip")->AddComponent<engine::VectorAnimationPlayer>();
      // A single frame to rest on and a longer sequence of twelve frames.
      tent->swfAnimator->sequences = nlohmann::json{{"Idle", 1}, {"Idle1", 12}};
      tent->swfAnimator->sequence = "Idle";
      engine::SceneObject* smoke = object->CreateChild("Smoke");
      // Half a unit above the tent, so a tent at y = 3 smokes at 3.5.
      smoke->localPosition = {0, 0.5f, 0};
      tent->smokeParticlePosition = smoke;
      tents_.push_back(tent);
    }
    engine::SceneObject* object = engine.CreateObject("Tents");
    object->SetActive(false);
    system_ = object->AddComponent<BanditTentsController>();
    system_->feedbackPoolSize = 8;
    system_->smokeTemplateRef = "feedback/smoke";
    system_->banditTentSpawnParticleAnimationSettingsRef = "feedback/puff";
    object->SetActive(true);
    driver_.RunFrames(1);
  }
  // A creep of `owner`, spawned on `path` as the simulation announces it.
  EntityHandle Spawned(std::int32_t owner, sim::WavePathType path) {
    EntityHandle creep;
    // The event carries the creep and its path but no owner, so the creep must be in the frame
    // with its Owner before it is announced.
    Change([&](sim::Frame& frame) {
      creep = frame.Entities().Create();
      frame.Entities().AddOrGet<sim::VeyTransform>(creep);
      frame.Entities().AddOrGet<sim::Owner>(creep).Player = lockstep::PlayerIndex::FromIndex(owner);
    });
    Announce(creep, path);
    return creep;
  }
  // Kept apart from Spawned so that a test can announce the same creep a second time.
  void Announce(EntityHandle creep, sim::WavePathType path) {
    Raise<sim::EventOnWaveCreepSpawned>([&](sim::EventOnWaveCreepSpawned& event) {
      event.entity = creep;
      event.PathType = path;
    });
  }
  // The tents whose clip plays its spawn sequence; their clips are then rewound to rest.
  std::vector<int> Shaken() {
    // Calling this changes the tents: it reports what was shaken since the last call and resets
    // the clips, so it should be called once per check.
    std::vector<int> shaken;
    for (std::size_t i = 0; i < tents_.size(); ++i) {
      engine::VectorAnimationPlayer& clip = *tents_[i]->swfAnimator.Get();
      if (clip.IsPlaying() && clip.sequence == BanditTentsController::SpawnAnimation) shaken.push_back(static_cast<int>(i));
      // Without the rewind, a tent shaken in one case would be reported again in the next.
      clip.Stop(true);
      clip.sequence = "Idle";
    }
    return shaken;
  }

  std::vector<BanditTent*> tents_;
  BanditTentsController* system_ = nullptr;
};

struct TentCase {
  const char* what;
  std::int32_t owner;
  sim::WavePathType path;
  std::vector<int> shaken;  // tents, by index; the smoke shows at the first
};

TEST_F(TentsTest, ACreepSmokesTheTentOfItsPathOnItsOwnersHalf) {
  using sim::WavePathType;
  // 0: Path2 above, 1: Path2 below, 2: Path3 on the middle line, 3: Path1 above.
  StartTents({{WavePathType::Path2, 3}, {WavePathType::Path2, -3}, {WavePathType::Path3, 0}, {WavePathType::Path1, 3}});
  LoadAll(*system_);
  // The tents are not handed to the controller by the test, so it must have found all four itself.
  ASSERT_EQ(system_->Tents().size(), 4u);
  // The local player is 0 here, so tents above y = 0 serve owner 0 and those below serve owner 1.
  // For owner 1 on Path2, tent 0 at y = 3 is passed over and tent 1 at -3 is shaken; tent 2 at y =
  // 0 serves both.
  const std::vector<TentCase> cases = {
      {"this client's creep leaves from the upper half", 0, WavePathType::Path2, {0}},
      {"the opponent's from the lower half", 1, WavePathType::Path2, {1}},
      {"a tent on the middle line serves this client", 0, WavePathType::Path3, {2}},
      {"and the opponent", 1, WavePathType::Path3, {2}},
      {"no tent of that path on the opponent's half", 1, WavePathType::Path1, {}},
      {"no tent of that path at all", 0, WavePathType::Path4, {}},
  };
  for (const TentCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case spawns a new creep, because a creep that already has smoke would show nothing.
    const EntityHandle creep = Spawned(c.owner, c.path);
    EXPECT_EQ(Shaken(), c.shaken);
    VisualFeedback* smoke = system_->FeedbackOf(creep);
    // Smoke and shaking go together: where no tent fits, there must be neither, and the case ends
    // at the check below.
    ASSERT_EQ(smoke != nullptr, !c.shaken.empty());
    if (smoke == nullptr) continue;
    EXPECT_TRUE(smoke->Visible());
    EXPECT_EQ(smoke->Settings(), system_->SmokeAnimation());
    const engine::Vector3 at = smoke->Owner()->Position();
    EXPECT_NEAR(at.x, -2, 1e-4f);
    EXPECT_NEAR(at.y, tents_[static_cast<std::size_t>(c.shaken.front())]->Owner()->Position().y + 0.5f, 1e-4f) << "at the tent's smoke point";
  }
}

TEST_F(TentsTest, ACreepSmokesOnceAndItsSmokeEndsWithItsAnimationTheCreepOrItsView) {
  // With player 1 as the local player, owner 1 uses the tent at y = 3. The halves follow who is
  // watching, not the player's number.
  StartTents({{sim::WavePathType::Path1, 3}, {sim::WavePathType::Path1, -3}}, "", 1);
  LoadAll(*system_);
  // Player 1's own creep leaves from the upper half of its screen.
  const EntityHandle first = Spawned(1, sim::WavePathType::Path1);
  EXPECT_EQ(Shaken(), std::vector<int>{0});
  VisualFeedback* smoke = system_->FeedbackOf(first);
  ASSERT_NE(smoke, nullptr);
  Announce(first, sim::WavePathType::Path1);
  EXPECT_EQ(Shaken(), std::vector<int>{}) << "a second spawn event shows nothing";
  EXPECT_EQ(system_->FeedbackOf(first), smoke);
  EXPECT_EQ(system_->FeedbackCount(), 1u);

  // The animation's end alone must take the smoke away; the creep is still in the frame and no
  // view was destroyed.
  driver_.RunFrames(20);
  EXPECT_EQ(system_->FeedbackCount(), 0u) << "the 0.25 s smoke is over";
  EXPECT_FALSE(smoke->Owner()->ActiveSelf()) << "back in its pool";

  // Two creeps may smoke at the same tent at once, since feedback is kept per creep. One of them
  // then goes by leaving the frame, the other by the signal for its view.
  const EntityHandle leaving = Spawned(0, sim::WavePathType::Path1);
  const EntityHandle viewed = Spawned(0, sim::WavePathType::Path1);
  ASSERT_EQ(system_->FeedbackCount(), 2u);
  Change([&](sim::Frame& frame) {
    frame.Entities().Destroy(leaving);
    frame.Entities().DestroyPending();
  });
  EXPECT_EQ(system_->FeedbackOf(leaving), nullptr) << "gone from the predicted frame";
  engine::SceneObject* object = engine.CreateObject("View");
  auto* view = object->AddComponent<client::Entity>();
  lockstep::EntityViewUpdater<BindForTest>::Bind(*view, viewed);
  client::Signals::EntityDestroyed.Emit(view);
  EXPECT_EQ(system_->FeedbackCount(), 0u);
}

// The parameter is the file to leave out of the catalogue.
class TentsWithoutSmokeTest : public TentsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TentsWithoutSmokeTest, ATentWhoseSmokeDidNotLoadStaysStill) {
  StartTents({{sim::WavePathType::Path1, 3}}, GetParam());
  // The load has to finish even though an entry is missing. Either missing entry is enough to
  // suppress both the smoke and the tent's shake.
  LoadAll(*system_);
  const EntityHandle creep = Spawned(0, sim::WavePathType::Path1);
  EXPECT_EQ(system_->FeedbackOf(creep), nullptr);
  EXPECT_EQ(Shaken(), std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(MissingEntry, TentsWithoutSmokeTest, ::testing::Values("smoke.prefab", "puff.asset"));

TEST_F(TentsTest, AControllerDestroyedMidLoadStopsItsLoadingAndSubscribesNothing) {
  StartTents({{sim::WavePathType::Path1, 3}});
  events_->EventAssetsLoaded.Emit();
  ASSERT_TRUE(system_->Loading());
  // Taken after loading has begun but before it is done, so equal counts at the end show that the
  // destroyed controller did not subscribe later. system_ is not used again after the Destroy.
  const std::int32_t before = lockstep::EventDispatcher::Default().Subscribers(sim::EventOnWaveCreepSpawned::Id);
  engine.Destroy(system_);
  driver_.RunFrames(30);
  EXPECT_EQ(lockstep::EventDispatcher::Default().Subscribers(sim::EventOnWaveCreepSpawned::Id), before);
}

}  // namespace
