#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FrameBool.h"
#include "platform/lockstep/PlayerIndex.h"

namespace lockstep {

class BitStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read needed more bits than the stream holds.
class BitStreamOverrunError : public BitStreamError {
 public:
  using BitStreamError::BitStreamError;
};

// Takes the bytes of a writer that streams instead of keeping what it wrote.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Consume(const std::uint8_t* bytes, std::size_t count) = 0;
};

// One bit-packed stream that writes, reads or only measures, so a record's single Serialize walk
// serves all three. Values are packed LSB first: bit n of the stream is bit n % 8 of byte n / 8,
// and a multi-bit value starts with its least significant bit (a 64-bit value therefore carries
// its low 32-bit half first). The writer pads the last byte with zero bits.
//
// Writer: appends to a growing buffer it owns. Reader: reads a span it neither owns nor copies;
// the bytes must outlive the reader. Measurer: reads and writes nothing, leaves every value
// untouched and counts the bits a writer would write, refusals included.
//
// Every read checks the remaining bits first and throws BitStreamOverrunError without touching
// the value or reading outside the span. A stream that threw is left at an unspecified position.
class BitStream {
 public:
  static constexpr std::size_t MaxStringBytes = 65535;

  [[nodiscard]] static BitStream Writer();
  // A writer that hands its bytes to `sink` as it goes, in order, keeping only a small buffer;
  // Finish hands over the rest. The sink sees exactly the bytes Bytes() of a writer would hold.
  [[nodiscard]] static BitStream Writer(ByteSink& sink);
  [[nodiscard]] static BitStream Reader(std::span<const std::uint8_t> bytes);
  [[nodiscard]] static BitStream Measurer();

  [[nodiscard]] bool Writing() const { return mode_ == Mode::Write; }
  [[nodiscard]] bool Reading() const { return mode_ == Mode::Read; }

  // Writing takes the inline path; reading and measuring the out-of-line one.
  void Serialize(bool& value) {
    if (mode_ == Mode::Write) {
      WriteBits(value ? 1 : 0, 1);
    } else {
      SerializeOther(value);
    }
  }
  void Serialize(std::uint8_t& value) { SerializeInteger(value); }
  void Serialize(std::int8_t& value) { SerializeInteger(value); }
  void Serialize(std::uint16_t& value) { SerializeInteger(value); }
  void Serialize(std::int16_t& value) { SerializeInteger(value); }
  void Serialize(std::uint32_t& value) { SerializeInteger(value); }
  void Serialize(std::int32_t& value) { SerializeInteger(value); }
  void Serialize(std::uint64_t& value) { SerializeInteger(value); }
  void Serialize(std::int64_t& value) { SerializeInteger(value); }
  // The 64-bit raw value.
  void Serialize(FixedPoint& value);
  // One bit: written 1 for any non-zero value, read back as 0 or 1.
  void Serialize(FrameBool& value);
  // Index, then version, 32 bits each.
  void Serialize(EntityHandle& value);
  // The stored value (index + 1, 0 for none) as 32 bits.
  void Serialize(PlayerIndex& value);
  void Serialize(AssetId& value);

  // A null bit (set for a null string; a writer never sets it and a reader turns it into the empty
  // string), the UTF-8 byte count as 16 bits, then the bytes. Writing or measuring a string longer
  // than MaxStringBytes throws BitStreamError and writes nothing.
  void SerializeString(std::string& value);
  // Writer or measurer (not reader, asserted): what SerializeString writes for `text`, taken from
  // where the text lies.
  void WriteString(std::string_view text);

  // Byte-aligned positions take a block copy; others pack 64 bits at a time.
  void SerializeBytes(std::uint8_t* data, std::size_t count);

  // Writer or measurer (not reader, asserted): the bits Serialize would write for a value, taken
  // from what is stored. WriteBytes writes `count` bytes in order, as Serialize of each byte
  // would, at any bit position; on a little-endian host an integer's stored bytes are its stream
  // form. WriteFlags writes `count` (0 to 64) flags, the first in the lowest bit, as that many
  // Serialize(bool) calls would.
  void WriteBytes(const std::uint8_t* data, std::size_t count) {
    // At a byte boundary with room in the buffer, a short run is copied after the pending whole
    // bytes, as it lies: the generated walks' constant sizes become a few moves.
    if (std::endian::native == std::endian::little && mode_ == Mode::Write && (pendingBits_ & 7) == 0 &&
        count <= AlignedCopyBytes && bytes_.size() - finishedBytes_ >= count + 8) {
      std::uint8_t* out = bytes_.data() + finishedBytes_;
      std::memcpy(out, &pending_, 8);
      const std::size_t pendingBytes = pendingBits_ / 8;
      std::memcpy(out + pendingBytes, data, count);
      finishedBytes_ += pendingBytes + count;
      pending_ = 0;
      pendingBits_ = 0;
      bitPosition_ += count * 8;
      return;
    }
    WriteBytesElsewhere(data, count);
  }
  void WriteFlags(std::uint64_t flags, unsigned count) {
    if (mode_ != Mode::Write) {
      Skip(count);
    } else if (count > 0) {
      WriteBits(flags, count);
    }
  }
  void WriteFlag(bool value) { WriteFlags(value ? 1 : 0, 1); }
  void SerializeWords(std::uint64_t* words, std::size_t count);

  // Writer: everything written so far, the partial last byte included; empty for the other modes.
  // The stream may be written further afterwards; the reference stays valid until the next write.
  // Not safe to call from two threads at once: it appends the pending bits to the buffer.
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const;
  // Writer: moves the written bytes out and leaves the stream empty, at bit 0. Other modes: empty,
  // and the stream is unchanged.
  [[nodiscard]] std::vector<std::uint8_t> TakeBytes();

  // Writer with a sink: hands the bytes still held (the partial last byte included) to the sink.
  // Nothing else may be written afterwards, except after Restart.
  void Finish();
  // Writer: starts over at bit 0, empty, keeping the buffer's capacity (and the sink).
  void Restart();

  // Bits written, read or measured so far.
  [[nodiscard]] std::size_t BitPosition() const { return bitPosition_; }
  // Reader: bits left to read; 0 for the other modes.
  [[nodiscard]] std::size_t RemainingBits() const;
  // Reader: no whole unread byte is left, so what remains is at most the writer's padding.
  // Always true for the other modes.
  [[nodiscard]] bool AtEnd() const { return RemainingBits() < 8; }

 private:
  enum class Mode : std::uint8_t { Measure, Write, Read };
  // Longer aligned runs take WriteByteRun, which hands a sink's long runs over in place.
  static constexpr std::size_t AlignedCopyBytes = 255;

  explicit BitStream(Mode mode) : mode_(mode) {}

  // bitCount 1 to 64; value holds no bits above bitCount.
  void WriteBits(std::uint64_t value, unsigned bitCount) {
    bitPosition_ += bitCount;
    if (pendingBits_ + bitCount < 64) {
      pending_ |= value << pendingBits_;
      pendingBits_ += bitCount;
      return;
    }
    WriteWord(value, bitCount);
  }
  // 1 to 7 bytes as a little-endian value, loaded in registers: a copy of a count known only at run
  // time into a word on the stack would stall the load that reads the word back.
  static std::uint64_t LoadTail(const std::uint8_t* data, std::size_t count) {
    std::uint64_t value = 0;
    unsigned shift = 0;
    if (count & 4) {
      std::uint32_t part;
      std::memcpy(&part, data, 4);
      value = part;
      shift = 32;
      data += 4;
    }
    if (count & 2) {
      std::uint16_t part;
      std::memcpy(&part, data, 2);
      value |= std::uint64_t{part} << shift;
      shift += 16;
      data += 2;
    }
    if (count & 1) value |= std::uint64_t{*data} << shift;
    return value;
  }
  // A measurer counts the bits; a reader must not get here.
  void Skip(std::size_t bitCount) {
    assert(mode_ == Mode::Measure && "a reader cannot write");
    bitPosition_ += bitCount;
  }
  // WriteBits when the pending word fills up.
  void WriteWord(std::uint64_t value, unsigned bitCount) {
    std::uint64_t word = pending_ | (value << pendingBits_);
    Reserve(8);
    if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
    std::memcpy(bytes_.data() + finishedBytes_, &word, sizeof word);
    finishedBytes_ += 8;
    const unsigned bitsTaken = 64 - pendingBits_;
    pending_ = bitsTaken == 64 ? 0 : value >> bitsTaken;
    pendingBits_ = bitCount - bitsTaken;
  }
  void WriteByteRun(const std::uint8_t* data, std::size_t count);
  // WriteBytes off its inline path: measuring, off a byte boundary, a full buffer or a long run.
  void WriteBytesElsewhere(const std::uint8_t* data, std::size_t count);
  template <typename Integer>
  void SerializeInteger(Integer& value) {
    if (mode_ == Mode::Write) {
      using Unsigned = std::make_unsigned_t<Integer>;
      WriteBits(static_cast<Unsigned>(value), sizeof(Integer) * 8);
    } else {
      SerializeOther(value);
    }
  }
  void SerializeOther(bool& value);
  void SerializeOther(std::uint8_t& value);
  void SerializeOther(std::int8_t& value);
  void SerializeOther(std::uint16_t& value);
  void SerializeOther(std::int16_t& value);
  void SerializeOther(std::uint32_t& value);
  void SerializeOther(std::int32_t& value);
  void SerializeOther(std::uint64_t& value);
  void SerializeOther(std::int64_t& value);
  // Writer with a sink: hands the finished bytes over.
  void Drain();
  // bitCount 1 to 64; the caller has checked that the bits are there.
  std::uint64_t ReadBitsUnchecked(unsigned bitCount);
  std::uint64_t ReadBits(unsigned bitCount);
  void RequireBits(std::size_t bitCount) const;
  // Writer at a byte boundary: moves the pending whole bytes into the buffer.
  void FlushPendingBytes();
  // Writer: makes room for byteCount bytes after the finished ones.
  void Reserve(std::size_t byteCount) {
    if (bytes_.size() - finishedBytes_ < byteCount) Grow(byteCount);
  }
  void Grow(std::size_t byteCount);
  template <typename Unsigned>
  void SerializeUnsigned(Unsigned& value);
  template <typename Signed, typename Unsigned>
  void SerializeSigned(Signed& value);

  Mode mode_;
  std::size_t bitPosition_ = 0;
  // Writer: the first finishedBytes_ bytes are final; the rest is room that later writes overwrite
  // (Bytes() trims it and appends the pending bits).
  mutable std::vector<std::uint8_t> bytes_;
  std::size_t finishedBytes_ = 0;
  std::uint64_t pending_ = 0;
  unsigned pendingBits_ = 0;  // 0 to 63
  ByteSink* sink_ = nullptr;
  // Reader.
  std::span<const std::uint8_t> input_;
};

}  // namespace lockstep
