#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client::BuiltInResources {

// The files built into the application (its resources), by resource path: the string tables
// under "Localization/" and the language settings "LanguagesSettings".
[[nodiscard]] std::optional<std::string_view> Find(std::string_view path);
// The names (last path part) and texts of every resource directly under a folder, in name order.
struct Resource {
  std::string name;
  std::string_view text;
};
[[nodiscard]] std::vector<Resource> InFolder(std::string_view folder);

namespace detail {
struct Entry {
  const char* path;
  const char* data;
  std::size_t size;
};
extern const Entry Entries[];
extern const std::size_t EntryCount;
}  // namespace detail

}  // namespace client::BuiltInResources
