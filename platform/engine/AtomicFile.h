#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Writes the whole file through a temporary beside it, so a crash leaves the old one; creates
// the folder. False (and the old file kept) on failure.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents);

}  // namespace engine
