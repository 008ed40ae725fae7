/*
 * Keeps the layers in a vector whose index is the id and whose value is the draw position.
 * SetLayers appends and renumbers but removes nothing, so a layer left out keeps its slot, marked
 * Unlisted, and the lookups treat it as unknown.
 */
#include "platform/engine/SortingLayers.h"

#include <algorithm>

namespace engine {
namespace {
constexpr const char* DefaultName = "Default";
constexpr int Unlisted = -1;
}  // namespace

SortingLayers::SortingLayers() { Reset(); }

SortingLayers& SortingLayers::Global() {
  static SortingLayers layers;
  return layers;
}

void SortingLayers::Reset() { layers_ = {{DefaultName, 0}}; }

void SortingLayers::SetLayers(const std::vector<std::string>& backToFront) {
  for (Layer& layer : layers_) layer.value = Unlisted;
  int value = 0;
  const bool listsDefault = std::find(backToFront.begin(), backToFront.end(), DefaultName) != backToFront.end();
  // The list A, B gives Default 0, A 1, B 2; the list A, Default gives A 0, Default 1.
  if (!listsDefault) layers_[DefaultId].value = value++;
  for (const std::string& name : backToFront) {
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.name == name; });
    if (it == layers_.end()) {
      layers_.push_back({name, value++});
    } else if (it->value == Unlisted) {
      // A name repeated in the list already has its value by then, so its first place counts.
      it->value = value++;
    }
  }
}

int SortingLayers::NameToID(const std::string& name) const {
  for (std::size_t id = 0; id < layers_.size(); ++id) {
    if (layers_[id].name == name && layers_[id].value != Unlisted) return static_cast<int>(id);
  }
  return DefaultId;
}

std::string SortingLayers::IDToName(int id) const {
  if (id < 0 || id >= static_cast<int>(layers_.size()) || layers_[static_cast<std::size_t>(id)].value == Unlisted) return {};
  return layers_[static_cast<std::size_t>(id)].name;
}

int SortingLayers::GetLayerValueFromID(int id) const {
  if (id < 0 || id >= static_cast<int>(layers_.size()) || layers_[static_cast<std::size_t>(id)].value == Unlisted) {
    return layers_[DefaultId].value;
  }
  return layers_[static_cast<std::size_t>(id)].value;
}

}  // namespace engine
