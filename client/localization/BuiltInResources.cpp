/*
 * Finds embedded resources by scanning the entry table, by exact path or by folder; the returned
 * texts are views into the table's data, not copies.
 */
#include "client/localization/BuiltInResources.h"

#include <algorithm>

namespace client::BuiltInResources {

std::optional<std::string_view> Find(std::string_view path) {
  for (std::size_t i = 0; i < detail::EntryCount; ++i) {
    if (path == detail::Entries[i].path) return std::string_view(detail::Entries[i].data, detail::Entries[i].size);
  }
  return std::nullopt;
}

std::vector<Resource> InFolder(std::string_view folder) {
  std::vector<Resource> found;
  for (std::size_t i = 0; i < detail::EntryCount; ++i) {
    const std::string_view path = detail::Entries[i].path;
    // The size test comes first because it keeps path[folder.size()] in range and demands a
    // non-empty name; the slash test keeps "Localization2/x" out of "Localization".
    if (path.size() <= folder.size() + 1 || path.substr(0, folder.size()) != folder || path[folder.size()] != '/') continue;
    const std::string_view name = path.substr(folder.size() + 1);
    if (name.find('/') != std::string_view::npos) continue;
    found.push_back({std::string(name), std::string_view(detail::Entries[i].data, detail::Entries[i].size)});
  }
  std::sort(found.begin(), found.end(), [](const Resource& a, const Resource& b) { return a.name < b.name; });
  return found;
}

}  // namespace client::BuiltInResources
