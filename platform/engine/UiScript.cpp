/*
 * Turns a JSON list into typed UI steps, checks them all before anything runs, then plays them
 * through a UiDriver. The Kinds table ties a step's JSON name to its kind and permitted fields;
 * parsing, error texts and reports read from it. Load feeds the text form of Parse, which feeds
 * the JSON form, which calls ReadStep per entry. Malformed input ends in a UiScriptError, while a
 * std::exception thrown by a running step becomes a failed entry in the report. A new kind needs
 * an entry in Kinds and a case in the switches of ReadStep and Run.
 */
#include "platform/engine/UiScript.h"

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/engine/UiDriver.h"

namespace engine {
namespace {

using Kind = UiScriptStep::Kind;

struct KindInfo {
  Kind kind;
  const char* name;
  // Sized for dragAt, the kind with the most fields. Shorter lists leave the remaining entries
  // null, so a reader has to test for null before comparing.
  std::array<const char*, 6> fields;  // besides "step"; unused ones none
};

const std::array<KindInfo, 11> Kinds{{
    {Kind::Wait, "wait", {"path", "frames"}},
    {Kind::Tap, "tap", {"path"}},
    {Kind::TapAt, "tapAt", {"x", "y"}},
    {Kind::Drag, "drag", {"path", "dx", "dy", "frames"}},
    {Kind::DragAt, "dragAt", {"x", "y", "dx", "dy", "frames", "hold"}},
    {Kind::Release, "release", {}},
    {Kind::ExpectText, "expectText", {"path", "text"}},
    {Kind::Back, "back", {}},
    {Kind::Screenshot, "screenshot", {"file"}},
    {Kind::Frames, "frames", {"frames"}},
    {Kind::Pause, "pause", {"frames"}},
}};

std::string KindList() {
  std::string list;
  for (const KindInfo& k : Kinds) list += (list.empty() ? "" : ", ") + std::string(k.name);
  return list;
}

// Reads the fields of one step, each error naming the step and the field.
class StepReader {
 public:
  StepReader(const nlohmann::json& step, std::size_t index) : step_(step), prefix_("UiScript: step " + std::to_string(index)) {}

  [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
    throw UiScriptError(prefix_ + ": field '" + field + "' " + what);
  }
  // Called once the kind is known, so later errors carry it, as in "UiScript: step 2 (tap): field
  // 'path' is missing".
  void SetKind(const char* name) { prefix_ += std::string(" (") + name + ")"; }

  // The result points into the step's JSON. Null comes back only for an optional field, because
  // Fail throws for a required one; callers that pass true therefore use the result unchecked.
  const nlohmann::json* Field(const char* name, bool required) const {
    const auto it = step_.find(name);
    if (it == step_.end()) {
      if (required) Fail(name, "is missing");
      return nullptr;
    }
    return &*it;
  }
  std::string String(const char* name) const {
    const nlohmann::json* v = Field(name, true);
    if (!v->is_string()) Fail(name, "must be a string");
    return v->get<std::string>();
  }
  std::string Path(const char* name) const {
    std::string path = String(name);
    if (path.empty()) Fail(name, "must not be empty");
    return path;
  }
  float Number(const char* name) const {
    const nlohmann::json* v = Field(name, true);
    if (!v->is_number() || !std::isfinite(v->get<double>())) Fail(name, "must be a number");
    return v->get<float>();
  }
  bool Flag(const char* name) const {
    const nlohmann::json* v = Field(name, false);
    if (v == nullptr) return false;
    if (!v->is_boolean()) Fail(name, "must be true or false");
    return v->get<bool>();
  }
  // The fallback is returned as given, without the range check, and matters only when the field is
  // optional. A value such as 5.0 is refused because it parses as a floating-point number.
  int Frames(const char* name, int least, int fallback, bool required) const {
    const nlohmann::json* v = Field(name, required);
    if (v == nullptr) return fallback;
    const std::string range = "must be a whole number from " + std::to_string(least) + " to " + std::to_string(UiScript::MaxFrames);
    if (!v->is_number_integer()) Fail(name, range);
    const auto n = v->get<std::int64_t>();
    // Checked while still 64 bits wide, so that a huge number is refused here instead of being cut
    // down to an int that looks valid.
    if (n < least || n > UiScript::MaxFrames) Fail(name, range);
    return static_cast<int>(n);
  }

 private:
  const nlohmann::json& step_;
  std::string prefix_;
};

// A plain file name: no folders, nothing hidden, so a script writes only inside its folder.
bool PlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 120 || name.front() == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Works in a fixed order: the object check comes first because the reader looks up fields by name,
// then the kind, then unknown fields, then the values of that kind. Fields the kind doesn't use
// keep the defaults of UiScriptStep.
UiScriptStep ReadStep(const nlohmann::json& json, std::size_t index) {
  if (!json.is_object()) throw UiScriptError("UiScript: step " + std::to_string(index) + " must be an object");
  StepReader read(json, index);
  const nlohmann::json* kindField = read.Field("step", true);
  const KindInfo* info = nullptr;
  for (const KindInfo& k : Kinds) {
    if (kindField->is_string() && kindField->get<std::string>() == k.name) info = &k;
  }
  if (info == nullptr) read.Fail("step", "must be one of " + KindList());
  read.SetKind(info->name);
  // Unknown fields are refused so that a misspelt optional one can't pass unnoticed: a drag with
  // "frame": 30 would otherwise run with the default of 5 frames.
  for (const auto& [key, value] : json.items()) {
    bool known = key == "step";
    for (const char* f : info->fields) known |= f != nullptr && key == f;
    if (!known) read.Fail(key, "is not a field of this step");
  }
  UiScriptStep step;
  step.kind = info->kind;
  switch (step.kind) {
    case Kind::Wait:
      step.path = read.Path("path");
      step.frames = read.Frames("frames", 1, 0, true);
      break;
    case Kind::Tap: step.path = read.Path("path"); break;
    case Kind::TapAt: step.point = {read.Number("x"), read.Number("y")}; break;
    case Kind::Drag:
      step.path = read.Path("path");
      step.delta = {read.Number("dx"), read.Number("dy")};
      step.frames = read.Frames("frames", 1, 5, false);
      break;
    case Kind::DragAt:
      step.point = {read.Number("x"), read.Number("y")};
      step.delta = {read.Number("dx"), read.Number("dy")};
      step.frames = read.Frames("frames", 1, 5, false);
      step.hold = read.Flag("hold");
      break;
    case Kind::Release: break;
    case Kind::ExpectText:
      step.path = read.Path("path");
      step.text = read.String("text");
      break;
    case Kind::Back: break;
    case Kind::Screenshot:
      step.file = read.String("file");
      // Checked before the ending is added, so the length limit applies to the name as written.
      // "shot" becomes "shot.png"; the match is case-sensitive, so "shot.PNG" becomes
      // "shot.PNG.png".
      if (!PlainFileName(step.file)) read.Fail("file", "must be a plain file name (letters, digits, '-', '_', '.')");
      if (!step.file.ends_with(".png")) step.file += ".png";
      break;
    case Kind::Frames: step.frames = read.Frames("frames", 0, 0, true); break;
    case Kind::Pause: step.frames = read.Frames("frames", 1, 0, true); break;
  }
  return step;
}

}  // namespace

const char* UiScript::KindName(UiScriptStep::Kind kind) {
  for (const KindInfo& k : Kinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

UiScript UiScript::Parse(const nlohmann::json& steps) {
  if (!steps.is_array()) throw UiScriptError("UiScript: the steps must be a JSON list");
  UiScript script;
  script.steps_.reserve(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) script.steps_.push_back(ReadStep(steps[i], i));
  return script;
}

UiScript UiScript::Parse(std::string_view json) {
  // The last argument turns off the parser's own exceptions; bad text gives a discarded value
  // instead, which then becomes a UiScriptError like the other parse errors.
  nlohmann::json parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (parsed.is_discarded()) throw UiScriptError("UiScript: the steps are not JSON");
  return Parse(parsed);
}

UiScript UiScript::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UiScriptError("UiScript: cannot read '" + file.string() + "'");
  std::stringstream text;
  text << in.rdbuf();
  // The explicit string_view picks the text overload, since a std::string converts to
  // nlohmann::json as well and the call would be ambiguous. The temporary string lives until Parse
  // returns.
  return Parse(std::string_view(text.str()));
}

UiScriptReport UiScript::Run(UiDriver& driver, const std::filesystem::path& screenshots) const {
  UiScriptReport report;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const UiScriptStep& step = steps_[i];
    const int index = static_cast<int>(i);
    UiScriptReport::Step result{index, KindName(step.kind), true, {}};
    try {
      switch (step.kind) {
        case Kind::Wait: driver.RunUntil(step.path, step.frames); break;
        case Kind::Tap: driver.Tap(step.path); break;
        case Kind::TapAt: driver.TapAt(step.point); break;
        case Kind::Drag: driver.Drag(step.path, step.delta, step.frames); break;
        case Kind::DragAt: driver.DragAt(step.point, step.delta, step.frames, step.hold); break;
        case Kind::Release: driver.ReleaseHeld(); break;
        case Kind::ExpectText: {
          (void)driver.Require(step.path);
          std::string shown = driver.TextOf(step.path);
          // Recorded before the comparison, so the report shows the text that was read even when
          // the step fails.
          report.texts.push_back({index, step.path, shown});
          if (shown != step.text) throw std::runtime_error("expected '" + step.text + "' at '" + step.path + "', read '" + shown + "'");
          break;
        }
        case Kind::Back: driver.PressBack(); break;
        case Kind::Screenshot:
          // An empty folder joined with the file name would give a path relative to the working
          // directory, so the step fails instead.
          if (screenshots.empty()) throw std::runtime_error("no screenshots folder given");
          driver.Screenshot(screenshots / step.file);
          break;
        case Kind::Frames: driver.RunFrames(step.frames); break;
        case Kind::Pause: driver.Pause(step.frames); break;
      }
    } catch (const std::exception& e) {
      result.ok = false;
      result.message = "step " + std::to_string(index) + " (" + result.kind + "): " + e.what();
    }
    report.steps.push_back(std::move(result));
    // result has been moved from, so the outcome is read from the stored entry. A failed step
    // stays in the report as its last one.
    if (!report.steps.back().ok) {
      report.exitStatus = 1;
      break;
    }
  }
  if (const EngineScene* scene = driver.GetEngine().Scenes().ActiveScene()) report.lastScene = scene->Name();
  return report;
}

nlohmann::json UiScriptReport::ToJson() const {
  nlohmann::json out;
  // Set as an array up front, so that a run without steps still gives [] and not null.
  out["steps"] = nlohmann::json::array();
  for (const Step& s : steps) {
    nlohmann::json step{{"index", s.index}, {"kind", s.kind}, {"result", s.ok ? "ok" : "failed"}};
    if (!s.ok) step["message"] = s.message;
    out["steps"].push_back(std::move(step));
  }
  out["texts"] = nlohmann::json::array();
  for (const TextRead& t : texts) out["texts"].push_back({{"index", t.index}, {"path", t.path}, {"text", t.text}});
  out["lastScene"] = lastScene;
  out["exitStatus"] = exitStatus;
  return out;
}

}  // namespace engine
