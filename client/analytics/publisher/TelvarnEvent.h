#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/analytics/publisher/Telvarn.h"
#include "client/shell/JsonWriter.h"

namespace client::telvarn {

// What every typed event record shares: fields numbered by bit, a mask of the set ones, the
// setters' refusal rules, defaults from the device facts, the send-time checks and the compact
// JSON of the set fields. A kind gives its event key and its field table (in bit order); records
// that take late defaults must be owned by a std::shared_ptr so the pending request keeps them.
class TelvarnEvent : public std::enable_shared_from_this<TelvarnEvent> {
 public:
  enum class FieldKind { Text, Int32, Int64, Real, Boolean, List };
  struct Field {
    const char* name;  // the property name, as in the log lines ("ChestId")
    const char* key;   // the JSON key ("chest_id")
    FieldKind kind;
    bool required;
    std::size_t maxLength;  // text fields; 0: no limit
  };
  // A default taken at once from the device facts.
  struct Default {
    int bit;
    std::function<Json::Value()> value;
  };
  // A default the device facts deliver later, on any thread.
  struct LateDefault {
    int bit;
    std::function<void(std::function<void(Json::Value)>)> request;
  };

  virtual ~TelvarnEvent() = default;

  [[nodiscard]] const std::string& EventKey() const { return eventKey_; }
  [[nodiscard]] bool IsSet(int bit) const { return (wasSet_ >> bit) & 1u; }
  [[nodiscard]] std::uint64_t WasSet() const { return wasSet_; }

  // Takes the defaults, checks, then runs the continuation (later, on the main thread, when a
  // late default was asked for). A refused late default is asked once; then the event goes.
  void Fill(std::function<void()> continuation);
  // The set fields in bit order, without the braces.
  [[nodiscard]] std::string Serialize() const;
  void Queue();
  bool MaybeQueue(std::uint32_t queuePercentage);
  void TransmitWithResponse(TransmitResponseCallback callback);

  // Where a late default's repeated Fill is handed to the main thread; none: MainThreadDispatcher
  // (queued for its next turn).
  static void SetMainThreadPoster(std::function<void(std::function<void()>)> poster);

 protected:
  TelvarnEvent(std::string eventKey, std::span<const Field> fields, std::vector<Default> defaults = {},
               std::vector<LateDefault> lateDefaults = {});

  void SetText(int bit, const std::string* value);
  void SetText(int bit, const std::string& value) { SetText(bit, &value); }
  void SetInt32(int bit, std::int32_t value) { Store(bit, Json::Value(value)); }
  void SetInt64(int bit, std::int64_t value) { Store(bit, Json::Value(value)); }
  void SetReal(int bit, double value) { Store(bit, Json::Value(value)); }
  void SetBoolean(int bit, bool value) { Store(bit, Json::Value(value)); }
  // The record keeps the caller's list.
  void SetList(int bit, std::shared_ptr<const Json::List> value);
  // Any kind, through the field's own rule (used for defaults).
  void SetValue(int bit, const Json::Value& value);

  [[nodiscard]] const std::string& Text(int bit) const;
  [[nodiscard]] std::int64_t Integer(int bit) const;
  [[nodiscard]] double Real(int bit) const;
  [[nodiscard]] bool Boolean(int bit) const;
  [[nodiscard]] const Json::List& List(int bit) const;

 private:
  void Store(int bit, Json::Value value);
  void Handover(std::function<void()> send);

  std::string eventKey_;
  std::span<const Field> fields_;
  std::vector<Default> defaults_;
  std::vector<LateDefault> lateDefaults_;
  std::vector<Json::Value> values_;
  std::vector<std::shared_ptr<const Json::List>> lists_;
  std::uint64_t wasSet_ = 0;
  std::uint64_t lateAsked_ = 0;
};

}  // namespace client::telvarn
