#pragma once

#include <optional>
#include <string>

namespace sdk {

// Replaces the file with `content`, readable and writable by its owner only (mode 0600, also
// when it existed with another mode). The folder is created when missing. False on any failure,
// leaving the old file as it was.
bool WritePrivateFile(const std::string& path, const std::string& content);
// The file's content; none when it does not exist or cannot be read.
std::optional<std::string> ReadPrivateFile(const std::string& path);

}  // namespace sdk
