#include "platform/lockstep/Log.h"

#include <cstdio>

#include <fmt/format.h>

namespace lockstep {
namespace {

// The innermost capture of this thread; null means the default sink.
thread_local LogCapture* activeCapture = nullptr;

std::string_view Prefix(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::Error:
      return "error: ";
    case LogSeverity::Warning:
      return "warning: ";
    case LogSeverity::Info:
      return "info: ";
  }
  return "";
}

}  // namespace

void Log::WriteFormatted(LogSeverity severity, std::string_view format, fmt::format_args args) {
  // Formatted on the stack (the buffer holds a few hundred characters before it allocates).
  fmt::memory_buffer text;
  try {
    fmt::vformat_to(fmt::appender(text), format, args);
  } catch (const fmt::format_error&) {
    WriteText(severity, format);
    return;
  }
  WriteText(severity, std::string_view(text.data(), text.size()));
}

void Log::WriteText(LogSeverity severity, std::string_view text) {
  if (activeCapture != nullptr) {
    activeCapture->Add(severity, text);
    return;
  }
  std::string line(Prefix(severity));
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

LogCapture::LogCapture() : previous_(activeCapture) { activeCapture = this; }

LogCapture::~LogCapture() { activeCapture = previous_; }

void LogCapture::Add(LogSeverity severity, std::string_view text) { lines_.push_back(LogLine{severity, std::string(text)}); }

}  // namespace lockstep
