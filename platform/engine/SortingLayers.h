#pragma once

#include <string>
#include <vector>

namespace engine {

// The named bands in which world renderers are drawn, back to front in list order. "Default"
// (id 0) is always a layer; it comes first unless the list places it elsewhere. Ids stay the
// same for the life of the process, whatever order is set later. Main thread only.
class SortingLayers {
 public:
  static constexpr int DefaultId = 0;
  static SortingLayers& Global();

  // The draw order, back to front; names not listed before get new ids, listed ones keep theirs.
  // Layers left out of the list draw with "Default".
  void SetLayers(const std::vector<std::string>& backToFront);
  // The id of a layer; DefaultId for a name that is no layer.
  [[nodiscard]] int NameToID(const std::string& name) const;
  // The name of an id; empty for an id that is no layer.
  [[nodiscard]] std::string IDToName(int id) const;
  // The draw position of a layer (lower draws first); an unknown id draws as "Default".
  [[nodiscard]] int GetLayerValueFromID(int id) const;
  // Back to "Default" alone.
  void Reset();

 private:
  SortingLayers();
  struct Layer {
    std::string name;
    int value;
  };
  // Indexed by id.
  std::vector<Layer> layers_;
};

}  // namespace engine
