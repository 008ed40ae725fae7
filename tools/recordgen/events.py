"""Simulation events: one struct per kind with its hash, the raise operations and the table of kinds.

An event keeps its fields in the file's order after the tick stamp of lockstep::SimulationEvent,
with natural alignment and explicit padding (laid out by layout.layout_events).
"""

from cpp import field_cpp_type, hash_expr


EVENT_COMMENT = {
    "verified": "synced: raised on verified frames only",
    "every": "unsynced: raised on every frame, predicted ones included",
    "never": "synced; nothing raises it, views may still subscribe",
}


def event_field_hash(f, value, types):
    # An asset reference stands for the asset itself: its identity is its id.
    if f.kind == "named" and types[f.base].group == "assetref":
        return f"lockstep::HashValue({value}.Id)"
    return hash_expr(f, value, types)


def raiser_name(t):
    return t.name[len("Event"):] if t.name.startswith("Event") else t.name


def parameter_name(f):
    return f.name[0].lower() + f.name[1:]


def emit_event(t, out, src, types):
    n = t.name
    out.append(f"// Event {t.event_id}, {EVENT_COMMENT[t.raised]}. Fields in declaration order.")
    out.append(f"struct {n} : lockstep::SimulationEvent {{")
    out.append(f"  static constexpr std::int32_t Id = {t.event_id};")
    out.append(f"  static constexpr bool Synced = {'false' if t.raised == 'every' else 'true'};")
    out.append(f"  static constexpr std::int32_t Seed = {t.seed};")
    pad = 0
    for f, before in t.pads:
        if before:
            out.append(f"  std::uint8_t _padding{pad}[{before}];")
            pad += 1
        out.append(f"  {field_cpp_type(f, types)} {f.name};")
    if t.tail:
        out.append(f"  std::uint8_t _padding{pad}[{t.tail}];")
    out.append("")
    out.append("  // Seed, then h * 31 + field hash per field; the tick does not enter.")
    out.append("  [[nodiscard]] std::int32_t GetHashCode() const;")
    out.append("};")
    out.append(f"static_assert(sizeof({n}) == {t.size} && std::has_unique_object_representations_v<{n}>);")
    out.append("")
    src.append(f"std::int32_t {n}::GetHashCode() const {{")
    src.append("  std::uint32_t h = static_cast<std::uint32_t>(Seed);")
    for f in t.fields:
        src.append(f"  h = h * 31u + {event_field_hash(f, f.name, types)};")
    src.append("  return static_cast<std::int32_t>(h);")
    src.append("}")
    src.append("")


def emit_raiser(t, out, types):
    params = ["lockstep::EventQueue& queue", "bool verified", "std::int32_t tick"]
    for f in t.fields:
        ct = field_cpp_type(f, types)
        params.append(f"const {ct}& {parameter_name(f)}" if f.kind == "named" else f"{ct} {parameter_name(f)}")
    out.append(f"inline ::sim::{t.name}* {raiser_name(t)}({', '.join(params)}) {{")
    out.append(f"  auto* record = queue.Raise<::sim::{t.name}>(tick, verified);")
    if t.fields:
        out.append("  if (record != nullptr) {")
        for f in t.fields:
            out.append(f"    record->{f.name} = {parameter_name(f)};")
        out.append("  }")
    out.append("  return record;")
    out.append("}")


def emit_event_kinds(events, header):
    """The table of every event kind (names, ids, seeds and sizes: no types), for the lowest layer."""
    header.append(f"inline constexpr std::size_t EventKindCount = {len(events)};")
    header.append("// Every event kind in id order, for lockstep::EventQueue.")
    header.append("inline constexpr lockstep::EventKindInfo EventKinds[EventKindCount] = {")
    for t in events:
        synced = "false" if t.raised == "every" else "true"
        header.append(f"    {{\"{t.name}\", {t.event_id}, {synced}, {t.seed}, {t.size}}},")
    header.append("};")
    header.append("")


def emit_events(events, header, src, types):
    """The events of one layer (those whose fields it sees) with their raise operations."""
    if not events:
        return
    header.append("// ---- Simulation events: one-way notifications to the views, ids 0..EventKindCount-1.")
    header.append("")
    for t in events:
        emit_event(t, header, src, types)
    header.append("// One raise operation per raised kind, named after the event without its \"Event\" prefix, taking")
    header.append("// the fields in declaration order. Returns the queued record, or nullptr when a synced kind is")
    header.append("// raised on a predicted frame (nothing is queued then).")
    header.append("namespace events {")
    for t in events:
        if t.raised != "never":
            emit_raiser(t, header, types)
    header.append("}  // namespace events")
    header.append("")


def emit_event_walk(events, header):
    header.append("// Calls f(static_cast<E*>(nullptr)) for every event kind E in id order.")
    header.append("template <typename F> void ForEachEventType(F&& f) {")
    for t in events:
        header.append(f"  f(static_cast<{t.name}*>(nullptr));")
    header.append("}")
    header.append("")
