/*
 * Detects changes in a polled value. Callers feed Update and then read WasChanged, which describes
 * the last update only. The base class stores the value and the flag, and each derived class
 * supplies just the comparison, either exact or with a tolerance.
 */
#pragma once

#include <cmath>

#include "platform/engine/Math.h"

namespace client {

// Remembers a value and tells after each update whether the new one differs from the
// remembered one by more than the tolerance; the remembered value moves only on a change.
template <typename T>
class Monitor {
 public:
  explicit Monitor(T value = T{}) : value_(value) {}
  virtual ~Monitor() = default;
  void Update(T value) {
    // Compared with the last accepted value, not the last one seen, so slow drift adds up. With
    // tolerance 0.01 and a stored 0, updates of 0.004 and 0.008 report nothing, and 0.012 reports
    // a change.
    wasChanged_ = Changed(value, value_);
    if (wasChanged_) value_ = value;
  }
  [[nodiscard]] bool WasChanged() const { return wasChanged_; }
  [[nodiscard]] T GetCurrentValue() const { return value_; }
  // Sets a new baseline without reporting it as a change.
  void SetCurrentValue(T value) {
    value_ = value;
    wasChanged_ = false;
  }

 protected:
  [[nodiscard]] virtual bool Changed(const T& newValue, const T& storedValue) const = 0;

 private:
  T value_;
  bool wasChanged_ = false;
};

class BoolMonitor final : public Monitor<bool> {
 public:
  using Monitor::Monitor;

 protected:
  bool Changed(const bool& a, const bool& b) const override { return a != b; }
};

class IntMonitor final : public Monitor<int> {
 public:
  using Monitor::Monitor;

 protected:
  bool Changed(const int& a, const int& b) const override { return a != b; }
};

class FloatMonitor final : public Monitor<float> {
 public:
  explicit FloatMonitor(float value = 0, float tolerance = 0.01f) : Monitor(value), epsilon(tolerance) {}
  float epsilon;

 protected:
  // Not-a-number compares false, so it is no change.
  bool Changed(const float& a, const float& b) const override { return std::abs(a - b) > epsilon; }
};

class Vector2Monitor final : public Monitor<engine::Vector2> {
 public:
  explicit Vector2Monitor(engine::Vector2 value = {}, float tolerance = 1) : Monitor(value), epsilon(tolerance) {}
  float epsilon;

 protected:
  // Squares both sides to avoid the root, so the tolerance should not be negative. A move of
  // exactly the tolerance is no change.
  bool Changed(const engine::Vector2& a, const engine::Vector2& b) const override { return (a - b).SqrMagnitude() > epsilon * epsilon; }
};

class Vector3Monitor final : public Monitor<engine::Vector3> {
 public:
  explicit Vector3Monitor(engine::Vector3 value = {}, float tolerance = 1) : Monitor(value), epsilon(tolerance) {}
  float epsilon;

 protected:
  bool Changed(const engine::Vector3& a, const engine::Vector3& b) const override { return (a - b).SqrMagnitude() > epsilon * epsilon; }
};

class BoundsMonitor final : public Monitor<engine::Bounds> {
 public:
  using Monitor::Monitor;

 protected:
  // Exact comparison, so even the smallest difference counts.
  bool Changed(const engine::Bounds& a, const engine::Bounds& b) const override { return !(a == b); }
};

}  // namespace client
