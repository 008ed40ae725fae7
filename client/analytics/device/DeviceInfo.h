#pragma once

#include <cstdint>
#include <string>

namespace client {

// The operating system's memory figures, in bytes. Failures are thrown to the caller.
struct MemoryUtils {
  [[nodiscard]] static std::int64_t GetTotalMemoryBytes();
  [[nodiscard]] static std::int64_t GetAvailableMemoryBytes();
  // Reads a "/proc/meminfo"-form file (tests give their own).
  [[nodiscard]] static std::int64_t ReadMemInfoBytes(const std::string& file, const std::string& field);
};

// Free space, in bytes, of the file system holding the app's persistent data folder: block size
// times available blocks. Failures are thrown to the caller.
struct StorageUtils {
  [[nodiscard]] static std::int64_t GetFreeDiskSpaceBytes();
  [[nodiscard]] static std::int64_t GetFreeDiskSpaceBytes(const std::string& folder);
};

}  // namespace client
