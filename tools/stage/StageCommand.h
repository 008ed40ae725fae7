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
// `stage background SCENE`: repaints the scene's tile map (its path nodes snapped first) with the
// tile pack its painter names under CONTENT/scenes/, and saves the scene.
// `stage layers SCENE`: every decoration layer's children stand deeper the lower they stand and
// its sprites take its sorting layer and order; saves the scene.
// `stage view SCENE --board|--background|--occupancy [--tick N] [--out FILE]`: draws the baked
// board, the painted tile map, or the standing-unit grid of the stage's match at tick N, through
// the engine's offscreen presenter into a PNG (default NAME.VIEW.png).
// A command that stops writes nothing; every file is written beside its target and renamed over it.
int Run(const std::vector<std::string>& args, const std::string& defaultContent, std::ostream& out, std::ostream& err);

}  // namespace stage
