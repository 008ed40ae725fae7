/*
 * Resolves authored entity slots, measures how much text fits a fixed string, and writes the error
 * lines of materialisation. Each report carries the context's Describe text, which leads from the
 * log line back to the entity, prototype and component being built.
 */
#include "simulation/definitions/PrototypeChecks.h"

#include <fmt/format.h>

namespace sim {

std::string MaterializationContext::Describe() const {
  return fmt::format("entity {0}:{1}, prototype {2}, component {3}", Entity.Index, Entity.Version,
                     lockstep::AssetIdText(EntityPrototype), ComponentTypeId);
}

lockstep::EntityHandle PrototypeChecks::ResolveMapEntity(MapEntitySlot slot, const MaterializationContext& context) {
  if (slot <= 0) return lockstep::EntityHandle::None;
  // In a map of five entities slot 3 is index 2 and resolves, while slot 6 is index 5, fails the
  // count check and is logged.
  const std::int32_t index = slot - 1;
  lockstep::EntityHandle found = lockstep::EntityHandle::None;
  // While a map loads, slot 1 is the map's first entity, whichever entity is being built; without
  // a map it is the entity being built.
  if (context.HasMapEntities) {
    if (index < context.MapEntityCount) found = context.MapEntities[index];
  } else if (index == 0) {
    found = context.Entity;
  }
  if (found == lockstep::EntityHandle::None) {
    lockstep::Log::Error("Map entity not found: {0} ({1})", slot, context.Describe());
  }
  return found;
}

void PrototypeChecks::ReportUnknownUnionTag(std::string_view tag, const MaterializationContext& context) {
  lockstep::Log::Error("Unknown union field: {0}, union not materialized ({1})", tag, context.Describe());
}

void PrototypeChecks::ReportComponentOverwritten(lockstep::EntityHandle entity, std::string_view prototype,
                                                 const MaterializationContext& context) {
  lockstep::Log::Error("Entity {0} already had a component that {1} materialized, data was overwritten ({2})",
                       fmt::format("{0}:{1}", entity.Index, entity.Version), prototype, context.Describe());
}

std::size_t PrototypeChecks::FittingPrefix(std::string_view text, std::size_t capacity) {
  // Past this return capacity is below text.size(), which keeps text[cut] in range.
  if (text.size() <= capacity) return text.size();
  // Step back over continuation bytes so the cut falls between whole characters.
  std::size_t cut = capacity;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // With bytes 61 C3 A9 and capacity 2, text[2] is the continuation byte A9, so cut drops to 1;
  // text[1] is the lead byte C3, so one byte is kept. The result is 0 when even the first
  // character does not fit.
  return cut;
}

void PrototypeChecks::ReportTrimmed(std::int32_t size, const MaterializationContext& context) {
  lockstep::Log::Error("UTF-8 string max size of {0} B exceeded. String will be trimmed. ({1})", size,
                       context.Describe());
}

void PrototypeChecks::ReportRepeatedKey(const std::string& key, const MaterializationContext& context) {
  lockstep::Log::Error("Key already added: {0} ({1})", key, context.Describe());
}

}  // namespace sim
