/*
 * Keeps name-keyed tables of how simulation assets look on screen, filled from JSON, and copies
 * them onto the engine-side wrappers of a match's assets. Load checks a whole document into local
 * maps and merges them into the tables at the end; Apply then walks the assets and matches each
 * one's Path to the table keys. ViewAssets ties the two together: the first For of a database
 * builds its wrappers and applies the global table once. Looks loaded after that reach those
 * wrappers only when Reset, or a request for another database, forces a new build.
 */
#include "client/match/ViewLooks.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "client/localization/Localization.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {

using nlohmann::json;

// Being noreturn, it lets the readers carry on after a failed check without an else: the code
// below a call may rely on the shape just tested.
[[noreturn]] void Refuse(const std::string& where, const std::string& why) {
  throw std::invalid_argument("ViewLooks " + where + ": " + why);
}

SwfClipAsset ReadClip(const std::string& name, const json& entry) {
  const std::string where = "clip '" + name + "'";
  if (!entry.is_object()) Refuse(where, "expected an object");
  SwfClipAsset clip;
  clip.Name = name;
  clip.FrameRate = entry.value("frameRate", 30.0f);
  // The negated test refuses NaN as well, which a comparison with <= 0 would let through.
  if (!(clip.FrameRate > 0)) Refuse(where, "the frame rate must be above 0");
  const json sequences = entry.value("sequences", json::array());
  if (!sequences.is_array()) Refuse(where, "sequences must be an array of [name, frames]");
  for (const json& sequence : sequences) {
    // The order matters: array and size are tested before the elements are indexed, because
    // indexing a const json array out of range is undefined.
    if (!sequence.is_array() || sequence.size() != 2 || !sequence[0].is_string() || !sequence[1].is_number_integer()) {
      Refuse(where, "sequences must be an array of [name, frames]");
    }
    const std::int32_t frames = sequence[1].get<std::int32_t>();
    if (frames < 1) Refuse(where, "sequence '" + sequence[0].get<std::string>() + "' needs at least one frame");
    // Document order is kept because a sequence's id is its index. A repeated name stays in the
    // list and still takes up an id, though Find returns the first.
    clip.Sequences.push_back({sequence[0].get<std::string>(), frames});
  }
  return clip;
}

std::vector<std::string> ReadNames(const std::string& where, const json& entry) {
  if (!entry.is_array()) Refuse(where, "expected an array of names");
  std::vector<std::string> names;
  for (const json& name : entry) {
    if (!name.is_string()) Refuse(where, "expected an array of names");
    names.push_back(name.get<std::string>());
  }
  return names;
}

// Clamps, then rounds to the nearest of 256 steps: 0.5 becomes 127.5 and so 128, while 1.7 becomes
// 255.
std::uint8_t Channel(float value) {
  const float clamped = value < 0 ? 0 : value > 1 ? 1 : value;
  return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

// The HUD data's texts in the client's current language.
class ClientTexts final : public sim::authoring::Localization {
 public:
  // Looks the key up on every call and stores no text, so a change of language shows at the next
  // read.
  [[nodiscard]] std::string GetLocalizedString(const std::string& key) const override {
    return client::Localization::GetLocalizedString(key);
  }
};

// A missing section reads as an empty object, which is static because a reference to it is
// returned. A section that is present but not an object, null included, is refused. The result
// otherwise points into the document and lives only as long as it does.
const json& Section(const json& document, const char* name) {
  static const json empty = json::object();
  const auto it = document.find(name);
  if (it == document.end()) return empty;
  if (!it->is_object()) Refuse(std::string("section '") + name + "'", "expected an object keyed by name");
  return *it;
}

}  // namespace

// The pointer leads into Sequences, so adding to or clearing that list invalidates it.
const SwfClipAsset::Sequence* SwfClipAsset::Find(const std::string& name) const {
  for (const Sequence& sequence : Sequences) {
    if (sequence.Name == name) return &sequence;
  }
  return nullptr;
}

// The first of several equal names wins, to agree with Find: [["Idle", 24], ["Idle", 8]] gives
// {"Idle": 24}.
nlohmann::json SwfClipAsset::SequenceFrames() const {
  nlohmann::json frames = nlohmann::json::object();
  for (const Sequence& sequence : Sequences) {
    if (!frames.contains(sequence.Name)) frames[sequence.Name] = sequence.Frames;
  }
  return frames;
}

ViewLooks& ViewLooks::Global() {
  static ViewLooks looks;
  return looks;
}

void ViewLooks::Load(const nlohmann::json& document) {
  if (!document.is_object()) Refuse("document", "expected an object");
  // Read whole before anything is kept: a refused document adds nothing.
  std::map<std::string, SwfClipAsset> clips;
  std::map<std::string, AnimationLook> animations;
  std::map<std::string, std::vector<std::string>> sounds;
  std::map<std::string, EmoteLook> emotes;
  for (const auto& [name, entry] : Section(document, "clips").items()) clips[name] = ReadClip(name, entry);
  for (const auto& [name, entry] : Section(document, "animations").items()) {
    const std::string where = "animation '" + name + "'";
    if (!entry.is_object()) Refuse(where, "expected an object");
    AnimationLook look;
    look.Clip = entry.value("clip", std::string());
    look.SortingLayer = entry.value("sortingLayer", std::string());
    look.SortingLayerOrder = entry.value("sortingLayerOrder", 0);
    look.Scale = entry.value("scale", 0.0f);
    // A missing tint means opaque white, 0xFFFFFFFF. The field's own default of 0 would be
    // transparent black.
    if (const auto tint = entry.find("tint"); tint != entry.end()) {
      engine::Color color{};
      try {
        engine::detail::ReadValue(*tint, color);
      } catch (const std::exception&) {
        Refuse(where, "the tint must be [r, g, b, a]");
      }
      look.Tint = PackTint(color);
    } else {
      look.Tint = PackTint({1, 1, 1, 1});
    }
    animations[name] = look;
  }
  for (const auto& [name, entry] : Section(document, "soundGroups").items()) sounds[name] = ReadNames("sound groups of '" + name + "'", entry);
  for (const auto& [name, entry] : Section(document, "emotes").items()) {
    const std::string where = "emote '" + name + "'";
    if (!entry.is_object()) Refuse(where, "expected an object");
    EmoteLook look;
    // A value of the wrong type makes the json library throw its own exception; it is turned into
    // the invalid_argument that names the emote.
    try {
      look.Taunt = entry.value("taunt", false);
      look.Clip = entry.value("clip", std::string());
      look.Key = entry.value("key", std::string());
      look.Sfx = entry.value("sfx", std::string());
    } catch (const nlohmann::json::exception&) {
      Refuse(where, "taunt must be a boolean, clip, key and sfx texts");
    }
    emotes[name] = std::move(look);
  }
  std::map<std::string, HudLook> hudData;
  std::map<std::string, std::string> hudDataOf;
  for (const auto& [name, entry] : Section(document, "hudData").items()) {
    const std::string where = "HUD data '" + name + "'";
    if (!entry.is_object()) Refuse(where, "expected an object");
    HudLook look;
    try {
      look.Name = entry.value("name", std::string());
      look.Key = entry.value("key", std::string());
      look.Sprite = entry.value("sprite", std::string());
    } catch (const nlohmann::json::exception&) {
      Refuse(where, "name, key and sprite must be texts");
    }
    if (const auto skills = entry.find("skillSprites"); skills != entry.end()) look.SkillSprites = ReadNames(where + " skill sprites", *skills);
    hudData[name] = std::move(look);
  }
  // The target name is not checked against the HUD data read here. Apply resolves it against the
  // match's assets, so the two may come from different documents.
  for (const auto& [name, entry] : Section(document, "hudDataOf").items()) {
    if (!entry.is_string()) Refuse("HUD data of '" + name + "'", "expected the name of a HUD data asset");
    hudDataOf[name] = entry.get<std::string>();
  }
  std::map<std::string, std::string> stageNames;
  for (const auto& [name, entry] : Section(document, "stageNames").items()) {
    if (!entry.is_string()) Refuse("stage name of '" + name + "'", "expected a text");
    stageNames[name] = entry.get<std::string>();
  }
  // Nothing above touches the members, so a refusal leaves them as they were. An entry replaces
  // its namesake whole, not field by field: loading an animation again with only a "clip" resets
  // its earlier scale to 0 and its tint to white.
  for (auto& [name, look] : hudData) hudData_[name] = std::move(look);
  for (auto& [name, stage] : stageNames) stageNames_[name] = std::move(stage);
  for (auto& [name, hud] : hudDataOf) hudDataOf_[name] = std::move(hud);
  for (auto& [name, clip] : clips) clips_[name] = std::move(clip);
  for (auto& [name, look] : emotes) emotes_[name] = std::move(look);
  for (auto& [name, look] : animations) animations_[name] = std::move(look);
  for (auto& [name, groups] : sounds) soundGroups_[name] = std::move(groups);
}

// Catches refusals by Load as well as read and parse errors. As Load merges last, the tables then
// still hold what they held before.
void ViewLooks::LoadFile(const std::filesystem::path& path) {
  try {
    Load(engine::ReadJsonFile(path));
  } catch (const std::exception& error) {
    engine::Logger::LogError("ViewLooks not loaded from " + path.string() + ": " + error.what());
  }
}

// Ends the life of pointers handed out by Clip. Wrappers kept by ViewAssets are not rebuilt by
// this; that takes a Reset.
void ViewLooks::Clear() {
  clips_.clear();
  animations_.clear();
  soundGroups_.clear();
  emotes_.clear();
  hudData_.clear();
  hudDataOf_.clear();
  stageNames_.clear();
}

// The pointer stays valid while other clips are added, since map nodes do not move. Loading the
// same name again changes the clip behind it in place.
const SwfClipAsset* ViewLooks::Clip(const std::string& name) const {
  const auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

void ViewLooks::Apply(sim::authoring::EngineAssetDatabase& database, const lockstep::AssetDatabase& assets) const {
  using namespace sim::authoring;
  // Static because the HUD wrappers keep a pointer to it after this call returns.
  static const ClientTexts texts;
  std::map<std::string, lockstep::AssetId> hudAssets;
  // HUD data ids are collected in a pass of their own, because the main pass may meet a unit
  // before the HUD data it refers to.
  if (!hudDataOf_.empty()) {
    assets.ForEach([&](const lockstep::Asset& asset) {
      if (asset.IsKind(sim::HudDataSettings::KindName)) hudAssets[asset.Path] = asset.Id;
    });
  }
  // Assets are named by the content entry they came from.
  assets.ForEach([&](const lockstep::Asset& asset) {
    EngineAssetBase* wrapper = database.FindAsset(asset);
    // Returning from the lambda skips just this asset; the walk goes on.
    if (wrapper == nullptr) return;
    if (auto* hud = dynamic_cast<HudDataSettingsAsset*>(wrapper)) {
      const auto look = hudData_.find(asset.Path);
      if (look == hudData_.end()) return;
      // Without a name of its own, the asset's: the last part of its entry's name.
      hud->Name = !look->second.Name.empty() ? look->second.Name : asset.Path.substr(asset.Path.rfind('/') + 1);
      hud->LocalizationKey = look->second.Key;
      hud->Sprite = look->second.Sprite;
      hud->SkillSprites = look->second.SkillSprites;
      hud->Texts = &texts;
      return;
    }
    if (auto* stage = dynamic_cast<StageSettingsAsset*>(wrapper)) {
      if (const auto name = stageNames_.find(asset.Path); name != stageNames_.end()) stage->Name = name->second;
      return;
    }
    // Does not return, as the same unit or power may also have sound groups further down. A target
    // that is no HUD data asset of this match writes a default id over the wrapper's reference.
    if (const auto of = hudDataOf_.find(asset.Path); of != hudDataOf_.end()) {
      const auto found = hudAssets.find(of->second);
      const sim::AssetRefHudDataSettings reference{found != hudAssets.end() ? found->second : lockstep::AssetId{}};
      if (auto* unit = dynamic_cast<UnitSettingsAsset*>(wrapper)) {
        unit->HudData = reference;
      } else if (auto* power = dynamic_cast<PowerSettingsAsset*>(wrapper)) {
        power->HudData = reference;
      } else if (auto* modifier = dynamic_cast<WaveModifierSettingsAsset*>(wrapper)) {
        modifier->HudData = reference;
      }
    }
    if (auto* animation = dynamic_cast<AnimationSettingsAsset*>(wrapper)) {
      const auto it = animations_.find(asset.Path);
      if (it == animations_.end()) return;
      const AnimationLook& look = it->second;
      animation->swfAsset = look.Clip;
      animation->sortingLayer = look.SortingLayer;
      animation->sortingLayerOrder = look.SortingLayerOrder;
      animation->Scale = look.Scale;
      animation->Tint = look.Tint;
      return;
    }
    // Falls through on purpose: an emote can have sound groups too, with or without a look of its
    // own.
    if (auto* emote = dynamic_cast<EmoteSettingsAsset*>(wrapper)) {
      if (const auto look = emotes_.find(asset.Path); look != emotes_.end()) {
        emote->isTauntMessage = look->second.Taunt;
        emote->clipAsset = look->second.Clip;
        emote->key = look->second.Key;
        emote->sfxKey = look->second.Sfx;
      }
    }
    const auto groups = soundGroups_.find(asset.Path);
    if (groups == soundGroups_.end()) return;
    if (auto* unit = dynamic_cast<UnitSettingsAsset*>(wrapper)) {
      unit->DynamicSoundGroups = groups->second;
    } else if (auto* power = dynamic_cast<PowerSettingsAsset*>(wrapper)) {
      power->DynamicSoundGroups = groups->second;
    } else if (auto* emote = dynamic_cast<EmoteSettingsAsset*>(wrapper)) {
      emote->DynamicSoundGroups = groups->second;
    } else if (auto* terrain = dynamic_cast<TerrainSettingsAsset*>(wrapper)) {
      terrain->DynamicSoundGroups = groups->second;
    }
  });
}

// Each byte is widened to 32 unsigned bits before the shift; as a plain int, 255 << 24 would not
// fit. {1, 0.5, 0, 1} packs to 0xFF8000FF.
std::uint32_t ViewLooks::PackTint(engine::Color color) {
  return (std::uint32_t{Channel(color.r)} << 24) | (std::uint32_t{Channel(color.g)} << 16) | (std::uint32_t{Channel(color.b)} << 8) |
         std::uint32_t{Channel(color.a)};
}

// Undoes PackTint up to the rounding: 0.5 was stored as 128 and comes back as about 0.502, which
// packs to 128 again.
engine::Color ViewLooks::UnpackTint(std::uint32_t tint) {
  const auto channel = [tint](int shift) { return static_cast<float>((tint >> shift) & 0xFFu) / 255.0f; };
  return {channel(24), channel(16), channel(8), channel(0)};
}

namespace {
// Source serves only to tell by address which database the wrappers were built for.
struct KeptAssets {
  const lockstep::AssetDatabase* Source = nullptr;
  std::unique_ptr<sim::authoring::EngineAssetDatabase> Wrappers;
};
KeptAssets& Kept() {
  static KeptAssets kept;
  return kept;
}
}  // namespace

// The reference is good until For is called with another database or Reset is called, as both
// destroy the wrappers. Callers should ask again rather than store it.
const sim::authoring::EngineAssetDatabase& ViewAssets::For(const lockstep::AssetDatabase& assets) {
  KeptAssets& kept = Kept();
  if (kept.Source != &assets || kept.Wrappers == nullptr) {
    kept.Wrappers = std::make_unique<sim::authoring::EngineAssetDatabase>(assets);
    ViewLooks::Global().Apply(*kept.Wrappers, assets);
    kept.Source = &assets;
  }
  return *kept.Wrappers;
}

// References and pointers obtained through For die here. The next For builds afresh, with the
// table as it is then.
void ViewAssets::Reset() {
  Kept().Source = nullptr;
  Kept().Wrappers.reset();
}

}  // namespace client
