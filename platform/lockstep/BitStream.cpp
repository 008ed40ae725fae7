/*
 * Packs values into a bit sequence, unpacks them or counts their bits, by the mode a stream is
 * made with. Written bits gather in the 64-bit pending_ word; full words move to bytes_ behind
 * finishedBytes_, and a sink receives those bytes when the buffer runs out of room. Reads compare
 * the request with RemainingBits, then take the bits from input_ through ReadBitsUnchecked, while
 * measuring just advances bitPosition_. Byte-aligned block copies move the pending bytes out
 * first, which keeps the stream in order. A writer with a sink needs Finish at the end, because
 * the last bits are still held.
 */
#include "platform/lockstep/BitStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace lockstep {
namespace {

constexpr bool LittleEndianHost = std::endian::native == std::endian::little;

// The memcpy allows an address that is not a multiple of 8; the swap gives a big-endian host the
// same value for the same bytes.
std::uint64_t LoadLittle64(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (!LittleEndianHost) word = __builtin_bswap64(word);
  return word;
}

void StoreLittle64(std::uint8_t* bytes, std::uint64_t word) {
  if constexpr (!LittleEndianHost) word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, sizeof word);
}

[[noreturn]] void ThrowOverrun(std::size_t bitsWanted, std::size_t bitPosition, std::size_t bitsLeft) {
  throw BitStreamOverrunError(fmt::format("bit stream overrun: {} bits wanted at bit {}, {} left", bitsWanted,
                                          bitPosition, bitsLeft));
}

}  // namespace

BitStream BitStream::Writer() { return BitStream(Mode::Write); }

BitStream BitStream::Writer(ByteSink& sink) {
  BitStream stream(Mode::Write);
  // Only the address is kept, so the sink must outlive the writing and the final Finish.
  stream.sink_ = &sink;
  return stream;
}

// Needs a sink. Pending bits stay behind because they follow the finished bytes; afterwards the
// whole buffer is free for reuse.
void BitStream::Drain() {
  if (finishedBytes_ == 0) return;
  sink_->Consume(bytes_.data(), finishedBytes_);
  finishedBytes_ = 0;
}

void BitStream::Finish() {
  if (mode_ != Mode::Write || sink_ == nullptr) return;
  Drain();
  // At most 63 bits are pending, so 8 bytes are enough. With 13 pending bits the loop makes 2
  // bytes, the top 3 bits of the second being zero.
  std::uint8_t tail[8];
  unsigned count = 0;
  for (unsigned shift = 0; shift < pendingBits_; shift += 8) tail[count++] = static_cast<std::uint8_t>(pending_ >> shift);
  if (count > 0) sink_->Consume(tail, count);
  pending_ = 0;
  pendingBits_ = 0;
}

// Bytes the sink has not yet received are dropped, so Finish comes first when they are wanted.
void BitStream::Restart() {
  if (mode_ != Mode::Write) return;
  finishedBytes_ = 0;
  pending_ = 0;
  pendingBits_ = 0;
  bitPosition_ = 0;
}

BitStream BitStream::Reader(std::span<const std::uint8_t> bytes) {
  BitStream stream(Mode::Read);
  stream.input_ = bytes;
  return stream;
}

BitStream BitStream::Measurer() { return BitStream(Mode::Measure); }

std::size_t BitStream::RemainingBits() const {
  // Reads check before they advance, so bitPosition_ stays within the input and the subtraction
  // does not wrap.
  return mode_ == Mode::Read ? input_.size() * 8 - bitPosition_ : 0;
}

void BitStream::Grow(std::size_t byteCount) {
  // A streaming writer hands over what it holds and reuses its buffer.
  constexpr std::size_t sinkBufferBytes = 4096;
  if (sink_ != nullptr) {
    Drain();
    // Drain has set finishedBytes_ to 0, so the full buffer size counts as room.
    if (bytes_.size() >= byteCount) return;
    bytes_.resize(std::max(byteCount, sinkBufferBytes));
    return;
  }
  // Zeroing at most a chunk beyond the need keeps a Bytes() between writes cheap; past the
  // capacity, resize grows the vector geometrically.
  constexpr std::size_t chunkBytes = 4096;
  const std::size_t needed = finishedBytes_ + byteCount;
  // With 4000 bytes finished, 8 wanted and a capacity of 20000, the size becomes 8104; with a
  // capacity of 4000 it becomes 4008 and the vector reallocates.
  bytes_.resize(std::max(needed, std::min(bytes_.capacity(), needed + chunkBytes)));
}

// Stores all 8 bytes but counts just the pending ones: with 24 bits pending, finishedBytes_ moves
// by 3 and later writes overwrite the other 5. Off a byte boundary the odd bits would be lost.
void BitStream::FlushPendingBytes() {
  Reserve(8);
  StoreLittle64(bytes_.data() + finishedBytes_, pending_);
  finishedBytes_ += pendingBits_ / 8;
  pending_ = 0;
  pendingBits_ = 0;
}

void BitStream::RequireBits(std::size_t bitCount) const {
  const std::size_t left = RemainingBits();
  if (bitCount > left) ThrowOverrun(bitCount, bitPosition_, left);
}

std::uint64_t BitStream::ReadBitsUnchecked(unsigned bitCount) {
  const std::uint8_t* data = input_.data();
  const std::size_t size = input_.size();
  const std::size_t byteIndex = bitPosition_ >> 3;
  const unsigned shift = static_cast<unsigned>(bitPosition_ & 7);
  std::uint64_t word;
  if (size - byteIndex >= 8) {
    // At shift 5 the eight bytes yield 59 bits, so a 64-bit read takes its top 5 from the ninth
    // byte.
    word = LoadLittle64(data + byteIndex) >> shift;
    // The check done by the caller guarantees the ninth byte exists when the value reaches it.
    if (shift + bitCount > 64) word |= static_cast<std::uint64_t>(data[byteIndex + 8]) << (64 - shift);
  } else {
    // Fewer than 8 bytes remain, so they are gathered singly to stay inside the span. The caller's
    // check means that the value ends within them.
    word = 0;
    for (std::size_t k = 0; byteIndex + k < size; ++k) {
      word |= static_cast<std::uint64_t>(data[byteIndex + k]) << (8 * k);
    }
    word >>= shift;
  }
  bitPosition_ += bitCount;
  // Shifting a 64-bit one by 64 is undefined, so a full word skips the mask.
  return bitCount == 64 ? word : word & ((std::uint64_t{1} << bitCount) - 1);
}

std::uint64_t BitStream::ReadBits(unsigned bitCount) {
  RequireBits(bitCount);
  return ReadBitsUnchecked(bitCount);
}

template <typename Unsigned>
void BitStream::SerializeUnsigned(Unsigned& value) {
  constexpr unsigned bitCount = sizeof(Unsigned) * 8;
  switch (mode_) {
    case Mode::Write:
      WriteBits(value, bitCount);
      break;
    case Mode::Read:
      // ReadBits throws before the assignment, which leaves the value as it was on an overrun.
      value = static_cast<Unsigned>(ReadBits(bitCount));
      break;
    case Mode::Measure:
      bitPosition_ += bitCount;
      break;
  }
}

template <typename Signed, typename Unsigned>
void BitStream::SerializeSigned(Signed& value) {
  // Converting to the unsigned type of the same width stops sign extension: an 8-bit -1 becomes
  // 0xFF, not 64 set bits that would spill over the following values.
  Unsigned bits = static_cast<Unsigned>(value);
  SerializeUnsigned(bits);
  if (mode_ == Mode::Read) value = static_cast<Signed>(bits);
}

void BitStream::SerializeOther(bool& value) {
  switch (mode_) {
    case Mode::Write:
      WriteBits(value ? 1 : 0, 1);
      break;
    case Mode::Read:
      value = ReadBits(1) != 0;
      break;
    case Mode::Measure:
      bitPosition_ += 1;
      break;
  }
}

void BitStream::SerializeOther(std::uint8_t& value) { SerializeUnsigned(value); }
void BitStream::SerializeOther(std::int8_t& value) { SerializeSigned<std::int8_t, std::uint8_t>(value); }
void BitStream::SerializeOther(std::uint16_t& value) { SerializeUnsigned(value); }
void BitStream::SerializeOther(std::int16_t& value) { SerializeSigned<std::int16_t, std::uint16_t>(value); }
void BitStream::SerializeOther(std::uint32_t& value) { SerializeUnsigned(value); }
void BitStream::SerializeOther(std::int32_t& value) { SerializeSigned<std::int32_t, std::uint32_t>(value); }
void BitStream::SerializeOther(std::uint64_t& value) { SerializeUnsigned(value); }
void BitStream::SerializeOther(std::int64_t& value) { SerializeSigned<std::int64_t, std::uint64_t>(value); }
void BitStream::Serialize(FixedPoint& value) { Serialize(value.Raw); }

void BitStream::Serialize(FrameBool& value) {
  bool flag = value;
  Serialize(flag);
  if (mode_ == Mode::Read) value = FrameBool(flag);
}

void BitStream::Serialize(EntityHandle& value) {
  if (mode_ == Mode::Read) {
    // One check covers both halves, so a stream with 40 bits left throws before Index is changed.
    RequireBits(64);
    value.Index = static_cast<std::int32_t>(ReadBitsUnchecked(32));
    value.Version = static_cast<std::int32_t>(ReadBitsUnchecked(32));
    return;
  }
  Serialize(value.Index);
  Serialize(value.Version);
}

void BitStream::Serialize(PlayerIndex& value) { Serialize(value.Raw); }
void BitStream::Serialize(AssetId& value) { Serialize(value.Value); }

void BitStream::SerializeString(std::string& value) {
  if (mode_ == Mode::Read) {
    // A null string is this single bit, with no length after it.
    if (ReadBits(1) != 0) {
      value.clear();
      return;
    }
    const std::size_t byteCount = ReadBits(16);
    // Checked before the allocation, so a false length cannot ask for more bytes than the input
    // holds. Filling a separate string keeps the old value if a check throws.
    RequireBits(byteCount * 8);
    std::string text(byteCount, '\0');
    SerializeBytes(reinterpret_cast<std::uint8_t*>(text.data()), byteCount);
    value = std::move(text);
    return;
  }
  WriteString(value);
}

void BitStream::WriteString(std::string_view text) {
  assert(mode_ != Mode::Read && "a reader cannot write");
  // Beyond this limit the cast to 16 bits would cut the length: 65536 would be written as 0.
  if (text.size() > MaxStringBytes) {
    throw BitStreamError(fmt::format("string of {} bytes exceeds the bit stream's limit of {} bytes", text.size(),
                                     MaxStringBytes));
  }
  bool isNull = false;
  std::uint16_t byteCount = static_cast<std::uint16_t>(text.size());
  Serialize(isNull);
  Serialize(byteCount);
  WriteBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void BitStream::SerializeBytes(std::uint8_t* data, std::size_t count) {
  if (count == 0) return;
  const bool aligned = (bitPosition_ & 7) == 0;
  switch (mode_) {
    case Mode::Write: {
      // The order matters: pending bytes go to the buffer, the buffer to the sink, and only then
      // the new data, read where it lies.
      if (aligned && sink_ != nullptr) {
        FlushPendingBytes();
        Drain();
        sink_->Consume(data, count);
        bitPosition_ += count * 8;
        return;
      }
      if (aligned) {
        FlushPendingBytes();
        Reserve(count);
        std::memcpy(bytes_.data() + finishedBytes_, data, count);
        finishedBytes_ += count;
        bitPosition_ += count * 8;
        return;
      }
      std::size_t i = 0;
      // Off a byte boundary, 19 bytes go out as two 64-bit words and three single bytes; the bits
      // are the same as for 19 single bytes.
      for (; count - i >= 8; i += 8) WriteBits(LoadLittle64(data + i), 64);
      for (; i < count; ++i) WriteBits(data[i], 8);
      return;
    }
    case Mode::Read: {
      // Dividing the remaining bits avoids an overflow of count * 8 in the comparison. The
      // unchecked reads below rely on this test.
      if (count > RemainingBits() / 8) ThrowOverrun(count * 8, bitPosition_, RemainingBits());
      if (aligned) {
        std::memcpy(data, input_.data() + bitPosition_ / 8, count);
        bitPosition_ += count * 8;
        return;
      }
      std::size_t i = 0;
      for (; count - i >= 8; i += 8) StoreLittle64(data + i, ReadBitsUnchecked(64));
      for (; i < count; ++i) data[i] = static_cast<std::uint8_t>(ReadBitsUnchecked(8));
      return;
    }
    case Mode::Measure:
      bitPosition_ += count * 8;
      return;
  }
}

void BitStream::WriteBytesElsewhere(const std::uint8_t* data, std::size_t count) {
  if (mode_ != Mode::Write) {
    Skip(count * 8);
    return;
  }
  if (LittleEndianHost && (pendingBits_ & 7) == 0 && count <= AlignedCopyBytes) {
    // The extra 8 bytes are for the inline path, which stores the whole pending word. With that
    // room its conditions hold, so the call does not come back here.
    Reserve(count + 8);
    WriteBytes(data, count);  // now with room: the inline copy
    return;
  }
  // Short runs off a byte boundary take 64 bits at a time.
  if (LittleEndianHost && count <= 64) {
    // For 21 bytes this writes two words and leaves 5 bytes, within the 1 to 7 that LoadTail
    // accepts.
    for (; count >= 8; count -= 8, data += 8) {
      std::uint64_t value;
      std::memcpy(&value, data, 8);
      WriteBits(value, 64);
    }
    if (count > 0) WriteBits(LoadTail(data, count), static_cast<unsigned>(count * 8));
    return;
  }
  WriteByteRun(data, count);
}

void BitStream::WriteByteRun(const std::uint8_t* data, std::size_t count) {
  // Counts the whole run up front, since the paths below fill the buffer without WriteBits.
  bitPosition_ += count * 8;
  // A long aligned run goes to the sink as it lies: the hash reads it in place.
  constexpr std::size_t directBytes = 256;
  if (sink_ != nullptr && pendingBits_ % 8 == 0 && count >= directBytes) {
    FlushPendingBytes();
    Drain();
    sink_->Consume(data, count);
    return;
  }
  // Whole words, each shifted by the pending bits, in chunks that a sink's buffer holds.
  constexpr std::size_t chunkBytes = 2048;
  while (count >= 8) {
    const std::size_t words = std::min(count, chunkBytes) / 8;
    Reserve(words * 8 + 8);
    // Taken after Reserve, which may reallocate the buffer or drain it and so change
    // finishedBytes_.
    std::uint8_t* out = bytes_.data() + finishedBytes_;
    const unsigned shift = pendingBits_;
    std::uint64_t pending = pending_;
    if (shift == 0) {
      std::memcpy(out, data, words * 8);
    } else {
      // With 3 bits pending, each output word holds those 3 and the low 61 bits of the input; its
      // top 3 become the new pending bits. One word goes out for each taken in, so pendingBits_
      // stays the same.
      for (std::size_t i = 0; i < words; ++i) {
        const std::uint64_t value = LoadLittle64(data + i * 8);
        StoreLittle64(out + i * 8, pending | (value << shift));
        pending = value >> (64 - shift);
      }
    }
    pending_ = shift == 0 ? 0 : pending;
    finishedBytes_ += words * 8;
    data += words * 8;
    count -= words * 8;
  }
  if (count == 0) return;
  // The last 1 to 7 bytes form one value, the first byte lowest, so that a single WriteBits packs
  // them.
  std::uint64_t tail = 0;
  for (std::size_t i = 0; i < count; ++i) tail |= std::uint64_t{data[i]} << (8 * i);
  bitPosition_ -= count * 8;  // WriteBits counts them again
  WriteBits(tail, static_cast<unsigned>(count * 8));
}

void BitStream::SerializeWords(std::uint64_t* words, std::size_t count) {
  if (count == 0) return;
  const bool aligned = (bitPosition_ & 7) == 0;
  switch (mode_) {
    case Mode::Write: {
      if (aligned && LittleEndianHost && sink_ != nullptr) {
        FlushPendingBytes();
        Drain();
        sink_->Consume(reinterpret_cast<const std::uint8_t*>(words), count * 8);
        bitPosition_ += count * 64;
        return;
      }
      // A block copy matches the stream only where words are stored low byte first; a big-endian
      // host takes the loop below.
      if (aligned && LittleEndianHost) {
        FlushPendingBytes();
        Reserve(count * 8);
        std::memcpy(bytes_.data() + finishedBytes_, words, count * 8);
        finishedBytes_ += count * 8;
        bitPosition_ += count * 64;
        return;
      }
      for (std::size_t i = 0; i < count; ++i) WriteBits(words[i], 64);
      return;
    }
    case Mode::Read: {
      if (count > RemainingBits() / 64) ThrowOverrun(count * 64, bitPosition_, RemainingBits());
      if (aligned) {
        const std::uint8_t* first = input_.data() + bitPosition_ / 8;
        // LoadLittle64 makes this path work for either byte order and for input that is not
        // aligned to 8 bytes.
        for (std::size_t i = 0; i < count; ++i) words[i] = LoadLittle64(first + i * 8);
        bitPosition_ += count * 64;
        return;
      }
      for (std::size_t i = 0; i < count; ++i) words[i] = ReadBitsUnchecked(64);
      return;
    }
    case Mode::Measure:
      bitPosition_ += count * 64;
      return;
  }
}

const std::vector<std::uint8_t>& BitStream::Bytes() const {
  // Trims the spare room, then appends the pending bits as whole bytes. finishedBytes_ and
  // pending_ do not change, so the next write overwrites what was appended. With a sink, only
  // bytes not yet handed over are here.
  bytes_.resize(finishedBytes_);
  for (unsigned shift = 0; shift < pendingBits_; shift += 8) {
    bytes_.push_back(static_cast<std::uint8_t>(pending_ >> shift));
  }
  return bytes_;
}

std::vector<std::uint8_t> BitStream::TakeBytes() {
  if (mode_ != Mode::Write) return {};
  // Called for its effect on bytes_: the pending bits must be in the buffer before it is moved
  // out.
  static_cast<void>(Bytes());
  std::vector<std::uint8_t> taken = std::move(bytes_);
  bytes_.clear();
  // Must return to 0 with the emptied buffer, or the subtraction in Reserve would wrap and report
  // room that does not exist.
  finishedBytes_ = 0;
  pending_ = 0;
  pendingBits_ = 0;
  bitPosition_ = 0;
  return taken;
}

}  // namespace lockstep
