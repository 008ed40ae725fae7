/*
 * Drives BitStream as writer, reader and measurer and checks that the three agree on bits,
 * positions and refusals. One Serialize call serves all modes: a writer takes the value, a reader
 * replaces it, a measurer moves the position and leaves the value alone. Bytes pass between the
 * sides through TakeBytes, and each Reader is built over a named vector that outlives it. Expected
 * sizes are counted in bits and rounded up to bytes, so changing a field's width shows up as a
 * wrong count. The last tests hold the bulk calls WriteBytes, WriteFlag and WriteFlags against
 * one-by-one serialising, also for a writer that streams into a sink and must be finished before
 * its output is compared.
 */
#include "platform/lockstep/BitStream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/lockstep/FrameRandom.h"

namespace lockstep {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every field kind in one walk, as a generated record would serialise itself: the same function
// writes, reads and measures. Block fields sit at an odd and at a byte-aligned bit offset.
struct MixedRecord {
  bool Flag = false;
  std::uint8_t U8 = 0;
  std::int8_t I8 = 0;
  std::uint16_t U16 = 0;
  std::int16_t I16 = 0;
  std::uint32_t U32 = 0;
  std::int32_t I32 = 0;
  std::uint64_t U64 = 0;
  std::int64_t I64 = 0;
  FixedPoint Fixed;
  FrameBool FrameTrue;
  FrameBool FrameFalse;
  EntityHandle Entity;
  PlayerIndex Player;
  AssetId Asset;
  std::string Text;
  std::string EmptyText;
  std::array<std::uint8_t, 13> OddBytes{};
  std::array<std::uint64_t, 3> OddWords{};
  std::array<std::uint8_t, 9> AlignedBytes{};
  std::array<std::uint64_t, 2> AlignedWords{};
  bool Last = false;

  // The order of these calls is the wire order, and nothing on the wire names a field, so moving
  // or adding a line shifts whatever comes after it. The bit counts checked below (1049 bits, 132
  // bytes) have to follow such a change.
  void Serialize(BitStream& stream) {
    stream.Serialize(Flag);
    stream.Serialize(U8);
    stream.Serialize(I8);
    stream.Serialize(U16);
    stream.Serialize(I16);
    stream.Serialize(U32);
    stream.Serialize(I32);
    stream.Serialize(U64);
    stream.Serialize(I64);
    stream.Serialize(Fixed);
    stream.Serialize(FrameTrue);
    stream.Serialize(FrameFalse);
    stream.Serialize(Entity);
    stream.Serialize(Player);
    stream.Serialize(Asset);
    // A string costs 17 bits before its bytes: a null bit and a 16-bit count. The 6-byte sample
    // text therefore takes 65 bits and the empty one 17.
    stream.SerializeString(Text);
    stream.SerializeString(EmptyText);
    // Starts at bit 549 with the sample text, five bits into a byte, so the block cannot be copied
    // byte for byte. The words after it start at 653, again five bits in. No count is written; the
    // reader must already know the size.
    stream.SerializeBytes(OddBytes.data(), OddBytes.size());
    stream.SerializeWords(OddWords.data(), OddWords.size());
    // Pads by position rather than by a fixed number, so writer, reader and measurer each take the
    // same steps: 845 % 8 is 5, hence three bits up to 848. A reader overwrites the variable,
    // which is harmless because its value is not used.
    bool padding = false;
    while (stream.BitPosition() % 8 != 0) stream.Serialize(padding);
    stream.SerializeBytes(AlignedBytes.data(), AlignedBytes.size());
    stream.SerializeWords(AlignedWords.data(), AlignedWords.size());
    stream.Serialize(Last);
  }

  // Compares the frame bools through Value, so a stored 9 and a stored 0 count as different here.
  // A new field has to be added to this list too, or the round trip would pass without looking at
  // it.
  bool operator==(const MixedRecord& other) const {
    return Flag == other.Flag && U8 == other.U8 && I8 == other.I8 && U16 == other.U16 && I16 == other.I16 &&
           U32 == other.U32 && I32 == other.I32 && U64 == other.U64 && I64 == other.I64 && Fixed == other.Fixed &&
           FrameTrue.Value == other.FrameTrue.Value && FrameFalse.Value == other.FrameFalse.Value &&
           Entity == other.Entity && Player == other.Player && Asset == other.Asset && Text == other.Text &&
           EmptyText == other.EmptyText && OddBytes == other.OddBytes && OddWords == other.OddWords &&
           AlignedBytes == other.AlignedBytes && AlignedWords == other.AlignedWords && Last == other.Last;
  }
};

MixedRecord SampleRecord() {
  MixedRecord r;
  r.Flag = true;
  r.U8 = 0xA5;
  // The signed samples sit at or next to their type's lower limit, where a wrong sign extension or
  // a detour through a narrower type would change the value.
  r.I8 = -128;
  r.U16 = 0xBEEF;
  r.I16 = -300;
  r.U32 = 0xDEADBEEF;
  r.I32 = std::numeric_limits<std::int32_t>::min();
  r.U64 = std::numeric_limits<std::uint64_t>::max();
  r.I64 = std::numeric_limits<std::int64_t>::min() + 1;
  r.Fixed = FixedPoint::FromRaw(-98304);  // -1.5
  r.FrameTrue = true;
  r.FrameFalse = false;
  r.Entity = EntityHandle{123456, 7};
  r.Player = PlayerIndex::FromIndex(1);
  // Sets the highest and the lowest bit, so losing or swapping either 32-bit half gives a
  // different id.
  r.Asset = AssetId{0x8000000000000001ull};
  r.Text = "h\xC3\xA9llo";  // 6 UTF-8 bytes
  for (std::size_t i = 0; i < r.OddBytes.size(); ++i) r.OddBytes[i] = static_cast<std::uint8_t>(0xF0 + i);
  r.OddWords = {0x0123456789ABCDEFull, 0, ~0ull};
  // The product passes 255 from the seventh element on and wraps in the cast: 8 * 37 is 296,
  // stored as 40.
  for (std::size_t i = 0; i < r.AlignedBytes.size(); ++i) r.AlignedBytes[i] = static_cast<std::uint8_t>(i * 37);
  r.AlignedWords = {0xFEDCBA9876543210ull, 1};
  r.Last = true;
  return r;
}

TEST(BitStreamTests, MixedRecordRoundTripsAndMeasuresAlike) {
  MixedRecord written = SampleRecord();
  BitStream writer = BitStream::Writer();
  written.Serialize(writer);
  // 845 bits of fields, 3 padding bits, 201 bits of aligned blocks and the last bool.
  EXPECT_EQ(writer.BitPosition(), 1049u);
  const Bytes bytes = writer.TakeBytes();
  EXPECT_EQ(bytes.size(), 132u);

  MixedRecord measured = SampleRecord();
  BitStream measurer = BitStream::Measurer();
  measured.Serialize(measurer);
  EXPECT_EQ(measurer.BitPosition(), 1049u);
  EXPECT_EQ(measured, SampleRecord()) << "measuring must not touch the values";

  MixedRecord read;
  // Starts the target dirty, since a default record already holds 0 and an empty string there. The
  // read must store 0 over the 9 and clear the stale text, not merely leave defaults standing.
  read.FrameFalse.Value = 9;
  read.EmptyText = "stale";
  BitStream reader = BitStream::Reader(bytes);
  read.Serialize(reader);
  EXPECT_EQ(read, written);
  EXPECT_EQ(read.FrameTrue.Value, 1);
  EXPECT_EQ(reader.BitPosition(), 1049u);
  // 132 bytes are 1056 bits, and 1049 of them were read. The seven left over are the zero padding
  // of the last byte, which AtEnd accepts.
  EXPECT_EQ(reader.RemainingBits(), 7u);
  EXPECT_TRUE(reader.AtEnd());
}

// Pins the wire form: LSB first, low half of 64-bit values first, zero padding.
TEST(BitStreamTests, PacksLeastSignificantBitFirst) {
  struct Case {
    const char* why;
    std::function<void(BitStream&)> write;
    Bytes expected;
  };
  const Case cases[] = {
      {"a bool is the lowest bit of the first byte, the rest is zero padding",
       [](BitStream& s) {
         bool b = true;
         s.Serialize(b);
       },
       {0x01}},
      {"a byte after a bit straddles two bytes",
       [](BitStream& s) {
         bool b = true;
         // 0xAB shifted up by one with the bool below it is 0x157: the low byte 0x57 comes first
         // and the bit pushed out of it opens the next byte.
         std::uint8_t v = 0xAB;
         s.Serialize(b);
         s.Serialize(v);
       },
       {0x57, 0x01}},
      {"a negative 16-bit value is its two's complement, low byte first",
       [](BitStream& s) {
         std::int16_t v = -2;
         s.Serialize(v);
       },
       {0xFE, 0xFF}},
      {"a fixed-point value is its raw value, low 32-bit half first",
       [](BitStream& s) {
         FixedPoint v = FixedPoint::FromRaw(0x1122334455667788);
         s.Serialize(v);
       },
       {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
      {"a frame bool is one bit, any non-zero value written as 1",
       [](BitStream& s) {
         FrameBool f;
         // A value other than 1 shows that the field is reduced to one bit instead of being
         // copied. The plain bool after it must land in bit 1, which gives 0x03 and proves that no
         // second bit was spent.
         f.Value = 7;
         bool b = true;
         s.Serialize(f);
         s.Serialize(b);
       },
       {0x03}},
      {"an entity handle is the index, then the version",
       [](BitStream& s) {
         EntityHandle e{1, 2};
         s.Serialize(e);
       },
       {0x01, 0, 0, 0, 0x02, 0, 0, 0}},
      {"a player index is its stored value, index + 1",
       [](BitStream& s) {
         PlayerIndex p = PlayerIndex::FromIndex(0);
         s.Serialize(p);
       },
       {0x01, 0, 0, 0}},
      {"a string is a clear null bit, a 16-bit count, then the bytes",
       [](BitStream& s) {
         // The count 1 starts at bit 1 and makes the first byte 0x02. The letter, 0x41, starts at
         // bit 17 and so appears as 0x82 in the third byte. 25 bits in total need four bytes.
         std::string text = "A";
         s.SerializeString(text);
       },
       {0x02, 0x00, 0x82, 0x00}},
      {"a word block at an odd offset is shifted like single words",
       [](BitStream& s) {
         bool b = true;
         // The word fills bits 1 to 64. Its lowest bit joins the bool in the first byte as 0x03,
         // and its highest bit lands alone in a ninth byte.
         std::uint64_t w = 0x8000000000000001ull;
         s.Serialize(b);
         s.SerializeWords(&w, 1);
       },
       {0x03, 0, 0, 0, 0, 0, 0, 0, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    BitStream writer = BitStream::Writer();
    c.write(writer);
    EXPECT_EQ(writer.Bytes(), c.expected);
  }
}

// A long random walk over all kinds crosses every accumulator and block boundary; Bytes() is asked
// for in the middle to show that materialising the tail does not disturb later writes.
TEST(BitStreamTests, RandomWalkRoundTrips) {
  enum Kind { Bool, U8, I8, U16, I16, U32, I32, U64, I64, Text, Block, Words, KindCount };
  // Remembers what was written so the second loop can check it. For the scalar kinds the full
  // 64-bit draw is kept, and the reading side narrows it with the same cast the writing side used.
  struct Item {
    Kind kind;
    std::uint64_t value;
    std::string text;
    Bytes block;
    std::vector<std::uint64_t> words;
  };
  // The seed is constant, so an item number in a failure message points at the same item on the
  // next run.
  FrameRandom random = FrameRandom::FromSeed(2024);
  std::vector<Item> items;
  BitStream writer = BitStream::Writer();
  std::size_t expectedBits = 0;
  for (int i = 0; i < 20000; ++i) {
    // Braced initialisers are evaluated left to right, which fixes the order of the two draws: the
    // kind first, then the value. The value is drawn for block kinds too, although they fill their
    // payload from later draws.
    Item item{static_cast<Kind>(random.Next(0, KindCount)), random.NextU64(), {}, {}, {}};
    switch (item.kind) {
      // Stores the reduced 0 or 1 back into the item. Without that, a draw of 2 would be written
      // as false, while the check against non-zero would expect true.
      case Bool: { bool v = (item.value & 1) != 0; writer.Serialize(v); item.value = v; expectedBits += 1; break; }
      case U8: { auto v = static_cast<std::uint8_t>(item.value); writer.Serialize(v); expectedBits += 8; break; }
      case I8: { auto v = static_cast<std::int8_t>(item.value); writer.Serialize(v); expectedBits += 8; break; }
      case U16: { auto v = static_cast<std::uint16_t>(item.value); writer.Serialize(v); expectedBits += 16; break; }
      case I16: { auto v = static_cast<std::int16_t>(item.value); writer.Serialize(v); expectedBits += 16; break; }
      case U32: { auto v = static_cast<std::uint32_t>(item.value); writer.Serialize(v); expectedBits += 32; break; }
      case I32: { auto v = static_cast<std::int32_t>(item.value); writer.Serialize(v); expectedBits += 32; break; }
      case U64: { auto v = item.value; writer.Serialize(v); expectedBits += 64; break; }
      case I64: { auto v = static_cast<std::int64_t>(item.value); writer.Serialize(v); expectedBits += 64; break; }
      case Text:
        item.text.assign(static_cast<std::size_t>(random.Next(0, 40)), static_cast<char>('a' + item.value % 26));
        writer.SerializeString(item.text);
        expectedBits += 17 + 8 * item.text.size();
        break;
      case Block:
        // The length may come out as 0. An empty vector's data() can be null, so this also covers
        // a block call with a count of zero and no usable pointer.
        for (int n = random.Next(0, 21); n > 0; --n) item.block.push_back(static_cast<std::uint8_t>(random.NextU64()));
        writer.SerializeBytes(item.block.data(), item.block.size());
        expectedBits += 8 * item.block.size();
        break;
      case Words:
        for (int n = random.Next(0, 6); n > 0; --n) item.words.push_back(random.NextU64());
        writer.SerializeWords(item.words.data(), item.words.size());
        expectedBits += 64 * item.words.size();
        break;
      case KindCount:
        break;
    }
    items.push_back(std::move(item));
    // Asks for the bytes at intervals, the first time after a single item. Between two such
    // requests the stream keeps growing, so a tail that was flushed for good instead of copied
    // would leave a gap and break the size or the later reads.
    if (i % 97 == 0) {
      ASSERT_EQ(writer.Bytes().size(), (expectedBits + 7) / 8);
    }
  }
  ASSERT_EQ(writer.BitPosition(), expectedBits);
  const Bytes bytes = writer.TakeBytes();
  ASSERT_EQ(bytes.size(), (expectedBits + 7) / 8);

  BitStream reader = BitStream::Reader(bytes);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    SCOPED_TRACE(testing::Message() << "item " << i << " of kind " << item.kind);
    switch (item.kind) {
      case Bool: { bool v = false; reader.Serialize(v); ASSERT_EQ(v, item.value != 0); break; }
      case U8: { std::uint8_t v = 0; reader.Serialize(v); ASSERT_EQ(v, static_cast<std::uint8_t>(item.value)); break; }
      case I8: { std::int8_t v = 0; reader.Serialize(v); ASSERT_EQ(v, static_cast<std::int8_t>(item.value)); break; }
      case U16: { std::uint16_t v = 0; reader.Serialize(v); ASSERT_EQ(v, static_cast<std::uint16_t>(item.value)); break; }
      case I16: { std::int16_t v = 0; reader.Serialize(v); ASSERT_EQ(v, static_cast<std::int16_t>(item.value)); break; }
      case U32: { std::uint32_t v = 0; reader.Serialize(v); ASSERT_EQ(v, static_cast<std::uint32_t>(item.value)); break; }
      case I32: { std::int32_t v = 0; reader.Serialize(v); ASSERT_EQ(v, static_cast<std::int32_t>(item.value)); break; }
      case U64: { std::uint64_t v = 0; reader.Serialize(v); ASSERT_EQ(v, item.value); break; }
      case I64: { std::int64_t v = 0; reader.Serialize(v); ASSERT_EQ(v, static_cast<std::int64_t>(item.value)); break; }
      case Text: { std::string v = "x"; reader.SerializeString(v); ASSERT_EQ(v, item.text); break; }
      case Block: {
        // Sized from the remembered item because a block carries no count on the wire; a wrong
        // size here would move each later item to the wrong bit.
        Bytes v(item.block.size());
        reader.SerializeBytes(v.data(), v.size());
        ASSERT_EQ(v, item.block);
        break;
      }
      case Words: {
        std::vector<std::uint64_t> v(item.words.size());
        reader.SerializeWords(v.data(), v.size());
        ASSERT_EQ(v, item.words);
        break;
      }
      case KindCount:
        break;
    }
  }
  EXPECT_TRUE(reader.AtEnd());
}

// Taking the bytes hands them over and resets the writer to bit 0. The bool written afterwards
// must become the lowest bit of a new first byte, which fails if the position or leftover bits of
// the earlier value survive.
TEST(BitStreamTests, TakeBytesEmptiesTheWriter) {
  BitStream writer = BitStream::Writer();
  std::uint32_t v = 0x01020304;
  writer.Serialize(v);
  EXPECT_EQ(writer.TakeBytes(), (Bytes{0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(writer.BitPosition(), 0u);
  EXPECT_TRUE(writer.Bytes().empty());
  bool b = true;
  writer.Serialize(b);
  EXPECT_EQ(writer.Bytes(), Bytes{0x01});
}

// Splits a refusal in two, so that a read that throws after it has already stored part of its
// result is told apart from one that leaves the caller's value alone.
enum class Outcome { Accepted, RefusedUntouched, RefusedButChanged };

// Runs one read on a value preset to the sentinel and classifies the result. Just the overrun
// error counts as a refusal; an exception of another type passes through and fails the test. The
// sentinel should differ from what the buffer would decode to, or a changed value could go
// unnoticed.
template <typename T, typename Read>
Outcome ReadAtEnd(BitStream& stream, T sentinel, Read read) {
  T value = sentinel;
  try {
    read(stream, value);
  } catch (const BitStreamOverrunError&) {
    return value == sentinel ? Outcome::RefusedUntouched : Outcome::RefusedButChanged;
  }
  return Outcome::Accepted;
}

// The argument type selects the Serialize overload. Callers passing a bare literal name the type
// explicitly, because 0x5A alone would deduce int and read 32 bits instead of 8.
template <typename T>
Outcome ReadFieldAtEnd(BitStream& stream, T sentinel) {
  return ReadAtEnd(stream, sentinel, [](BitStream& s, T& v) { s.Serialize(v); });
}

// Each read needs one bit more than is left (or far more, for lying counts) and must refuse
// without reading outside the exact-size buffer (ASan builds check) or changing its value.
TEST(BitStreamTests, EveryReadKindRefusesAnOverrun) {
  struct Case {
    const char* why;
    // The bits left for the read are eight times this size less bitsConsumedFirst: 20 bytes with
    // 97 bits consumed leave 63, one short of a 64-bit field.
    std::size_t bufferBytes;
    std::size_t bitsConsumedFirst;
    std::function<Outcome(BitStream&)> read;
    bool positionKept;  // single-field reads check before they move
  };
  using Array4 = std::array<std::uint8_t, 4>;
  using Words2 = std::array<std::uint64_t, 2>;
  const Case cases[] = {
      {"bool from an empty stream", 0, 0, [](BitStream& s) { return ReadFieldAtEnd(s, true); }, true},
      {"byte with 7 bits left", 1, 1, [](BitStream& s) { return ReadFieldAtEnd<std::uint8_t>(s, 0x5A); }, true},
      {"signed byte with 7 bits left", 1, 1, [](BitStream& s) { return ReadFieldAtEnd<std::int8_t>(s, -3); }, true},
      {"16-bit with 15 bits left", 2, 1, [](BitStream& s) { return ReadFieldAtEnd<std::uint16_t>(s, 77); }, true},
      {"signed 16-bit with 15 bits left", 2, 1, [](BitStream& s) { return ReadFieldAtEnd<std::int16_t>(s, -7); }, true},
      {"32-bit with 31 bits left", 4, 1, [](BitStream& s) { return ReadFieldAtEnd<std::uint32_t>(s, 9u); }, true},
      {"signed 32-bit with 31 bits left", 4, 1, [](BitStream& s) { return ReadFieldAtEnd<std::int32_t>(s, -9); },
       true},
      {"64-bit with 63 bits left, in the tail of the buffer", 8, 1,
       [](BitStream& s) { return ReadFieldAtEnd<std::uint64_t>(s, 5u); }, true},
      {"64-bit with 63 bits left, past a long prefix", 20, 97,
       [](BitStream& s) { return ReadFieldAtEnd<std::uint64_t>(s, 5u); }, true},
      {"signed 64-bit with 63 bits left", 8, 1, [](BitStream& s) { return ReadFieldAtEnd<std::int64_t>(s, -5); },
       true},
      {"fixed point with 63 bits left", 8, 1,
       [](BitStream& s) { return ReadFieldAtEnd(s, FixedPoint::FromRaw(42)); }, true},
      {"frame bool from an empty stream", 0, 0, [](BitStream& s) { return ReadFieldAtEnd(s, FrameBool(true)); },
       true},
      {"entity handle whose index fits but whose version does not", 8, 1,
       [](BitStream& s) { return ReadFieldAtEnd(s, EntityHandle{3, 4}); }, true},
      {"player index with 31 bits left", 4, 1,
       [](BitStream& s) { return ReadFieldAtEnd(s, PlayerIndex::FromIndex(1)); }, true},
      {"asset id with 63 bits left", 8, 1, [](BitStream& s) { return ReadFieldAtEnd(s, AssetId{11}); }, true},
      {"string without its null bit", 0, 0,
       [](BitStream& s) {
         return ReadAtEnd(s, std::string("keep"), [](BitStream& t, std::string& v) { t.SerializeString(v); });
       },
       true},
      {"string cut inside its count", 2, 0,
       [](BitStream& s) {
         // Two bytes hold 16 bits. The null bit takes the first, which leaves 15 for a 16-bit
         // count. The null bit has been read by the time the count fails, so this case checks the
         // string but not the position.
         return ReadAtEnd(s, std::string("keep"), [](BitStream& t, std::string& v) { t.SerializeString(v); });
       },
       false},
      {"aligned byte block one byte short", 3, 0,
       [](BitStream& s) {
         // 24 bits are left for a block of 32. The sentinel holds four distinct bytes, so copying
         // the three that are present before refusing would be seen as a change.
         return ReadAtEnd(s, Array4{1, 2, 3, 4}, [](BitStream& t, Array4& v) { t.SerializeBytes(v.data(), v.size()); });
       },
       true},
      {"unaligned byte block one bit short", 4, 1,
       [](BitStream& s) {
         return ReadAtEnd(s, Array4{1, 2, 3, 4}, [](BitStream& t, Array4& v) { t.SerializeBytes(v.data(), v.size()); });
       },
       true},
      {"byte count whose bit count overflows", 4, 0,
       [](BitStream& s) {
         return ReadAtEnd(s, Array4{1, 2, 3, 4}, [](BitStream& t, Array4& v) {
           // With a 64-bit size_t this count is 2^61 + 1. Multiplied by 8 it wraps round to 8
           // bits, which would seem to fit the 32 that are left, so a bounds check that multiplies
           // first would let it through.
           t.SerializeBytes(v.data(), std::numeric_limits<std::size_t>::max() / 8 + 2);
         });
       },
       true},
      {"aligned word block one byte short", 15, 0,
       [](BitStream& s) {
         return ReadAtEnd(s, Words2{1, 2}, [](BitStream& t, Words2& v) { t.SerializeWords(v.data(), v.size()); });
       },
       true},
      {"unaligned word block one bit short", 16, 1,
       [](BitStream& s) {
         return ReadAtEnd(s, Words2{1, 2}, [](BitStream& t, Words2& v) { t.SerializeWords(v.data(), v.size()); });
       },
       true},
      {"word count whose bit count overflows", 16, 0,
       [](BitStream& s) {
         return ReadAtEnd(s, Words2{1, 2}, [](BitStream& t, Words2& v) {
           // The same trap for words: 2^58 + 1 words times 64 wraps to 64 bits, fewer than the 128
           // in the buffer.
           t.SerializeWords(v.data(), std::numeric_limits<std::size_t>::max() / 64 + 2);
         });
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Exact-size heap buffer, so ASan sees a stray read. Bits are set but the first, which a
    // string reads as "not null".
    const Bytes buffer(c.bufferBytes, 0xFE);
    BitStream reader = BitStream::Reader(buffer);
    // Consumes single bits to reach the wanted offset. The cases keep this count within the
    // buffer, as an overrun here would throw outside the guarded read.
    for (std::size_t i = 0; i < c.bitsConsumedFirst; ++i) {
      bool skipped = false;
      reader.Serialize(skipped);
    }
    EXPECT_EQ(c.read(reader), Outcome::RefusedUntouched);
    if (c.positionKept) {
      EXPECT_EQ(reader.BitPosition(), c.bitsConsumedFirst);
    }
  }
}

// Written by hand: a clear null bit, a count of 10, then only 3 of the bytes.
TEST(BitStreamTests, StringWithALyingCountIsRefused) {
  BitStream writer = BitStream::Writer();
  bool isNull = false;
  std::uint16_t count = 10;
  std::array<std::uint8_t, 3> some = {'a', 'b', 'c'};
  writer.Serialize(isNull);
  writer.Serialize(count);
  writer.SerializeBytes(some.data(), some.size());
  // 41 bits were written, padded to six bytes. After the 17 bits of null bit and count a reader
  // has 31 left, against the 80 that the count of 10 asks for.
  const Bytes bytes = writer.TakeBytes();

  BitStream reader = BitStream::Reader(bytes);
  std::string value = "keep";
  EXPECT_THROW(reader.SerializeString(value), BitStreamOverrunError);
  // The old text survives, so the string must not be cleared or resized before the count has been
  // checked against the bits that are left.
  EXPECT_EQ(value, "keep");
}

// 65535 is the largest value of the 16-bit count. One byte more would wrap the count to 0, so that
// length has to be refused rather than written.
TEST(BitStreamTests, StringLengthLimitIs65535Bytes) {
  std::string longest(65535, 'x');
  BitStream writer = BitStream::Writer();
  writer.SerializeString(longest);
  const Bytes bytes = writer.TakeBytes();
  std::string read;
  BitStream reader = BitStream::Reader(bytes);
  reader.SerializeString(read);
  EXPECT_EQ(read, longest);

  std::string tooLong(65536, 'x');
  // The measurer has to refuse as well; otherwise measuring would give a size for a string that
  // the writer then rejects.
  for (BitStream stream : {BitStream::Writer(), BitStream::Measurer()}) {
    SCOPED_TRACE(stream.Writing() ? "writer" : "measurer");
    // A try block instead of EXPECT_THROW, because the text is checked too: it must mention the
    // limit.
    try {
      stream.SerializeString(tooLong);
      ADD_FAILURE() << "a 65536-byte string was accepted";
    } catch (const BitStreamError& error) {
      EXPECT_NE(std::string(error.what()).find("65535"), std::string::npos) << error.what();
    }
    EXPECT_EQ(stream.BitPosition(), 0u) << "a refused string writes nothing";
  }
}

TEST(BitStreamTests, NullStringReadsAsEmpty) {
  BitStream writer = BitStream::Writer();
  // Written as a plain bool because SerializeString writes a clear null bit for a std::string. A
  // set bit stands alone, with no count after it, hence the final position of 1.
  bool isNull = true;
  writer.Serialize(isNull);
  const Bytes bytes = writer.TakeBytes();

  BitStream reader = BitStream::Reader(bytes);
  std::string value = "stale";
  reader.SerializeString(value);
  EXPECT_EQ(value, "");
  EXPECT_EQ(reader.BitPosition(), 1u);
}

TEST(BitStreamTests, AtEndMeansOnlyPaddingIsLeft) {
  struct Case {
    const char* why;
    std::size_t bufferBytes;
    std::size_t bitsRead;
    bool atEnd;
  };
  // The boundary lies at eight unread bits. Of 16 bits, reading 8 leaves a whole byte and the
  // stream is not at its end; reading 9 leaves seven, which can be padding.
  constexpr Case cases[] = {
      {"an empty stream is at its end", 0, 0, true},
      {"a whole unread byte is not padding", 2, 8, false},
      {"the last byte's remaining bits are taken as padding", 2, 9, true},
      {"everything read", 2, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Bytes buffer(c.bufferBytes, 0);
    BitStream reader = BitStream::Reader(buffer);
    for (std::size_t i = 0; i < c.bitsRead; ++i) {
      bool bit = false;
      reader.Serialize(bit);
    }
    EXPECT_EQ(reader.AtEnd(), c.atEnd);
  }
}

}  // namespace
}  // namespace lockstep

namespace lockstep {
namespace {

// Collects what a streaming writer hands over.
struct CollectingSink final : ByteSink {
  Bytes Received;
  // Appends a copy of each run in the order of the calls. The pointer is not kept, so the writer
  // is free to reuse its buffer once the call returns.
  void Consume(const std::uint8_t* bytes, std::size_t count) override { Received.insert(Received.end(), bytes, bytes + count); }
};

// Writing stored bytes and flags equals serialising them one by one, at every bit offset, for short
// runs, runs past the inline size, runs a sink takes as they lie and runs longer than a sink's
// buffer; a measurer counts the same bits.
TEST(BitStreamTests, WrittenBytesAndFlagsEqualTheirSerialisedForm) {
  Bytes data(5000);
  // Neighbouring bytes differ (7, 138, 13 and so on) and the pattern repeats after 256, so a lost,
  // doubled or shifted byte shows up in the comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  for (const std::size_t count : {0, 1, 7, 8, 9, 63, 64, 65, 255, 256, 300, 1000, 1024, 2049, 5000}) {
    // Leads of 0 and 8 leave the run byte-aligned; 1, 3 and 13 put it one, three and five bits
    // into a byte.
    for (const int lead : {0, 1, 3, 8, 13}) {
      BitStream expected = BitStream::Writer();
      BitStream written = BitStream::Writer();
      CollectingSink sink;
      BitStream streamed = BitStream::Writer(sink);
      BitStream measured = BitStream::Measurer();
      for (int i = 0; i < lead; ++i) {
        bool one = i % 2 == 0;
        expected.Serialize(one);
      }
      std::uint64_t leadFlags = 0;
      // Bit i of the word is the i-th flag written, so this mirrors the loop above it: a lead of 3
      // gives true, false, true and the word 5. A lead of 0 asks for zero flags, which must write
      // nothing.
      for (int i = 0; i < lead; i += 2) leadFlags |= std::uint64_t{1} << i;
      for (BitStream* stream : {&written, &streamed, &measured}) stream->WriteFlags(leadFlags, static_cast<unsigned>(lead));
      for (std::size_t i = 0; i < count; ++i) expected.Serialize(data[i]);
      // A set bit after the run pins the position the bulk write ends at. Without it, a wrong end
      // position could hide in the padding.
      bool last = true;
      expected.Serialize(last);
      for (BitStream* stream : {&written, &streamed, &measured}) {
        stream->WriteBytes(data.data(), count);
        stream->WriteFlag(true);
      }
      // Hands over what the stream still buffers. The sink's bytes are complete from here on, so
      // the comparison must come after it.
      streamed.Finish();
      EXPECT_EQ(written.Bytes(), expected.Bytes()) << count << " bytes after " << lead << " bits";
      EXPECT_EQ(sink.Received, expected.Bytes()) << count << " bytes after " << lead << " bits, streamed";
      EXPECT_EQ(measured.BitPosition(), expected.BitPosition()) << count << " bytes after " << lead << " bits, measured";
    }
  }
}

// A long mix of short runs, aligned and not (an 8-bit flag group realigns, a 3-bit one does not),
// crosses a sink's buffer many times: every way of writing gives the bytes of serialising them
// one by one.
TEST(BitStreamTests, ManyShortRunsAcrossTheSinkBufferEqualTheirSerialisedForm) {
  Bytes data(300);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
  BitStream expected = BitStream::Writer();
  BitStream written = BitStream::Writer();
  CollectingSink sink;
  BitStream streamed = BitStream::Writer(sink);
  // The eleven counts add up to 610 bytes, so 2000 rounds write about 110,000 bytes through the
  // sink. The count of 0 checks that an empty run between others changes nothing.
  constexpr std::size_t counts[] = {4, 40, 1, 255, 8, 3, 0, 24, 7, 256, 12};
  for (int round = 0; round < 2000; ++round) {
    const std::size_t count = counts[static_cast<std::size_t>(round) % std::size(counts)];
    // The start moves through 40 offsets. The longest run, 256 bytes from offset 39, ends at 295
    // and stays inside the 300 bytes; a longer count or a wider offset needs a bigger array.
    const std::uint8_t* from = data.data() + static_cast<std::size_t>(round) % 40;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t byte = from[i];
      expected.Serialize(byte);
    }
    for (BitStream* stream : {&written, &streamed}) stream->WriteBytes(from, count);
    if (round % 7 == 0 || round % 11 == 0) {
      // A round divisible by both 7 and 11 gets three flags. Three bits move the following runs to
      // another offset within the byte, and eight such groups pass through all eight offsets;
      // eight bits leave the offset as it was.
      const unsigned bits = round % 7 == 0 ? 3 : 8;
      for (unsigned i = 0; i < bits; ++i) {
        bool bit = (i + static_cast<unsigned>(round)) % 3 == 0;
        expected.Serialize(bit);
      }
      std::uint64_t flags = 0;
      // Builds the word from the same condition as the loop above, lowest bit first. In round 11
      // bits 1, 4 and 7 are set, which makes 0x92. Both loops must be changed together.
      for (unsigned i = 0; i < bits; ++i) flags |= std::uint64_t{(i + static_cast<unsigned>(round)) % 3 == 0} << i;
      for (BitStream* stream : {&written, &streamed}) stream->WriteFlags(flags, bits);
    }
  }
  streamed.Finish();
  EXPECT_EQ(written.Bytes(), expected.Bytes());
  EXPECT_EQ(sink.Received, expected.Bytes());
  EXPECT_EQ(written.BitPosition(), expected.BitPosition());
}

}  // namespace
}  // namespace lockstep
