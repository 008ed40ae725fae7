// The match runner. Until the match rules exist it loads the sample content, builds the sample
// stage's board in a frame and steps an empty match, printing what it built and the checksum.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/MatchSimulation.h"
#include "simulation/core/SystemSetup.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/definitions/authoring/ContentLoader.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: battle [--content DIR] [--ticks N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string contentDir = BATTLE_CONTENT_DIR;
  long ticks = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--content" && i + 1 < argc) {
      contentDir = argv[++i];
    } else if (arg == "--ticks" && i + 1 < argc) {
      char* end = nullptr;
      ticks = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || ticks < 0 || ticks > 10'000'000) return Usage();
    } else {
      return Usage();
    }
  }

  const auto content = sim::authoring::LoadContent(contentDir);
  if (!content.Ok()) {
    std::fprintf(stderr, "battle: the content in %s was refused:\n", contentDir.c_str());
    for (const auto& error : content.Errors) std::fprintf(stderr, "  %s\n", error.c_str());
    return 1;
  }
  const auto* map = content.Assets.Get<sim::MapAsset>(sim::authoring::AssetIdOfName("stages/sample/map"));
  if (map == nullptr) {
    std::fprintf(stderr, "battle: the content has no stage \"stages/sample/map\"\n");
    return 1;
  }

  sim::RuntimeConfig config;
  config.Seed = 1;
  config.Map = map->Id;
  sim::SimulationContext context(config, sim::SystemSetup::CreateSystems());
  sim::MatchSimulation game(context);
  auto frame = game.CreateFrame();
  const auto entities = sim::LoadMap(*frame, *map);
  std::vector<lockstep::PlayerTickInput> none(2);
  for (long tick = 0; tick < ticks; ++tick) game.Step(*frame, none, true);

  std::printf("content: %zu assets from %s\n", content.Assets.Count(), contentDir.c_str());
  std::printf("stage:   %s, %zu map entities\n", map->Path.c_str(), entities.size());
  std::printf("match:   %d ticks stepped (no rules yet), checksum %016llx\n", frame->Number(),
              static_cast<unsigned long long>(frame->Checksum()));
  return 0;
}
