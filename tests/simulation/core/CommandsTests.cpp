/*
 * Pins the stream format of player commands: the position of each type in the command factory, the
 * order and width of its fields, and the zero state of a new command. The fixture fills a factory
 * through the game's own setup and writes commands to bytes with it. The round-trip test describes
 * each record as a table of widths and raw values, built without the commands' serializers, and
 * compares the stream with it before reading the same bytes back through the factory. Adding or
 * moving a command, or changing its fields, fails a table here until its row is updated.
 */
#include "simulation/core/Commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"

namespace sim {
namespace {

using lockstep::BitStream;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerCommand;
using Bytes = std::vector<std::uint8_t>;

class GameCommands : public ::testing::Test {
 protected:
  GameCommands() { DeterministicCommandSetup::AddCommandFactoriesUser(factory, RuntimeConfig{}, lockstep::AssetId::None); }

  // Goes through the factory, so the bytes start with the type position. Calling Serialize on a
  // command gives the record without it, and the tests below use both forms.
  Bytes Write(const PlayerCommand& command) const {
    BitStream writer = BitStream::Writer();
    factory.WriteCommand(writer, command);
    return writer.TakeBytes();
  }

  lockstep::CommandFactory factory;
};

// Hides the concrete type behind the base pointer, so that a table row can hold a plain function
// pointer and make as many new commands as it needs.
template <typename T>
std::unique_ptr<PlayerCommand> Make() {
  return std::make_unique<T>();
}

TEST_F(GameCommands, WireOrderIsTheRegistrationTable) {
  struct OrderCase {
    std::int32_t position;
    const char* name;
    std::unique_ptr<PlayerCommand> (*make)();
  };
  // A reordered entry changes the meaning of every later position on the other peer.
  const OrderCase cases[] = {
      {3, "PlayerReadyCommand", &Make<PlayerReadyCommand>},
      {4, "UseCardCommand", &Make<UseCardCommand>},
      {5, "UseMercenaryCardCommand", &Make<UseMercenaryCardCommand>},
      {6, "UseEmoteCommand", &Make<UseEmoteCommand>},
      {7, "BuyTowerCommand", &Make<BuyTowerCommand>},
      {8, "SellTowerCommand", &Make<SellTowerCommand>},
      {9, "UpgradeTowerCommand", &Make<UpgradeTowerCommand>},
      {10, "BuyHolderCommand", &Make<BuyHolderCommand>},
      {11, "UnlockTowerSkillCommand", &Make<UnlockTowerSkillCommand>},
      {12, "DragDraggableCommand", &Make<DragDraggableCommand>},
      {13, "SelectWaveModifierCommand", &Make<SelectWaveModifierCommand>},
      {14, "TapCommand", &Make<TapCommand>},
      {15, "TutorialCommand", &Make<TutorialCommand>},
      {16, "TutorialBotAICommand", &Make<TutorialBotAICommand>},
  };
  // The 14 rows above and the two commands checked next, at 1 and 2, fill the positions 1 to 16
  // without a gap.
  EXPECT_EQ(factory.Count(), 16);
  EXPECT_EQ(factory.PositionOf<lockstep::DebugCommand>(), 1);
  EXPECT_EQ(factory.PositionOf<lockstep::CompoundCommand>(), 2);
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(factory.NameAt(c.position), c.name);
    EXPECT_EQ(factory.PositionOf(*c.make()), c.position);
    // The way back: an object created from a position must report that same position, or a peer
    // would build another type than the one sent.
    const auto created = factory.Create(c.position);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(factory.PositionOf(*created), c.position);
    // The position is the first byte on the wire.
    EXPECT_EQ(Write(*c.make()).front(), c.position);
  }
}

// One field of the stream as a peer reads it: its width and raw bits.
struct WireField {
  unsigned bits;
  std::uint64_t value;
};

// The stream forms of the field kinds, spelled out independently of the records.
std::vector<WireField> U8(std::uint8_t v) { return {{8, v}}; }
// Cast to 32 unsigned bits before widening to 64, since a negative value would otherwise fill the
// upper half as well. So -2 is stored as 0xFFFFFFFE, which is what ReadField returns for it.
std::vector<WireField> I32(std::int32_t v) { return {{32, static_cast<std::uint32_t>(v)}}; }
std::vector<WireField> Bool(bool v) { return {{1, v ? 1u : 0u}}; }
// One 64-bit raw value becomes two fields of 32 bits. Raw -5, for example, gives 0xFFFFFFFB and
// then 0xFFFFFFFF; the unsigned type makes the right shift fill with zeros, so no sign bits get
// into the second value.
std::vector<WireField> Fixed(std::int64_t raw) {
  const auto bits = static_cast<std::uint64_t>(raw);
  return {{32, bits & 0xFFFFFFFFu}, {32, bits >> 32}};  // low half first
}
std::vector<WireField> Vector(std::int64_t xRaw, std::int64_t yRaw) {
  auto fields = Fixed(xRaw);
  for (const WireField& f : Fixed(yRaw)) fields.push_back(f);
  return fields;
}
std::vector<WireField> Handle(std::int32_t index, std::int32_t version) { return {I32(index)[0], I32(version)[0]}; }
// Takes the stored form and not the index: the row of SelectWaveModifierCommand sets FromIndex(1)
// and expects 2.
std::vector<WireField> Player(std::int32_t storedValue) { return I32(storedValue); }
// A single field of 64 bits, unlike a fixed-point number, which travels as two halves.
std::vector<WireField> Asset(std::uint64_t id) { return {{64, id}}; }

// Joins the parts in the order given, which is the order in which the fields are expected on the
// stream.
std::vector<WireField> Layout(std::initializer_list<std::vector<WireField>> parts) {
  std::vector<WireField> fields;
  for (const auto& part : parts) fields.insert(fields.end(), part.begin(), part.end());
  return fields;
}

// Chooses the Serialize overload by width and returns the bits unsigned, ready to compare with a
// WireField. Only 1, 8 and 32 have a case; 64 takes the default, as would any other width, so a
// new width needs a case of its own.
std::uint64_t ReadField(BitStream& reader, unsigned bits) {
  switch (bits) {
    case 1: {
      bool v = false;
      reader.Serialize(v);
      return v ? 1 : 0;
    }
    case 8: {
      std::uint8_t v = 0;
      reader.Serialize(v);
      return v;
    }
    case 32: {
      std::uint32_t v = 0;
      reader.Serialize(v);
      return v;
    }
    default: {
      std::uint64_t v = 0;
      reader.Serialize(v);
      return v;
    }
  }
}

// FixedPoint::One is the raw form of 1, so Raw(-4) - 1 is the smallest step below -4 and -Raw(1) /
// 2 is -0.5.
constexpr std::int64_t Raw(std::int64_t whole) { return whole * FixedPoint::One; }

TEST_F(GameCommands, EveryCommandRoundTripsWithItsExactStreamLayout) {
  struct RoundTripCase {
    const char* name;
    // Distinct values make two swapped fields visible, and non-zero ones a field that was never
    // written.
    std::unique_ptr<PlayerCommand> (*make)();  // every field non-zero and distinct
    std::vector<WireField> layout;             // the record after its type position
  };
  // Several values do not fit a narrower type: 200 would turn negative in a signed byte, 70000
  // would come back as 4464 from 16 bits, and the asset ids use the upper half of their 64 bits.
  const std::vector<RoundTripCase> cases = {
      {"PlayerReadyCommand", [] { return Make<PlayerReadyCommand>(); }, {}},
      {"UseCardCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<UseCardCommand>();
         c->CardIndex = 3;
         c->Position = {FixedPoint::FromRaw(Raw(-4) - 1), FixedPoint::FromRaw(Raw(9) + 5)};
         return c;
       },
       Layout({U8(3), Vector(Raw(-4) - 1, Raw(9) + 5)})},
      {"UseMercenaryCardCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<UseMercenaryCardCommand>();
         c->CardIndex = 200;
         c->Position = {FixedPoint::FromRaw(Raw(11)), FixedPoint::FromRaw(-Raw(1) / 2)};
         return c;
       },
       Layout({U8(200), Vector(Raw(11), -Raw(1) / 2)})},
      {"UseEmoteCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<UseEmoteCommand>();
         c->EmoteIndex = 7;
         return c;
       },
       Layout({U8(7)})},
      {"BuyTowerCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<BuyTowerCommand>();
         c->Holder = EntityHandle{21, 4};
         c->Tower.Id = lockstep::AssetId{0x8877665544332211ull};
         return c;
       },
       Layout({Handle(21, 4), Asset(0x8877665544332211ull)})},
      {"SellTowerCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<SellTowerCommand>();
         c->Tower = EntityHandle{33, 2};
         return c;
       },
       Layout({Handle(33, 2)})},
      {"UpgradeTowerCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<UpgradeTowerCommand>();
         c->Tower = EntityHandle{34, 70000};
         return c;
       },
       Layout({Handle(34, 70000)})},
      {"BuyHolderCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<BuyHolderCommand>();
         c->Holder = EntityHandle{0x12345, 6};
         return c;
       },
       Layout({Handle(0x12345, 6)})},
      {"UnlockTowerSkillCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<UnlockTowerSkillCommand>();
         c->Tower = EntityHandle{8, 1};
         c->UnlockableSkillIndex = -2;
         return c;
       },
       Layout({Handle(8, 1), I32(-2)})},
      {"DragDraggableCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<DragDraggableCommand>();
         c->Entity = EntityHandle{17, 3};
         c->WorldPosition = {FixedPoint::FromRaw(Raw(2) + 3), FixedPoint::FromRaw(Raw(-6))};
         c->Tile = 70000;  // the whole 32 bits travel; the consumer takes the low 16
         return c;
       },
       Layout({Handle(17, 3), Vector(Raw(2) + 3, Raw(-6)), I32(70000)})},
      {"SelectWaveModifierCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<SelectWaveModifierCommand>();
         c->Player = lockstep::PlayerIndex::FromIndex(1);
         c->ModifierId = 2;
         return c;
       },
       Layout({Player(2), U8(2)})},
      {"TapCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<TapCommand>();
         c->Entity = EntityHandle{5, 9};
         c->WorldPosition = {FixedPoint::FromRaw(Raw(1) << 20), FixedPoint::FromRaw(7)};
         return c;
       },
       Layout({Handle(5, 9), Vector(Raw(1) << 20, 7)})},
      {"TutorialCommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<TutorialCommand>();
         c->Type = 4;
         c->Value = FixedPoint::FromRaw(Raw(5) / 2);  // 2.5
         c->Player = -1;                             // every player
         c->Entity = EntityHandle{40, 12};
         c->AssetRef = lockstep::AssetId{0xFEDCBA9876543210ull};
         c->Position = {FixedPoint::FromRaw(Raw(-3)), FixedPoint::FromRaw(Raw(7))};
         return c;
       },
       Layout({I32(4), Fixed(Raw(5) / 2), I32(-1), Handle(40, 12), Asset(0xFEDCBA9876543210ull),
               Vector(Raw(-3), Raw(7))})},
      {"TutorialBotAICommand",
       []() -> std::unique_ptr<PlayerCommand> {
         auto c = std::make_unique<TutorialBotAICommand>();
         c->DisableUnitsAI = true;
         return c;
       },
       Layout({Bool(true)})},
  };
  // The 2 stands for DebugCommand and CompoundCommand, which the factory counts but this table
  // does not list.
  ASSERT_EQ(static_cast<std::int32_t>(cases.size()) + 2, factory.Count()) << "a command has no row";

  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto command = c.make();
    std::size_t layoutBits = 0;
    for (const WireField& field : c.layout) layoutBits += field.bits;

    // Counts the bits of the record alone, without the type position. A field added to a command
    // but not to its row is caught here.
    BitStream measurer = BitStream::Measurer();
    command->Serialize(measurer);
    EXPECT_EQ(measurer.BitPosition(), layoutBits);

    // A peer reading field by field in the table's order and widths sees every value.
    const Bytes bytes = Write(*command);
    BitStream fieldReader = BitStream::Reader(bytes);
    // The position comes first, and reading it also moves the reader to the start of the record.
    EXPECT_EQ(ReadField(fieldReader, 8), static_cast<std::uint64_t>(factory.PositionOf(*command)));
    for (std::size_t i = 0; i < c.layout.size(); ++i) {
      EXPECT_EQ(ReadField(fieldReader, c.layout[i].bits), c.layout[i].value) << "field " << i;
    }
    // The stream is kept in whole bytes, so the end may lie inside one: the bool row uses 8 + 1 =
    // 9 bits of two bytes, and the unused rest must not count as more data.
    EXPECT_TRUE(fieldReader.AtEnd());

    // Read back through the factory, it is the same type and writes the same bits again.
    lockstep::LogCapture capture;
    BitStream reader = BitStream::Reader(bytes);
    const auto read = factory.ReadCommand(reader);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(capture.Lines().empty());
    // The 8 is the type position. For UseCardCommand the record has 8 + 4 * 32 = 136 bits, so the
    // reader stops at 144.
    EXPECT_EQ(reader.BitPosition(), 8 + layoutBits);
    EXPECT_EQ(factory.PositionOf(*read), factory.PositionOf(*command));
    EXPECT_EQ(Write(*read), bytes);
    // The clone is written through the factory too, so it must keep both the type and the value of
    // every field.
    EXPECT_EQ(Write(*read->Clone()), bytes);

    // The same bytes less the last are refused.
    BitStream cutReader = BitStream::Reader(std::span(bytes).first(bytes.size() - 1));
    // Even the shortest records notice the cut: PlayerReadyCommand is left with no bytes at all,
    // and TutorialBotAICommand with its position but without the byte that holds its bool.
    EXPECT_EQ(factory.ReadCommand(cutReader), nullptr);
    // The capture was still empty after the good read, so this one line belongs to the refusal.
    EXPECT_EQ(capture.Lines().size(), 1u);
  }
}

// Constructed over storage of set bits, so a field the constructor leaves alone writes set bits.
template <typename T>
Bytes RecordOfANewCommand() {
  // Raw storage needs the alignment of T stated, since an array of unsigned char does not promise
  // it.
  alignas(T) unsigned char storage[sizeof(T)];
  std::memset(storage, 0xFF, sizeof storage);
  // Without parentheses this is default initialization. Writing T() could zero the storage first
  // for a type without a constructor of its own, which would hide a field that has no initializer.
  T* command = new (storage) T;
  BitStream writer = BitStream::Writer();
  // Serialized directly and not through a factory, because the type position in front would not be
  // zero.
  command->Serialize(writer);
  // An object made by placement new is not destroyed with its storage, so the destructor is called
  // by hand.
  command->~T();
  return writer.TakeBytes();
}

// Needs no factory and therefore no fixture; each row is an instance of the template above for one
// command type.
TEST(GameCommandRecords, ANewCommandHasEveryFieldZero) {
  struct ZeroCase {
    const char* name;
    Bytes (*record)();
  };
  const ZeroCase cases[] = {
      {"PlayerReadyCommand", &RecordOfANewCommand<PlayerReadyCommand>},
      {"UseCardCommand", &RecordOfANewCommand<UseCardCommand>},
      {"UseMercenaryCardCommand", &RecordOfANewCommand<UseMercenaryCardCommand>},
      {"UseEmoteCommand", &RecordOfANewCommand<UseEmoteCommand>},
      {"BuyTowerCommand", &RecordOfANewCommand<BuyTowerCommand>},
      {"SellTowerCommand", &RecordOfANewCommand<SellTowerCommand>},
      {"UpgradeTowerCommand", &RecordOfANewCommand<UpgradeTowerCommand>},
      {"BuyHolderCommand", &RecordOfANewCommand<BuyHolderCommand>},
      {"UnlockTowerSkillCommand", &RecordOfANewCommand<UnlockTowerSkillCommand>},
      {"DragDraggableCommand", &RecordOfANewCommand<DragDraggableCommand>},
      {"SelectWaveModifierCommand", &RecordOfANewCommand<SelectWaveModifierCommand>},
      {"TapCommand", &RecordOfANewCommand<TapCommand>},
      {"TutorialCommand", &RecordOfANewCommand<TutorialCommand>},
      {"TutorialBotAICommand", &RecordOfANewCommand<TutorialBotAICommand>},
  };
  for (const ZeroCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A field left unset would show as set bits. The record of PlayerReadyCommand has no fields,
    // so for that row the loop may have nothing to compare.
    for (std::uint8_t byte : c.record()) EXPECT_EQ(byte, 0);
  }
}

}  // namespace
}  // namespace sim
