/*
 * Looks up, creates and copies materials and sprite colours held in process-wide tables. Each
 * table lives in a function-local static, so it is built on first use. A Material keys its values
 * by property name; an integer id is a position in one name table shared by all materials, and it
 * is turned back into a name before the value is stored.
 */
#include "platform/engine/Material.h"

namespace engine {

Color Material::GetColor(const std::string& property) const {
  auto it = colors.find(property);
  return it == colors.end() ? Color{0, 0, 0, 0} : it->second;
}

namespace {
// An id is an index here plus one, so names are only ever appended; removing or reordering them
// would change the meaning of ids already handed out.
std::vector<std::string>& PropertyNames() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

float Material::GetFloat(const std::string& property) const {
  auto it = floats.find(property);
  return it == floats.end() ? 0.0f : it->second;
}

void Material::SetFloat(int propertyId, float value) {
  // By reference into the name table: effects set properties every frame without copying names.
  const auto& names = PropertyNames();
  // With three names known, ids 1 to 3 pass while 0 and 4 return here, before the subtraction
  // below could index outside the table.
  if (propertyId < 1 || propertyId > static_cast<int>(names.size())) return;
  floats[names[static_cast<std::size_t>(propertyId - 1)]] = value;
}

// Scans the table in order and appends an unseen name, whose id is then the new size: the third
// distinct name gets 3. The cost grows with the number of names, so keep the id for repeated use.
int Material::PropertyToID(const std::string& property) {
  auto& names = PropertyNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == property) return static_cast<int>(i) + 1;
  }
  names.push_back(property);
  return static_cast<int>(names.size());
}

std::string Material::PropertyName(int propertyId) {
  const auto& names = PropertyNames();
  return propertyId >= 1 && propertyId <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(propertyId - 1)] : std::string();
}

MaterialLibrary& MaterialLibrary::Global() {
  static MaterialLibrary library;
  return library;
}

// The pointer stays good while other materials are added, since the map owns each one through its
// own allocation; Remove or Clear ends it.
Material* MaterialLibrary::Find(const std::string& name) {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second.get();
}

Material& MaterialLibrary::GetOrCreate(const std::string& name) {
  auto& slot = materials_[name];
  // Indexing the map leaves a null slot for a new name, which is how a new material is told from
  // an existing one.
  if (!slot) {
    slot = std::make_unique<Material>();
    slot->name = name;
  }
  return *slot;
}

// The counter is shared by all materials: cloning "Gold" and then "Ink" first gives "Gold
// (Instance 1)" and "Ink (Instance 2)". The loop moves on while a name is already taken.
std::string MaterialLibrary::Clone(const std::string& name) {
  const Material* original = Find(name);
  if (original == nullptr) return {};
  std::string copyName;
  do {
    copyName = name + " (Instance " + std::to_string(++clones_) + ")";
  } while (materials_.count(copyName) != 0);
  auto copy = std::make_unique<Material>(*original);
  // The copy still carries the original's name, which must be changed to match its key in the map.
  copy->name = copyName;
  materials_[copyName] = std::move(copy);
  return copyName;
}

std::string MaterialLibrary::FontMaterial(const std::string& font) const {
  auto it = fontMaterials_.find(font);
  return it == fontMaterials_.end() ? std::string() : it->second;
}

std::vector<std::string> MaterialLibrary::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, material] : materials_) names.push_back(name);
  return names;
}

// Frees every material, so pointers from Find and GetOrCreate end here. The clone counter keeps
// its value, so numbering goes on.
void MaterialLibrary::Clear() {
  materials_.clear();
  fontMaterials_.clear();
}

SpriteLibrary& SpriteLibrary::Global() {
  static SpriteLibrary library;
  return library;
}

// Null tells a sprite with no colour from one set to any real colour. The pointer leads into the
// map and ends with Clear.
const Color* SpriteLibrary::Find(const std::string& sprite) const {
  auto it = colors_.find(sprite);
  return it == colors_.end() ? nullptr : &it->second;
}

}  // namespace engine
