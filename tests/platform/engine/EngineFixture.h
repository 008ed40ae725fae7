/*
 * Gives engine tests a base fixture with a clock they move by hand, so that frames run only when a
 * test asks for them, along with a component that records its hooks and a scope that captures log
 * entries.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Time.h"

namespace enginetest {

// An engine on a manual clock; Step advances the clock and runs one frame.
class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() : engine(clock) {}
  void Step(double seconds = 1.0 / 60.0) {
    // The clock moves first, so the frame that follows sees the time that has passed.
    clock.Advance(seconds);
    engine.RunFrame();
  }
  void Steps(int frames, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < frames; ++i) Step(seconds);
  }
  // Must stay declared before the engine, which is constructed with it and has to be destroyed
  // before it.
  engine::ManualClock clock;
  engine::Engine engine;
};

// Records hook calls as "name:Hook" into a shared log.
class Recorder : public engine::Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) {
    // Without a log the recorder stays silent, so it can also serve as a plain component.
    if (log != nullptr) log->push_back(tag + ":" + hook);
  }
};

// Collects engine log entries while alive.
class LogCapture {
 public:
  // Capturing is switched on and off through static calls, so there is one capture for the process
  // and not one per object.
  LogCapture() { engine::Logger::BeginCapture(); }
  ~LogCapture() { engine::Logger::EndCapture(); }
  [[nodiscard]] std::vector<engine::LogEntry> Entries() const { return engine::Logger::Captured(); }
  [[nodiscard]] int Count(engine::LogType type, const std::string& prefix = "") const {
    int n = 0;
    // Searching backwards from position 0 tests whether the message starts with the prefix. The
    // empty default matches each message and leaves just the type to count.
    for (const auto& e : engine::Logger::Captured()) n += e.type == type && e.message.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

}  // namespace enginetest
