#include "platform/lockstep/FixedPoint.h"

#include <cstdlib>

namespace lockstep {

FixedPoint FixedPoint::FromFloat(float value) {
  const float scaled = value * 65536.0f;
  // 2^63 is exact in single precision; the cast is undefined outside [-2^63, 2^63).
  constexpr float rawLimit = 9223372036854775808.0f;
  if (scaled != scaled) return Zero();
  if (scaled >= rawLimit) return MaxValue();
  if (scaled < -rawLimit) return MinValue();
  return FromRaw(static_cast<std::int64_t>(scaled));
}

double FixedPoint::ToDouble() const { return static_cast<double>(Raw) / static_cast<double>(One); }

float FixedPoint::ToFloat() const { return static_cast<float>(Raw) / 65536.0f; }

std::string FixedPoint::ToString() const {
  char text[TextCapacity];
  return std::string(text, WriteText(text));
}

std::size_t FixedPoint::WriteText(char (&out)[TextCapacity]) const {
  // Exact: 16 fractional bits need at most 16 decimal digits; trailing zeros are dropped. The
  // whole part has at most 15 digits, so sign, point and digits fit in 33 characters.
  const bool negative = Raw < 0;
  const unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-static_cast<__int128>(Raw))
                                               : static_cast<unsigned __int128>(Raw);
  std::uint64_t whole = static_cast<std::uint64_t>(magnitude >> FractionalBits);
  std::uint64_t fraction = static_cast<std::uint64_t>(magnitude & (One - 1));
  std::size_t length = 0;
  if (negative) out[length++] = '-';
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count != 0) out[length++] = digits[--count];
  if (fraction != 0) {
    out[length++] = '.';
    while (fraction != 0) {
      fraction *= 10;
      out[length++] = static_cast<char>('0' + (fraction >> FractionalBits));
      fraction &= One - 1;
    }
  }
  return length;
}

}  // namespace lockstep
