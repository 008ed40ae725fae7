"""Signal rules: the interfaces, the handler list and the raisers, from the schema's `signal`
declarations.

Each signal becomes an interface `ISignal<Name>` with one pure method `<Name>(Frame& f, params...)`;
`SignalInterfaces` lists every interface in file order (one handler array is built per entry);
`FrameSignals` holds one raiser per signal that calls every enabled handler in system-list order.
"""

from schema import BUILTIN_VALUES, GENERATED_NOTE, INT_KINDS, SchemaError
# Framework values a signal passes by value under their own names.
SIGNAL_VALUES = dict(BUILTIN_VALUES, AssetId=("lockstep::AssetId", 8, 8))


def validate(signals, types, settings):
    for t in signals:
        for name, type_text, where in t.parameters:
            base = type_text.rstrip("*&")
            if type_text.endswith("&") and base not in settings and base not in types:
                raise SchemaError(f"{where}: '{base}' is neither a record nor a settings record")
            if not type_text.endswith("&") and base not in INT_KINDS and base not in SIGNAL_VALUES and base not in types:
                raise SchemaError(f"{where}: unknown type '{base}'")
            # By pointer: a record the raiser holds, or a single value the handlers answer in.
            if type_text.endswith("*") and base not in INT_KINDS and base not in SIGNAL_VALUES and (
                    base not in types or types[base].group not in ("record", "component")):
                raise SchemaError(f"{where}: only records and single values pass by pointer ('{base}')")


def parameter_cpp(type_text):
    base = type_text.rstrip("*&")
    if base in INT_KINDS:
        cpp = INT_KINDS[base][0]
    elif base in SIGNAL_VALUES:
        cpp = SIGNAL_VALUES[base][0]
    else:
        cpp = f"::sim::{base}"
    if type_text.endswith("&"):
        return f"const {cpp}&"
    if type_text.endswith("*"):
        # An answer is a plain value of the handler's, not a record's stored form.
        return "bool*" if base == "bool" else f"{cpp}*"
    return cpp


def declarations(t):
    return ", ".join(f"{parameter_cpp(type_text)} {name}" for name, type_text, _ in t.parameters)


def generate(signals, settings, out_dir, write):
    by_reference = sorted({p[1].rstrip("&") for t in signals for p in t.parameters
                           if p[1].endswith("&") and p[1].rstrip("&") in settings})
    h = [GENERATED_NOTE, "#pragma once", "", "#include <tuple>", "", "#include \"simulation/core/GeneratedRecords.h\"", "",
         "namespace sim {", "", "class Frame;"]
    for name in by_reference:
        h.append(f"struct {name};")
    h.append("")
    h.append("// Values pass by value (a copy for each handler); a record passed by pointer is the raiser's,")
    h.append("// which every handler sees and may change.")
    framework_seen = False
    for t in signals:
        if t.framework and not framework_seen:
            h.append("// Framework signals the game answers.")
            framework_seen = True
        params = declarations(t)
        h.append(f"struct ISignal{t.name} {{")
        h.append(f"  virtual ~ISignal{t.name}() = default;")
        h.append(f"  virtual void {t.name}(Frame& f{', ' + params if params else ''}) = 0;")
        h.append("};")
    h.append("")
    h.append("// Every signal interface, in a fixed order; one handler array is built per entry.")
    h.append("using SignalInterfaces = std::tuple<")
    h.append(",\n".join(f"    ISignal{t.name}" for t in signals) + ">;")
    h.append("")
    h.append("}  // namespace sim")
    write(f"{out_dir}/GeneratedSignals.h", "\n".join(h) + "\n")

    r = [GENERATED_NOTE, "#pragma once", "", "#include \"simulation/core/Frame.h\"", "#include \"simulation/core/Signals.h\"", "",
         "namespace sim {", "",
         "// The raisers of the game's signals on one frame: each calls, in system-list order, every handler",
         "// enabled in the hierarchy at the moment of its call.",
         "class FrameSignals {", " public:", "  explicit FrameSignals(Frame& frame) : frame_(frame) {}", ""]
    for t in signals:
        names = "".join(f", {name}" for name, _, _ in t.parameters)
        r.append(f"  void {t.name}({declarations(t)}) {{")
        r.append(f"    Raise<ISignal{t.name}>([&](ISignal{t.name}& h) {{ h.{t.name}(frame_{names}); }});")
        r.append("  }")
    r += ["", " private:", "  template <typename I, typename Call>", "  void Raise(Call&& call) {",
          "    RaiseSignal<I>(frame_.Context().Signals(), frame_.Context().Systems(), frame_.Globals().Systems, call);",
          "  }", "", "  Frame& frame_;", "};", "", "}  // namespace sim"]
    write(f"{out_dir}/GeneratedFrameSignals.h", "\n".join(r) + "\n")
