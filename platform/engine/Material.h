#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

// A text or sprite material: a shader name and named colour properties ("_FaceColor",
// "_UnderlayColor", ...). Elements refer to materials by name, so every element naming one
// shares it: a change of a property shows on all of them.
struct Material {
  std::string name;
  std::string shader;
  std::map<std::string, Color> colors;
  [[nodiscard]] bool HasColor(const std::string& property) const { return colors.count(property) != 0; }
  // Transparent black when the property is not set.
  [[nodiscard]] Color GetColor(const std::string& property) const;
  void SetColor(const std::string& property, Color color) { colors[property] = color; }

  // Float properties ("_Hue", "_Saturation", ...), by name or by the id of PropertyToID.
  std::map<std::string, float> floats;
  [[nodiscard]] bool HasFloat(const std::string& property) const { return floats.count(property) != 0; }
  // 0 when the property is not set.
  [[nodiscard]] float GetFloat(const std::string& property) const;
  void SetFloat(const std::string& property, float value) { floats[property] = value; }
  // An unknown id sets nothing.
  void SetFloat(int propertyId, float value);
  // The same id for the same name, process-wide; ids start at 1.
  [[nodiscard]] static int PropertyToID(const std::string& property);
  // The name of an id; empty for an unknown one.
  [[nodiscard]] static std::string PropertyName(int propertyId);
};

// Materials by name, process-wide; also the material each font asset is made with.
class MaterialLibrary {
 public:
  static MaterialLibrary& Global();

  [[nodiscard]] Material* Find(const std::string& name);
  Material& GetOrCreate(const std::string& name);
  // A copy of a material under a new, unused name ("Name (Instance N)"); the new name, or
  // empty when there is no such material.
  std::string Clone(const std::string& name);
  // Forgets a material (a copy whose user is gone); nothing for an unknown name.
  void Remove(const std::string& name) { materials_.erase(name); }
  // The material a font asset carries; empty when the font has none.
  [[nodiscard]] std::string FontMaterial(const std::string& font) const;
  void SetFontMaterial(const std::string& font, std::string material) { fontMaterials_[font] = std::move(material); }
  // Every material's name, in name order.
  [[nodiscard]] std::vector<std::string> Names() const;
  void Clear();

 private:
  std::map<std::string, std::unique_ptr<Material>> materials_;
  std::map<std::string, std::string> fontMaterials_;
  int clones_ = 0;
};

// The colours that stand in for sprite art, by sprite name: the presenter tints an image with
// its sprite's colour. A sprite without one draws in the image's colour alone.
class SpriteLibrary {
 public:
  static SpriteLibrary& Global();
  void SetColor(const std::string& sprite, Color color) { colors_[sprite] = color; }
  [[nodiscard]] const Color* Find(const std::string& sprite) const;
  void Clear() { colors_.clear(); }

 private:
  std::map<std::string, Color> colors_;
};

}  // namespace engine
