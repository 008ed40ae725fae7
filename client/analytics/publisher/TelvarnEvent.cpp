/*
 * Holds one analytics event as a table of typed fields, fills its gaps, turns it into JSON and
 * hands it to the installed library. Setters write a value and mark its bit in wasSet_, which
 * defaults, checks and serialization all consult. Queue and TransmitWithResponse pass their send
 * step to Fill, which runs it once no default is outstanding. Defaults that answer later bring
 * Fill back through the main thread, so sending may happen well after the call returns.
 */
#include "client/analytics/publisher/TelvarnEvent.h"

#include <mutex>

#include "client/analytics/publisher/TelvarnJson.h"
#include "client/shell/MainThreadDispatcher.h"
#include "platform/engine/Logger.h"

namespace client::telvarn {
namespace {

std::mutex g_posterMutex;
std::function<void(std::function<void()>)> g_poster;

void PostToMain(std::function<void()> action) {
  std::function<void(std::function<void()>)> poster;
  {
    std::lock_guard lock(g_posterMutex);
    // Copied so that the poster runs unlocked; one that runs its action at once could otherwise
    // deadlock on coming back here.
    poster = g_poster;
  }
  if (poster) {
    poster(std::move(action));
    return;
  }
  try {
    MainThreadDispatcher::Invoke(std::move(action), false);
  } catch (const std::exception& error) {
    // The action is dropped here, so an event waiting for this step is not sent.
    engine::Logger::LogError(std::string("[Telvarn] Main thread dispatcher unavailable: ") + error.what());
  }
}

void LogError(const std::string& text) {
  if (ITelvarn* t = ITelvarn::Instance()) {
    t->Logger().Error(text);
  } else {
    engine::Logger::LogError("[Telvarn] " + text);
  }
}
void LogWarning(const std::string& text) {
  if (ITelvarn* t = ITelvarn::Instance()) {
    t->Logger().Warning(text);
  } else {
    engine::Logger::LogWarning("[Telvarn] " + text);
  }
}

// Length in UTF-16 code units of a UTF-8 text.
std::size_t Utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Continuation bytes add nothing; each lead byte counts for its character. A lead of 0xF0 or
    // more means a surrogate pair: the two bytes C3 A9 count 1, the four bytes F0 9F 98 80 count
    // 2.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

const Json::List& EmptyList() {
  static const Json::List empty;
  return empty;
}

}  // namespace

void TelvarnEvent::SetMainThreadPoster(std::function<void(std::function<void()>)> poster) {
  std::lock_guard lock(g_posterMutex);
  g_poster = std::move(poster);
}

// fields is a view, so the table behind it must outlive the event. A field's index is also its bit
// in a 64-bit mask, which limits an event to 64 fields.
TelvarnEvent::TelvarnEvent(std::string eventKey, std::span<const Field> fields, std::vector<Default> defaults,
                           std::vector<LateDefault> lateDefaults)
    : eventKey_(std::move(eventKey)),
      fields_(fields),
      defaults_(std::move(defaults)),
      lateDefaults_(std::move(lateDefaults)),
      values_(fields.size()),
      lists_(fields.size()) {
  // Each slot starts with its kind's type so that the typed getters, which use std::get, do not
  // throw on a field nobody has set. List fields keep their content in lists_ instead.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    switch (fields[i].kind) {
      case FieldKind::Text: values_[i] = std::string(); break;
      case FieldKind::Int32:
      case FieldKind::Int64: values_[i] = std::int64_t{0}; break;
      case FieldKind::Real: values_[i] = 0.0; break;
      case FieldKind::Boolean: values_[i] = false; break;
      case FieldKind::List: values_[i] = nullptr; break;
    }
  }
}

void TelvarnEvent::Store(int bit, Json::Value value) {
  if (IsSet(bit)) LogWarning(std::string("Field '") + fields_[bit].name + "' was already set, overwriting");
  values_[bit] = std::move(value);
  wasSet_ |= std::uint64_t{1} << bit;
}

void TelvarnEvent::SetText(int bit, const std::string* value) {
  const Field& field = fields_[bit];
  // Null or empty leaves the field as it was: an earlier value stays, and an unset field remains
  // open to its defaults.
  if (value == nullptr || value->empty()) {
    if (field.required) {
      LogError(std::string("Field '") + field.name + "' is required, it cannot be set as " +
               (value == nullptr ? "null. 'null' values are omitted from transmission"
                                 : "empty string. Empty string values are omitted from transmission"));
    }
    return;
  }
  Store(bit, Json::Value(*value));
}

void TelvarnEvent::SetList(int bit, std::shared_ptr<const Json::List> value) {
  const Field& field = fields_[bit];
  if (!value || value->empty()) {
    if (field.required) {
      LogError(std::string("Field '") + field.name + "' is required, it cannot be set as " +
               (!value ? "null. 'null' values are omitted from transmission"
                       : "empty List. Empty list values are omitted from transmission"));
    }
    return;
  }
  if (IsSet(bit)) LogWarning(std::string("Field '") + field.name + "' was already set, overwriting");
  // Shares the caller's list without copying it and marks the bit here, since Store would write to
  // values_.
  lists_[bit] = std::move(value);
  wasSet_ |= std::uint64_t{1} << bit;
}

void TelvarnEvent::SetValue(int bit, const Json::Value& value) {
  // A value of the wrong type is not converted. Numbers and booleans are then skipped silently,
  // while text and lists take the null path, which logs an error for a required field.
  switch (fields_[bit].kind) {
    case FieldKind::Text: {
      const auto* text = std::get_if<std::string>(&value.data);
      SetText(bit, text);
      return;
    }
    case FieldKind::Int32:
    case FieldKind::Int64:
      if (const auto* i = std::get_if<std::int64_t>(&value.data)) {
        Store(bit, *i);
      } else if (const auto* u = std::get_if<std::uint64_t>(&value.data)) {
        Store(bit, static_cast<std::int64_t>(*u));
      }
      return;
    case FieldKind::Real:
      if (const auto* d = std::get_if<double>(&value.data)) Store(bit, *d);
      return;
    case FieldKind::Boolean:
      if (const auto* b = std::get_if<bool>(&value.data)) Store(bit, *b);
      return;
    case FieldKind::List:
      if (const auto* l = std::get_if<Json::List>(&value.data)) {
        SetList(bit, std::make_shared<const Json::List>(*l));
      } else {
        SetList(bit, nullptr);
      }
      return;
  }
}

const std::string& TelvarnEvent::Text(int bit) const { return std::get<std::string>(values_[bit].data); }
std::int64_t TelvarnEvent::Integer(int bit) const { return std::get<std::int64_t>(values_[bit].data); }
double TelvarnEvent::Real(int bit) const { return std::get<double>(values_[bit].data); }
bool TelvarnEvent::Boolean(int bit) const { return std::get<bool>(values_[bit].data); }
const Json::List& TelvarnEvent::List(int bit) const { return lists_[bit] ? *lists_[bit] : EmptyList(); }

// Runs again from the top after each late answer, so two late defaults that both need asking take
// three passes: ask the first, ask the second, then check and continue. Immediate defaults are
// tried again for fields still unset.
void TelvarnEvent::Fill(std::function<void()> continuation) {
  for (const Default& d : defaults_) {
    if (!IsSet(d.bit) && d.value) SetValue(d.bit, d.value());
  }
  for (const LateDefault& d : lateDefaults_) {
    const std::uint64_t mask = std::uint64_t{1} << d.bit;
    if (IsSet(d.bit) || (lateAsked_ & mask) != 0 || !d.request) continue;
    const std::shared_ptr<TelvarnEvent> self = weak_from_this().lock();
    if (!self) continue;  // not shared: nothing would keep the record alive until the answer
    // Marked before asking, so an answer that leaves the field unset is not requested again and
    // the passes come to an end.
    lateAsked_ |= mask;
    const int bit = d.bit;
    // The captured self keeps the event alive until the answer comes, and the repeat pass is
    // posted so that the continuation runs on the main thread.
    d.request([self, bit, continuation](Json::Value value) {
      self->SetValue(bit, value);
      PostToMain([self, continuation] { self->Fill(continuation); });
    });
    // One request at a time: the answer's own pass picks up the next late default, and the
    // continuation waits until then.
    return;
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const Field& field = fields_[i];
    const int bit = static_cast<int>(i);
    if (field.required && !IsSet(bit)) LogWarning(std::string("Field '") + field.name + "' is required but wasn't set");
    // A maxLength of 0 means no limit. These checks only warn; an overlong or incomplete event
    // still goes on to the continuation.
    if (field.kind == FieldKind::Text && field.maxLength > 0 && Utf16Length(Text(bit)) > field.maxLength) {
      LogWarning(std::string("Field '") + field.name + "' is too big, maximum size is " + std::to_string(field.maxLength));
    }
  }
  if (continuation) continuation();
}

// Gives the members without the surrounding braces, which the senders add. Unset fields are left
// out and the rest follow table order; keys are written unescaped, so they must need no JSON
// escaping.
std::string TelvarnEvent::Serialize() const {
  std::string out;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const int bit = static_cast<int>(i);
    if (!IsSet(bit)) continue;
    if (!out.empty()) out += ',';
    out += '"';
    out += fields_[i].key;
    out += "\":";
    switch (fields_[i].kind) {
      case FieldKind::Text: out += Json::Serialize(values_[i]); break;
      case FieldKind::Int32:
      case FieldKind::Int64: out += std::to_string(Integer(bit)); break;
      case FieldKind::Real: out += TelvarnJson::Real(Real(bit)); break;
      case FieldKind::Boolean: out += Boolean(bit) ? "true" : "false"; break;
      case FieldKind::List: out += TelvarnJson::Serialize(List(bit)); break;
    }
  }
  return out;
}

void TelvarnEvent::Handover(std::function<void()> send) { Fill(std::move(send)); }

void TelvarnEvent::Queue() {
  // Capturing plain this is enough: Fill either runs the step before returning or holds a shared
  // pointer to the event while it waits. The library is looked up when the step runs, not when
  // Queue is called.
  Handover([this] {
    if (ITelvarn* t = ITelvarn::Instance()) t->Queue(eventKey_, "{" + Serialize() + "}");
  });
}

bool TelvarnEvent::MaybeQueue(std::uint32_t queuePercentage) {
  ITelvarn* t = ITelvarn::Instance();
  // The draw comes before any default is requested, so an event that is not picked costs no device
  // lookups.
  if (t == nullptr || !t->ShouldQueue(queuePercentage)) return false;
  Queue();
  // True means the event was picked and handed to Queue; it may still be waiting for a late
  // default.
  return true;
}

void TelvarnEvent::TransmitWithResponse(TransmitResponseCallback callback) {
  Handover([this, callback = std::move(callback)] {
    if (ITelvarn* t = ITelvarn::Instance()) t->TransmitWithResponse(eventKey_, "{" + Serialize() + "}", callback);
  });
}

}  // namespace client::telvarn
