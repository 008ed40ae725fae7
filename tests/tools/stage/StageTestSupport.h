/*
 * Gives the stage tool's tests two fixtures and two helpers. StageScene builds a scene in memory
 * that a test extends through Object and Path, while ContentCopy puts a writable copy of the
 * content on disk and runs commands against it. A test changes or inspects files through the paths
 * from Scene and Map, and checks a command by its status and the captured streams.
 */
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/EngineScene.h"
#include "tools/stage/StageCommand.h"
#include "tools/stage/bake/GridBake.h"

namespace stage::test {

// Rows and columns are narrowed to 8 bits, so keep them from 0 to 255; 256 would become 0.
inline sim::GridManager_Prototype Grid(float size, float ox, float oy, int rows, int columns) {
  sim::GridManager_Prototype grid;
  grid.TileSize = lockstep::FixedPoint::FromFloat(size);
  grid.Offset = {lockstep::FixedPoint::FromFloat(ox), lockstep::FixedPoint::FromFloat(oy)};
  grid.RowCount = static_cast<std::uint8_t>(rows);
  grid.ColumnCount = static_cast<std::uint8_t>(columns);
  return grid;
}

// A small stage built in code, so each test shows only the geometry it is about: a 4 x 4 board
// below y = 0 on a grid object carrying both bot managers, and a path manager for paths of nodes.
class StageScene : public ::testing::Test {
 public:
  // Object and Path rely on the members set here: a path is hung below manager_'s owner, so the
  // path manager has to exist before a test adds one.
  StageScene() {
    root_ = scene_.CreateRoot("Stage");
    auto* gridObject = Object(root_, "Grid");
    grid_ = gridObject->AddComponent<EntityComponentGridManager>();
    grid_->Prototype = Grid(1, -2, 0, 4, 4);
    tiles_ = gridObject->AddComponent<EntityComponentAITileManager>();
    holders_ = gridObject->AddComponent<EntityComponentAIHolderManager>();
    manager_ = Object(root_, "Paths")->AddComponent<EntityComponentPathManager>();
  }

  // The position is relative to the parent. Each object made here also gets an AuthoredEntity,
  // which root_, made directly by the scene, does not.
  engine::SceneObject* Object(engine::SceneObject* parent, const std::string& name, engine::Vector3 at = {}) {
    auto* object = parent->CreateChild(name);
    object->localPosition = at;
    object->AddComponent<sim::authoring::AuthoredEntity>();
    return object;
  }
  // The name uses the child count before the new object is added, so the paths are Path0, Path1
  // and so on. Nodes become children in the order of the list, and an empty list gives a path
  // without nodes.
  EntityComponentPathInstance& Path(const std::vector<engine::Vector3>& nodes, bool alternative = false) {
    auto* object = Object(manager_->Owner(), "Path" + std::to_string(manager_->Owner()->ChildCount()));
    auto* path = object->AddComponent<EntityComponentPathInstance>();
    path->Prototype.isAlternativePath = alternative;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      Object(object, "Node" + std::to_string(i), nodes[i])->AddComponent<EntityComponentPathNode>();
    }
    return *path;
  }

  // The pointers below refer to objects of this scene, so they are good only as long as the
  // fixture lives.
  engine::EngineScene scene_{"fixture", 1};
  engine::SceneObject* root_ = nullptr;
  EntityComponentGridManager* grid_ = nullptr;
  EntityComponentAITileManager* tiles_ = nullptr;
  EntityComponentAIHolderManager* holders_ = nullptr;
  EntityComponentPathManager* manager_ = nullptr;
};

// A copy of the content in a folder of this process's own, so the commands write there.
class ContentCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time apart. Tests of one process
    // share the name, which is why each starts by removing the folder and ends the same way.
    folder_ = std::filesystem::temp_directory_path() / ("stage-tool-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    // The recursive copy creates the content folder itself but not its parent, so the parent has
    // to be there first.
    std::filesystem::create_directories(folder_);
    std::filesystem::copy(BATTLE_CONTENT_DIR, folder_ / "content", std::filesystem::copy_options::recursive);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  int Run(const std::vector<std::string>& args) {
    // Emptying both streams first means that after several runs in one test they hold the text of
    // the last run only.
    out_.str("");
    err_.str("");
    return stage::Run(args, (folder_ / "content").string(), out_, err_);
  }
  [[nodiscard]] std::filesystem::path Scene(const std::string& name) const {
    return folder_ / "content/scenes/stages" / (name + ".scene.json");
  }
  [[nodiscard]] std::filesystem::path Map(const std::string& name) const {
    return folder_ / "content/stages" / (name + ".map.json");
  }

  std::filesystem::path folder_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// Binary mode keeps the bytes as they are, so comparing two texts compares the files exactly. A
// file that cannot be opened reads as an empty string.
inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace stage::test
