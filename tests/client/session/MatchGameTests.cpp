/*
 * Checks the adapter that runs the battle simulation as a lockstep game: decoding its
 * configuration, creating, saving and restoring frames, and reading commands. A game is made by a
 * factory that takes its content from a process-wide slot, so the tests fill that slot just before
 * the call and empty it right after.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "client/cards/SimulationAssets.h"
#include "client/session/MatchGame.h"
#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Log.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/core/Commands.h"
#include "tests/client/session/StagesFixture.h"

namespace {

using client::MatchGame;
using sim::authoring::AssetIdOfName;

sim::RuntimeConfig Sample() {
  sim::RuntimeConfig config;
  // A negative seed lets the round trip below cover the sign as well.
  config.Seed = -9;
  config.Map = AssetIdOfName("stages/sample/map");
  config.GameplaySettings.Id = AssetIdOfName("settings/gameplay");
  config.PlayVersusBot = true;
  return config;
}

TEST(MatchGameTest, TheRoomsConfigurationBytesDecodeOnlyWhenTheyHoldExactlyOne) {
  const std::vector<std::uint8_t> bytes = sim::RuntimeConfig::ToByteArray(Sample());
  ASSERT_TRUE(MatchGame::DecodeConfig(bytes).has_value());
  EXPECT_EQ(*MatchGame::DecodeConfig(bytes), Sample());
  lockstep::LogCapture log;
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  // One byte too many, eight too few and none at all must each give an empty result rather than a
  // partly filled configuration.
  const std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 8);
  EXPECT_FALSE(MatchGame::DecodeConfig(longer).has_value());
  EXPECT_FALSE(MatchGame::DecodeConfig(shorter).has_value());
  EXPECT_FALSE(MatchGame::DecodeConfig({}).has_value());
}

TEST(MatchGameTest, AGameNeedsItsMapInTheAssetsAndEveryNewFrameHoldsIt) {
  const lockstep::AssetDatabase& assets = stagestest::GameContent();
  sim::RuntimeConfig noMap = Sample();
  noMap.Map = AssetIdOfName("stages/none/map");
  EXPECT_THROW(MatchGame(noMap, 60, assets), std::invalid_argument);
  client::SimulationAssets::Set(nullptr);
  EXPECT_THROW(MatchGame::Factory(60)(Sample()), std::invalid_argument) << "no assets installed";

  client::SimulationAssets::Set(&assets);
  const auto game = MatchGame::Factory(60)(Sample());
  // The slot is emptied before the first frame is made: the game must already hold what it needs
  // from the assets.
  client::SimulationAssets::Set(nullptr);
  const auto frame = game->CreateFrame();
  EXPECT_EQ(game->TickOf(*frame), 0);
  EXPECT_GT(frame->Entities().EntityCount(), 0) << "the map's entities";
  const auto copy = game->CreateFrame();
  // A snapshot of one frame restored into another must give the same checksum.
  game->Restore(*copy, game->Snapshot(*frame));
  EXPECT_EQ(game->FrameChecksum(*copy), game->FrameChecksum(*frame));
}

TEST(MatchGameTest, ACommandIsWrittenAsTheMatchReadsIt) {
  client::SimulationAssets::Set(&stagestest::GameContent());
  const auto game = MatchGame::Factory(60)(Sample());
  client::SimulationAssets::Set(nullptr);
  const std::vector<std::uint8_t> bytes = client::CommandBytes(sim::PlayerReadyCommand{});
  auto stream = lockstep::BitStream::Reader(bytes);
  const auto command = game->Context().Commands().ReadCommand(stream);
  ASSERT_NE(command, nullptr);
  // The pointer's dynamic type is checked, since the reader returns commands through a common
  // base.
  EXPECT_NE(dynamic_cast<const sim::PlayerReadyCommand*>(command.get()), nullptr);
}

}  // namespace
