/*
 * Turns JSON documents into a database of simulation assets, all or nothing. Files are gathered
 * and sorted, parsed, then walked twice: the first walk records the name, id, kind and base kinds
 * of the usable assets, and the second reads their bodies through a table of readers by kind,
 * resolving references against those records. Problems in the documents are collected as text
 * lines instead of stopping at the first, and a single one leaves the result without assets. Rules
 * that span assets run last, on the filled database.
 */
#include "simulation/authoring/ContentLoader.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include <xxhash.h>

#include "simulation/bot/BotContentChecks.h"
#include "simulation/core/Constants.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/units/PrototypeAssets.h"
#include "simulation/rules/WaveSchedule.h"
#include "simulation/authoring/ConfigurationImporter.h"
#include "simulation/authoring/GeneratedAssetReaders.h"
#include "simulation/authoring/GeneratedPrototypeReaders.h"
#include "simulation/authoring/JsonReader.h"

namespace sim::authoring {

namespace {

using nlohmann::json;

// A component list: an array of single-member objects {"Component": {fields}}.
void ReadComponents(const json& list, ComponentPrototypes& out, JsonReader& reader) {
  if (!list.is_array()) {
    reader.Error("expected an array of components");
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto scope = reader.EnterIndex(i);
    const json& entry = list[i];
    // The member's name selects the component kind, so exactly one is required: {} and an object
    // with two components are both refused. The loop goes on after a refused entry, so one run
    // reports the problems of the whole list.
    if (!entry.is_object() || entry.size() != 1) {
      reader.Error("expected {\"ComponentName\": {fields}}");
      continue;
    }
    const auto& name = entry.begin().key();
    // With this second scope an error in the third entry's fields is reported below
    // "components[2].<component name>" and not just at the index.
    const auto inner = reader.Enter(name);
    auto prototype = ReadComponentPrototype(name, entry.begin().value(), reader);
    if (prototype == nullptr) {
      reader.Error("unknown component '" + name + "'");
      continue;
    }
    if (prototype->ComponentTypeId() < 0) {
      // Authored on scene objects, but nothing in the match could apply it.
      reader.Error(name + " is a framework component kind, which the match frame does not hold");
      continue;
    }
    out.push_back(std::move(prototype));
  }
  SortByComponentTypeId(out);
}

// Reads the fields of an asset body (everything but kind, name and id) with one handler per key.
void ReadFields(const json& body, JsonReader& reader, const std::map<std::string, std::function<void(const json&)>>& fields) {
  for (auto it = body.begin(); it != body.end(); ++it) {
    // The header pass of LoadContentDocuments handles these for assets. Map entities go through
    // this same loop, so a kind, name or id written on an entity is passed over without an error.
    if (it.key() == "kind" || it.key() == "name" || it.key() == "id") continue;
    const auto scope = reader.Enter(it.key());
    auto handler = fields.find(it.key());
    // A key without a handler is an error, so a misspelt field refuses the content instead of
    // quietly leaving the real field at its default.
    if (handler == fields.end()) {
      reader.UnknownField(it.key());
    } else {
      handler->second(*it);
    }
  }
}

std::unique_ptr<lockstep::Asset> ReadEntityPrototype(const json& body, JsonReader& reader) {
  auto asset = std::make_unique<EntityPrototypeAsset>();
  ReadFields(body, reader, {{"components", [&](const json& v) { ReadComponents(v, asset->Components, reader); }}});
  return asset;
}

std::unique_ptr<lockstep::Asset> ReadMap(const json& body, JsonReader& reader) {
  auto asset = std::make_unique<MapAsset>();
  ReadFields(body, reader, {{"UserAsset", [&](const json& v) { asset->UserAsset = reader.ReadAssetName(v, "StageSettings"); }},
                            {"entities", [&](const json& v) {
                               if (!v.is_array()) {
                                 reader.Error("expected an array of entities");
                                 return;
                               }
                               for (std::size_t i = 0; i < v.size(); ++i) {
                                 const auto scope = reader.EnterIndex(i);
                                 // The entry is added before the element is checked, so Entities
                                 // keeps the indices of the JSON array even when an element is
                                 // refused. The handler below fills Entities.back(), which stays
                                 // this entry because nothing else is appended while it runs.
                                 asset->Entities.emplace_back();
                                 if (!reader.ExpectObject(v[i])) continue;
                                 ReadFields(v[i], reader, {{"components", [&](const json& c) {
                                                              ReadComponents(c, asset->Entities.back(), reader);
                                                            }},
                                                           {"comment", [&](const json&) {}}});
                               }
                             }}});
  return asset;
}

// An asset whose one field is a prototype (or a list of them).
template <typename A, auto Field>
std::unique_ptr<lockstep::Asset> ReadPrototypeAsset(const json& body, JsonReader& reader, const char* name) {
  auto asset = std::make_unique<A>();
  // Field is a pointer to the member to fill, and its type picks the branch of JsonReader::Read.
  // The key `name` is the only one accepted besides the header keys.
  ReadFields(body, reader, {{name, [&](const json& v) { reader.Read(v, (*asset).*Field); }}});
  return asset;
}

std::unique_ptr<lockstep::Asset> ReadAbilityDefinition(const json& body, JsonReader& reader) {
  return ReadPrototypeAsset<AbilityDefinition, &AbilityDefinition::Ability>(body, reader, "Ability");
}
std::unique_ptr<lockstep::Asset> ReadTargetingDefinition(const json& body, JsonReader& reader) {
  return ReadPrototypeAsset<TargetingDefinition, &TargetingDefinition::Targeting>(body, reader, "Targeting");
}
std::unique_ptr<lockstep::Asset> ReadTargetEffectList(const json& body, JsonReader& reader) {
  return ReadPrototypeAsset<TargetEffectList, &TargetEffectList::List>(body, reader, "List");
}

const std::map<std::string, AssetReader>& HandWrittenReaders() {
  static const std::map<std::string, AssetReader> readers = {
      {EntityPrototypeAsset::KindName, &ReadEntityPrototype},
      {MapAsset::KindName, &ReadMap},
      {AbilityDefinition::KindName, &ReadAbilityDefinition},
      {TargetingDefinition::KindName, &ReadTargetingDefinition},
      {TargetEffectList::KindName, &ReadTargetEffectList},
      {ConfigurationSettings::KindName, &ReadConfigurationSettings},
      {MetagameConfigurationSettings::KindName, &ReadMetagameConfigurationSettings},
  };
  return readers;
}

// The declared data assets, then the kinds whose content is prototypes.
const std::map<std::string, AssetReader>& AssetReaders() {
  static const std::map<std::string, AssetReader> readers = [] {
    std::map<std::string, AssetReader> all = GeneratedAssetReaders();
    // map::insert keeps entries that already exist, so if both tables held the same kind, the
    // generated reader would win over the hand-written one.
    all.insert(HandWrittenReaders().begin(), HandWrittenReaders().end());
    return all;
  }();
  return readers;
}

// What the second pass needs to read one accepted asset: where it stands, for error paths, and the
// header values to stamp on the result.
struct Pending {
  std::string File;
  std::size_t Index;
  std::string Name;
  std::string Kind;
  lockstep::AssetId Id;
  // Points into the parsed documents and does not own them. It stays valid because the vector of
  // parsed documents is complete before the first pointer is taken and is not changed afterwards.
  const json* Body;
};

}  // namespace

// Two names could hash alike. Nothing is done about that here; the first pass of
// LoadContentDocuments reports it as a duplicate id, and writing an "id" on one of the assets
// resolves it.
lockstep::AssetId AssetIdOfName(std::string_view name) {
  const std::uint64_t hash = XXH3_64bits(name.data(), name.size());
  return lockstep::AssetId{hash == 0 ? 1 : hash};
}

ContentLoadResult LoadContentDocuments(const std::vector<std::pair<std::string, std::string>>& documents) {
  ContentLoadResult result;
  std::vector<std::pair<std::string, json>> parsed;
  for (const auto& [file, text] : documents) {
    try {
      // A document that does not parse is dropped and reported, while the others still go through
      // both passes. Its assets get no header, so references to them are reported as dangling as
      // well.
      parsed.emplace_back(file, json::parse(text));
    } catch (const json::parse_error& error) {
      result.Errors.push_back(file + ": " + error.what());
    }
  }

  // First pass: every asset's header, so references can name assets of any file.
  std::vector<Pending> pending;
  std::map<std::string, AssetHeader> byName;
  std::map<std::uint64_t, std::string> byId;
  for (const auto& [file, document] : parsed) {
    // The header pass resolves no references, so this reader needs no resolver and serves only for
    // paths and errors.
    JsonReader reader(file, nullptr);
    if (!document.is_object() || !document.contains("assets") || !document["assets"].is_array()) {
      reader.Error("expected {\"assets\": [...]}");
    } else {
      const auto& assets = document["assets"];
      const auto scope = reader.Enter("assets");
      for (std::size_t i = 0; i < assets.size(); ++i) {
        const auto item = reader.EnterIndex(i);
        const json& asset = assets[i];
        if (!asset.is_object()) {
          reader.Error("expected an asset object");
          continue;
        }
        // The contains test has to come first: operator[] on a const json requires the key to
        // exist.
        if (!asset.contains("kind") || !asset["kind"].is_string()) {
          reader.Error("missing \"kind\"");
          continue;
        }
        if (!asset.contains("name") || !asset["name"].is_string() || asset["name"].get<std::string>().empty()) {
          reader.Error("missing \"name\"");
          continue;
        }
        const auto kind = asset["kind"].get<std::string>();
        const auto name = asset["name"].get<std::string>();
        // Refusing unknown kinds here is what lets the second pass look up the reader with at()
        // without it throwing.
        if (AssetReaders().count(kind) == 0) {
          reader.Error("unknown asset kind '" + kind + "'");
          continue;
        }
        lockstep::AssetId id = AssetIdOfName(name);
        if (asset.contains("id")) {
          const auto idScope = reader.Enter("id");
          // The JSON library stores a non-negative integer literal as unsigned, so 7 passes while
          // -7, 7.0 and "7" are refused, and 0 is refused by the second test.
          if (!asset["id"].is_number_unsigned() || asset["id"].get<std::uint64_t>() == 0) {
            reader.Error("\"id\" must be a positive integer");
            continue;
          }
          id = lockstep::AssetId{asset["id"].get<std::uint64_t>()};
        }
        // Names are compared before ids. Two assets of the same name without an "id" also share
        // their hash, and this order reports the name as the cause instead of the id.
        if (byName.count(name) != 0) {
          reader.Error("duplicate name '" + name + "'");
          continue;
        }
        // Catches equal written ids, a written id that equals another asset's name hash, and two
        // names with the same hash. The message names the asset that took the id first.
        if (auto taken = byId.find(id.Value); taken != byId.end()) {
          reader.Error("duplicate id " + lockstep::AssetIdText(id) + " (also '" + taken->second + "')");
          continue;
        }
        AssetHeader header{id, kind, {}};
        // Walks up the base kinds until an empty one. For a kind C deriving from B, which derives
        // from A, BaseKinds becomes B, A, so a reference that asks for an A accepts this asset.
        for (auto base = GeneratedAssetBaseKind(kind); !base.empty(); base = GeneratedAssetBaseKind(base)) {
          header.BaseKinds.emplace_back(base);
        }
        byName[name] = std::move(header);
        byId[id.Value] = name;
        pending.push_back({file, i, name, kind, id, &asset});
      }
    }
    result.Errors.insert(result.Errors.end(), reader.Errors().begin(), reader.Errors().end());
  }

  // Second pass: the bodies, with references resolved against every header.
  const AssetResolver resolver = [&](std::string_view name) -> std::optional<AssetHeader> {
    auto it = byName.find(std::string(name));
    // Assets refused in the first pass are missing here too, so one bad header can also bring
    // dangling-reference errors from the assets that name it.
    if (it == byName.end()) return std::nullopt;
    return it->second;
  };
  std::vector<std::unique_ptr<lockstep::Asset>> assets;
  for (const auto& item : pending) {
    // A new reader per asset starts with an empty path and error list. The two scopes rebuild the
    // position from the first pass, for example "$.assets[3]", before the body is read.
    JsonReader reader(item.File, resolver);
    const auto scope = reader.Enter("assets");
    const auto index = reader.EnterIndex(item.Index);
    auto asset = AssetReaders().at(item.Kind)(*item.Body, reader);
    asset->Id = item.Id;
    asset->Path = item.Name;
    // The wave rules concern the settings as a whole, so they run after all fields are read, and a
    // refusal is reported at the asset's own path.
    if (const auto* waves = dynamic_cast<const StageWaveSettings*>(asset.get())) {
      if (auto why = WaveSchedule::Refusal(*waves, Constants::UpdateRate)) reader.Error(*why);
    }
    result.Errors.insert(result.Errors.end(), reader.Errors().begin(), reader.Errors().end());
    assets.push_back(std::move(asset));
  }
  // Errors of both passes are tested together, before any asset is added, so the returned database
  // is still empty.
  if (!result.Errors.empty()) return result;
  for (auto& asset : assets) result.Assets.Add(std::move(asset));
  // Rules across assets, which no reader of one asset can see.
  result.Errors = CheckBotContent(result.Assets);
  // The bot rules need the filled database, so a failure at this point has to empty it again to
  // keep the all-or-nothing result.
  if (!result.Errors.empty()) result.Assets = lockstep::AssetDatabase{};
  return result;
}

std::optional<std::vector<std::pair<std::string, std::string>>> ReadContentDocuments(const std::filesystem::path& folder,
                                                                                    const std::filesystem::path& except) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // content/backend/ holds the game backend's seed tables and content/scenes/ the engine's scene
    // documents (exported to maps): neither holds simulation assets.
    const auto top = *std::filesystem::relative(entry.path(), folder).begin();
    // `top` is the first component of the path relative to the folder, so "backend/a/b.json" is
    // skipped but "units/backend/b.json" is not. The iterator still descends into the skipped
    // folders; their entries are dropped one by one.
    if (top == "backend" || top == "scenes") continue;
    // Compares the file itself and not the spelling of the path, so a relative or differently
    // written `except` still matches. If the comparison fails, the error overload yields false and
    // the entry is kept.
    if (!except.empty() && std::filesystem::equivalent(entry.path(), except, error)) continue;
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory iteration has no specified order. Sorting fixes the order of assets and errors, and
  // which of two duplicates counts as the first.
  std::sort(files.begin(), files.end());
  std::vector<std::pair<std::string, std::string>> documents;
  for (const auto& file : files) {
    // Binary mode hands the bytes to the parser without newline translation. An empty file becomes
    // an empty text, which fails to parse and so refuses the set.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // generic_string writes forward slashes on every platform, so file names in error lines look
    // the same everywhere.
    documents.emplace_back(std::filesystem::relative(file, folder).generic_string(), text.str());
  }
  return documents;
}

ContentLoadResult LoadContent(const std::filesystem::path& folder) {
  auto documents = ReadContentDocuments(folder);
  if (!documents) {
    ContentLoadResult result;
    result.Errors.push_back(folder.string() + ": not a content folder");
    return result;
  }
  return LoadContentDocuments(*documents);
}

}  // namespace sim::authoring
