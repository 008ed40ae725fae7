/*
 * Turns one command line into one operation on a stage's scene document: exporting it to a map,
 * baking, snapping, repainting, relayering or drawing it. Control runs from argument parsing to a
 * workspace holding the loaded content and the built scene, then to the chosen command, which
 * changes that scene in memory. Results are turned into complete texts first and reach the disk
 * together at the end, so a problem found earlier leaves the documents untouched. The helpers
 * print their own error and return an empty result, which the commands translate into an exit
 * status.
 */
#include "tools/stage/StageCommand.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineScene.h"
#include "simulation/authoring/ContentLoader.h"
#include "simulation/authoring/engine/EngineSide.h"
#include "simulation/authoring/engine/SceneExport.h"
#include "client/shell/EntityBaker.h"
#include "tools/stage/bake/Background.h"
#include "tools/stage/bake/GridBake.h"
#include "tools/stage/bake/StageLayers.h"
#include "tools/stage/StageView.h"

namespace stage {

namespace {

// The flags shown for each command mirror the conditions in Parse, so a new option has to be added
// in both places.
constexpr const char* UsageText =
    "usage: stage export SCENE [--content DIR] [--out FILE] [--name NAME] [--user-asset NAME]\n"
    "       stage bake   SCENE [--content DIR] [--out FILE] [--name NAME] [--user-asset NAME]\n"
    "       stage snap   SCENE [--content DIR]\n"
    "       stage background SCENE [--content DIR]\n"
    "       stage layers SCENE [--content DIR]\n"
    "       stage view SCENE --board|--background|--occupancy [--tick N] [--out FILE.png] [--content DIR]\n";

// The parsed command line with defaults filled in. Parse hands it out only once a scene is set and
// the view options agree with each other.
struct Options {
  std::string command;
  std::filesystem::path scene;
  std::filesystem::path content;
  // Stays empty for snap, background and layers, which save back to the scene path instead.
  std::filesystem::path out;
  std::string name;
  std::string userAsset;
  // The scene's file name without its suffixes; the default asset name, output path and settings
  // name are built from it.
  std::string stem;
  // The chosen flag without its dashes, such as "board"; empty means none has been given yet.
  std::string view;
  // 0 means that --tick was not given, since accepted values start at 1.
  std::int32_t tick = 0;
};

// Reads args[0] unconditionally, so the caller must rule out an empty list. Every failure prints
// its reason before returning nullopt. A repeated option takes its last value, except the view
// flags, where a second one is refused.
std::optional<Options> Parse(const std::vector<std::string>& args, const std::string& defaultContent, std::ostream& err) {
  Options options;
  options.command = args[0];
  options.content = defaultContent;
  // These two flags decide which options a command accepts. An option of another command falls
  // through to the "unexpected argument" branch, so "snap --out x" is rejected at --out.
  const bool writesMap = options.command == "export" || options.command == "bake";
  const bool views = options.command == "view";
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and advances the loop index past it, so the
    // loop does not read it again as an option or scene. The value is not inspected: one starting
    // with "--" is taken as it stands.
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
    } else if (views && (arg == "--board" || arg == "--background" || arg == "--occupancy")) {
      if (!options.view.empty()) {
        err << "stage: view draws one of --board, --background and --occupancy\n";
        return std::nullopt;
      }
      options.view = arg.substr(2);
    } else if (views && arg == "--tick") {
      if (!value(text)) return std::nullopt;
      try {
        std::size_t used = 0;
        const long tick = std::stol(text, &used);
        // stol stops at the first character that is no digit, so "12x" parses as 12 with used = 2
        // against a size of 3 and is refused here. Text without a number makes stol throw by
        // itself, and the same handler reports both cases. The upper bound also keeps the cast to
        // 32 bits lossless.
        if (used != text.size() || tick < 1 || tick > 1000000) throw std::out_of_range(text);
        options.tick = static_cast<std::int32_t>(tick);
      } catch (const std::exception&) {
        err << "stage: --tick needs a tick from 1 to 1000000, not '" << text << "'\n";
        return std::nullopt;
      }
    } else if ((writesMap || views) && arg == "--out") {
      if (!value(text)) return std::nullopt;
      options.out = text;
    } else if (writesMap && arg == "--name") {
      if (!value(options.name)) return std::nullopt;
    } else if (writesMap && arg == "--user-asset") {
      // Reached by unknown options and by a second positional argument, because only one scene is
      // accepted.
      if (!value(options.userAsset)) return std::nullopt;
    } else if (arg.starts_with("--") || !options.scene.empty()) {
      err << "stage: unexpected argument '" << arg << "'\n";
      return std::nullopt;
    } else {
      options.scene = arg;
    }
  }
  if (options.scene.empty()) {
    err << "stage: " << options.command << " needs a scene document\n";
    return std::nullopt;
  }
  // NAME.scene.json -> NAME
  options.stem = options.scene.filename().string();
  // The order matters because each suffix is tried once, at the end: "intro.scene.json" becomes
  // "intro.scene" and then "intro". With ".scene" first, the result would keep it.
  for (const char* suffix : {".json", ".scene"}) {
    if (options.stem.ends_with(suffix)) options.stem.erase(options.stem.size() - std::string_view(suffix).size());
  }
  if (views) {
    if (options.view.empty()) {
      err << "stage: view needs --board, --background or --occupancy\n";
      return std::nullopt;
    }
    // Both sides must agree: occupancy without a tick gives true != false, and board with a tick
    // gives false != true, so both are refused.
    if ((options.view == "occupancy") != (options.tick > 0)) {
      err << "stage: --tick N goes with --occupancy, and only with it\n";
      return std::nullopt;
    }
    // For "intro.scene.json" with --board this is "intro.board.png", relative to the working
    // directory rather than to the scene's folder.
    if (options.out.empty()) options.out = options.stem + "." + options.view + ".png";
  }
  // With the stem "intro" the name becomes "stages/intro/map" and the file
  // CONTENT/stages/intro.map.json. An --out given by the user is used as it is, not placed under
  // the content folder.
  if (options.name.empty()) options.name = "stages/" + options.stem + "/map";
  if (options.out.empty() && writesMap) options.out = options.content / "stages" / (options.stem + ".map.json");
  return options;
}

// The content a command works against (without the map it is about to replace) and a scene read
// from its document through the authoring components.
struct Workspace {
  // Kept after loading because MapText loads the same documents again with the new map added.
  std::vector<std::pair<std::string, std::string>> documents;
  sim::authoring::ContentLoadResult content;
  sim::authoring::AuthoringAssets assets;
  engine::ComponentRegistry registry;
  // Declared last, so it is destroyed first, while the registry and assets it was built with still
  // exist.
  std::unique_ptr<engine::EngineScene> scene;
};

// Each step feeds the next: documents, content, assets, registry, scene. A null result means the
// reason is already printed, so callers just return Failed.
std::unique_ptr<Workspace> Open(const Options& options, std::ostream& err) {
  // Held on the heap so that returning the workspace does not move the assets and registry, which
  // are passed to each other below.
  auto workspace = std::make_unique<Workspace>();
  auto documents = sim::authoring::ReadContentDocuments(options.content, options.out);
  if (!documents) {
    err << "stage: " << options.content.string() << " is not a content folder\n";
    return nullptr;
  }
  workspace->documents = std::move(*documents);
  workspace->content = sim::authoring::LoadContentDocuments(workspace->documents);
  if (!workspace->content.Ok()) {
    err << "stage: the content does not load:\n";
    for (const auto& error : workspace->content.Errors) err << "  " << error << "\n";
    return nullptr;
  }
  workspace->assets = sim::authoring::AuthoringAssetsOf(workspace->content.Assets);
  // All component registrations come before BuildScene, which reads the document through this
  // registry.
  sim::authoring::RegisterEngineSide(workspace->registry, workspace->assets);
  RegisterBackground(workspace->registry);
  RegisterStageLayers(workspace->registry);
  workspace->scene = std::make_unique<engine::EngineScene>(options.scene.string(), 1);
  // Reading the JSON and building the scene report trouble by throwing; here it becomes a message
  // naming the scene and a null result.
  try {
    workspace->registry.BuildScene(engine::ReadJsonFile(options.scene), *workspace->scene);
  } catch (const std::exception& error) {
    err << "stage: " << options.scene.string() << ": " << error.what() << "\n";
    return nullptr;
  }
  return workspace;
}

// Writes every file beside its target, then renames each over its target; a failed write leaves
// every target as it was.
bool WriteFiles(const std::vector<std::pair<std::filesystem::path, std::string>>& files, std::ostream& err) {
  std::error_code error;
  std::vector<std::filesystem::path> temporaries;
  // Overwrites the shared error code, so a message that needs it must be printed before this is
  // called. Temporaries that were already renamed are gone, and removing a missing file is no
  // error.
  auto removeTemporaries = [&] {
    for (const auto& temporary : temporaries) std::filesystem::remove(temporary, error);
  };
  for (const auto& [target, text] : files) {
    // The result is not examined here: if the folder cannot be made, opening the temporary fails
    // and the stream check below reports it. A bare file name has no parent to create.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    // The suffix is added to the whole name, "a.json" to "a.json.tmp", which keeps the temporary
    // in the target's own folder, so the rename never crosses file systems.
    const auto temporary = std::filesystem::path(target.string() + ".tmp");
    // Recorded before the file is opened, so that a partly written one is cleaned up too.
    temporaries.push_back(temporary);
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffered text, so a full disk may only show up here; the stream has to
    // be tested after it.
    file.close();
    if (!file) {
      err << "stage: cannot write " << temporary.string() << "\n";
      removeTemporaries();
      return false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::filesystem::rename(temporaries[i], files[i].first, error);
    if (error) {
      err << "stage: cannot replace " << files[i].first.string() << ": " << error.message() << "\n";
      removeTemporaries();
      return false;
    }
  }
  return true;
}

// Serialises the scene as it now stands in memory, so commands call it after their changes. An
// exception from the writer becomes a message and nullopt.
std::optional<std::string> SceneText(const Workspace& workspace, std::ostream& err) {
  try {
    return workspace.registry.WriteScene(*workspace.scene).dump(2) + "\n";
  } catch (const std::exception& error) {
    err << "stage: the scene does not write: " << error.what() << "\n";
    return std::nullopt;
  }
}

// The map document of the scene, checked by loading it with the rest of the content.
std::optional<std::string> MapText(Workspace& workspace, const Options& options, std::size_t& entities, std::ostream& err) {
  // Stays value-initialised when no user asset is named; a name that is given must resolve to a
  // StageSettings asset.
  lockstep::AssetId userAsset{};
  if (!options.userAsset.empty()) {
    const auto header = workspace.assets.Resolve(options.userAsset);
    if (!header || header->Kind != "StageSettings") {
      err << "stage: --user-asset '" << options.userAsset << "' is no StageSettings asset of the content\n";
      return std::nullopt;
    }
    userAsset = header->Id;
  }
  if (workspace.assets.Resolve(options.name)) {
    err << "stage: the content already has an asset named '" << options.name << "'; choose another with --name\n";
    return std::nullopt;
  }
  const auto map = sim::authoring::ExportSceneToMap(*workspace.scene, userAsset);
  entities = map->Entities.size();
  std::vector<std::string> comments;
  // One hierarchy path for each authored entity, in the order AuthoredEntitiesOf yields them. The
  // writer receives a plain list without ids, so position is the only link to the map's entities.
  for (const auto* entity : sim::authoring::AuthoredEntitiesOf(*workspace.scene)) {
    comments.push_back(sim::authoring::HierarchyPath(*entity->Owner()));
  }
  sim::authoring::JsonWriter writer(workspace.assets.Name);
  const auto mapDocument = sim::authoring::WriteMapDocument(*map, options.name, comments, writer);
  // The writer collects its errors instead of throwing, so the document can be used only after
  // this check.
  if (writer.Failed()) {
    err << "stage: the map does not write:\n";
    for (const auto& error : writer.Errors()) err << "  " << error << "\n";
    return std::nullopt;
  }
  // The content must take the new map before it replaces the old document.
  std::string text = mapDocument.dump(2) + "\n";
  // A copy, so the trial load leaves the workspace's own documents unchanged. The text added to it
  // is the very string that is returned and written.
  auto documents = workspace.documents;
  documents.emplace_back(options.out.filename().string(), text);
  const auto checked = sim::authoring::LoadContentDocuments(documents);
  if (!checked.Ok()) {
    err << "stage: the content refuses the exported map; nothing is written:\n";
    for (const auto& line : checked.Errors) err << "  " << line << "\n";
    return std::nullopt;
  }
  return text;
}

int Export(const Options& options, std::ostream& out, std::ostream& err) {
  auto workspace = Open(options, err);
  if (!workspace) return Failed;
  std::size_t entities = 0;
  const auto map = MapText(*workspace, options, entities, err);
  // MapText has to succeed before anything is written, so a refused map leaves the old file in
  // place.
  if (!map || !WriteFiles({{options.out, *map}}, err)) return Failed;
  out << "stage: wrote " << options.name << " (" << entities << " entities) to " << options.out.string() << "\n";
  return Ok;
}

// Takes the options by value because it may fill in the user asset before passing them to MapText.
int Bake(Options options, std::ostream& out, std::ostream& err) {
  auto workspace = Open(options, err);
  if (!workspace) return Failed;
  if (options.userAsset.empty()) {
    const std::string settings = "stages/" + options.stem + "/settings";
    // The default is optional: for "intro" it is "stages/intro/settings", and if that is missing
    // or of another kind the export goes on without a user asset. A wrong name given with
    // --user-asset stops the command in MapText instead.
    if (const auto header = workspace->assets.Resolve(settings); header && header->Kind == "StageSettings") {
      options.userAsset = settings;
    }
  }
  BakeReport report;
  const bool baked = BakeStage(*workspace->scene, report);
  // Warnings are printed whether or not the bake succeeded, ahead of any errors.
  for (const auto& warning : report.Warnings) err << "stage: warning: " << warning << "\n";
  if (!baked) {
    for (const auto& error : report.Errors) err << "stage: " << error << "\n";
    err << "stage: the bake stopped; nothing is written\n";
    return Failed;
  }
  // The scene components' own bakes, logged through the simulation log.
  client::EntityBaker::OnBeforeBake(*workspace->scene);
  client::EntityBaker::OnBake(*workspace->scene);
  std::size_t entities = 0;
  // Runs after all the bakes, so the map is exported from the baked scene.
  const auto map = MapText(*workspace, options, entities, err);
  if (!map) return Failed;
  const auto scene = SceneText(*workspace, err);
  // Both texts exist before either file is written, so a map that fails its check also keeps the
  // baked scene from being saved.
  if (!scene || !WriteFiles({{options.scene, *scene}, {options.out, *map}}, err)) return Failed;
  out << "stage: baked " << options.scene.string() << " and wrote " << options.name << " (" << entities << " entities) to "
      << options.out.string() << "\n";
  return Ok;
}

int Snap(const Options& options, std::ostream& out, std::ostream& err) {
  auto workspace = Open(options, err);
  if (!workspace) return Failed;
  // A scene without a grid counts as success and is not rewritten, whereas Background treats a
  // missing painter as a failure.
  const auto* grid = FindFirst<EntityComponentGridManager>(*workspace->scene);
  if (grid == nullptr) {
    out << "stage: " << options.scene.string() << " has no grid: nothing to snap\n";
    return Ok;
  }
  // A returned value describes a problem; the grid must pass before any node is moved by it.
  if (const auto problem = BoardGrid::Check(grid->Prototype)) {
    err << "stage: " << sim::authoring::HierarchyPath(*grid->Owner()) << ": " << *problem << "\n";
    return Failed;
  }
  // The count is only reported: the scene is saved even when it is 0.
  const int moved = AdjustPositionsToGrid(*workspace->scene, grid);
  const auto scene = SceneText(*workspace, err);
  if (!scene || !WriteFiles({{options.scene, *scene}}, err)) return Failed;
  out << "stage: snapped " << moved << " path node(s) of " << options.scene.string() << "\n";
  return Ok;
}

int Background(const Options& options, std::ostream& out, std::ostream& err) {
  auto workspace = Open(options, err);
  if (!workspace) return Failed;
  const auto* painter = FindFirst<BackgroundGeneratorTilemap>(*workspace->scene);
  if (painter == nullptr) {
    err << "stage: " << options.scene.string() << " has no BackgroundGeneratorTilemap\n";
    return Failed;
  }
  std::string problem;
  // The pack path stored in the painter is resolved against CONTENT/scenes, not against the
  // scene's own folder.
  const auto pack = ReadTilesPack(options.content / "scenes" / painter->tilesPack, problem);
  if (!pack) {
    err << "stage: " << problem << "\n";
    return Failed;
  }
  BakeReport report;
  const bool painted = RegenerateBackground(*workspace->scene, *pack, report);
  for (const auto& warning : report.Warnings) err << "stage: warning: " << warning << "\n";
  if (!painted) {
    for (const auto& error : report.Errors) err << "stage: " << error << "\n";
    err << "stage: the background was not painted; nothing is written\n";
    return Failed;
  }
  const auto scene = SceneText(*workspace, err);
  // The scene is saved only after a successful repaint, so a failed one changes the copy in memory
  // at most.
  if (!scene || !WriteFiles({{options.scene, *scene}}, err)) return Failed;
  out << "stage: painted the background of " << options.scene.string() << "\n";
  return Ok;
}

int Layers(const Options& options, std::ostream& out, std::ostream& err) {
  auto workspace = Open(options, err);
  if (!workspace) return Failed;
  // Changes the scene in memory, hence before SceneText; the number returned serves only the
  // closing message.
  const int layers = UpdateStageLayers(*workspace->scene);
  const auto scene = SceneText(*workspace, err);
  if (!scene || !WriteFiles({{options.scene, *scene}}, err)) return Failed;
  out << "stage: updated " << layers << " layer(s) of " << options.scene.string() << "\n";
  return Ok;
}

int View(const Options& options, std::ostream& out, std::ostream& err) {
  auto workspace = Open(options, err);
  if (!workspace) return Failed;
  std::string problem;
  // Left empty by whichever drawing route fails, with the reason in problem, so one check below
  // handles them all.
  std::optional<std::vector<ViewRect>> rects;
  if (options.view == "board") {
    rects = BoardView(*workspace->scene, problem);
  } else if (options.view == "background") {
    const auto* painter = FindFirst<BackgroundGeneratorTilemap>(*workspace->scene);
    if (painter == nullptr) {
      problem = "the scene has no BackgroundGeneratorTilemap";
    } else if (const auto pack = ReadTilesPack(options.content / "scenes" / painter->tilesPack, problem)) {
      rects = BackgroundView(*workspace->scene, *pack, problem);
    }
  } else {
    // Parse admits three view names, so this branch is occupancy, with a tick of at least 1. It
    // draws from the loaded content and the stem rather than from the scene just built, though
    // that scene must still open without error.
    rects = OccupancyView(workspace->content.Assets, options.stem, options.tick, problem);
  }
  if (!rects || !WriteView(*rects, options.out, problem)) {
    err << "stage: " << options.scene.string() << ": " << problem << "\n";
    return Failed;
  }
  out << "stage: drew " << options.view << " of " << options.scene.string() << " to " << options.out.string() << "\n";
  return Ok;
}

}  // namespace

int Run(const std::vector<std::string>& args, const std::string& defaultContent, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << UsageText;
    return args.empty() ? Usage : Ok;
  }
  // Checked before Parse, which does not verify the command itself. A new command must be added
  // here and to the dispatch below, or it would end up in Export.
  if (args[0] != "export" && args[0] != "bake" && args[0] != "snap" && args[0] != "background" &&
      args[0] != "layers" && args[0] != "view") {
    err << "stage: unknown command '" << args[0] << "'\n" << UsageText;
    return Usage;
  }
  const auto options = Parse(args, defaultContent, err);
  // Parse has already printed the specific reason, so only the usage text follows. Failures inside
  // a command return Failed without it.
  if (!options) {
    err << UsageText;
    return Usage;
  }
  if (options->command == "bake") return Bake(*options, out, err);
  if (options->command == "snap") return Snap(*options, out, err);
  if (options->command == "background") return Background(*options, out, err);
  if (options->command == "view") return View(*options, out, err);
  if (options->command == "layers") return Layers(*options, out, err);
  return Export(*options, out, err);
}

}  // namespace stage
