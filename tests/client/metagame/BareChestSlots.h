#pragma once

#include "platform/engine/ComponentRegistry.h"

namespace chesttest {

// A prefab document's chest slot instances become bare objects, where a test's fake slot
// records what the widget under test asks of its slot.
inline void BareSlots(engine::Json& node) {
  if (node.contains("prefab") && node["prefab"] == "ChestToClaim") {
    node = {{"name", node.value("name", "ChestToClaim")}, {"rect", node.value("rect", engine::Json::object())}, {"components", engine::Json::array()}};
    return;
  }
  if (node.contains("children")) {
    for (auto& child : node["children"]) BareSlots(child);
  }
}

}  // namespace chesttest
