#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// A debug panel for the bot's card levels: a switch, a content area shown while it is on, and
// the number fields below the panel, stored in the preferences.
class DebugCardLevels : public engine::Component {
 public:
  static constexpr const char* EnabledKey = "Debug.Bot.CardLevels.Enabled";
  static constexpr const char* ValuesKey = "Debug.Bot.CardLevels.Values";

  // Set by whoever creates the panel; without a store nothing is loaded or saved.
  engine::Preferences* preferences = nullptr;
  // The switch's state, as its toggle sets it.
  bool switchOn = false;
  engine::Ref<engine::SceneObject> content;

  void Toggle();
  void LoadValues();
  // Stores the switch, then the fields' levels; a field that is no byte (0..255) stops the save
  // and the stored levels stay as they were.
  void SaveValues();
  // The stored levels while the stored switch is on, else none.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> GetLevels() const;
  // The stored text split at commas, empty parts skipped, the parts that are bytes kept; none
  // without a stored text.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadLevels() const;
  [[nodiscard]] const std::vector<engine::InputField*>& Fields() const { return fields_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void StoreLevels(const std::vector<std::uint8_t>& levels);
  void ShowContent();
  std::vector<engine::InputField*> fields_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace client
