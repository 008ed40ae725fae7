/*
 * Pins the packed form of a runtime config and the way untrusted-length input is turned down. One
 * filled config and its byte table serve as the two ends: writing must give the table, and reading
 * the table must give the config back. The same Serialize walk is run with a measurer and a
 * writer, so size and content are checked against one field order. The last tests go through
 * TryRead, which reports bad input by returning false and logging instead of throwing.
 */
#include "simulation/core/RuntimeConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"

namespace sim {
namespace {

using lockstep::AssetId;
using lockstep::BitStream;
using lockstep::LogCapture;
using lockstep::LogSeverity;

// The bytes of the six ids all differ, so two swapped ids or a reversed byte order would change
// the packed form.
RuntimeConfig FilledConfig() {
  RuntimeConfig c;
  c.Seed = 0x12345678;
  c.Map = AssetId{0x1122334455667788};
  c.SimulationConfig = AssetId{0x0102030405060708};
  c.GameplaySettings.Id = AssetId{0xA1A2A3A4A5A6A7A8};
  c.PlayVersusBot = true;
  c.BotDifficulty = 5;
  c.BotVsBot = false;
  c.TerrainSettings.Id = AssetId{0xB1B2B3B4B5B6B7B8};
  c.MercenaryPowersDisabled = true;
  c.StagePositiveRandomizerId = AssetId{0xC1C2C3C4C5C6C7C8};
  c.StageNegativeRandomizerId = AssetId{0xD1D2D3D4D5D6D7D8};
  c.InGameEventType = 2;
  c.CreepLevel = 0x9C;
  return c;
}

// FilledConfig packed LSB first: bytes 0-27 hold Seed, Map, SimulationConfig and GameplaySettings
// byte-aligned; from byte 28 on, PlayVersusBot (bit 224), BotDifficulty (225-232), BotVsBot (233),
// TerrainSettings (234-297), MercenaryPowersDisabled (298), the randomizer ids (299-362, 363-426),
// InGameEventType (427-434), CreepLevel (435-442) and 5 zero padding bits.
const std::vector<std::uint8_t> FilledConfigBytes = {
    0x78, 0x56, 0x34, 0x12, 0x88, 0x77, 0x66, 0x55,  //
    0x44, 0x33, 0x22, 0x11, 0x08, 0x07, 0x06, 0x05,  //
    0x04, 0x03, 0x02, 0x01, 0xA8, 0xA7, 0xA6, 0xA5,  //
    0xA4, 0xA3, 0xA2, 0xA1, 0x0B, 0xE0, 0xDE, 0xDA,  //
    0xD6, 0xD2, 0xCE, 0xCA, 0xC6, 0x46, 0x3E, 0x36,  //
    0x2E, 0x26, 0x1E, 0x16, 0x0E, 0xC6, 0xBE, 0xB6,  //
    0xAE, 0xA6, 0x9E, 0x96, 0x8E, 0x16, 0xE0, 0x04,  //
};

TEST(RuntimeConfigTests, StreamFormIs443BitsIn56Bytes) {
  RuntimeConfig config = FilledConfig();
  auto measurer = BitStream::Measurer();
  config.Serialize(measurer);
  EXPECT_EQ(measurer.BitPosition(), 443u);
  // Measuring goes through the same non-const Serialize as writing, so this checks that it leaves
  // the fields alone.
  EXPECT_EQ(config, FilledConfig());

  // The size does not depend on the values: 443 bits round up to 56 bytes for a default config
  // too.
  EXPECT_EQ(RuntimeConfig::ToByteArray(RuntimeConfig{}), std::vector<std::uint8_t>(56, 0));
}

TEST(RuntimeConfigTests, FilledConfigHasPinnedBytesAndReadsBack) {
  EXPECT_EQ(RuntimeConfig::ToByteArray(FilledConfig()), FilledConfigBytes);
  EXPECT_EQ(RuntimeConfig::FromByteArray(FilledConfigBytes), FilledConfig());
}

TEST(RuntimeConfigTests, SerializeWalksTheBaseFieldsThenTheUserData) {
  RuntimeConfig config = FilledConfig();
  auto whole = BitStream::Writer();
  config.Serialize(whole);

  auto split = BitStream::Writer();
  split.Serialize(config.Seed);
  split.Serialize(config.Map);
  split.Serialize(config.SimulationConfig);
  // The user data starts at bit 160, directly after the three base fields, with no marker or
  // padding between; otherwise the two streams would differ.
  config.SerializeUserData(split);
  EXPECT_EQ(split.Bytes(), whole.Bytes());
}

TEST(RuntimeConfigTests, ToByteArrayRefusesACapacityBelow56Bytes) {
  EXPECT_EQ(RuntimeConfig::ToByteArray(FilledConfig(), 56).size(), 56u);
  EXPECT_THROW((void)RuntimeConfig::ToByteArray(FilledConfig(), 55), lockstep::BitStreamError);
}

TEST(RuntimeConfigTests, TryReadAssignsAWellFormedConfigSilently) {
  LogCapture capture;
  RuntimeConfig target;
  // A value unlike the one in the stream, so that the comparison below proves Seed was
  // overwritten.
  target.Seed = -7;
  EXPECT_TRUE(RuntimeConfig::TryRead(FilledConfigBytes, target));
  EXPECT_EQ(target, FilledConfig());
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(RuntimeConfigTests, TryReadRefusesMalformedBytesAndKeepsThePreviousConfig) {
  struct Case {
    const char* why;
    std::vector<std::uint8_t> bytes;
    const char* inMessage;
  };
  // Each cut ends inside a chosen field. For example, 55 bytes hold 440 bits, but CreepLevel runs
  // to bit 442, so the read fails on the very last field.
  auto prefix = [](std::size_t n) {
    return std::vector<std::uint8_t>(FilledConfigBytes.begin(), FilledConfigBytes.begin() + static_cast<long>(n));
  };
  std::vector<std::uint8_t> longer = FilledConfigBytes;
  longer.push_back(0);
  const Case cases[] = {
      {"no bytes", {}, "overrun"},
      {"inside Seed", prefix(3), "overrun"},
      {"inside GameplaySettings", prefix(24), "overrun"},
      {"inside TerrainSettings", prefix(30), "overrun"},
      {"inside CreepLevel, the padding byte missing", prefix(55), "overrun"},
      {"a whole byte after the configuration", longer, "1 bytes after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RuntimeConfig target = FilledConfig();
    // In most of the cuts Seed is read before the failure. With 99 here, a read that wrote
    // straight into the target would show up as a changed Seed.
    target.Seed = 99;
    const RuntimeConfig before = target;
    LogCapture capture;
    EXPECT_FALSE(RuntimeConfig::TryRead(c.bytes, target));
    EXPECT_EQ(target, before);
    // The fatal check guards the indexing of the first line below.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].Severity, LogSeverity::Error);
    EXPECT_EQ(capture.Lines()[0].Text.rfind("RuntimeConfig refused: ", 0), 0u) << capture.Lines()[0].Text;
    EXPECT_NE(capture.Lines()[0].Text.find(c.inMessage), std::string::npos) << capture.Lines()[0].Text;
  }
}

}  // namespace
}  // namespace sim
