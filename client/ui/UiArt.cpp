/*
 * Parses a JSON document into local vectors of materials, font bindings and sprite colours, then
 * copies them into the engine's global libraries. Parsing can throw, so it is finished before the
 * first library call; a new section should keep that split. ColorOf serves both materials and
 * sprites and puts the failing entry's place in the error text.
 */
#include "client/ui/UiArt.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"

namespace client {
namespace {

// Rethrows whatever the engine's reader reports with the entry's place in front, as in "UI art:
// sprite 'ButtonGreen': ...".
engine::Color ColorOf(const nlohmann::json& value, const std::string& where) {
  engine::Color c;
  try {
    engine::detail::ReadValue(value, c);
  } catch (const std::exception& e) {
    throw std::runtime_error(where + ": " + e.what());
  }
  return c;
}

}  // namespace

void LoadUiArt(const nlohmann::json& document) {
  if (!document.is_object()) throw std::runtime_error("UI art: expected an object");
  // Read everything first, so a bad entry installs nothing.
  std::vector<engine::Material> materials;
  const nlohmann::json materialList = document.value("materials", nlohmann::json::array());
  for (const auto& m : materialList) {
    // The contains test must come before m["name"], because indexing a const JSON object with an
    // absent key is undefined.
    if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) throw std::runtime_error("UI art: a material needs a \"name\"");
    engine::Material material;
    material.name = m["name"].get<std::string>();
    material.shader = m.value("shader", "");
    // Kept in a named local because items() only refers to its object and a temporary would be
    // gone during the loop.
    const nlohmann::json colors = m.value("colors", nlohmann::json::object());
    for (const auto& [property, value] : colors.items()) {
      material.colors[property] = ColorOf(value, "UI art: material '" + material.name + "'." + property);
    }
    materials.push_back(std::move(material));
  }
  std::vector<std::pair<std::string, std::string>> fonts;
  const nlohmann::json fontList = document.value("fonts", nlohmann::json::object());
  for (const auto& [font, material] : fontList.items()) {
    if (!material.is_string()) throw std::runtime_error("UI art: font '" + font + "' needs a material name");
    fonts.emplace_back(font, material.get<std::string>());
  }
  std::vector<std::pair<std::string, engine::Color>> sprites;
  const nlohmann::json spriteList = document.value("sprites", nlohmann::json::object());
  for (const auto& [sprite, value] : spriteList.items()) {
    sprites.emplace_back(sprite, ColorOf(value, "UI art: sprite '" + sprite + "'"));
  }
  auto& library = engine::MaterialLibrary::Global();
  // std::move is only a cast, so m.name is still intact when GetOrCreate reads it.
  for (auto& m : materials) library.GetOrCreate(m.name) = std::move(m);
  for (auto& [font, material] : fonts) library.SetFontMaterial(font, material);
  for (auto& [sprite, color] : sprites) engine::SpriteLibrary::Global().SetColor(sprite, color);
}

}  // namespace client
