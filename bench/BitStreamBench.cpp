/*
 * Measures how fast lockstep::BitStream writes and reads about 1 MiB as aligned 64-bit words and
 * as a bit-packed mix of fields, and how fast it writes one byte block. The write benchmarks make
 * a new writer in each iteration, so whatever storage it acquires is timed too. The read
 * benchmarks fill a buffer before the loop and time the decoding alone.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/lockstep/BitStream.h"

namespace {

using lockstep::BitStream;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FrameBool;

constexpr std::size_t StreamBytes = 1 << 20;
constexpr std::size_t WordCount = StreamBytes / 8;

// One word field at a time, every position byte-aligned.
void WriteWords(BitStream& stream) {
  for (std::uint64_t i = 0; i < WordCount; ++i) {
    // Unsigned multiplication wraps modulo 2^64, so the words vary in their bits yet are the same
    // on every run.
    std::uint64_t word = i * 0x9E3779B97F4A7C15ull;
    stream.Serialize(word);
  }
}

// A record-like mix of 187 bits, so positions drift through every bit offset.
struct MixedGroup {
  bool Flag = true;
  std::uint8_t Small = 0x5A;
  std::uint32_t Count = 123456;
  bool Other = false;
  std::int16_t Delta = -77;
  FixedPoint Position = FixedPoint::FromRaw(-98304);
  EntityHandle Entity{42, 3};
  FrameBool Enabled = true;

  // The same calls write or read depending on the stream, so the order of the fields is the
  // layout. Adding or resizing a field means updating MixedGroupBits.
  void Serialize(BitStream& stream) {
    stream.Serialize(Flag);
    stream.Serialize(Small);
    stream.Serialize(Count);
    stream.Serialize(Other);
    stream.Serialize(Delta);
    stream.Serialize(Position);
    stream.Serialize(Entity);
    stream.Serialize(Enabled);
  }
};
constexpr std::size_t MixedGroupBits = 187;
// Rounds down: 8388608 / 187 gives 44858 groups, 162 bits short of the full stream. As 187 mod 8
// is 3, successive groups start at bit offsets 0, 3, 6, 1, 4, 7, 2, 5, then repeat.
constexpr std::size_t MixedGroupCount = StreamBytes * 8 / MixedGroupBits;

void SerializeMixed(BitStream& stream) {
  MixedGroup group;
  for (std::size_t i = 0; i < MixedGroupCount; ++i) group.Serialize(stream);
}

void BM_BitStreamWriteAlignedWords(benchmark::State& state) {
  for (auto _ : state) {
    BitStream writer = BitStream::Writer();
    WriteWords(writer);
    benchmark::DoNotOptimize(writer.TakeBytes());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StreamBytes));
}
BENCHMARK(BM_BitStreamWriteAlignedWords);

void BM_BitStreamReadAlignedWords(benchmark::State& state) {
  BitStream writer = BitStream::Writer();
  WriteWords(writer);
  const std::vector<std::uint8_t> bytes = writer.TakeBytes();
  for (auto _ : state) {
    BitStream reader = BitStream::Reader(bytes);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < WordCount; ++i) {
      std::uint64_t word = 0;
      reader.Serialize(word);
      // The sum depends on every decoded word, so the compiler can't drop the reads.
      sum += word;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BitStreamReadAlignedWords);

void BM_BitStreamWriteBitPackedMix(benchmark::State& state) {
  std::size_t written = 0;
  for (auto _ : state) {
    BitStream writer = BitStream::Writer();
    SerializeMixed(writer);
    // Each iteration writes the same fields, so the last size holds for the whole run.
    written = writer.TakeBytes().size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}
BENCHMARK(BM_BitStreamWriteBitPackedMix);

void BM_BitStreamReadBitPackedMix(benchmark::State& state) {
  BitStream writer = BitStream::Writer();
  SerializeMixed(writer);
  const std::vector<std::uint8_t> bytes = writer.TakeBytes();
  for (auto _ : state) {
    BitStream reader = BitStream::Reader(bytes);
    SerializeMixed(reader);
    benchmark::DoNotOptimize(reader.BitPosition());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BitStreamReadBitPackedMix);

void BM_BitStreamWriteByteBlock(benchmark::State& state) {
  std::vector<std::uint8_t> block(StreamBytes, 0xA5);
  for (auto _ : state) {
    BitStream writer = BitStream::Writer();
    writer.SerializeBytes(block.data(), block.size());
    benchmark::DoNotOptimize(writer.TakeBytes());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StreamBytes));
}
BENCHMARK(BM_BitStreamWriteByteBlock);

}  // namespace
