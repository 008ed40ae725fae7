// The sample match in which both players build the special towers: returning, ray, storing,
// cluster, polymorph and teleport; player 0 hexes player 1's garrison into a sheep pen and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "simulation/core/Extensions.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/match/GeneratedAssets.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/units/EntityExtensions.h"
#include "tests/tools/battle/SampleMatch.h"
#include "tools/battle/MatchRunner.h"
#include "tools/battle/PlayerData.h"

namespace battle {
namespace {

using testing::Content;
using testing::Sample;

std::string ReadFile(const std::string& name) {
  // The scripts lie beside the content folder's own parent, so the path climbs one level from
  // BATTLE_CONTENT_DIR. A file that cannot be opened gives an empty string here, not an error.
  const std::filesystem::path path = std::filesystem::path(BATTLE_CONTENT_DIR).parent_path() / "tools/battle/scripts" / name;
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Parses the players' data and the command script against the same content and joins them into one
// set of inputs. The checks are EXPECT, not ASSERT, because ASSERT returns without a value and
// this function has to return one. Errors.front() is evaluated only when a check fails, so an
// empty error list is not touched after a good parse.
MatchInputs SpecialInputs() {
  auto players = ParsePlayerData(ReadFile("sample-attack-players.json"), "sample-attack-players.json", Content());
  EXPECT_TRUE(players.Ok()) << players.Errors.front();
  auto script = ParseScript(ReadFile("sample-attacks.json"), "sample-attacks.json", Content());
  EXPECT_TRUE(script.Ok()) << script.Errors.front();
  return MatchInputs(script.Parsed, players.Players);
}


// The bytes of every unit and tower settings object, in id order: scalars as they stand, lists by
// their storage, which nothing may move.
std::vector<std::vector<unsigned char>> SettingsBytes() {
  std::vector<std::vector<unsigned char>> bytes;
  const auto add = [&](const void* object, std::size_t size) {
    const auto* begin = static_cast<const unsigned char*>(object);
    // Copies the bytes, so a later write to the object cannot change a snapshot already taken.
    // Pointers inside the object are compared as addresses, so two snapshots are comparable only
    // within one process and over the same loaded content.
    bytes.emplace_back(begin, begin + size);
  };
  Content().ForEach([&](const lockstep::Asset& asset) {
    if (const auto* unit = dynamic_cast<const sim::UnitSettings*>(&asset)) add(unit, sizeof *unit);
    if (const auto* tower = dynamic_cast<const sim::TowerSettings*>(&asset)) add(tower, sizeof *tower);
  });
  return bytes;
}

// What the special towers did during the match, watched tick by tick.
struct Seen {
  // The flags that Watch sets are latches: each starts false and stays true once its sign was seen
  // on one tick, since the sign itself may be gone by the end of the match.
  bool Returned = false;
  bool Rays = false;
  bool Stored = false;
  bool Seeking = false;
  bool Ricochet = false;
  bool Cluster = false;
  bool Sheep = false;
  bool SheepCarriesReward = false;
  bool Teleported = false;
  // The tower swaps announced, in order, and what their barracks' soldiers were like after each.
  std::vector<sim::EventOnChangeTower> Changes;
  bool SoldiersStunnedWhileSwapped = false;
  // Unlike the latched flags, this one is written anew on each tick after the second swap, so the
  // last watched tick decides it.
  bool SoldiersReleasedAfter = false;
  bool PenWasASheepPen = false;
};

// Gives the living soldiers of a barrack. The list is empty for a tower without a TowerBarrack
// component or with a soldier list that does not resolve, so callers must not read "empty" as "all
// stunned" or "all free".
std::vector<lockstep::EntityHandle> SoldiersOf(sim::Frame& frame, lockstep::EntityHandle tower) {
  std::vector<lockstep::EntityHandle> soldiers;
  const auto* barrack = frame.Entities().TryGet<sim::TowerBarrack>(tower);
  lockstep::FrameList<lockstep::EntityHandle> list;
  if (barrack == nullptr || !frame.Heap().TryResolve(barrack->Soldiers, list)) return soldiers;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    // A handle in the list may outlive its entity, so existence is tested before the entity is
    // asked whether it lives.
    if (frame.Entities().Exists(list[i]) && sim::EntityExtensions::IsAlive(list[i], frame)) soldiers.push_back(list[i]);
  }
  return soldiers;
}

// A swap's soldiers: stunned while the pen stands in for their tower, free once it is back.
void WatchSwaps(sim::Frame& frame, Seen& seen) {
  if (seen.Changes.empty()) return;
  const auto stunned = [&](lockstep::EntityHandle tower) {
    const auto soldiers = SoldiersOf(frame, tower);
    // all_of is true for an empty range; without the first test, a barrack with no living soldiers
    // would count as stunned.
    return !soldiers.empty() && std::all_of(soldiers.begin(), soldiers.end(), [&](lockstep::EntityHandle soldier) {
      return sim::Unit::IsStunned(frame, soldier);
    });
  };
  if (seen.Changes.size() == 1) {
    // The soldiers are looked up through the old tower, whose barrack still lists them while the
    // pen stands.
    seen.SoldiersStunnedWhileSwapped = seen.SoldiersStunnedWhileSwapped || stunned(seen.Changes[0].OldTower);
    const lockstep::AssetId pen = sim::authoring::AssetIdOfName("towers/sheep-pen");
    if (const auto* tower = frame.Entities().TryGet<sim::Tower>(seen.Changes[0].NewTower)) {
      seen.PenWasASheepPen = seen.PenWasASheepPen || tower->TowerSettings.Id == pen;
    }
  } else if (seen.Changes.size() == 2) {
    // The second swap's new tower is the garrison again, so its soldiers are the ones to look at.
    const auto soldiers = SoldiersOf(frame, seen.Changes[1].NewTower);
    seen.SoldiersReleasedAfter = !soldiers.empty() && std::none_of(soldiers.begin(), soldiers.end(), [&](lockstep::EntityHandle soldier) {
      return sim::Unit::IsStunned(frame, soldier);
    });
  }
}

void Watch(sim::Frame& frame, Seen& seen) {
  const lockstep::AssetId sheep = sim::authoring::AssetIdOfName("units/sheep");
  auto& store = frame.Entities();
  store.ForEach<sim::Unit>([&](lockstep::EntityHandle, sim::Unit& unit) {
    if (unit.Settings.Id == sheep) {
      seen.Sheep = true;
      seen.SheepCarriesReward = seen.SheepCarriesReward || unit.GoldReward > 0;
    }
    seen.Teleported = seen.Teleported || unit.TeleportCount > 0;
    lockstep::FrameList<sim::UnitBehavior> behaviours;
    // This return leaves only the current unit's callback, so the checks that need no behaviour
    // list have to stand above it.
    if (!frame.Heap().TryResolve(unit.Behaviors, behaviours)) return;
    for (std::int32_t i = 0; i < behaviours.Count(); ++i) {
      const sim::UnitBehavior behaviour = behaviours.Get(i);
      if (const auto* returning = behaviour.TryProjectileWithReturn()) {
        seen.Returned = seen.Returned || returning->RunState == sim::ProjectileWithReturnState::HasReturned;
      }
      lockstep::FrameList<sim::Ray> rays;
      // The null test comes first because the ray list is reached through the pointer.
      if (const auto* ray = behaviour.TryRayFollow(); ray != nullptr && frame.Heap().TryResolve(ray->RayList, rays)) {
        seen.Rays = seen.Rays || rays.Count() > 0;
      }
      if (const auto* stored = behaviour.TryStoreProjectiles()) seen.Stored = seen.Stored || stored->CurrentProjectileCount > 0;
    }
  });
  store.ForEach<sim::Projectile>([&](lockstep::EntityHandle, sim::Projectile& projectile) {
    seen.Seeking = seen.Seeking || projectile.Behaviour.TrySeekTarget() != nullptr;
    if (const auto* ricochet = projectile.Behaviour.TryRicochet()) {
      // True once Count is at least two below OriginalCount: with an original of 3, a Count of 2
      // gives 3 < 3 and does not pass, while 1 gives 2 < 3 and does.
      seen.Ricochet = seen.Ricochet || ricochet->Count + 1 < ricochet->OriginalCount;
    }
    if (const auto* cluster = projectile.Behaviour.TryCluster()) seen.Cluster = seen.Cluster || cluster->HasReachedClusterEvent;
  });
}

// Every special attack, projectile kind and transform acts in the scripted match, and the match
// leaves the shared settings assets exactly as it found them (a polymorph once wrote a unit's
// reward into them).
TEST(SpecialMatch, EverySpecialKindActsAndNoAssetIsWritten) {
  const StageSetup setup = Sample();
  const MatchInputs inputs = SpecialInputs();
  // Taken before the context and the first step, so that a write during either shows up in the
  // comparison at the end.
  const std::vector<std::vector<unsigned char>> before = SettingsBytes();
  sim::SimulationContext context(setup.Config, sim::SystemSetup::CreateSystems(), 60, &Content());
  RunnerGame game(context, *setup.Map);
  auto frame = game.CreateFrame();
  Seen seen;
  // Runs to a fixed tick, not to the match's end; a frame standing at 41 is stepped with the
  // inputs of tick 42.
  while (frame->Number() < 6000) {
    const std::int32_t next = frame->Number() + 1;
    game.Step(*frame, inputs.TickInputs(next), true);
    context.Events().Dispatch(next, [&seen](std::int32_t kind, const lockstep::SimulationEvent& event) {
      // The kind is checked before the cast, which has no check of its own. The event is copied,
      // so Changes does not depend on its lifetime after the dispatch.
      if (kind == sim::EventOnChangeTower::Id) seen.Changes.push_back(static_cast<const sim::EventOnChangeTower&>(event));
    });
    Watch(*frame, seen);
    // Must follow the dispatch: WatchSwaps picks its phase by the number of changes, and a swap
    // raised in this step has to be counted first.
    WatchSwaps(*frame, seen);
  }
  EXPECT_TRUE(seen.Returned) << "a boomerang came back";
  EXPECT_TRUE(seen.Rays) << "a beam held a ray";
  EXPECT_TRUE(seen.Stored) << "an orb tower stored a ball";
  EXPECT_TRUE(seen.Seeking) << "a seeking projectile flew";
  EXPECT_TRUE(seen.Ricochet) << "an orb ball bounced";
  EXPECT_TRUE(seen.Cluster) << "a mortar shell split";
  EXPECT_TRUE(seen.Sheep) << "a creep was turned into a sheep";
  EXPECT_TRUE(seen.SheepCarriesReward) << "the sheep carries the creep's reward";
  EXPECT_TRUE(seen.Teleported) << "a creep was sent back along its path";
  // An ASSERT, because the lines below index both changes.
  ASSERT_EQ(seen.Changes.size(), 2u) << "the hex swapped a garrison for a pen and back";
  // The swaps must mirror each other: if the first goes from garrison G to pen P, the second has
  // to go from P to the same entity G, not to a newly built tower.
  EXPECT_EQ(seen.Changes[1].OldTower, seen.Changes[0].NewTower);
  EXPECT_EQ(seen.Changes[1].NewTower, seen.Changes[0].OldTower);
  EXPECT_TRUE(seen.PenWasASheepPen);
  EXPECT_TRUE(seen.SoldiersStunnedWhileSwapped) << "the garrison's footmen were stunned while it was a pen";
  EXPECT_TRUE(seen.SoldiersReleasedAfter) << "and free once it was back";
  // Compared inside EXPECT_TRUE, so a failure prints this message and not the byte lists.
  EXPECT_TRUE(SettingsBytes() == before) << "a settings asset changed during the match";
}

}  // namespace
}  // namespace battle
