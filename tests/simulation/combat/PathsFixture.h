#pragma once

// Board paths for the tests of effects, abilities and post-processing that place things on them.

#include <cstdint>
#include <vector>

#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {

class PathsCombatTest : public CombatTest {
 protected:
  using CombatTest::CombatTest;

  // A path manager holding the sub-paths of path 1 given, each a straight line along +x.
  void Paths(const std::vector<std::uint8_t>& subPaths) {
    auto& store = frame_.Entities();
    PathManager& manager = store.AddOrGet<PathManager>(store.Create());
    manager.Paths = frame_.Heap().AllocateList<lockstep::EntityHandle>(4);
    for (const std::uint8_t subPath : subPaths) {
      const lockstep::EntityHandle path = store.Create();
      PathInstance instance{};
      instance.PathNum = 1;
      instance.SubPath = subPath;
      instance.PathNodes = frame_.Heap().AllocateList<lockstep::EntityHandle>(4);
      for (std::int64_t x = 0; x < 4; ++x) {
        const lockstep::EntityHandle node = store.Create();
        store.AddOrGet<VeyTransform>(node).Position = {Fx(x * 5), Fx(-5 - subPath), {}};
        store.AddOrGet<PathNode>(node);
        frame_.Heap().ResolveList(instance.PathNodes).Add(node);
      }
      store.AddOrGet<PathInstance>(path) = instance;
      frame_.Heap().ResolveList(PathManager::Instance(frame_)->Paths).Add(path);
      paths_.push_back(path);
    }
  }

  std::vector<lockstep::EntityHandle> paths_;
};

}  // namespace sim::testing
