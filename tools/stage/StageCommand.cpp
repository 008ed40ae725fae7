#include "tools/stage/StageCommand.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineScene.h"
#include "simulation/definitions/authoring/ContentLoader.h"
#include "simulation/definitions/authoring/engine/EngineSide.h"
#include "simulation/definitions/authoring/engine/SceneExport.h"

namespace stage {

namespace {

constexpr const char* UsageText =
    "usage: stage export SCENE [--content DIR] [--out FILE] [--name NAME] [--user-asset NAME]\n";

struct ExportOptions {
  std::filesystem::path scene;
  std::filesystem::path content;
  std::filesystem::path out;
  std::string name;
  std::string userAsset;
};

std::optional<ExportOptions> ParseExport(const std::vector<std::string>& args, const std::string& defaultContent, std::ostream& err) {
  ExportOptions options;
  options.content = defaultContent;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        err << "stage: " << arg << " needs a value\n";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string text;
    if (arg == "--content") {
      if (!value(text)) return std::nullopt;
      options.content = text;
    } else if (arg == "--out") {
      if (!value(text)) return std::nullopt;
      options.out = text;
    } else if (arg == "--name") {
      if (!value(options.name)) return std::nullopt;
    } else if (arg == "--user-asset") {
      if (!value(options.userAsset)) return std::nullopt;
    } else if (arg.starts_with("--") || !options.scene.empty()) {
      err << "stage: unexpected argument '" << arg << "'\n";
      return std::nullopt;
    } else {
      options.scene = arg;
    }
  }
  if (options.scene.empty()) {
    err << "stage: export needs a scene document\n";
    return std::nullopt;
  }
  // NAME.scene.json -> NAME
  std::string stem = options.scene.filename().string();
  for (const char* suffix : {".json", ".scene"}) {
    if (stem.ends_with(suffix)) stem.erase(stem.size() - std::string_view(suffix).size());
  }
  if (options.name.empty()) options.name = "stages/" + stem + "/map";
  if (options.out.empty()) options.out = options.content / "stages" / (stem + ".map.json");
  return options;
}

int Export(const ExportOptions& options, std::ostream& out, std::ostream& err) {
  auto documents = sim::authoring::ReadContentDocuments(options.content, options.out);
  if (!documents) {
    err << "stage: " << options.content.string() << " is not a content folder\n";
    return Failed;
  }
  auto content = sim::authoring::LoadContentDocuments(*documents);
  if (!content.Ok()) {
    err << "stage: the content does not load:\n";
    for (const auto& error : content.Errors) err << "  " << error << "\n";
    return Failed;
  }
  const auto assets = sim::authoring::AuthoringAssetsOf(content.Assets);
  lockstep::AssetId userAsset{};
  if (!options.userAsset.empty()) {
    const auto header = assets.Resolve(options.userAsset);
    if (!header || header->Kind != "StageSettings") {
      err << "stage: --user-asset '" << options.userAsset << "' is no StageSettings asset of the content\n";
      return Failed;
    }
    userAsset = header->Id;
  }
  if (assets.Resolve(options.name)) {
    err << "stage: the content already has an asset named '" << options.name << "'; choose another with --name\n";
    return Failed;
  }

  engine::ComponentRegistry registry;
  sim::authoring::RegisterEngineSide(registry, assets);
  engine::EngineScene scene(options.scene.string(), 1);
  nlohmann::json document;
  try {
    document = engine::ReadJsonFile(options.scene);
    registry.BuildScene(document, scene);
  } catch (const std::exception& error) {
    err << "stage: " << options.scene.string() << ": " << error.what() << "\n";
    return Failed;
  }
  const auto map = sim::authoring::ExportSceneToMap(scene, userAsset);
  std::vector<std::string> comments;
  for (const auto* entity : sim::authoring::AuthoredEntitiesOf(scene)) comments.push_back(sim::authoring::HierarchyPath(*entity->Owner()));
  sim::authoring::JsonWriter writer(assets.Name);
  const auto mapDocument = sim::authoring::WriteMapDocument(*map, options.name, comments, writer);
  if (writer.Failed()) {
    err << "stage: the map does not write:\n";
    for (const auto& error : writer.Errors()) err << "  " << error << "\n";
    return Failed;
  }

  // The content must take the new map before it replaces the old document.
  const std::string text = mapDocument.dump(2) + "\n";
  documents->emplace_back(options.out.filename().string(), text);
  const auto checked = sim::authoring::LoadContentDocuments(*documents);
  if (!checked.Ok()) {
    err << "stage: the content refuses the exported map; nothing is written:\n";
    for (const auto& line : checked.Errors) err << "  " << line << "\n";
    return Failed;
  }
  // Written beside the target, then put in its place: a failed write leaves the old document.
  const auto temporary = std::filesystem::path(options.out.string() + ".tmp");
  std::error_code error;
  if (options.out.has_parent_path()) std::filesystem::create_directories(options.out.parent_path(), error);
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
      err << "stage: cannot write " << temporary.string() << "\n";
      std::filesystem::remove(temporary, error);
      return Failed;
    }
  }
  std::filesystem::rename(temporary, options.out, error);
  if (error) {
    err << "stage: cannot replace " << options.out.string() << ": " << error.message() << "\n";
    std::filesystem::remove(temporary, error);
    return Failed;
  }
  out << "stage: wrote " << options.name << " (" << map->Entities.size() << " entities) to " << options.out.string() << "\n";
  return Ok;
}

}  // namespace

int Run(const std::vector<std::string>& args, const std::string& defaultContent, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << UsageText;
    return args.empty() ? Usage : Ok;
  }
  if (args[0] != "export") {
    err << "stage: unknown command '" << args[0] << "'\n" << UsageText;
    return Usage;
  }
  const auto options = ParseExport(args, defaultContent, err);
  if (!options) {
    err << UsageText;
    return Usage;
  }
  return Export(*options, out, err);
}

}  // namespace stage
