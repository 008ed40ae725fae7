#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace services {

// The longest path under /bundles/ looked up; a longer one is refused (400).
constexpr std::size_t MaxBundlePath = 512;

// What a request for a file of the bundle folder finds.
struct BundleFile {
  int Status = 404;  // 200, 400 (a path no packed file has) or 404
  std::filesystem::path File;
  std::uintmax_t Size = 0;
  const char* Type = "application/octet-stream";
};

// Looks up a request target as it was sent (not decoded, query and all) starting "/bundles/".
// Only plain paths of packed files are looked up: segments of letters, digits, '_', '-' and
// '.', none empty or starting with a dot, no percent-encoding at all, at most MaxBundlePath
// bytes; what resolves outside the folder (through a link) or to no regular file is 404.
BundleFile FindBundleFile(const std::filesystem::path& folder, const std::string& target);

}  // namespace services
