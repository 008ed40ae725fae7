/*
 * Supplies the values that some record kinds fill in by themselves, and builds the entries nested
 * in the match and wave records. The constructors hand the base class field positions paired with
 * functions: some return their value on the spot, others take a callback and answer through it.
 * Since functions are passed instead of finished values, building these lists runs none of the
 * lookups.
 */
#include "client/analytics/publisher/events/MatchEvents.h"

#include "client/analytics/publisher/TelvarnDefaults.h"

namespace client::telvarn {
namespace {

using Defaults = std::vector<TelvarnEvent::Default>;
using LateDefaults = std::vector<TelvarnEvent::LateDefault>;

// Turns a record's own Bits value into the plain int that the base's lists hold. It is a template
// because every record class has a separate Bits enum.
template <typename Bits>
TelvarnEvent::Default Now(Bits bit, std::function<Json::Value()> value) {
  return {static_cast<int>(bit), std::move(value)};
}

template <typename Bits>
TelvarnEvent::LateDefault DeviceIdLater(Bits bit) {
  // The outer callback is moved into the inner one, which therefore owns it until the id arrives,
  // even if that is after this call has returned.
  return {static_cast<int>(bit), [](std::function<void(Json::Value)> done) {
            TelvarnDefaults::DeviceId([done = std::move(done)](std::string id) { done(Json::Value(std::move(id))); });
          }};
}

}  // namespace

// The TelvarnDefaults prefix is needed: inside the constructor, a bare Platform() would name the
// record's own getter.
Init::Init()
    : TelvarnEvent(kEventKey, kFields, Defaults{Now(Bits::Platform, [] { return Json::Value(TelvarnDefaults::Platform()); })}) {}

// Height and width are cast to double because their fields are Real, and the memory size is
// widened to 64 bits for an Int64 field. NotificationEnabled and OsName are required but get no
// default here, so the sender has to set them.
ClientInit::ClientInit()
    : TelvarnEvent(
          kEventKey, kFields,
          Defaults{
              Now(Bits::BundleId, [] { return Json::Value(TelvarnDefaults::BundleId()); }),
              Now(Bits::ClientGameVersion, [] { return Json::Value(TelvarnDefaults::ClientGameVersion()); }),
              Now(Bits::ClientModuleVersion, [] { return Json::Value(TelvarnDefaults::ClientModuleVersion()); }),
              Now(Bits::DeviceArchitecture, [] { return Json::Value(TelvarnDefaults::DeviceArchitecture()); }),
              Now(Bits::DeviceDisplayHeight,
                  [] { return Json::Value(static_cast<double>(TelvarnDefaults::DeviceDisplayHeight())); }),
              Now(Bits::DeviceDisplayWidth,
                  [] { return Json::Value(static_cast<double>(TelvarnDefaults::DeviceDisplayWidth())); }),
              Now(Bits::DeviceLanguage, [] { return Json::Value(TelvarnDefaults::DeviceLanguage()); }),
              Now(Bits::DeviceName, [] { return Json::Value(TelvarnDefaults::DeviceName()); }),
              Now(Bits::DeviceNrCores, [] { return Json::Value(TelvarnDefaults::DeviceNrCores()); }),
              Now(Bits::DeviceRam, [] { return Json::Value(std::int64_t{TelvarnDefaults::DeviceRam()}); }),
              Now(Bits::OsVersion, [] { return Json::Value(TelvarnDefaults::OsVersion()); }),
              Now(Bits::Platform, [] { return Json::Value(TelvarnDefaults::Platform()); }),
              Now(Bits::Timezone, [] { return Json::Value(TelvarnDefaults::Timezone()); }),
              Now(Bits::VendorId, [] { return Json::Value(TelvarnDefaults::VendorId()); }),
          },
          LateDefaults{
              {static_cast<int>(Bits::AdvertisingTrackingEnabled),
               [](std::function<void(Json::Value)> done) {
                 TelvarnDefaults::AdvertisingTrackingEnabled(
                     [done = std::move(done)](bool enabled) { done(Json::Value(enabled)); });
               }},
              DeviceIdLater(Bits::DeviceId),
          }) {}

UaTracker::UaTracker() : TelvarnEvent(kEventKey, kFields, Defaults{}, LateDefaults{DeviceIdLater(Bits::DeviceId)}) {}

Json::Value ModifierEntry(const std::string& name, std::int32_t level, const std::string& terrain,
                          const std::string& stage) {
  // The keys are spelled out because an entry is a nested value, outside the kFields table that
  // names a record's own fields.
  return Json::Dictionary{{"name", name}, {"level", level}, {"terrain", terrain}, {"stage", stage}};
}

Json::Value CreepEscapedEntry(const std::string& creepName, std::int32_t creepAmount) {
  return Json::Dictionary{{"creep_name", creepName}, {"creep_amount", creepAmount}};
}

}  // namespace client::telvarn
