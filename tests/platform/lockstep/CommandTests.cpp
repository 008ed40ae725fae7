/*
 * Checks how a CommandFactory turns commands into bits and back: an 8-bit type position, then the
 * fields the command serialises itself. The fixture registers two small commands behind the
 * framework's own entries, and its helpers write, measure and read through that one factory.
 * Malformed input is built either by cutting good bytes or by writing fields straight to a
 * BitStream. A refused read gives a null command and a single error line, whose start the tests
 * compare. Compound commands recurse through the same factory, so their tests also cover the cap,
 * nesting and errors inside a child.
 */
#include "platform/lockstep/Command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"

namespace lockstep {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 33 bits: a record that ends inside a byte.
struct PingCommand final : PlayerCommandOf<PingCommand> {
  std::int32_t Sequence = 0;
  // With the 8-bit position in front, this is bit 40 of the record and sits alone in its sixth
  // byte. The truncation test relies on that.
  bool Urgent = false;
  void Serialize(BitStream& stream) override {
    stream.Serialize(Sequence);
    stream.Serialize(Urgent);
  }
};

// 128 bits.
struct MoveCommand final : PlayerCommandOf<MoveCommand> {
  EntityHandle Unit;
  FixedPoint Speed;
  void Serialize(BitStream& stream) override {
    stream.Serialize(Unit);
    stream.Serialize(Speed);
  }
};

// Left out of the fixture's factory on purpose: looking up its position must give NoPosition, and
// writing it must stop a debug build.
struct UnregisteredCommand final : PlayerCommandOf<UnregisteredCommand> {
  void Serialize(BitStream&) override {}
};

// Positions 1 and 2 belong to DebugCommand and CompoundCommand, so the fixture's own commands
// start at 3. They are spelt out instead of asked from the factory, so that a shift in numbering,
// which changes the wire form, is noticed.
constexpr std::uint8_t PingPosition = 3;
constexpr std::uint8_t MovePosition = 4;

PingCommand Ping(std::int32_t sequence, bool urgent) {
  PingCommand command;
  command.Sequence = sequence;
  command.Urgent = urgent;
  return command;
}

MoveCommand Move(std::int32_t index, std::int32_t version, std::int64_t speedRaw) {
  MoveCommand command;
  command.Unit = EntityHandle{index, version};
  command.Speed = FixedPoint::FromRaw(speedRaw);
  return command;
}

// Outcome of one read. A null Command means it was refused and Lines then holds the reason;
// BitsRead is where the reader stopped in either case.
struct ReadResult {
  std::unique_ptr<PlayerCommand> Command;
  std::vector<LogLine> Lines;
  std::size_t BitsRead;
};

// gtest builds a new fixture for each test, so the factory starts with the same four entries and a
// test cannot disturb another's positions.
class CommandWire : public ::testing::Test {
 protected:
  CommandWire() {
    // The order of these two calls decides the positions; swapping them breaks PingPosition and
    // MovePosition.
    factory.Add<PingCommand>("PingCommand");
    factory.Add<MoveCommand>("MoveCommand");
  }

  // Writes the commands back to back with no alignment between them, so after a 41-bit ping the
  // next one starts inside a byte. The pointers are borrowed for the call, and only the end of the
  // whole stream is padded.
  Bytes Write(const std::vector<const PlayerCommand*>& commands) const {
    BitStream writer = BitStream::Writer();
    for (const PlayerCommand* command : commands) factory.WriteCommand(writer, *command);
    return writer.TakeBytes();
  }

  // Goes through the same WriteCommand as real writing, so the result includes the 8-bit position
  // and cannot drift from the written size.
  std::size_t MeasureBits(const PlayerCommand& command) const {
    BitStream measurer = BitStream::Measurer();
    factory.WriteCommand(measurer, command);
    return measurer.BitPosition();
  }

  ReadResult Read(const Bytes& bytes) const {
    // Must exist before the read, or the line logged by a refusal would be missed. The lines go
    // into the result while the capture is still alive.
    LogCapture capture;
    BitStream reader = BitStream::Reader(bytes);
    auto command = factory.ReadCommand(reader);
    return {std::move(command), capture.Lines(), reader.BitPosition()};
  }

  // Compares just the start of the line, so a message may go on with details. The ASSERT protects
  // the indexing below it, and it leaves this helper alone: the caller's loop carries on with its
  // next case.
  void ExpectRefused(const Bytes& bytes, const std::string& expectedLineStart) const {
    const ReadResult result = Read(bytes);
    EXPECT_EQ(result.Command, nullptr);
    ASSERT_EQ(result.Lines.size(), 1u);
    EXPECT_EQ(result.Lines[0].Severity, LogSeverity::Error);
    EXPECT_EQ(result.Lines[0].Text.substr(0, expectedLineStart.size()), expectedLineStart) << result.Lines[0].Text;
  }

  CommandFactory factory;
};

TEST_F(CommandWire, PositionsFollowRegistrationOrderAfterTheFrameworkEntries) {
  EXPECT_EQ(factory.Count(), 4);
  EXPECT_EQ(factory.PositionOf<DebugCommand>(), 1);
  EXPECT_EQ(factory.PositionOf<CompoundCommand>(), 2);
  EXPECT_EQ(factory.PositionOf<PingCommand>(), PingPosition);
  EXPECT_EQ(factory.PositionOf<MoveCommand>(), MovePosition);
  EXPECT_EQ(factory.PositionOf(UnregisteredCommand{}), CommandFactory::NoPosition);
  EXPECT_STREQ(factory.NameAt(1), "DebugCommand");
  EXPECT_STREQ(factory.NameAt(2), "CompoundCommand");
  EXPECT_STREQ(factory.NameAt(PingPosition), "PingCommand");

  // Both ends of the range give null: the reserved NoPosition and the first number past the last
  // entry.
  EXPECT_EQ(factory.Create(CommandFactory::NoPosition), nullptr);
  EXPECT_EQ(factory.Create(factory.Count() + 1), nullptr);
  auto created = factory.Create(PingPosition);
  ASSERT_NE(dynamic_cast<PingCommand*>(created.get()), nullptr);
  EXPECT_EQ(static_cast<PingCommand&>(*created).Sequence, 0);
}

TEST_F(CommandWire, CommandsRoundTripInSequenceWithTheirExactBitCounts) {
  const PingCommand first = Ping(-7, true);
  // The raw speed is negative with all low 32 bits set and a different pattern above them, so a
  // dropped sign or swapped halves would not come back equal.
  const MoveCommand move = Move(12, 3, -(std::int64_t{5} << 40) - 1);
  const DebugCommand debug;
  const PingCommand last = Ping(0x7ABCDEF0, false);
  const Bytes bytes = Write({&first, &move, &debug, &last});

  // The position is the first byte of a command on the wire.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], PingPosition);
  EXPECT_EQ(MeasureBits(first), 8u + 33u);
  EXPECT_EQ(MeasureBits(move), 8u + 128u);
  EXPECT_EQ(MeasureBits(debug), 8u);
  // The four records take 226 bits. Adding 7 before the division rounds up to 29 bytes, which
  // leaves six bits of padding at the very end.
  EXPECT_EQ(bytes.size(), (41u + 136u + 8u + 41u + 7u) / 8u);

  LogCapture capture;
  BitStream reader = BitStream::Reader(bytes);
  auto readFirst = factory.ReadCommand(reader);
  auto readMove = factory.ReadCommand(reader);
  auto readDebug = factory.ReadCommand(reader);
  auto readLast = factory.ReadCommand(reader);
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(reader.BitPosition(), 41u + 136u + 8u + 41u);

  auto* ping = dynamic_cast<PingCommand*>(readFirst.get());
  ASSERT_NE(ping, nullptr);
  EXPECT_EQ(ping->Sequence, -7);
  EXPECT_TRUE(ping->Urgent);
  auto* moved = dynamic_cast<MoveCommand*>(readMove.get());
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->Unit, (EntityHandle{12, 3}));
  EXPECT_EQ(moved->Speed, move.Speed);
  EXPECT_NE(dynamic_cast<DebugCommand*>(readDebug.get()), nullptr);
  auto* lastPing = dynamic_cast<PingCommand*>(readLast.get());
  ASSERT_NE(lastPing, nullptr);
  EXPECT_EQ(lastPing->Sequence, 0x7ABCDEF0);
  EXPECT_FALSE(lastPing->Urgent);
}

TEST_F(CommandWire, UnknownTypePositionsAreRefused) {
  struct UnknownCase {
    const char* why;
    std::uint8_t position;
  };
  // 5 is unknown because the factory holds four entries. Registering another command in the
  // fixture would turn that case into a valid position.
  const UnknownCase cases[] = {
      {"0 is never a position: a reader counting from 0 would take it for the debug command", 0},
      {"one past the last entry: an off-by-one bound would index past the list", 5},
      {"the highest 8-bit value", 255},
  };
  for (const UnknownCase& c : cases) {
    SCOPED_TRACE(c.why);
    // Plenty of bits follow, so only the position can be the reason.
    Bytes bytes(32, 0xFF);
    bytes[0] = c.position;
    ExpectRefused(bytes, "Refused command: unknown command type position " + std::to_string(c.position));
  }
}

TEST_F(CommandWire, EveryTruncationOfARecordIsRefused) {
  const PingCommand ping = Ping(99, true);
  const MoveCommand move = Move(1, 2, 3);
  const std::vector<std::pair<const PlayerCommand*, std::string>> commands = {{&ping, "PingCommand"},
                                                                              {&move, "MoveCommand"}};
  for (const auto& [command, name] : commands) {
    // A ping takes 41 bits and so six bytes, a move 136 bits and exactly 17. The loop tries each
    // shorter length, down to no bytes at all.
    const Bytes whole = Write({command});
    // The last byte of a ping holds only its bool: cutting it leaves the record one bit short.
    for (std::size_t kept = 0; kept < whole.size(); ++kept) {
      SCOPED_TRACE(name + " cut to " + std::to_string(kept) + " bytes");
      const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(kept));
      // With nothing kept, the position itself cannot be read and no type is known yet. From one
      // byte on, the type is known and the message names the command.
      ExpectRefused(cut, kept == 0 ? "Refused command: bit stream overrun"
                                   : "Refused command: " + name + ": bit stream overrun");
    }
  }
}

// A record whose read leaves a field alone when a flag says it is absent.
struct AimCommand final : PlayerCommandOf<AimCommand> {
  bool HasTarget = false;
  EntityHandle Target;
  void Serialize(BitStream& stream) override {
    // The flag has to come first, because a reader decides by it whether a target follows. When it
    // is false the target is not touched, so a reused object would keep its old one unless it is
    // reset before the read.
    stream.Serialize(HasTarget);
    if (HasTarget) stream.Serialize(Target);
  }
};

// Reading into kept objects: each read gets its type's object, zeroed, whatever was read into it
// before; a refused read gives null and leaves later reads sound.
TEST_F(CommandWire, CommandsReadIntoKeptObjectsCarryOnlyTheirOwnFields) {
  CommandFactory aims;
  aims.Add<AimCommand>("AimCommand");
  aims.Add<PingCommand>("PingCommand");
  const auto encode = [&](const PlayerCommand& command) {
    BitStream writer = BitStream::Writer();
    aims.WriteCommand(writer, command);
    return writer.TakeBytes();
  };
  AimCommand aimed;
  aimed.HasTarget = true;
  aimed.Target = EntityHandle{7, 2};
  const AimCommand unaimed;
  const PingCommand ping = Ping(41, true);

  // Owns the objects that the reads below hand out as plain pointers, so it must outlive them.
  // Another read of the same type writes into the same object and changes what an earlier pointer
  // shows.
  CommandFactory::Decoded decoded;
  const auto read = [&](const Bytes& bytes) {
    BitStream reader = BitStream::Reader(bytes);
    return aims.ReadCommand(reader, decoded);
  };
  const auto* first = dynamic_cast<const AimCommand*>(read(encode(aimed)));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Target, (EntityHandle{7, 2}));
  const auto* pinged = dynamic_cast<const PingCommand*>(read(encode(ping)));
  ASSERT_NE(pinged, nullptr);
  EXPECT_EQ(pinged->Sequence, 41);

  const auto* second = dynamic_cast<const AimCommand*>(read(encode(unaimed)));
  ASSERT_NE(second, nullptr);
  // Same address as before, so from here on the first pointer also shows the second read's values.
  // Its fields had to be checked before this read.
  EXPECT_EQ(second, first) << "the type's kept object is read into again";
  EXPECT_FALSE(second->HasTarget);
  EXPECT_EQ(second->Target, EntityHandle{}) << "a field the read skips keeps nothing of the last read";

  {
    LogCapture capture;
    Bytes cut = encode(aimed);
    // The aimed record is 8 + 1 + 64 = 73 bits in ten bytes. Nine bytes hold 72, so the read fails
    // on the target after the flag has already been read as true, which is the half-done state the
    // next read must not inherit.
    cut.pop_back();
    EXPECT_EQ(read(cut), nullptr);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // rfind with a start of 0 can match at the beginning alone, which makes this a prefix test.
    EXPECT_EQ(capture.Lines()[0].Text.rfind("Refused command: AimCommand: bit stream overrun", 0), 0u) << capture.Lines()[0].Text;
  }
  const auto* after = dynamic_cast<const AimCommand*>(read(encode(unaimed)));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Target, EntityHandle{}) << "a refused read leaves nothing behind";
}

TEST_F(CommandWire, CompoundRoundTripsItsCommandsInOrder) {
  struct CompoundCase {
    const char* why;
    std::size_t count;
  };
  const CompoundCase cases[] = {
      {"empty: the count alone", 0},
      {"mixed kinds, so a child read with the wrong position shows", 3},
      {"exactly the cap is accepted", CompoundCommand::MaxCommands},
  };
  for (const CompoundCase& c : cases) {
    SCOPED_TRACE(c.why);
    CompoundCommand compound(factory);
    // The compound's own position and its 8-bit command count. The three-command case then adds
    // 41, 8 and 136 for a total of 201 bits.
    std::size_t expectedBits = 8 + 8;
    for (std::size_t i = 0; i < c.count; ++i) {
      const auto n = static_cast<std::int32_t>(i);
      switch (i % 3) {
        case 0:
          compound.Commands.push_back(std::make_unique<PingCommand>(Ping(n + 1, true)));
          // Adding 1 keeps the first sequence away from 0, the value a new ping has anyway, so a
          // field that was not read would be noticed.
          expectedBits += 8 + 33;
          break;
        case 1:
          compound.Commands.push_back(std::make_unique<DebugCommand>());
          expectedBits += 8;
          break;
        default:
          compound.Commands.push_back(std::make_unique<MoveCommand>(Move(n, n + 1, -n)));
          expectedBits += 8 + 128;
          break;
      }
    }
    EXPECT_EQ(MeasureBits(compound), expectedBits);

    const ReadResult result = Read(Write({&compound}));
    EXPECT_TRUE(result.Lines.empty());
    EXPECT_EQ(result.BitsRead, expectedBits);
    auto* read = dynamic_cast<CompoundCommand*>(result.Command.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Commands.size(), c.count);
    for (std::size_t i = 0; i < c.count; ++i) {
      const PlayerCommand& original = *compound.Commands[i];
      const PlayerCommand& copy = *read->Commands[i];
      ASSERT_EQ(factory.PositionOf(copy), factory.PositionOf(original)) << "command " << i;
      // Same type, and the same bits when written again.
      EXPECT_EQ(Write({&copy}), Write({&original})) << "command " << i;
    }
  }
}

TEST_F(CommandWire, CompoundCloneCopiesItsCommands) {
  CompoundCommand compound(factory);
  compound.Commands.push_back(std::make_unique<PingCommand>(Ping(5, false)));

  auto clone = compound.Clone();
  auto& cloned = static_cast<CompoundCommand&>(*clone);
  ASSERT_EQ(cloned.Commands.size(), 1u);
  // Changes the child through the clone. Had the two compounds shared their children, the
  // original's sequence would no longer be 5.
  static_cast<PingCommand&>(*cloned.Commands[0]).Sequence = 6;

  EXPECT_EQ(static_cast<PingCommand&>(*compound.Commands[0]).Sequence, 5);
  // The clone still writes through the factory.
  EXPECT_EQ(MeasureBits(cloned), 8u + 8u + 41u);
}

TEST_F(CommandWire, MalformedCompoundsAreRefused) {
  // Writes a ping field by field instead of through the factory, since a debug build stops when
  // asked to write a compound over the cap or a nested one. It must keep the field order of
  // PingCommand.
  const auto writePing = [](BitStream& s, std::int32_t sequence) {
    std::uint8_t position = PingPosition;
    bool urgent = true;
    s.Serialize(position);
    s.Serialize(sequence);
    s.Serialize(urgent);
  };
  struct CompoundCase {
    const char* why;
    std::function<void(BitStream&)> body;  // written after the compound's position
    std::string expectedLineStart;
  };
  const std::vector<CompoundCase> cases = {
      {"one over the cap, with every command present",
       [&](BitStream& s) {
         std::uint8_t count = CompoundCommand::MaxCommands + 1;
         s.Serialize(count);
         // The 17 pings are really there, so too little data cannot be the reason for the refusal.
         for (std::int32_t i = 0; i < count; ++i) writePing(s, i);
       },
       "Refused command: CompoundCommand: holds 17 commands, more than 16"},
      {"the largest count, refused before anything is read or allocated",
       [](BitStream& s) {
         // Nothing follows the count. Getting the message about the cap, not an overrun, shows
         // that the count is judged before a child is read.
         std::uint8_t count = 255;
         s.Serialize(count);
       },
       "Refused command: CompoundCommand: holds 255 commands, more than 16"},
      {"a compound inside a compound",
       [](BitStream& s) {
         std::uint8_t count = 1;
         std::uint8_t innerPosition = 2;
         std::uint8_t innerCount = 0;
         s.Serialize(count);
         s.Serialize(innerPosition);
         s.Serialize(innerCount);
       },
       "Refused command: CompoundCommand: holds a compound command"},
      {"an unknown position inside",
       [](BitStream& s) {
         std::uint8_t count = 1;
         std::uint8_t innerPosition = 9;
         s.Serialize(count);
         s.Serialize(innerPosition);
       },
       "Refused command: CompoundCommand: unknown command type position 9"},
      {"the second command cut short",
       [&](BitStream& s) {
         std::uint8_t count = 2;
         std::uint8_t position = PingPosition;
         // Half a sequence: short by more than the writer's padding.
         std::uint16_t halfSequence = 1;
         s.Serialize(count);
         writePing(s, 0);
         s.Serialize(position);
         // 81 bits are written and padded to 88. That leaves 23 bits after the second position,
         // too few for the 32-bit sequence, so the message names the ping as well.
         s.Serialize(halfSequence);
       },
       "Refused command: CompoundCommand: PingCommand: bit stream overrun"},
      {"a count larger than the commands that follow",
       [&](BitStream& s) {
         // The two pings end at bit 98 and padding adds six more. A third 8-bit position does not
         // fit, so the overrun is reported for the compound with no child named.
         std::uint8_t count = 3;
         s.Serialize(count);
         writePing(s, 0);
         writePing(s, 1);
       },
       "Refused command: CompoundCommand: bit stream overrun"},
  };
  for (const CompoundCase& c : cases) {
    SCOPED_TRACE(c.why);
    BitStream writer = BitStream::Writer();
    std::uint8_t compoundPosition = 2;
    writer.Serialize(compoundPosition);
    c.body(writer);
    ExpectRefused(writer.TakeBytes(), c.expectedLineStart);
  }
}

TEST_F(CommandWire, CompoundSerializeThrowsATypedErrorAndKeepsItsCommands) {
  CompoundCommand compound(factory);
  compound.Commands.push_back(std::make_unique<PingCommand>(Ping(5, false)));
  // Holds only the count. Serialize is called directly here, and the type position in front of it
  // is read by the factory, not by the command.
  const Bytes tooMany = {static_cast<std::uint8_t>(CompoundCommand::MaxCommands + 1)};
  BitStream reader = BitStream::Reader(tooMany);

  EXPECT_THROW(compound.Serialize(reader), CommandReadError);
  // The refused read must leave the old children in place, so the list may not be cleared before
  // the count has been accepted.
  ASSERT_EQ(compound.Commands.size(), 1u);
  EXPECT_EQ(static_cast<PingCommand&>(*compound.Commands[0]).Sequence, 5);
}

// Peer bytes of any shape: a read either refuses with one line or yields a command that consumed
// exactly the bits it writes again. Run under the sanitizers, this is the out-of-bounds check.
TEST_F(CommandWire, ArbitraryBytesAreReadOrRefusedWithoutFault) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Keeps the top 31 bits of the state. In a generator of this form the low bits repeat after
    // short periods, which would make the small remainders taken below far from random.
    return static_cast<std::uint32_t>(state >> 33);
  };
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    Bytes bytes(next() % 48);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(next());
    // Mostly valid positions and small compound counts, so records and compounds get parsed.
    if (!bytes.empty() && next() % 4 != 0) bytes[0] = static_cast<std::uint8_t>(next() % 6);
    if (bytes.size() > 1 && bytes[0] == 2) bytes[1] = static_cast<std::uint8_t>(next() % 4);

    const ReadResult result = Read(bytes);
    if (result.Command == nullptr) {
      EXPECT_EQ(result.Lines.size(), 1u) << "round " << round;
      continue;
    }
    ++accepted;
    EXPECT_TRUE(result.Lines.empty()) << "round " << round;
    // Measuring writes the command that was read, so a field skipped or read twice makes the two
    // counts differ.
    EXPECT_EQ(MeasureBits(*result.Command), result.BitsRead) << "round " << round;
  }
  // Guards the loop itself: if nearly everything were refused, the check on accepted commands
  // would hardly ever run.
  EXPECT_GT(accepted, 100);
}

#ifndef NDEBUG
TEST_F(CommandWire, WritingWhatNoPeerCouldReadIsAnInternalError) {
  BitStream writer = BitStream::Writer();
  // EXPECT_DEATH runs the statement in a child process, so this writer is unchanged here and can
  // serve the later checks. The text must match what the dying process prints to stderr.
  EXPECT_DEATH(factory.WriteCommand(writer, UnregisteredCommand{}), "not registered");

  CompoundCommand nested(factory);
  nested.Commands.push_back(std::make_unique<CompoundCommand>(factory));
  EXPECT_DEATH(factory.WriteCommand(writer, nested), "holds no compound");

  CompoundCommand tooMany(factory);
  // The bound is inclusive, so this adds one command more than the cap.
  for (std::size_t i = 0; i <= CompoundCommand::MaxCommands; ++i) tooMany.Commands.push_back(std::make_unique<DebugCommand>());
  EXPECT_DEATH(factory.WriteCommand(writer, tooMany), "at most MaxCommands");
}
#endif

}  // namespace
}  // namespace lockstep
