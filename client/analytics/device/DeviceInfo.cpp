/*
 * Reports memory and free disk space in bytes, from the /proc/meminfo text and from statvfs. A
 * figure that cannot be read raises an exception instead of returning zero, so callers must be
 * ready to catch.
 */
#include "client/analytics/device/DeviceInfo.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/engine/Engine.h"

namespace client {

std::int64_t MemoryUtils::ReadMemInfoBytes(const std::string& file, const std::string& field) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::string line;
  while (std::getline(in, line)) {
    // Including the colon makes the whole field name match, so a longer name with the same
    // beginning is passed over.
    if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
    std::istringstream rest(line.substr(field.size() + 1));
    std::int64_t value = 0;
    std::string unit;
    if (!(rest >> value) || value < 0) break;
    rest >> unit;
    // A line "MemTotal: 2048 kB" gives 2048 * 1024 = 2097152. A number without a unit is taken as
    // bytes, and any other unit ends in the exception below.
    if (unit == "kB") return value * 1024;
    if (unit.empty()) return value;
    break;
  }
  throw std::runtime_error("no readable " + field + " in " + file);
}

std::int64_t MemoryUtils::GetTotalMemoryBytes() { return ReadMemInfoBytes("/proc/meminfo", "MemTotal"); }

std::int64_t MemoryUtils::GetAvailableMemoryBytes() { return ReadMemInfoBytes("/proc/meminfo", "MemAvailable"); }

std::int64_t StorageUtils::GetFreeDiskSpaceBytes() {
  engine::Engine* current = engine::Engine::Current();
  if (current == nullptr) throw std::runtime_error("no engine: the persistent data folder is unknown");
  return GetFreeDiskSpaceBytes(current->GetDevice().persistentDataPath);
}

std::int64_t StorageUtils::GetFreeDiskSpaceBytes(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) {
    throw std::system_error(errno, std::generic_category(), "statvfs " + folder);
  }
  // Both factors are widened first, so the product is computed in 64 bits: 4096 * 1000000 gives
  // 4096000000. f_bavail counts the blocks open to unprivileged processes.
  return static_cast<std::int64_t>(info.f_frsize) * static_cast<std::int64_t>(info.f_bavail);
}

}  // namespace client
