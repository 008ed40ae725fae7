#pragma once

// Whole records written to and read from byte arrays through the bit stream.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Log.h"

namespace sim {

// The record's stream as bytes; throws BitStreamError when they need more than arrayCapacity.
template <typename Record>
[[nodiscard]] std::vector<std::uint8_t> WriteStreamBytes(const Record& record, std::size_t arrayCapacity,
                                                         std::string_view name) {
  Record copy = record;
  auto stream = lockstep::BitStream::Writer();
  copy.Serialize(stream);
  std::vector<std::uint8_t> bytes = stream.TakeBytes();
  if (bytes.size() > arrayCapacity) {
    throw lockstep::BitStreamError(
        fmt::format("{0} needs {1} bytes, the buffer holds {2}", name, bytes.size(), arrayCapacity));
  }
  return bytes;
}

// Reads a whole record into `read`; a malformed or over-long stream is refused with one error line.
template <typename Record>
[[nodiscard]] bool ReadWholeStream(std::span<const std::uint8_t> data, Record& read, std::string_view name) {
  auto stream = lockstep::BitStream::Reader(data);
  try {
    read.Serialize(stream);
  } catch (const lockstep::BitStreamError& error) {
    lockstep::Log::Error("{0} refused: {1}", name, error.what());
    return false;
  }
  if (!stream.AtEnd()) {
    lockstep::Log::Error("{0} refused: {1} bytes after its data", name, stream.RemainingBits() / 8);
    return false;
  }
  return true;
}

}  // namespace sim
