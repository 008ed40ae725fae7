/*
 * Converts a player record to and from bytes and computes two things from its cards. One field
 * list serves all stream modes; the parts that differ, namely the name, the card lists and the
 * difficulty, branch on Reading(). TryRead adds the deck limits after parsing, which FromByteArray
 * does not apply.
 */
#include "simulation/core/RuntimePlayer.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "platform/lockstep/Log.h"
#include "simulation/core/StreamBytes.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/Constants.h"

namespace sim {
namespace {

constexpr std::size_t MaxCardCount = 255;

template <typename Card>
void SerializeCards(lockstep::BitStream& stream, std::vector<Card>& cards, const char* kind) {
  // The loop below writes every card, but the count keeps only eight bits: 256 cards would
  // announce 0 and still be followed by 256 cards, shifting all later fields.
  if (!stream.Reading() && cards.size() > MaxCardCount) {
    throw lockstep::BitStreamError(
        fmt::format("{0} {1} cards do not fit the one-byte count", cards.size(), kind));
  }
  auto count = static_cast<std::uint8_t>(cards.size());
  stream.Serialize(count);
  // Replaces any cards held before with blank ones, as many as the count just read, for the loop
  // to fill. In the other modes the list stays as it is.
  if (stream.Reading()) cards.assign(count, Card{});
  for (Card& card : cards) {
    stream.Serialize(card.Level);
    stream.Serialize(card.Settings.Id);
  }
}

}  // namespace

void RuntimePlayer::Serialize(lockstep::BitStream& stream) { SerializeUserData(stream); }

void RuntimePlayer::SerializeUserData(lockstep::BitStream& stream) {
  if (stream.Reading()) {
    std::string name;
    stream.SerializeString(name);
    // The limit counts bytes, not characters, so a name with multi-byte UTF-8 characters reaches
    // it sooner.
    if (name.size() > static_cast<std::size_t>(Utf8String24::MaxByteCount)) {
      throw lockstep::FixedStringError(fmt::format("player name of {0} bytes exceeds the {1} bytes of Utf8String24",
                                                   name.size(), Utf8String24::MaxByteCount));
    }
    PlayerName = Utf8String24::FromString(name);
  } else {
    // From the stored bytes: a frame's checksum writes the players and allocates nothing.
    stream.WriteString(std::string_view(reinterpret_cast<const char*>(PlayerName.Bytes),
                                        std::min<std::size_t>(PlayerName.ByteCount, Utf8String24::MaxByteCount)));
  }
  SerializeCards(stream, Powers, "power");
  SerializeCards(stream, Towers, "tower");
  stream.Serialize(Hero.Level);
  stream.Serialize(Hero.Settings.Id);
  stream.Serialize(BoosterLevel);
  stream.Serialize(CurrentArenaIndex);
  // The enum passes through a byte copy, stored back only on reading so that the other modes leave
  // the record unchanged.
  auto difficulty = static_cast<std::uint8_t>(BotDifficulty);
  stream.Serialize(difficulty);
  if (stream.Reading()) BotDifficulty = static_cast<EBotDifficulty>(difficulty);
}

std::vector<std::uint8_t> RuntimePlayer::ToByteArray(const RuntimePlayer& player, std::size_t arrayCapacity) {
  return WriteStreamBytes(player, arrayCapacity, "RuntimePlayer");
}

RuntimePlayer RuntimePlayer::FromByteArray(std::span<const std::uint8_t> data) {
  auto stream = lockstep::BitStream::Reader(data);
  RuntimePlayer player;
  player.Serialize(stream);
  return player;
}

bool RuntimePlayer::TryRead(std::span<const std::uint8_t> data, RuntimePlayer& inOut) {
  RuntimePlayer read;
  if (!ReadWholeStream(data, read, "RuntimePlayer")) return false;
  // The one-byte counts admit up to 255 cards, so parsing alone does not enforce the deck limits.
  if (read.Powers.size() > Constants::PowersMaxAvailable) {
    lockstep::Log::Error("RuntimePlayer refused: {0} power cards, at most {1}", read.Powers.size(),
                         Constants::PowersMaxAvailable);
    return false;
  }
  if (read.Towers.size() > Constants::TowersMaxAvailable) {
    lockstep::Log::Error("RuntimePlayer refused: {0} tower cards, at most {1}", read.Towers.size(),
                         Constants::TowersMaxAvailable);
    return false;
  }
  inOut = std::move(read);
  return true;
}

lockstep::FixedPoint RuntimePlayer::GetAvgCardLevel() const {
  std::int64_t sum = 0;
  std::int64_t count = 0;
  // A level of 0 adds to neither total. Powers at 3 and 0, a tower at 5 and a hero at 4 give 12 /
  // 3 = 4, not 12 / 4 = 3.
  auto add = [&](std::uint8_t level) {
    sum += level;
    count += level != 0 ? 1 : 0;
  };
  for (const auto& card : Powers) add(card.Level);
  for (const auto& card : Towers) add(card.Level);
  add(Hero.Level);
  return count == 0 ? lockstep::FixedPoint::Zero() : lockstep::FixedPoint::FromRatio(sum, count);
}

std::int32_t RuntimePlayer::GetTowerIndex(AssetRefTowerSettings towerSettings) const {
  for (std::size_t i = 0; i < Towers.size(); ++i) {
    if (Towers[i].Settings == towerSettings) return static_cast<std::int32_t>(i);
  }
  return 0;
}

}  // namespace sim
