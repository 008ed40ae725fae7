/*
 * Passes lines synchronously to one process-wide sink, which starts empty, so lines logged before
 * SetSink are dropped. Informational lines also need the admit flag; errors need only a sink.
 */
#include "client/backend/DebugLog.h"

namespace backend {
namespace {
struct LogState {
  DebugLog::Sink Sink;
  bool AdmitInfo = false;
};
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

void DebugLog::Log(const std::string& line) {
  if (State().AdmitInfo && State().Sink) State().Sink(Level::Info, line);
}

void DebugLog::LogError(const std::string& line) {
  if (State().Sink) State().Sink(Level::Error, line);
}

void DebugLog::SetSink(Sink sink, bool admitInfo) {
  State().Sink = std::move(sink);
  State().AdmitInfo = admitInfo;
}

}  // namespace backend
