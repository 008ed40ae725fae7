/*
 * Checks the text form of 64-bit asset ids both ways: TryParse against a table of accepted and
 * refused texts, then ToString by printing ids and parsing them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "client/backend/Utils.h"

namespace backend {
namespace {

TEST(AssetIdText, Parsing) {
  struct Case {
    const char* why;
    std::string text;
    bool parses;
    std::uint64_t id;
  };
  // White space is allowed around the digits but not between them, and 17 digits would need 68
  // bits. The refused prefix and sign are ones that strtoull in base 16 would take.
  const Case cases[] = {
      {"the printed form of 31", "000000000000001F", true, 31},
      {"lower case with white space on each side", " 1f ", true, 31},
      {"tabs and line breaks are white space too", "\t1F\r\n", true, 31},
      {"the top bit set (the negative two's-complement id)", "FFFFFFFFFFFFFFFF", true, std::numeric_limits<std::uint64_t>::max()},
      {"the top bit alone", "8000000000000000", true, std::uint64_t{1} << 63},
      {"empty", "", false, 0},
      {"white space only", "   ", false, 0},
      {"a 0x prefix", "0x1F", false, 0},
      {"17 digits are past 64 bits", "11112222333344445", false, 0},
      {"white space inside", "1 F", false, 0},
      {"a sign", "-1", false, 0},
      {"a non-hexadecimal letter", "1G", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value that no row expects, so a failed parse has to write the 0 and cannot pass
    // by leaving id alone.
    std::uint64_t id = 12345;
    EXPECT_EQ(AssetIdUtils::TryParse(c.text, id), c.parses) << c.why;
    EXPECT_EQ(id, c.id) << c.why << ": a failure leaves 0";
  }
  std::uint64_t id = 1;
  EXPECT_THROW(AssetIdUtils::TryParse(std::nullopt, id), std::invalid_argument) << "a missing text";
}

TEST(AssetIdText, PrintedIdsParseBack) {
  for (const std::uint64_t id : {std::uint64_t{0}, std::uint64_t{31}, std::uint64_t{0xABCDEF0123456789}, std::numeric_limits<std::uint64_t>::max()}) {
    const std::string text = AssetIdUtils::ToString(id);
    // Zero padding holds the width at 16, so 31, which is 1F, gets 14 zeros in front.
    EXPECT_EQ(text.size(), 16U) << text;
    std::uint64_t back = 0;
    ASSERT_TRUE(AssetIdUtils::TryParse(text, back)) << text;
    EXPECT_EQ(back, id) << text;
  }
  EXPECT_EQ(AssetIdUtils::ToString(31), "000000000000001F");
}

}  // namespace
}  // namespace backend
