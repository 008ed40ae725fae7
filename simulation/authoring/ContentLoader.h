#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"

namespace sim::authoring {

// The id of an asset that does not write one: the XXH3 64-bit hash of its name's UTF-8 bytes
// (0 becomes 1). Names never change once content ships, so neither do these ids.
[[nodiscard]] lockstep::AssetId AssetIdOfName(std::string_view name);

struct ContentLoadResult {
  lockstep::AssetDatabase Assets;
  // "file: $.json.path: what is wrong", one per problem; empty when the content loaded.
  std::vector<std::string> Errors;
  [[nodiscard]] bool Ok() const { return Errors.empty(); }
};

// Reads every *.json file under the folder (in path order), except those under backend/ and
// scenes/. A file holds {"assets": [...]}; an
// asset is an object with "kind", "name", an optional numeric "id" and the fields of its kind.
// Asset references name other assets; the bot's content rules across assets are checked too.
// Any error refuses the whole set: the result then holds no assets, only the errors.
[[nodiscard]] ContentLoadResult LoadContent(const std::filesystem::path& folder);

// The (file name, JSON text) pairs LoadContent reads, leaving out `except` (a document about to be
// rewritten); nullopt when the folder is no folder.
[[nodiscard]] std::optional<std::vector<std::pair<std::string, std::string>>> ReadContentDocuments(
    const std::filesystem::path& folder, const std::filesystem::path& except = {});

// The same for documents already in memory: (file name, JSON text) pairs.
[[nodiscard]] ContentLoadResult LoadContentDocuments(const std::vector<std::pair<std::string, std::string>>& documents);

}  // namespace sim::authoring
