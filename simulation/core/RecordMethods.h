#pragma once

// Generated records derive from RecordMethods<T>: empty for most, and specialised for the records
// and components whose operations are written by hand (Health::Initialize, Unit::SetState, ...).
// A specialisation lives in a *Methods.h header of the layer that owns the record's operations;
// that layer's generated record header includes it before the record is defined, where the record
// is still incomplete. It reaches the record's fields through Self() in its .cpp, and must hold no
// data, so the record's layout is the generated one.

namespace sim {

template <typename T>
struct RecordMethods {};

// A base for specialisations: the record this base belongs to, usable in the .cpp where T is
// complete. template <> struct RecordMethods<Health> : RecordSelf<Health> { ... };
template <typename T>
struct RecordSelf {
  T& Self() { return *static_cast<T*>(this); }
  const T& Self() const { return *static_cast<const T*>(this); }
};

}  // namespace sim
