/*
 * Keeps usage counts and a last-access time per pool, with all records reachable through one list.
 * OnGet and OnReturn stamp the time from TickCount, which GetSecondsFromLastAccess compares with
 * the present.
 */
#include "client/shell/ListPool.h"

namespace client {
namespace {
std::uint32_t SystemTicks() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

std::uint32_t (*PoolStatistics::TickCount)() = &SystemTicks;

PoolStatistics::PoolStatistics(std::type_index collectionType, std::type_index elementType)
    : CollectionType(collectionType), ElementType(elementType) {
  // The list keeps the bare address, so a record must stay in place while the list is read.
  List().push_back(this);
}

void PoolStatistics::OnGet() {
  ++GetsCount;
  TimeStamp = TickCount();
}

void PoolStatistics::OnReturn() {
  ++ReturnsCount;
  TimeStamp = TickCount();
}

float PoolStatistics::GetSecondsFromLastAccess() const {
  // Unsigned difference, so a wrap of the tick counter still gives the elapsed time.
  const std::uint32_t elapsed = TickCount() - TimeStamp;
  // Milliseconds to seconds: 1500 gives 1.5.
  return static_cast<float>(elapsed) / 1000.0f;
}

std::vector<PoolStatistics*>& PoolStatistics::List() {
  static std::vector<PoolStatistics*> list = [] {
    std::vector<PoolStatistics*> l;
    l.reserve(8);
    return l;
  }();
  return list;
}

}  // namespace client
