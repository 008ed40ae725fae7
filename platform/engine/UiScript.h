#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"

namespace engine {

class UiDriver;

// A step list that is not well formed; the message names the step index and the field.
class UiScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UiScriptStep {
  enum class Kind { Wait, Tap, TapAt, Drag, DragAt, Release, ExpectText, Back, Screenshot, Frames, Pause };
  Kind kind = Kind::Frames;
  std::string path;   // wait, tap, drag, expectText
  int frames = 0;     // wait (limit), drag (length), frames and pause (count)
  Vector2 point;      // tapAt, dragAt (start)
  Vector2 delta;      // drag, dragAt
  bool hold = false;  // dragAt: the finger stays down at the end until a release step
  std::string text;   // expectText
  std::string file;   // screenshot: a plain file name, ".png" added when missing
};

// What a run did: the steps run in order (the last one failed when exitStatus is 1), the texts
// read, and the active scene when the run ended.
struct UiScriptReport {
  struct Step {
    int index;
    std::string kind;
    bool ok;
    std::string message;  // why it failed
  };
  struct TextRead {
    int index;
    std::string path;
    std::string text;
  };
  std::vector<Step> steps;
  std::vector<TextRead> texts;
  std::string lastScene;
  int exitStatus = 0;  // 0 every step passed, 1 a step failed
  [[nodiscard]] nlohmann::json ToJson() const;
};

// UI steps read from a JSON list and run on a UiDriver, as a person would use the screens. The
// format is described in README.md ("UI scripts").
class UiScript {
 public:
  // Longest wait or frame run one step may ask for (an hour at 60 frames a second).
  static constexpr int MaxFrames = 216000;

  // Throw UiScriptError for text that is not JSON, a value that is not a list, or a step that
  // is not well formed (naming its index and field). Nothing runs then.
  [[nodiscard]] static UiScript Parse(const nlohmann::json& steps);
  [[nodiscard]] static UiScript Parse(std::string_view json);
  [[nodiscard]] static UiScript Load(const std::filesystem::path& file);

  [[nodiscard]] const std::vector<UiScriptStep>& Steps() const { return steps_; }
  [[nodiscard]] static const char* KindName(UiScriptStep::Kind kind);

  // Runs the steps in order; the first failing step ends the run. Screenshots are written under
  // the folder (created when missing).
  [[nodiscard]] UiScriptReport Run(UiDriver& driver, const std::filesystem::path& screenshots) const;

 private:
  std::vector<UiScriptStep> steps_;
};

}  // namespace engine
