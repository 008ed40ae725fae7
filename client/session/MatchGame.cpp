/*
 * Adapts the match simulation to what the session runner plays. Factory makes a game from a
 * configuration, the constructor sets up context, simulation and map, and CreateFrame hands out
 * frames with that map loaded. DecodeConfig and PlayerDataBytes translate between the session's
 * bytes and the simulation's types.
 */
#include "client/session/MatchGame.h"

#include <stdexcept>
#include <string>

#include "client/cards/SimulationAssets.h"
#include "simulation/core/Commands.h"
#include "simulation/match/SystemSetup.h"

namespace client {
namespace {

// Room for the most cards a player's data can carry.
constexpr std::size_t PlayerDataCapacity = 4096;

const sim::MapAsset& MapOf(const sim::RuntimeConfig& config, const lockstep::AssetDatabase& assets) {
  const auto* map = assets.Get<sim::MapAsset>(config.Map);
  if (map == nullptr) throw std::invalid_argument("the match configuration names no map asset (" + std::to_string(config.Map.Value) + ")");
  return *map;
}

}  // namespace

// Members initialise in declaration order and simulation_ is built on context_, so context_ must
// stay declared before it. MapOf throws rather than return null, which lets CreateFrame
// dereference map_ unchecked.
MatchGame::MatchGame(const Config& config, std::int32_t updateRate, const lockstep::AssetDatabase& assets,
                     lockstep::EventDispatcher& events)
    : context_(config, sim::SystemSetup::CreateSystems(), updateRate, &assets),
      simulation_(context_),
      map_(&MapOf(config, assets)),
      events_(&events) {}

std::function<std::unique_ptr<MatchGame>(const MatchGame::Config&)> MatchGame::Factory(std::int32_t updateRate) {
  return [updateRate](const Config& config) {
    // Looked up when a game is made, not when the factory is, so a factory may exist before the
    // assets are installed.
    const lockstep::AssetDatabase* assets = SimulationAssets::Get();
    if (assets == nullptr) throw std::invalid_argument("no simulation assets are installed");
    return std::make_unique<MatchGame>(config, updateRate, *assets);
  };
}

std::unique_ptr<MatchGame::Frame> MatchGame::CreateFrame() const {
  auto frame = simulation_.CreateFrame();
  sim::LoadMap(*frame, *map_);
  return frame;
}

std::optional<MatchGame::Config> MatchGame::DecodeConfig(std::span<const std::uint8_t> bytes) {
  Config config;
  if (!sim::RuntimeConfig::TryRead(bytes, config)) return std::nullopt;
  return config;
}

std::vector<std::uint8_t> PlayerDataBytes(const sim::RuntimePlayer& player) {
  return sim::RuntimePlayer::ToByteArray(player, PlayerDataCapacity);
}

}  // namespace client
