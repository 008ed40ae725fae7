/*
 * Flattens a frame into an ordered list of text lines, then either joins them into a dump or
 * compares two such lists to name the first difference. FrameTextLines is the base of both uses:
 * it fills one shared writer scope by scope, and Append drains it into the list with the scope
 * attached. The comparison depends on that emission order agreeing with OrderKey, so a change to
 * one needs the same change in the other. FirstDifferentByte stands apart and works on raw
 * snapshot bytes.
 */
#include "simulation/FrameDebugText.h"

#include <algorithm>
#include <array>
#include <tuple>

#include <fmt/format.h>

#include "simulation/match/GeneratedDebugText.h"

namespace sim {
namespace {

using Kind = FrameTextLine::ScopeKind;

// The writer is shared by all scopes, so each scope has to be appended before the next one writes.
// Otherwise its lines would be labelled with the wrong scope.
void Append(std::vector<FrameTextLine>& out, const FrameTextLine& scope, lockstep::DebugTextWriter& writer) {
  for (auto& line : writer.TakeLines()) {
    FrameTextLine entry = scope;
    entry.Field = std::move(line.Path);
    entry.Value = std::move(line.Value);
    out.push_back(std::move(entry));
  }
}

// The player's data, which is no generated record: its cards are.
void WritePlayerData(const RuntimePlayer& data, lockstep::DebugTextWriter& w) {
  lockstep::DebugWrite(w, "PlayerName", data.PlayerName);
  lockstep::DebugWrite(w, "CurrentArenaIndex", data.CurrentArenaIndex);
  auto cards = [&w](const char* name, const auto& list) {
    // The count goes first, so an empty list still leaves a line, and lists of different length
    // already differ here: "3 cards" against "2 cards", before any element is compared.
    w.Write(name, fmt::format("{} cards", list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) lockstep::DebugWrite(w, lockstep::DebugIndex(name, i), list[i]);
  };
  cards("Emotes", data.Emotes);
  cards("Powers", data.Powers);
  cards("Towers", data.Towers);
  lockstep::DebugWrite(w, "Hero", data.Hero);
  lockstep::DebugWrite(w, "BoosterLevel", data.BoosterLevel);
  lockstep::DebugWrite(w, "BotDifficulty", data.BotDifficulty);
}

// Where a line's scope and component fall in walk order.
auto OrderKey(const FrameTextLine& line) {
  // ScopeKind's numeric order is part of this key and has to match the order FrameTextLines emits.
  // The entity version is left out, because FirstFrameDifference settles equal indices with
  // different versions before it uses the key.
  return std::make_tuple(static_cast<int>(line.Kind), line.Entity.Index, line.Player, line.ComponentId);
}

}  // namespace

std::string FrameTextLine::Scope() const {
  switch (Kind) {
    case ScopeKind::Frame:
      return "frame";
    case ScopeKind::Entity:
      return fmt::format("entity {}:{}", Entity.Index, Entity.Version);
    case ScopeKind::Globals:
      return "globals";
    case ScopeKind::PlayerData:
      return fmt::format("player {} data", Player);
  }
  // Reached only when Kind holds a value outside the enumeration.
  return "unknown";
}

std::vector<FrameTextLine> FrameTextLines(const Frame& frame) {
  std::vector<FrameTextLine> lines;
  lockstep::DebugTextWriter writer(&frame.Heap());
  FrameTextLine scope;
  writer.Write("Tick", std::to_string(frame.Number()));
  Append(lines, scope, writer);

  // The store's walks are not const; they only read here.
  auto& store = const_cast<lockstep::EntityStore&>(frame.Entities());
  struct Held {
    lockstep::EntityHandle Entity;
    std::int32_t TypeId;
  };
  std::vector<Held> held;
  const std::int32_t kinds = store.Registry().Count();
  for (std::int32_t typeId = 0; typeId < kinds; ++typeId) {
    const std::array<std::int32_t, 1> ids{typeId};
    for (lockstep::ComponentWalk walk(store, ids); walk.Next();) held.push_back({walk.Entity(), typeId});
  }
  // The walks deliver entries grouped by type, and this regroups them by entity. For example
  // (entity 7, type 0), (2, 1), (2, 4) becomes (2, 1), (2, 4), (7, 0). It also keeps storage order
  // out of the text, so equal frames compare equal line by line.
  std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) {
    return std::tie(a.Entity.Index, a.Entity.Version, a.TypeId) < std::tie(b.Entity.Index, b.Entity.Version, b.TypeId);
  });
  for (const Held& entry : held) {
    scope.Kind = Kind::Entity;
    scope.Entity = entry.Entity;
    scope.ComponentId = entry.TypeId;
    scope.Component = store.Registry().Kind(entry.TypeId).Name;
    if (!DebugComponent(entry.TypeId, frame.Entities().TryGetComponent(entry.TypeId, entry.Entity), writer)) {
      // The placeholder gives the component a line, so its presence or absence still shows in a
      // comparison, though its contents do not.
      writer.Write("", "(no debug text)");
    }
    Append(lines, scope, writer);
  }

  // Starts from a blank scope: a leftover entity handle or type id would enter both the scope
  // comparison and OrderKey.
  scope = FrameTextLine{};
  scope.Kind = Kind::Globals;
  scope.Component = "FrameGlobals";
  DebugFields(frame.Globals(), writer);
  Append(lines, scope, writer);

  for (std::int32_t player = 0; player < Frame::PlayerCount; ++player) {
    scope = FrameTextLine{};
    scope.Kind = Kind::PlayerData;
    scope.Player = player;
    scope.Component = "RuntimePlayer";
    WritePlayerData(frame.GetPlayerData(player), writer);
    Append(lines, scope, writer);
  }
  return lines;
}

std::string FrameText(const Frame& frame) {
  std::string text;
  for (const auto& line : FrameTextLines(frame)) {
    text += line.Scope();
    text += "  ";
    text += line.Component;
    // The dot needs both parts: "frame  Tick = 5" has no component, and a component without debug
    // text has no field.
    if (!line.Component.empty() && !line.Field.empty()) text += '.';
    text += line.Field;
    text += " = ";
    text += line.Value;
    text += '\n';
  }
  return text;
}

std::string FrameDifference::Describe(const std::string& firstName, const std::string& secondName) const {
  std::string where = Scope;
  if (!Component.empty()) where += ", component " + Component;
  if (!Field.empty()) where += ", field " + Field;
  return fmt::format("{}: {} in {}, {} in {}", where, First, firstName, Second, secondName);
}

std::optional<FrameDifference> FirstFrameDifference(const Frame& first, const Frame& second) {
  const auto a = FrameTextLines(first);
  const auto b = FrameTextLines(second);
  // What a scope or component holds when the other frame has none there.
  auto components = [](const std::vector<FrameTextLine>& lines, std::size_t from) {
    std::string names;
    for (std::size_t i = from; i < lines.size() && lines[i].Kind == lines[from].Kind && lines[i].Entity == lines[from].Entity;
         ++i) {
      if (i > from && lines[i].ComponentId == lines[i - 1].ComponentId) continue;
      names += (names.empty() ? "" : ", ") + lines[i].Component;
    }
    return "an entity holding " + names;
  };
  const std::size_t count = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < count; ++i) {
    // All lines before i matched, so the shorter list is a prefix of the longer one, and the
    // longer one's next line is the difference.
    if (i >= a.size() || i >= b.size()) {
      const auto& line = i < a.size() ? a[i] : b[i];
      FrameDifference difference{line.Scope(), line.Component, line.Field, "absent", "absent"};
      (i < a.size() ? difference.First : difference.Second) = line.Value;
      return difference;
    }
    const FrameTextLine& x = a[i];
    const FrameTextLine& y = b[i];
    // This has to come before the scope check: 12:1 and 12:2 tie in OrderKey, which could not tell
    // which side lacks a line. The result reads "entity 12", "version 1", "version 2".
    if (x.Kind == Kind::Entity && y.Kind == Kind::Entity && x.Entity.Index == y.Entity.Index &&
        x.Entity.Version != y.Entity.Version) {
      return FrameDifference{fmt::format("entity {}", x.Entity.Index), "", "", fmt::format("version {}", x.Entity.Version),
                             fmt::format("version {}", y.Entity.Version)};
    }
    const bool sameScope = x.Kind == y.Kind && x.Entity == y.Entity && x.Player == y.Player;
    if (!sameScope || x.ComponentId != y.ComponentId || x.Component != y.Component) {
      // What comes first in walk order is missing from the other frame: a component when the other
      // frame has the entity too, else the whole entity.
      const bool firstHasIt = OrderKey(x) < OrderKey(y);
      const FrameTextLine& line = firstHasIt ? x : y;
      const auto& other = firstHasIt ? b : a;
      // The whole other list is searched, because the entity's lines there may lie before i, as
      // when the missing component was its last. Scopes other than entities exist in both frames.
      const bool entityInOther = line.Kind != Kind::Entity || std::any_of(other.begin(), other.end(), [&](const FrameTextLine& o) {
                                   return o.Kind == Kind::Entity && o.Entity == line.Entity;
                                 });
      if (entityInOther) {
        return FrameDifference{line.Scope(), line.Component, "", firstHasIt ? "present" : "absent", firstHasIt ? "absent" : "present"};
      }
      // The other frame has no line of this entity, so i is its first line here and the names
      // cover all its components.
      const std::string holds = components(firstHasIt ? a : b, i);
      return FrameDifference{line.Scope(), "", "", firstHasIt ? holds : "no such entity", firstHasIt ? "no such entity" : holds};
    }
    if (x.Field != y.Field) {
      return FrameDifference{x.Scope(), x.Component, x.Field, x.Value, "field " + y.Field + " = " + y.Value};
    }
    if (x.Value != y.Value) return FrameDifference{x.Scope(), x.Component, x.Field, x.Value, y.Value};
  }
  return std::nullopt;
}

std::optional<std::size_t> FirstDifferentByte(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
  // The four-iterator form stops at the shorter end. If 4 bytes are a prefix of 6, the result is
  // 4, the length of the shorter span; two empty spans give none.
  const auto [at, other] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
  if (at == first.end() && other == second.end()) return std::nullopt;
  return static_cast<std::size_t>(at - first.begin());
}

}  // namespace sim
