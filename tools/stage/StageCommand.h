#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace stage {

// Exit statuses of the stage tool.
enum Status : int { Ok = 0, Failed = 1, Usage = 2 };

// `stage export SCENE [--content DIR] [--out FILE] [--name NAME] [--user-asset NAME]`: turns a scene
// document's authored objects into a Map asset document. The default name of
// content/scenes/stages/NAME.scene.json is "stages/NAME/map", written to
// CONTENT/stages/NAME.map.json. The content gives the asset names the scene uses; the written
// document is read back with the content before the command reports success.
// `stage bake SCENE` (the same options): runs the grid, path and holder bakes, saves the baked
// scene and exports it; the user asset defaults to the content's StageSettings
// "stages/NAME/settings".
// `stage snap SCENE`: moves the path nodes onto the grid's half-tile points and saves the scene.
// A command that stops writes nothing; every file is written beside its target and renamed over it.
int Run(const std::vector<std::string>& args, const std::string& defaultContent, std::ostream& out, std::ostream& err);

}  // namespace stage
