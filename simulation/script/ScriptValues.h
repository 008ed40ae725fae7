#pragma once

// Reads the values of a script or player-data file: the JSON reader's kinds, plus entities,
// player indices and asset references by content name.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/authoring/JsonReader.h"

namespace battle {

// Reads one value, reporting through the entry's reader.
class ScriptValueReader {
 public:
  ScriptValueReader(sim::authoring::JsonReader& reader, const lockstep::AssetDatabase& assets) : reader_(reader), assets_(assets) {}

  template <typename T>
  void Read(const nlohmann::json& value, T& out) {
    if constexpr (std::is_same_v<T, lockstep::EntityHandle>) {
      ReadEntity(value, out);
    } else if constexpr (std::is_same_v<T, lockstep::PlayerIndex>) {
      ReadPlayerIndex(value, out);
    } else if constexpr (std::is_same_v<T, lockstep::AssetId>) {
      out = ReadAsset(value, "");
    } else if constexpr (requires { T::AssetKind; }) {
      out.Id = ReadAsset(value, T::AssetKind);
    } else {
      reader_.Read(value, out);
    }
  }

  // The asset's id, or none with an error for a name the content lacks or of another kind (or of
  // a kind `accepts`, when given, refuses); null is none.
  lockstep::AssetId ReadAsset(const nlohmann::json& value, std::string_view kind,
                              bool (*accepts)(const lockstep::Asset&) = nullptr);

 private:
  void ReadEntity(const nlohmann::json& value, lockstep::EntityHandle& out);
  void ReadPlayerIndex(const nlohmann::json& value, lockstep::PlayerIndex& out);

  sim::authoring::JsonReader& reader_;
  const lockstep::AssetDatabase& assets_;
};

// Parses a file's JSON text; false with "file: not JSON: why" added to `errors`.
bool ParseJsonText(std::string_view text, const std::string& fileName, nlohmann::json& out, std::vector<std::string>& errors);

}  // namespace battle
