#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"
#include "platform/lockstep/AssetDatabase.h"
#include "simulation/authoring/engine/EngineAssets.h"

namespace client {

// A vector-animation clip asset: named sequences with their frame counts, played at one frame
// rate. A sequence's id is its place in the list.
struct SwfClipAsset {
  struct Sequence {
    std::string Name;
    std::int32_t Frames = 1;
  };
  std::string Name;
  float FrameRate = 30;
  std::vector<Sequence> Sequences;
  // The first sequence of that name; none when absent.
  [[nodiscard]] const Sequence* Find(const std::string& name) const;
  // The sequences as the engine's player reads them: {name: frames}.
  [[nodiscard]] nlohmann::json SequenceFrames() const;
};

// The engine-only look of the simulation's assets, which no simulation content carries: the clip
// assets, and by asset name the animation settings' clip, sorting layer, order in the layer,
// scale and tint, the sound groups of units, towers, powers, emotes and terrains, and the emotes'
// kind, clip, text key and sound (the shader effects' templates are ShaderEffectTemplates'). One
// document:
//   {"clips": {"goblin": {"frameRate": 24, "sequences": [["Idle", 24], ["Walk", 16]]}},
//    "animations": {"animations/goblin": {"clip": "goblin", "sortingLayer": "Units",
//                   "sortingLayerOrder": 2, "scale": 1.5, "tint": [1, 1, 1, 1]}},
//    "soundGroups": {"units/goblin": ["sfx/goblin"]},
//    "emotes": {"emotes/hello": {"clip": "emote-hello", "sfx": "Emote_Hello"},
//               "emotes/oops": {"taunt": true, "key": "EMOTE_OOPS"}},
//    "hudData": {"hud/archer": {"name": "Archer", "key": "TOWER_ARCHER", "sprite": "icon_archer",
//                               "skillSprites": ["icon_volley", "icon_piercing_shot"]}},
//    "hudDataOf": {"towers/archer": "hud/archer"},
//    "stageNames": {"stages/sample/settings": "sample"}}
// The HUD data entries name HudDataSettings assets of the content; their texts are looked up
// under the key in the client's localisation, and their name (reports use it) is "name" or the
// last part of the entry's name. "hudDataOf" gives unit, tower, power and wave
// modifier settings their HUD data; "stageNames" gives stage settings the name reports use.
// Every section may be left out.
class ViewLooks {
 public:
  static ViewLooks& Global();

  // Adds the document's entries (a name given again is replaced). Throws std::invalid_argument
  // naming the entry for one of the wrong shape.
  void Load(const nlohmann::json& document);
  // Load of a file's document; a file that cannot be read or parsed logs an error and adds nothing.
  void LoadFile(const std::filesystem::path& path);
  void Clear();

  // None for a name the table has no clip of.
  [[nodiscard]] const SwfClipAsset* Clip(const std::string& name) const;

  // Fills the engine-only fields of the database's wrappers from the table: an entry's asset is
  // the one `assets` loaded from the content entry of that name; a name without an asset, or an
  // asset of another kind, is skipped.
  void Apply(sim::authoring::EngineAssetDatabase& database, const lockstep::AssetDatabase& assets) const;

  // Tint of an animation entry as the wrapper stores it: 0xRRGGBBAA.
  [[nodiscard]] static std::uint32_t PackTint(engine::Color color);
  [[nodiscard]] static engine::Color UnpackTint(std::uint32_t tint);

 private:
  struct AnimationLook {
    std::string Clip;
    std::string SortingLayer;
    std::int32_t SortingLayerOrder = 0;
    float Scale = 0;
    std::uint32_t Tint = 0;
  };
  std::map<std::string, SwfClipAsset> clips_;
  std::map<std::string, AnimationLook> animations_;
  std::map<std::string, std::vector<std::string>> soundGroups_;
  struct EmoteLook {
    bool Taunt = false;
    std::string Clip;
    std::string Key;
    std::string Sfx;
  };
  std::map<std::string, EmoteLook> emotes_;
  struct HudLook {
    std::string Name;
    std::string Key;
    std::string Sprite;
    std::vector<std::string> SkillSprites;
  };
  std::map<std::string, HudLook> hudData_;
  std::map<std::string, std::string> hudDataOf_;
  std::map<std::string, std::string> stageNames_;
};

// The engine-side wrappers of one match's assets with the table's looks applied: built on first
// use for a database and kept until another database is asked for.
class ViewAssets {
 public:
  [[nodiscard]] static const sim::authoring::EngineAssetDatabase& For(const lockstep::AssetDatabase& assets);
  // Forgets the kept wrappers (a test that changes the table).
  static void Reset();
};

}  // namespace client
