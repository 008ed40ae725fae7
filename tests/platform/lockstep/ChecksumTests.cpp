#include "platform/lockstep/Checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace lockstep {
namespace {

// A saved state continues the bytes handed over before it, wherever the split falls: inside the
// hash's buffered bytes, on a stripe, past a whole block. The hash that loads it has seen other
// bytes before, which the load replaces.
TEST(StreamChecksum, ALoadedStateContinuesTheBytesHandedOverBeforeItWasSaved) {
  std::vector<std::uint8_t> bytes(5000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
  const std::span<const std::uint8_t> all(bytes);
  for (const std::size_t split : {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{255}, std::size_t{256},
                                  std::size_t{1025}, std::size_t{4000}, bytes.size()}) {
    SCOPED_TRACE(split);
    StreamChecksum first;
    first.Consume(bytes.data(), split);
    ChecksumState saved;
    first.Save(saved);
    EXPECT_EQ(StreamChecksum::Digest(saved), Checksum64(all.first(split)));

    StreamChecksum second;
    second.Consume(bytes.data() + 7, 900);
    second.Load(saved);
    second.Consume(bytes.data() + split, bytes.size() - split);
    EXPECT_EQ(second.Digest(), Checksum64(all));
    // The saved state is unchanged by what followed the load.
    second.Load(saved);
    EXPECT_EQ(second.Digest(), Checksum64(all.first(split)));
  }
}

}  // namespace
}  // namespace lockstep
