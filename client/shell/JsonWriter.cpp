/*
 * Turns a Value tree into compact, pure ASCII JSON by appending to one string. Serialize starts
 * Write, which picks the form by the stored type and calls itself for the children of lists and
 * dictionaries. Texts and dictionary keys pass through NextCodePoint and WriteCodePoint, so
 * decoding and escaping are the same for both.
 */
#include "client/shell/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace client::Json {
namespace {

void WriteUnit(std::string& out, unsigned unit) {
  // Backslash, "u", four digits and the terminating zero take 7 bytes; the mask below keeps the
  // number to four digits.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", unit & 0xFFFFu);
  out += buffer;
}

void WriteCodePoint(std::string& out, char32_t c) {
  switch (c) {
    case U'"': out += "\\\""; return;
    case U'\\': out += "\\\\"; return;
    case U'\b': out += "\\b"; return;
    case U'\f': out += "\\f"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\t': out += "\\t"; return;
    default: break;
  }
  if (c >= 32 && c <= 126) {
    out += static_cast<char>(c);
  } else if (c > 0xFFFF && c <= 0x10FFFF) {
    // Splits the value into two halves of ten bits. U+1F600 leaves 0xF600, whose upper part 0x3D
    // gives d83d and lower part 0x200 gives de00.
    const char32_t v = c - 0x10000;
    WriteUnit(out, 0xD800 + (v >> 10));
    WriteUnit(out, 0xDC00 + (v & 0x3FF));
  } else if (c > 0x10FFFF) {
    // Reached only from a Character value, since NextCodePoint returns nothing above 0x10FFFF.
    WriteUnit(out, 0xFFFD);
  } else {
    WriteUnit(out, c);
  }
}

// Decodes one UTF-8 sequence at i; an invalid or cut-off sequence gives U+FFFD for its first byte.
char32_t NextCodePoint(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // The caller guarantees that i is inside the text. Each failure below moves i by exactly one
  // byte, so the loop in WriteString still ends and the next byte is tried as a new lead.
  const unsigned char lead = byte(i);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // The last byte needed sits at i + extra, so that index must be below the size; checking here
  // keeps the loop inside the text.
  if (i + static_cast<std::size_t>(extra) >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = byte(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  // Refuses forms longer than needed (C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach), lone surrogate values and numbers past the Unicode range.
  if (c < smallest[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

void WriteString(std::string& out, const std::string& text) {
  out += '"';
  // Has no step of its own, because NextCodePoint advances i.
  for (std::size_t i = 0; i < text.size();) WriteCodePoint(out, NextCodePoint(text, i));
  out += '"';
}

template <typename F>
void WriteFloat(std::string& out, F value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  // Called with the value's own type, so a float 0.1 is written as 0.1 and not with the extra
  // digits it would show as a double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

template <typename I>
void WriteInteger(std::string& out, I value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void Write(std::string& out, const Value& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // The branches are chosen at compile time for each stored type, so each body need only
        // compile for its own; the last one is left for Dictionary.
        if constexpr (std::is_same_v<V, std::nullptr_t>) {
          out += "null";
        } else if constexpr (std::is_same_v<V, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<V, Character>) {
          out += '"';
          WriteCodePoint(out, v.codePoint);
          out += '"';
        } else if constexpr (std::is_same_v<V, std::string>) {
          WriteString(out, v);
        } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
          WriteFloat(out, v);
        } else if constexpr (std::is_same_v<V, std::int64_t> || std::is_same_v<V, std::uint64_t>) {
          WriteInteger(out, v);
        } else if constexpr (std::is_same_v<V, List>) {
          out += '[';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            Write(out, v[i]);
          }
          out += ']';
        } else {
          out += '{';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            // Keys are written as they come, so a repeated key appears twice in the output.
            WriteString(out, v[i].first);
            out += ':';
            Write(out, v[i].second);
          }
          out += '}';
        }
      },
      value.data);
}

}  // namespace

std::string Serialize(const Value& value) {
  std::string out;
  Write(out, value);
  return out;
}

}  // namespace client::Json
