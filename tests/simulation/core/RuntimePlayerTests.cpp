/*
 * Checks how a player is packed into bits, read back and refused when malformed, and then two
 * lookups on the deck. Small helpers build cards, players and hand-made streams, and ExpectSame
 * and ExpectError hold the checks that several tests share. Emotes are not part of the stream, so
 * they need their own comparison and are empty after a read. FromByteArray decodes without the
 * deck limits, while TryRead enforces them and touches its target only on success.
 */
#include "simulation/core/RuntimePlayer.h"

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

PowerCardInfo Power(std::uint8_t level, std::uint64_t id) {
  PowerCardInfo card{};
  card.Level = level;
  card.Settings.Id = AssetId{id};
  return card;
}

TowerCardInfo Tower(std::uint8_t level, std::uint64_t id) {
  TowerCardInfo card{};
  card.Level = level;
  card.Settings.Id = AssetId{id};
  return card;
}

EmoteInfo Emote(std::uint64_t id) {
  EmoteInfo emote{};
  emote.Settings.Id = AssetId{id};
  return emote;
}

RuntimePlayer SmallPlayer() {
  RuntimePlayer p;
  p.PlayerName = Utf8String24::FromString("Ab");
  p.CurrentArenaIndex = -3;
  // Set although the stream leaves emotes out, so that reading back can show they are gone.
  p.Emotes = {Emote(0x77)};
  p.Powers = {Power(3, 0x1111111111111111)};
  p.Towers = {Tower(4, 0x2222222222222222)};
  p.Hero.Level = 7;
  p.Hero.Settings.Id = AssetId{0x3333333333333333};
  p.BoosterLevel = 6;
  p.BotDifficulty = EBotDifficulty::KPO;
  return p;
}

// SmallPlayer packed LSB first (313 bits): null bit 0, name count 2 and "Ab" (bits 1-32), power
// count 1, level 3 and id (33-112), tower count 1, level 4 and id (113-192), hero level 7 and id
// (193-264), BoosterLevel 6, CurrentArenaIndex -3, BotDifficulty 5 (265-312), 7 padding bits.
const std::vector<std::uint8_t> SmallPlayerBytes = {
    0x04, 0x00, 0x82, 0xC4, 0x02, 0x06, 0x22, 0x22,  //
    0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x02, 0x08,  //
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,  //
    0x0E, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,  //
    0x66, 0x0C, 0xFA, 0xFF, 0xFF, 0xFF, 0x0B, 0x00,  //
};

std::vector<std::uint64_t> EmoteIds(const RuntimePlayer& p) {
  std::vector<std::uint64_t> ids;
  // The ids keep their order and duplicates, so a reordered emote list counts as different.
  for (const EmoteInfo& e : p.Emotes) ids.push_back(e.Settings.Id.Value);
  return ids;
}

// Every field: the stream form covers all but the emotes.
void ExpectSame(const RuntimePlayer& actual, const RuntimePlayer& expected) {
  EXPECT_EQ(RuntimePlayer::ToByteArray(actual, 4096), RuntimePlayer::ToByteArray(expected, 4096));
  EXPECT_EQ(EmoteIds(actual), EmoteIds(expected));
}

void ExpectError(const LogCapture& capture, const std::string& inMessage) {
  // The fatal check leaves only this helper, so a caller looping over cases goes on to its next
  // one.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Severity, LogSeverity::Error);
  EXPECT_EQ(capture.Lines()[0].Text.rfind("RuntimePlayer refused: ", 0), 0u) << capture.Lines()[0].Text;
  EXPECT_NE(capture.Lines()[0].Text.find(inMessage), std::string::npos) << capture.Lines()[0].Text;
}

// A stream with the given name and power and tower counts (each card level 1, id 9), the rest zero.
std::vector<std::uint8_t> CraftedStream(std::string name, int powers, int towers) {
  // Writing field by field bypasses RuntimePlayer and its name type, which makes it possible to
  // build names and decks that TryRead must refuse.
  auto s = BitStream::Writer();
  s.SerializeString(name);
  for (int count : {powers, towers}) {
    auto byte = static_cast<std::uint8_t>(count);
    s.Serialize(byte);
    for (int i = 0; i < count; ++i) {
      // The type of each local sets how many bits are written: 8 for the level and 64 for the id,
      // or 72 per card.
      std::uint8_t level = 1;
      std::uint64_t id = 9;
      s.Serialize(level);
      s.Serialize(id);
    }
  }
  std::uint8_t zero8 = 0;
  std::uint64_t zero64 = 0;
  std::int32_t zero32 = 0;
  // In stream order these are hero level, hero id, BoosterLevel, CurrentArenaIndex and
  // BotDifficulty.
  s.Serialize(zero8);
  s.Serialize(zero64);
  s.Serialize(zero8);
  s.Serialize(zero32);
  s.Serialize(zero8);
  return s.TakeBytes();
}

TEST(RuntimePlayerTests, SmallPlayerHasPinnedBytes) {
  EXPECT_EQ(RuntimePlayer::ToByteArray(SmallPlayer(), 40), SmallPlayerBytes);
  // 313 bits need 40 bytes, so a capacity of 39 is one byte short and the write throws instead of
  // cutting the player off.
  EXPECT_THROW((void)RuntimePlayer::ToByteArray(SmallPlayer(), 39), lockstep::BitStreamError);
  // Empty name, no cards: 153 zero bits.
  EXPECT_EQ(RuntimePlayer::ToByteArray(RuntimePlayer{}, 64), std::vector<std::uint8_t>(20, 0));
}

TEST(RuntimePlayerTests, ReadingBackKeepsEverythingButTheEmotes) {
  const RuntimePlayer read = RuntimePlayer::FromByteArray(SmallPlayerBytes);
  EXPECT_EQ(read.PlayerName.ToString(), "Ab");
  EXPECT_EQ(read.GetCurrentArenaIndex(), -3);
  EXPECT_TRUE(read.Emotes.empty());
  ASSERT_EQ(read.Powers.size(), 1u);
  EXPECT_EQ(read.Powers[0].Level, 3);
  EXPECT_EQ(read.Powers[0].Settings.Id.Value, 0x1111111111111111u);
  ASSERT_EQ(read.Towers.size(), 1u);
  EXPECT_EQ(read.Towers[0].Level, 4);
  EXPECT_EQ(read.Towers[0].Settings.Id.Value, 0x2222222222222222u);
  EXPECT_EQ(read.Hero.Level, 7);
  EXPECT_EQ(read.Hero.Settings.Id.Value, 0x3333333333333333u);
  EXPECT_EQ(read.BoosterLevel, 6);
  EXPECT_EQ(read.BotDifficulty, EBotDifficulty::KPO);
}

TEST(RuntimePlayerTests, FullDeckAnd22ByteNameRoundTrip) {
  RuntimePlayer p;
  p.PlayerName = Utf8String24::FromString("Zo\xC3\xAB-xxxxxxxxxxxxxxxxx");  // 22 bytes
  // The limit counts bytes, not characters: the third letter takes two bytes, so 21 characters
  // fill 22 bytes.
  ASSERT_EQ(p.PlayerName.ByteCount, 22);
  p.CurrentArenaIndex = 12;
  // Slots with level 0 and id 0 must keep their place in the deck and not be dropped on the way.
  p.Powers = {Power(1, 11), Power(0, 0), Power(9, 13)};
  p.Towers = {Tower(2, 21), Tower(3, 22), Tower(0, 0), Tower(255, 24)};
  p.Hero.Level = 10;
  p.Hero.Settings.Id = AssetId{31};
  p.BoosterLevel = 2;
  p.BotDifficulty = EBotDifficulty::FirstMatches;
  ExpectSame(RuntimePlayer::FromByteArray(RuntimePlayer::ToByteArray(p, 256)), p);
}

TEST(RuntimePlayerTests, BotDifficultyTravelsAsItsLowByte) {
  RuntimePlayer p;
  // Only 8 bits are written, so 0x1FE loses its ninth bit and comes back as 0xFE.
  p.BotDifficulty = static_cast<EBotDifficulty>(0x1FE);
  EXPECT_EQ(RuntimePlayer::FromByteArray(RuntimePlayer::ToByteArray(p, 64)).BotDifficulty,
            static_cast<EBotDifficulty>(0xFE));
}

TEST(RuntimePlayerTests, MeasuringCountsTheBitsAndLeavesThePlayerUntouched) {
  RuntimePlayer p = SmallPlayer();
  auto measurer = BitStream::Measurer();
  p.Serialize(measurer);
  EXPECT_EQ(measurer.BitPosition(), 313u);
  ExpectSame(p, SmallPlayer());
}

TEST(RuntimePlayerTests, WritingMoreCardsThanTheCountByteHoldsThrows) {
  RuntimePlayer p;
  // 256 does not fit the 8-bit count and would wrap to 0. The cards take about 2300 bytes, far
  // below the capacity, so the throw comes from the count.
  p.Towers.assign(256, Tower(1, 1));
  EXPECT_THROW((void)RuntimePlayer::ToByteArray(p, 1 << 16), lockstep::BitStreamError);
  p.Towers.resize(255);
  // 255 towers read back here although TryRead allows at most 4, so code that needs the deck
  // limits has to use TryRead.
  EXPECT_EQ(RuntimePlayer::FromByteArray(RuntimePlayer::ToByteArray(p, 1 << 16)).Towers.size(), 255u);
}

class RuntimePlayerTryReadTests : public ::testing::Test {
 protected:
  // The previous data, emotes included, which a refusal must keep.
  RuntimePlayer Previous() const {
    RuntimePlayer p = SmallPlayer();
    // Name, emotes and tower count all differ from SmallPlayer, so a partial overwrite by a
    // refused read would be noticed.
    p.PlayerName = Utf8String24::FromString("Before");
    p.Emotes = {Emote(1), Emote(2)};
    p.Towers.push_back(Tower(5, 55));
    return p;
  }
  LogCapture capture_;
};

TEST_F(RuntimePlayerTryReadTests, AssignsWellFormedDataSilently) {
  RuntimePlayer target = Previous();
  EXPECT_TRUE(RuntimePlayer::TryRead(SmallPlayerBytes, target));
  RuntimePlayer expected = SmallPlayer();
  // A successful read replaces the whole player, so the two earlier emotes must not survive.
  expected.Emotes.clear();
  ExpectSame(target, expected);

  const std::string longest(22, 'n');
  // Each part sits exactly at its limit: 22 name bytes, 3 powers and 4 towers. The refusal test
  // goes one beyond each.
  EXPECT_TRUE(RuntimePlayer::TryRead(CraftedStream(longest, 3, 4), target));
  EXPECT_EQ(target.PlayerName.ToString(), longest);
  EXPECT_EQ(target.Powers.size(), 3u);
  EXPECT_EQ(target.Towers.size(), 4u);
  EXPECT_TRUE(capture_.Lines().empty());
}

TEST_F(RuntimePlayerTryReadTests, RefusesMalformedDataAndKeepsThePreviousData) {
  struct Case {
    const char* why;
    std::vector<std::uint8_t> bytes;
    const char* inMessage;
  };
  // The cuts follow the bit layout: 39 bytes hold 312 bits, numbered 0 to 311, and BotDifficulty
  // ends at bit 312, so that read fails by a single bit.
  auto prefix = [](std::size_t n) {
    return std::vector<std::uint8_t>(SmallPlayerBytes.begin(), SmallPlayerBytes.begin() + static_cast<long>(n));
  };
  std::vector<std::uint8_t> longer = SmallPlayerBytes;
  longer.push_back(0);
  std::vector<std::uint8_t> countOnly = CraftedStream("", 0, 0);
  countOnly.resize(4);
  // Bit 24 is the top bit of the power count and stays 0. The mask sets the low seven bits of the
  // tower count, and the byte appended next supplies the eighth.
  countOnly[3] |= 0xFE;  // tower count 255 (bits 25-32), no cards behind it
  countOnly.push_back(0x01);
  const Case cases[] = {
      {"no bytes", {}, "overrun"},
      {"inside the name count", prefix(1), "overrun"},
      {"inside the name bytes", prefix(3), "overrun"},
      {"inside the power card", prefix(10), "overrun"},
      {"inside the hero id", prefix(30), "overrun"},
      {"inside BotDifficulty", prefix(39), "overrun"},
      {"a tower count of 255 with no cards", countOnly, "overrun"},
      {"a whole byte after the player", longer, "1 bytes after"},
      {"5 towers", CraftedStream("Ab", 1, 5), "5 tower cards, at most 4"},
      {"4 powers", CraftedStream("Ab", 4, 1), "4 power cards, at most 3"},
      {"a 23-byte name", CraftedStream(std::string(23, 'n'), 0, 0), "name of 23 bytes"},
      {"a 300-byte name", CraftedStream(std::string(300, 'n'), 0, 0), "name of 300 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RuntimePlayer target = Previous();
    // A fresh capture for each case, because ExpectError demands exactly one logged line.
    LogCapture capture;
    EXPECT_FALSE(RuntimePlayer::TryRead(c.bytes, target));
    ExpectSame(target, Previous());
    ExpectError(capture, c.inMessage);
  }
}

// Card levels go in and the expected average comes out as a raw value with 16 fractional bits, so
// 3.5 is 3.5 * 65536 = 229376.
struct AverageCase {
  std::vector<std::uint8_t> towers;
  std::uint8_t hero;
  std::vector<std::uint8_t> powers;
  std::int64_t raw;
};

TEST(RuntimePlayerTests, TheAverageCardLevelCountsOnlyFilledSlots) {
  // Level 0 marks an empty slot, for the hero too. In the fourth case the sum 1 + 1 + 2 is divided
  // by 3, not 4, and 87381.33 is cut to 87381. With no filled slot the result is 0 rather than a
  // division by zero.
  const std::vector<AverageCase> cases = {
      {{3, 4}, 0, {}, 229376},     // 3.5
      {{3, 0, 4}, 0, {}, 229376},  // an empty slot is not counted
      {{1, 2}, 2, {2}, 114688},    // 1.75 over towers, hero and powers
      {{1, 1}, 0, {2}, 87381},     // 4/3 truncated
      {{0, 0}, 0, {}, 0},
  };
  for (const auto& c : cases) {
    RuntimePlayer player;
    for (std::uint8_t level : c.towers) {
      TowerCardInfo card{};
      card.Level = level;
      player.Towers.push_back(card);
    }
    for (std::uint8_t level : c.powers) {
      PowerCardInfo card{};
      card.Level = level;
      player.Powers.push_back(card);
    }
    player.Hero.Level = c.hero;
    EXPECT_EQ(player.GetAvgCardLevel().Raw, c.raw);
  }
}

TEST(RuntimePlayerTests, TheTowerIndexIsTheFirstCardOfTheSettingsElseZero) {
  RuntimePlayer player;
  // The repeated 6 shows that the search stops at the first match, index 1.
  for (std::uint64_t id : {5u, 6u, 6u}) {
    TowerCardInfo card{};
    card.Level = 1;
    card.Settings.Id = AssetId{id};
    player.Towers.push_back(card);
  }
  EXPECT_EQ(player.GetTowerIndex(AssetRefTowerSettings{AssetId{6}}), 1);
  EXPECT_EQ(player.GetTowerIndex(AssetRefTowerSettings{AssetId{5}}), 0);
  // An absent id gives 0 as well, so the result alone does not tell a caller whether the first
  // card matched or none did.
  EXPECT_EQ(player.GetTowerIndex(AssetRefTowerSettings{AssetId{9}}), 0);
}

}  // namespace
}  // namespace sim
