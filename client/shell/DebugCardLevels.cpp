/*
 * Moves the bot's card levels between the panel's text fields and the preferences. Enabling the
 * panel loads them and disabling it saves them, as one comma-separated text in field order.
 * GetLevels reads the store rather than the fields, so edits count only once saved.
 */
#include "client/shell/DebugCardLevels.h"

#include <charconv>
#include <string>
#include <string_view>

namespace client {
namespace {

std::optional<std::uint8_t> ParseByte(std::string_view text) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be a number: "12a" stops before the end, "-1" and an empty text do not
  // parse, and 300 is above a byte.
  if (text.empty() || ec != std::errc{} || ptr != end || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

void DebugCardLevels::Awake() {
  fields_.clear();
  Owner()->GetComponentsInChildren(fields_, true);
}

void DebugCardLevels::OnEnable() {
  // Loading comes first because it sets the switch that decides whether the content is shown.
  LoadValues();
  ShowContent();
}

void DebugCardLevels::OnDisable() { SaveValues(); }

void DebugCardLevels::ShowContent() {
  if (auto* c = content.Get()) c->SetActive(switchOn);
}

void DebugCardLevels::Toggle() {
  if (preferences != nullptr) preferences->SetInt(EnabledKey, switchOn ? 1 : 0);
  ShowContent();
}

void DebugCardLevels::LoadValues() {
  if (preferences == nullptr) return;
  switchOn = preferences->GetInt(EnabledKey, 0) == 1;
  const auto levels = ReadLevels();
  // With no stored text the fields keep what they show.
  if (!levels) return;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Fields beyond the stored levels get 1: a stored "5,7," fills three fields with 5, 7 and 1.
    fields_[i]->text = std::to_string(i < levels->size() ? (*levels)[i] : 1);
  }
}

void DebugCardLevels::SaveValues() {
  if (preferences == nullptr) return;
  preferences->SetInt(EnabledKey, switchOn ? 1 : 0);
  scratch_.clear();
  for (const auto* field : fields_) {
    const auto level = ParseByte(field->text);
    // Levels are gathered in the scratch list first, so leaving here has not touched the stored
    // text.
    if (!level) return;
    scratch_.push_back(*level);
  }
  StoreLevels(scratch_);
}

void DebugCardLevels::StoreLevels(const std::vector<std::uint8_t>& levels) {
  std::string text;
  for (const auto level : levels) text += std::to_string(level) + ",";
  // No null check here: SaveValues has made it before calling.
  preferences->SetString(ValuesKey, text);
}

std::optional<std::vector<std::uint8_t>> DebugCardLevels::ReadLevels() const {
  if (preferences == nullptr || !preferences->HasKey(ValuesKey)) return std::nullopt;
  const std::string text = preferences->GetString(ValuesKey);
  std::vector<std::uint8_t> levels;
  std::size_t start = 0;
  while (start <= text.size()) {
    // After the last comma the search finds nothing, and the minimum turns that into the end of
    // the text.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    if (const auto level = ParseByte(std::string_view(text).substr(start, comma - start))) levels.push_back(*level);
    // For "5,7," the last round sees an empty part, drops it, and moves start past the end, which
    // ends the loop.
    start = comma + 1;
  }
  return levels;
}

std::optional<std::vector<std::uint8_t>> DebugCardLevels::GetLevels() const {
  if (preferences == nullptr || preferences->GetInt(EnabledKey, 0) != 1) return std::nullopt;
  return ReadLevels();
}

}  // namespace client
