#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Lower-case hex SHA-256 of bytes or of a whole file (empty for a file that cannot be read).
[[nodiscard]] std::string Sha256Hex(std::string_view bytes);
[[nodiscard]] std::string Sha256HexOfFile(const std::filesystem::path& file);

}  // namespace engine
