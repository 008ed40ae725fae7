/*
 * Times two parts of a match tick apart from the rest: target searches among 400 units, and the
 * movement of 1000 creeps along lanes. The search benchmark runs either FindTargets or a walk that
 * validates and sorts everything, chosen by its argument, over the same units and settings. The
 * movement benchmark builds a MovementWorld with two paths, lets the path system prepare them,
 * adds the creeps and then updates only the movement system. Both warm up first, then count heap
 * allocations per tick, and both report a result that shows whether real work was done.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/MovementSystem.h"
#include "simulation/targeting/PathManagerSystem.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/match/GeneratedRecords.h"

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

// 400 enemy creeps on a 20 x 20 grid of player 1's board, searched by 60 attackers per tick.
// Argument 0: the search; 1, the baseline in the same run: every candidate validated in a walk
// and all of those in range sorted before the cut, as the search did before it kept a candidate
// table and only the best MaxTargetCount.
void TargetSearchOf60SearchersOver400Units(benchmark::State& state) {
  const bool sortEverything = state.range(0) == 1;
  lockstep::AssetDatabase assets;
  // The context has no systems, because the search is called directly and no match is stepped.
  sim::SimulationContext context(sim::RuntimeConfig{}, std::vector<sim::SystemPtr>{}, 60, &assets);
  sim::Frame frame(context);
  auto& entities = frame.Entities();
  for (int i = 0; i < 400; ++i) {
    const EntityHandle entity = entities.Create();
    entities.AddOrGet<sim::Owner>(entity).Player = Player1;
    auto& target = entities.AddOrGet<sim::Target>(entity);
    target.MovementSpace = sim::EMovementSpace::Ground;
    target.OwnerPlayerRef = Player1;
    auto& health = entities.AddOrGet<sim::Health>(entity);
    health.MaxHealth = F(100);
    // Since 37 and 100 share no factor, the healths run through 1 to 100 in a scattered order,
    // each value four times. For i = 3, 111 % 100 = 11 gives a health of 12.
    health.CurrentHealth = F(1 + (i * 37) % 100);
    // X runs from -10 to 9 and Y from -1 to -20. Unit 45, for example, stands at (-5, -3).
    entities.AddOrGet<sim::VeyTransform>(entity).Position = {F(i % 20) - F(10), -F(1 + i / 20), {}};
    auto& unit = entities.AddOrGet<sim::Unit>(entity);
    unit.UnitType = sim::EUnitType::Unit;
    unit.MovementSpace = sim::EMovementSpace::Ground;
  }

  // The searchers belong to player 0 and the units to player 1, so the Enemy alliance lets all 400
  // be candidates and the range of 6 does the narrowing.
  sim::TargetingSettings settings{};
  settings.Alliance = sim::ETargetAlliance::Enemy;
  settings.RangeType = sim::ERangeType::FiniteRange;
  settings.Range = F(6);
  settings.MaxTargetCount = 3;
  settings.Sorting = frame.Heap().AllocateList<sim::TargetSorter>(2);
  sim::TargetSorter closest{};
  // The result is dropped because the call is made for its effect on the sorter, choosing what it
  // compares by. The same holds for the next one.
  closest.ClosestDistance();
  sim::TargetSorter weakest{};
  weakest.LessCurrentHealth();
  frame.Heap().ResolveList(settings.Sorting).Add(closest);
  frame.Heap().ResolveList(settings.Sorting).Add(weakest);

  std::vector<FixedVector2> centers;
  // Ten columns 2 apart and six rows 3 apart spread the searchers over the grid. For i = 37, X is
  // 14 - 10 = 4 and Y is -(1 + 9) = -10.
  for (int i = 0; i < 60; ++i) centers.push_back({F(i % 10 * 2) - F(10), -F(1 + i / 10 * 3)});
  // Each searcher keeps its own lists from tick to tick, so their memory is reused and the steady
  // state can be measured.
  std::vector<sim::TargetSearcher::SearchLists> lists(centers.size());

  // Returns how many targets searcher i ends up with, by either method, so that the two can be
  // compared.
  const auto search = [&](std::size_t i) -> std::size_t {
    if (!sortEverything) {
      return sim::TargetSearcher::FindTargets(frame, centers[i], Player0, settings, EntityHandle::None, false,
                                              nullptr, sim::EAbilityTargetType::Melee, lists[i])
          .size();
    }
    // The baseline borrows the searcher's Result list and Sorter. Clearing the list drops the
    // targets of the last tick but keeps its memory.
    auto& result = lists[i].Result;
    result.clear();
    frame.Entities().ForEach<sim::Target, sim::Health, sim::VeyTransform, sim::Unit>(
        [&](EntityHandle entity, sim::Target&, sim::Health&, sim::VeyTransform&, sim::Unit&) {
          if (sim::TargetSearcher::ValidateTarget(frame, centers[i], Player0, settings, settings.Range, entity,
                                                  EntityHandle::None, false)) {
            result.push_back(entity);
          }
        });
    // The sorter depends on the searcher's position, so it is set for this centre before it sorts.
    lists[i].Sorter.Set(frame, settings.Sorting, centers[i]);
    lists[i].Sorter.Sort(frame, result);
    // The cut has to come after the sort, otherwise it would keep the first units met and not the
    // best ones. Shorter results are left as they are.
    if (result.size() > settings.MaxTargetCount) result.resize(settings.MaxTargetCount);
    return result.size();
  };
  const auto tick = [&] {
    std::size_t found = 0;
    for (std::size_t i = 0; i < centers.size(); ++i) found += search(i);
    return found;
  };
  // The loop neither adds nor moves units, so the count of this first tick is used for the whole
  // run.
  const std::size_t foundPerTick = tick();  // warm-up: the lists reach their working size
  (void)tick();
  const auto before = bench::AllocationCount();
  std::int64_t ticks = 0;
  for (auto _ : state) {
    // Using the count keeps the compiler from dropping the searches.
    benchmark::DoNotOptimize(tick());
    ++ticks;
  }
  state.counters["allocations_per_tick"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(ticks);
  // With at most 3 targets for each of 60 searchers, the baseline cannot report more than 180.
  // Equal numbers for both arguments show that the two methods find equally many targets.
  state.counters["targets_per_tick"] = static_cast<double>(foundPerTick);
}
BENCHMARK(TargetSearchOf60SearchersOver400Units)->ArgName("sort_everything")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Two long authored paths, split into six lanes at start-up, walked by 1000 creeps.
struct MovementWorld {
  // Keeps plain pointers to both systems before handing their ownership to the context, so they
  // can be called one at a time later. The path manager and its list must exist before AddPath,
  // and OnInit must come after both paths, because it works on the paths that it finds.
  MovementWorld() {
    std::vector<sim::SystemPtr> roots;
    auto paths = std::make_unique<sim::PathManagerSystem>();
    pathSystem = paths.get();
    roots.push_back(std::move(paths));
    auto movement = std::make_unique<sim::MovementSystem>();
    movementSystem = movement.get();
    roots.push_back(std::move(movement));
    context = std::make_unique<sim::SimulationContext>(sim::RuntimeConfig{}, std::move(roots), 60, nullptr);
    frame = std::make_unique<sim::Frame>(*context);
    auto& entities = frame->Entities();
    entities.AddOrGet<sim::Gameplay>(entities.Create()).State = sim::EGameplayState::Match;
    const EntityHandle manager = entities.Create();
    entities.AddOrGet<sim::PathManager>(manager).Paths = frame->Heap().AllocateList<EntityHandle>(2);
    AddPath({{F(-4), F(-1)}, {F(-4), F(-400)}, {F(-4), F(-800)}, {F(-4), F(-1200)}});
    AddPath({{F(4), F(-1)}, {F(4), F(-400)}, {F(4), F(-800)}, {F(4), F(-1200)}});
    pathSystem->OnInit(*frame);
  }

  // Creates one entity per point and records at each the distance left to the exit. The finished
  // path is added to the manager's list, so a PathManager must already exist.
  void AddPath(const std::vector<FixedVector2>& points) {
    auto& entities = frame->Entities();
    const EntityHandle path = entities.Create();
    sim::PathInstance instance{};
    instance.PathNodes = frame->Heap().AllocateList<EntityHandle>(static_cast<int>(points.size()));
    instance.DistanceToExit = frame->Heap().AllocateList<FixedPoint>(static_cast<int>(points.size()));
    FixedPoint remaining = F(0);
    // Sums the segments to get the full length. For the first path they are 399, 400 and 400, or
    // 1199 in all.
    for (std::size_t i = points.size(); i-- > 1;) remaining += lockstep::Distance(points[i - 1], points[i]);
    instance.TotalDistance = remaining;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const EntityHandle node = entities.Create();
      auto& transform = entities.AddOrGet<sim::VeyTransform>(node);
      transform.Position = {points[i].X, points[i].Y, F(0)};
      transform.Direction = {F(0), F(-1), F(0)};
      entities.AddOrGet<sim::PathNode>(node);
      frame->Heap().ResolveList(instance.PathNodes).Add(node);
      frame->Heap().ResolveList(instance.DistanceToExit).Add(remaining);
      // Takes off the segment just passed, so the recorded distances are 1199, 800, 400 and 0. The
      // last point has no segment after it and is skipped.
      if (i + 1 < points.size()) remaining -= lockstep::Distance(points[i], points[i + 1]);
    }
    entities.AddOrGet<sim::PathInstance>(path) = instance;
    frame->Heap().ResolveList(sim::PathManager::Instance(*frame)->Paths).Add(path);
  }

  EntityHandle AddCreep(EntityHandle path, PlayerIndex owner, FixedPoint speed) {
    auto& entities = frame->Entities();
    const EntityHandle creep = entities.Create();
    entities.AddOrGet<sim::Unit>(creep);
    entities.AddOrGet<sim::Owner>(creep).Player = owner;
    auto& movement = entities.AddOrGet<sim::Movement>(creep);
    movement.entity = creep;
    movement.Enabled = true;
    movement.Speed = speed;
    auto& followPath = entities.AddOrGet<sim::FollowPath>(creep);
    // Start must come before the transform is placed, since it provides the SourcePosition at
    // which the creep is put.
    followPath.Start(*frame, creep, path, owner);
    entities.AddOrGet<sim::VeyTransform>(creep).Position = {followPath.SourcePosition.X, followPath.SourcePosition.Y,
                                                            {}};
    return creep;
  }

  // These two do not own their systems, which belong to the context, so they are valid only as
  // long as it lives.
  sim::PathManagerSystem* pathSystem = nullptr;
  sim::MovementSystem* movementSystem = nullptr;
  std::unique_ptr<sim::SimulationContext> context;
  std::unique_ptr<sim::Frame> frame;
};

void MovementOf1000FollowersOn6Lanes(benchmark::State& state) {
  MovementWorld world;
  const auto lanes = world.frame->Heap().ResolveList(sim::PathManager::Instance(*world.frame)->Paths);
  const int laneCount = lanes.Count();
  EntityHandle first = EntityHandle::None;
  for (int i = 0; i < 1000; ++i) {
    // Creeps are dealt to the lanes in turn, and speeds run from 1 to 2.5 in steps of a quarter: i
    // = 5 gives 2.25. With an even number of lanes, each lane gets creeps of one player only,
    // because lane and owner alternate together.
    const EntityHandle creep = world.AddCreep(lanes[i % laneCount], i % 2 == 0 ? Player0 : Player1, F(1) + FixedPoint::FromRatio(i % 7, 4));
    if (i == 0) first = creep;
  }
  for (int i = 0; i < 10; ++i) world.movementSystem->Update(*world.frame);  // warm-up
  // The first creep's position is taken after the warm-up, so only movement in the timed loop
  // counts.
  const auto start = world.frame->Entities().Get<sim::VeyTransform>(first).Position;
  const auto before = bench::AllocationCount();
  std::int64_t ticks = 0;
  for (auto _ : state) {
    world.movementSystem->Update(*world.frame);
    ++ticks;
  }
  state.counters["allocations_per_tick"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(ticks);
  // Reports the real number of lanes, so that a run with other than the six in the name can be
  // noticed.
  state.counters["lanes"] = laneCount;
  // Guards against timing creeps that stand still.
  const auto end = world.frame->Entities().Get<sim::VeyTransform>(first).Position;
  // This is the straight-line distance between the two positions, not the length walked along the
  // lane.
  state.counters["first_creep_walked"] =
      lockstep::Distance(FixedVector2{start.X, start.Y}, FixedVector2{end.X, end.Y}).ToDouble();
}
BENCHMARK(MovementOf1000FollowersOn6Lanes)->Unit(benchmark::kMicrosecond);

}  // namespace
