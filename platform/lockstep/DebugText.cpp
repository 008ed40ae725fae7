/*
 * Formats frame values as readable text and gathers them as path and value lines. Enter lengthens
 * a shared prefix, Write joins a name to it and stores a line, and Leave cuts the prefix back, so
 * the two must be paired. The DebugValue overloads build on each other: a vector is printed
 * through its FixedPoint parts.
 */
#include "platform/lockstep/DebugText.h"

namespace lockstep {

std::string DebugTextWriter::PathOf(std::string_view name) const {
  // Enter ends the prefix with a dot, so an empty name drops that last character: "Body." gives
  // "Body".
  if (name.empty()) return prefix_.empty() ? std::string() : prefix_.substr(0, prefix_.size() - 1);
  std::string path = prefix_;
  path += name;
  return path;
}

void DebugTextWriter::Write(std::string_view name, std::string value) { lines_.push_back({PathOf(name), std::move(value)}); }

void DebugTextWriter::Enter(std::string_view name) {
  // The length before the append is kept, so Leave restores the prefix exactly even when a name
  // has dots of its own.
  marks_.push_back(prefix_.size());
  prefix_ += name;
  prefix_ += '.';
}

void DebugTextWriter::Leave() {
  // A Leave without an open Enter changes nothing.
  if (marks_.empty()) return;
  prefix_.resize(marks_.back());
  marks_.pop_back();
}

std::string DebugIndex(std::string_view name, std::size_t index) { return fmt::format("{}[{}]", name, index); }

// The exact decimal and the raw value, so two values that print alike still read apart.
std::string DebugValue(FixedPoint value) { return fmt::format("{} (raw {})", value.ToString(), value.Raw); }
std::string DebugValue(FrameBool value) { return value.Value != 0 ? "true" : "false"; }
std::string DebugValue(PlayerIndex value) {
  // Zero is tested before IsValid, so an unset index reads "none" and other invalid values show
  // their raw number.
  if (value.Raw == 0) return "none";
  return value.IsValid() ? fmt::format("player {}", value.Index()) : fmt::format("invalid ({})", value.Raw);
}
std::string DebugValue(EntityHandle value) {
  return value.IsValid() ? fmt::format("{}:{}", value.Index, value.Version) : std::string("none");
}
std::string DebugValue(AssetId value) { return value.Value == 0 ? std::string("none") : AssetIdText(value); }
std::string DebugValue(EntityPrototypeRef value) {
  return value.Value == 0 ? std::string("none") : fmt::format("prototype [{:016X}]", value.Value);
}
std::string DebugValue(const FixedVector2& value) { return fmt::format("({}, {})", DebugValue(value.X), DebugValue(value.Y)); }
std::string DebugValue(const FixedVector3& value) {
  return fmt::format("({}, {}, {})", DebugValue(value.X), DebugValue(value.Y), DebugValue(value.Z));
}
std::string DebugValue(const FixedQuaternion& value) {
  return fmt::format("({}, {}, {}, {})", DebugValue(value.X), DebugValue(value.Y), DebugValue(value.Z), DebugValue(value.W));
}
std::string DebugValue(const FrameRandom& value) { return fmt::format("state {:016x} {:016x}", value.State0, value.State1); }

std::string DebugWords(const std::uint64_t* words, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += fmt::format("{}{:016x}", i == 0 ? "" : " ", words[i]);
  return text;
}

}  // namespace lockstep
