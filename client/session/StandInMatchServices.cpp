/*
 * Turns each spotlight call into one line of text, logs it and appends it to a single process-wide
 * list.
 */
#include "client/session/StandInMatchServices.h"

#include <fmt/format.h>

#include "platform/engine/Logger.h"

namespace client {

namespace {

void Record(std::string call) {
  // The log line comes first because the next statement moves the text away.
  engine::Logger::Log("stand-in, not carried out: " + call);
  StandInMatchServiceCalls().push_back(std::move(call));
}

}  // namespace

std::vector<std::string>& StandInMatchServiceCalls() {
  static std::vector<std::string> calls;
  return calls;
}

void StandInSpotlight::Show(engine::Vector3 position, float innerRadius, float outerRadius) {
  // Only x and y are recorded; z is dropped.
  Record(fmt::format("SpotlightPosition::Show({}, {}, {}, {})", position.x, position.y, innerRadius, outerRadius));
}
void StandInSpotlight::Hide() { Record("SpotlightPosition::Hide()"); }

}  // namespace client
