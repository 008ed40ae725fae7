/*
 * Keeps a bot's blackboard as a frame-heap dictionary from hashed key to typed entry, so each
 * access hashes the key text first and then resolves the component's handle. A rebuild frees the
 * old dictionary and creates one entry per declared key, which fixes the set of keys; later writes
 * only replace entries that exist. Reads and writes work on a copy of the entry, and a write
 * stores that copy back under the same hash. With an initializer, the rebuild comes first, then
 * the initial values, then the overrides. A key that is not found is logged or skipped, and
 * nothing is created for it.
 */
#include "simulation/bot/Blackboard.h"

#include <algorithm>
#include <string>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/definitions/PrototypeChecks.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

namespace {

using Entries = lockstep::FrameDictionary<std::int32_t, BlackboardEntry>;

// The UTF-16 code units of UTF-8 text; a malformed sequence counts as U+FFFD.
template <typename F>
void ForEachUtf16Unit(std::string_view text, F&& unit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0xFFFD;
    std::size_t length = 1;
    // Leads 0x80 to 0xC1 and 0xF5 upwards match neither branch and keep the defaults, one byte
    // read as U+FFFD: they are stray continuation bytes, leads of overlong pairs, or leads past
    // U+10FFFF.
    if (lead < 0x80) {
      code = lead;
    } else if (lead >= 0xC2 && lead < 0xF5) {
      length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // The shift leaves just the payload bits of the lead: 0x1F for two bytes, 0x0F for three,
      // 0x07 for four. For C3 A9 that gives 3, and the loop then makes (3 << 6) | 0x29 = 0xE9.
      std::uint32_t value = lead & (0x7Fu >> length);
      // A sequence cut off by the end of the text fails here, before the loop could read past it.
      bool ok = i + length <= text.size();
      for (std::size_t k = 1; ok && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        ok = (next & 0xC0) == 0x80;
        value = (value << 6) | (next & 0x3Fu);
      }
      // Indexed by sequence length: the smallest code point that needs that many bytes. A smaller
      // value is an overlong form, such as E0 80 80, and is refused along with surrogates.
      const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (ok && value >= smallest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
        code = value;
      } else {
        // Only the lead byte is consumed on failure, so the bytes after it are decoded afresh. The
        // text E2 82, cut short, therefore yields two U+FFFD units, one per byte.
        length = 1;
      }
    }
    i += length;
    if (code >= 0x10000) {
      // Splits the code point into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits give
      // 0xD83D and whose low ten bits give 0xDE00.
      code -= 0x10000;
      if (!unit(static_cast<std::uint16_t>(0xD800 + (code >> 10)))) return;
      if (!unit(static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)))) return;
    } else if (!unit(static_cast<std::uint16_t>(code))) {
      return;
    }
  }
}

// Returns false when the component's handle does not resolve, which callers treat the same way as
// a missing key.
bool TryEntries(Frame& frame, const AIBlackboardComponent& component, Entries& entries) {
  return frame.Heap().TryResolve(component.Entries, entries);
}

void ReportMissing(std::string_view key) {
  lockstep::Log::Error("{0}Blackboard entry with name {1} was not found", BotLogPrefix, key);
}

}  // namespace

// Unsigned arithmetic makes overflow wrap instead of being undefined. For "ab" both accumulators
// first become 5381 * 33 = 177573; the first is then xored with 97 to 177604, the second with 98
// to 177607. An empty key leaves both at 5381.
std::int32_t AIBlackboardKey::Hash(std::string_view key) {
  std::uint32_t accumulators[2] = {5381u, 5381u};
  std::size_t position = 0;
  ForEachUtf16Unit(key, [&](std::uint16_t unit) {
    if (unit == 0) return false;
    // The position counts UTF-16 units and not bytes, so a character outside the basic plane feeds
    // both accumulators.
    std::uint32_t& x = accumulators[position++ % 2];
    x = (x * 33u) ^ unit;
    return true;
  });
  return static_cast<std::int32_t>(accumulators[0] + accumulators[1] * 1566083941u);
}

void RecordMethods<AIBlackboardComponent>::Initialize(Frame& frame, const AIBlackboard& layout) {
  AIBlackboardComponent& self = Self();
  self.Board.Id = layout.Id;
  // The old dictionary must go before the handle is overwritten below, or its heap memory could no
  // longer be reached.
  Free(frame);
  const auto count = static_cast<std::int32_t>(layout.Entries.size());
  // A layout without entries still gets a dictionary, with a capacity of one, so the handle
  // resolves and lookups simply find no key.
  self.Entries = frame.Heap().AllocateDictionary<std::int32_t, BlackboardEntry>(std::max(count, 1));
  Entries entries = frame.Heap().ResolveDictionary(self.Entries);
  for (const auto& declared : layout.Entries) {
    BlackboardEntry entry{};
    entry.Value = CreateValueFromEntry(declared);
    // Only the hash is stored, not the name. Two keys with equal hashes would share this one
    // entry, which is why the content checks compare hashes as well as names.
    entries.Set(AIBlackboardKey::Hash(declared.Key.Key), entry);
  }
}

void RecordMethods<AIBlackboardComponent>::Free(Frame& frame) {
  AIBlackboardComponent& self = Self();
  Entries entries;
  if (TryEntries(frame, self, entries)) {
    // The entries hold the handles of these allocations, so they are released while the dictionary
    // can still be read.
    for (std::int32_t i = 0; i < entries.Count(); ++i) {
      const auto reserved = entries.EntryAt(i).Value.ReactiveDecorators;
      if (!reserved.IsNone()) frame.Heap().Free(reserved);
    }
    frame.Heap().Free(self.Entries);
  }
  // Cleared even when nothing resolved, so the component does not keep naming memory that was
  // freed.
  self.Entries.Handle = 0;
}

// Tests for a key without logging, unlike the getters, which report a missing key as an error.
bool RecordMethods<AIBlackboardComponent>::HasEntry(Frame& frame, std::string_view key) const {
  Entries entries;
  return TryEntries(frame, Self(), entries) && entries.ContainsKey(AIBlackboardKey::Hash(key));
}

// Returns a copy of the stored value, so changing the result leaves the blackboard as it was. A
// missing key is logged and gives a default-constructed value.
BlackboardValue RecordMethods<AIBlackboardComponent>::GetBlackboardValue(Frame& frame, std::string_view key) const {
  Entries entries;
  BlackboardEntry entry{};
  if (!TryEntries(frame, Self(), entries) || !entries.TryGet(AIBlackboardKey::Hash(key), entry)) {
    ReportMissing(key);
    return BlackboardValue{};
  }
  return entry.Value;
}

// This getter and those below take the address of a member inside a temporary. The temporary lives
// until the end of the full expression, so the dereference copies the result out in time; keeping
// the pointer would leave it dangling.
bool RecordMethods<AIBlackboardComponent>::GetBoolean(Frame& frame, std::string_view key) const {
  return *GetBlackboardValue(frame, key).BooleanValue();
}
std::uint8_t RecordMethods<AIBlackboardComponent>::GetByte(Frame& frame, std::string_view key) const {
  return *GetBlackboardValue(frame, key).ByteValue();
}
std::int32_t RecordMethods<AIBlackboardComponent>::GetInteger(Frame& frame, std::string_view key) const {
  return *GetBlackboardValue(frame, key).IntegerValue();
}
FixedPoint RecordMethods<AIBlackboardComponent>::GetFP(Frame& frame, std::string_view key) const {
  return *GetBlackboardValue(frame, key).FPValue();
}
lockstep::FixedVector2 RecordMethods<AIBlackboardComponent>::GetVector2(Frame& frame, std::string_view key) const {
  return *GetBlackboardValue(frame, key).FPVector2Value();
}
EntityHandle RecordMethods<AIBlackboardComponent>::GetEntityRef(Frame& frame, std::string_view key) const {
  return *GetBlackboardValue(frame, key).EntityRefValue();
}

namespace {

// These overloads map a C++ type to its union member; the second argument serves only to choose
// the overload. A new value type needs an overload here and an explicit instantiation of Set
// below.
lockstep::FrameBool* Select(BlackboardValue& value, const lockstep::FrameBool&) { return value.BooleanValue(); }
std::uint8_t* Select(BlackboardValue& value, const std::uint8_t&) { return value.ByteValue(); }
std::int32_t* Select(BlackboardValue& value, const std::int32_t&) { return value.IntegerValue(); }
FixedPoint* Select(BlackboardValue& value, const FixedPoint&) { return value.FPValue(); }
lockstep::FixedVector2* Select(BlackboardValue& value, const lockstep::FixedVector2&) { return value.FPVector2Value(); }
lockstep::FixedVector3* Select(BlackboardValue& value, const lockstep::FixedVector3&) { return value.FPVector3Value(); }
EntityHandle* Select(BlackboardValue& value, const EntityHandle&) { return value.EntityRefValue(); }
lockstep::AssetId* Select(BlackboardValue& value, const lockstep::AssetId&) { return value.AssetRefValue(); }

}  // namespace

template <typename T>
  requires BlackboardMemberType<T>
std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set(Frame& frame, std::string_view key, T value) {
  // The hash is kept because it serves both the lookup and the write back. An unknown key is
  // reported and gives an empty optional; on success the caller receives the entry as it was
  // stored.
  const std::int32_t hash = AIBlackboardKey::Hash(key);
  Entries entries;
  BlackboardEntry entry{};
  if (!TryEntries(frame, Self(), entries) || !entries.TryGet(hash, entry)) {
    if constexpr (std::is_same_v<T, lockstep::FixedVector3>) {
      lockstep::Log::Error("{0}Blackboard entry with name {1} and hash {2} was not found", BotLogPrefix, key, hash);
    } else {
      ReportMissing(key);
    }
    return std::nullopt;
  }
  *Select(entry.Value, value) = value;
  // The lookup filled a local copy, so the new value reaches the dictionary only through this
  // call.
  entries.Set(hash, entry);
  return entry;
}

// The body of Set is in this source file, so other translation units can link only against the
// types instantiated here.
template std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set<lockstep::FrameBool>(Frame&, std::string_view, lockstep::FrameBool);
template std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set<std::uint8_t>(Frame&, std::string_view, std::uint8_t);
template std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set<std::int32_t>(Frame&, std::string_view, std::int32_t);
template std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set<FixedPoint>(Frame&, std::string_view, FixedPoint);
template std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set<lockstep::FixedVector2>(Frame&, std::string_view, lockstep::FixedVector2);
template std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set<lockstep::FixedVector3>(Frame&, std::string_view, lockstep::FixedVector3);
template std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set<EntityHandle>(Frame&, std::string_view, EntityHandle);
template std::optional<BlackboardEntry> RecordMethods<AIBlackboardComponent>::Set<lockstep::AssetId>(Frame&, std::string_view, lockstep::AssetId);

// The accessors are called for their effect on the value, which is to make that member the current
// one; the returned pointers are ignored. ApplyEntries later relies on this through Field().
BlackboardValue RecordMethods<AIBlackboardComponent>::CreateValueFromEntry(const AIBlackboardEntry& entry) {
  BlackboardValue value{};
  switch (entry.Type) {
    case AIBlackboardValueType::Boolean: value.BooleanValue(); break;
    case AIBlackboardValueType::Byte: value.ByteValue(); break;
    case AIBlackboardValueType::Integer: value.IntegerValue(); break;
    case AIBlackboardValueType::FP: value.FPValue(); break;
    case AIBlackboardValueType::Vector2: value.FPVector2Value(); break;
    case AIBlackboardValueType::Vector3: value.FPVector3Value(); break;
    case AIBlackboardValueType::EntityRef: value.EntityRefValue(); break;
    case AIBlackboardValueType::AssetRef: value.AssetRefValue(); break;
  }
  return value;
}

void AIBlackboardExtensions::Initialize(Frame& frame, const AIBlackboard& layout, AIBlackboardComponent& component,
                                        EntityHandle entity) {
  // Without an initializer the component is left untouched. With one, the board is rebuilt from
  // the layout the initializer names, and the layout passed here supplies only the reference.
  if (!layout.InitializerRef.IsValid()) return;
  const auto* initializer = frame.Assets().Get<AIBlackboardInitializer>(layout.InitializerRef);
  if (initializer != nullptr) AIBlackboardInitializerExtensions::InitializeBlackboard(frame, component, *initializer, entity);
}

void AIBlackboardInitializerExtensions::InitializeBlackboard(
    Frame& frame, AIBlackboardComponent& component, const AIBlackboardInitializer& initializer, EntityHandle entity,
    std::span<const AIBlackboardInitializer_AIBlackboardInitialValueEntry> overrides) {
  const auto* layout = frame.Assets().Get<AIBlackboard>(initializer.AIBlackboard);
  if (layout != nullptr) {
    component.Initialize(frame, *layout);
  } else {
    // The content checks require the layout; without one the blackboard is emptied all the same.
    component.Initialize(frame, AIBlackboard{});
  }
  // The order decides conflicts: a key present in both lists ends with the value from the
  // overrides.
  ApplyEntries(frame, component, initializer, initializer.InitialValues, entity);
  ApplyEntries(frame, component, initializer, overrides, entity);
}

void AIBlackboardInitializerExtensions::ApplyEntries(
    Frame& frame, AIBlackboardComponent& component, const AIBlackboardInitializer& initializer,
    std::span<const AIBlackboardInitializer_AIBlackboardInitialValueEntry> entries, EntityHandle entity) {
  Entries dictionary;
  // Resolved once for the whole list, as the loop only replaces existing entries. If it fails,
  // each value takes the missing-key path below.
  const bool held = TryEntries(frame, component, dictionary);
  for (const auto& initial : entries) {
    const std::int32_t hash = AIBlackboardKey::Hash(initial.Key);
    BlackboardEntry entry{};
    if (!held || !dictionary.TryGet(hash, entry)) {
      if (initializer.ReportMissingEntries) {
        lockstep::Log::Warning("Blackboard {0} does not have an entry with a key called '{1}'",
                               component.Board.ToString(), initial.Key);
      }
      continue;
    }
    const auto& v = initial.Value;
    // The stored type picks which field of the initial value is read. An integer entry takes
    // AsInteger, whatever the other fields contain.
    switch (entry.Value.Field()) {
      case BlackboardValue::BOOLEANVALUE: *entry.Value.BooleanValue() = v.AsBoolean; break;
      case BlackboardValue::BYTEVALUE: *entry.Value.ByteValue() = v.AsByte; break;
      case BlackboardValue::INTEGERVALUE: *entry.Value.IntegerValue() = v.AsInteger; break;
      case BlackboardValue::FPVALUE: *entry.Value.FPValue() = v.AsFP; break;
      case BlackboardValue::FPVECTOR2VALUE: *entry.Value.FPVector2Value() = v.AsFPVector2; break;
      case BlackboardValue::FPVECTOR3VALUE: *entry.Value.FPVector3Value() = v.AsFPVector3; break;
      case BlackboardValue::ENTITYREFVALUE: {
        // An initializer has no map: slot 1 names the agent itself, as for any entity prototype.
        MaterializationContext context;
        context.Entity = entity;
        *entry.Value.EntityRefValue() = PrototypeChecks::ResolveMapEntity(v.AsEntityRef, context);
        break;
      }
      case BlackboardValue::ASSETREFVALUE: *entry.Value.AssetRefValue() = v.AsAssetRef; break;
      // Inside the switch this continues the enclosing loop, so an entry of another type is not
      // written back.
      default: continue;
    }
    dictionary.Set(hash, entry);
  }
}

}  // namespace sim
