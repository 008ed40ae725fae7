/*
 * Fetches the live events into the data cache, looks up reward configurations there and plays
 * summon draws. GetEventsAsync fills the cache through SetEventsData, and GetRewardConfigByType
 * only reads it, so it finds nothing until events have been stored. A draw leaves the cached
 * events alone and installs the user and cards of its answer.
 */
#include "client/backend/SpecialEventsDataManager.h"

#include <exception>
#include <utility>

#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/StoreOnSuccess.h"
#include "client/shell/ActionExtensions.h"
#include "simulation/core/GeneratedRecords.h"

namespace backend {
namespace {

// A value outside the three cases gives null, which GetRewardConfigByType turns into a null
// result.
const char* KindName(sim::EInGameEvent type) {
  switch (type) {
    case sim::EInGameEvent::NONE: return "NONE";
    case sim::EInGameEvent::ONSLAUGHT: return "ONSLAUGHT";
    case sim::EInGameEvent::COINFARM: return "COINFARM";
  }
  return nullptr;
}

// An answer without a user leaves the installed one in place; the cards are set either way.
void Install(const PlaySummonData& answer) {
  if (answer.user) DataManagerBase::SetUserData(*answer.user, answer.user->token);
  CardsDataManager::Instance()->SetCardsData(answer.userCards);
}

}  // namespace

std::shared_ptr<EventsUiData> SpecialEventsDataManager::GetEventsUiData() const { return Cache().GetData<EventsUiData>(); }

void SpecialEventsDataManager::SetEventsData(std::shared_ptr<EventsUiData> events) {
  Cache().UpdateOrAddData(std::move(events));
}

Async<std::shared_ptr<const IResult>> SpecialEventsDataManager::GetEventsAsync() {
  return StoreOnSuccess(Provider().GetEventsUi(RoutesUrl::URL_EVENTS_UI, GetToken(), GetUserId()),
                        [this](std::shared_ptr<EventsUiData> events) { SetEventsData(std::move(events)); });
}

std::shared_ptr<EventRewardConfig> SpecialEventsDataManager::GetRewardConfigByType(sim::EInGameEvent type) const {
  const char* name = KindName(type);
  const auto events = GetEventsUiData();
  if (name == nullptr || !events || !events->events) return nullptr;
  for (auto& event : *events->events) {
    if (event.type != name) continue;
    // The first event of the kind decides: if it has no configuration the search ends, even when a
    // later event of that kind has one.
    if (!event.rewardsConfig || event.rewardsConfig->empty()) return nullptr;
    // Points at the configuration but shares ownership of the whole events record, so it stays
    // valid after the cache is refilled.
    return std::shared_ptr<EventRewardConfig>(events, &event.rewardsConfig->front());
  }
  return nullptr;
}

Async<PlaySummonResult> SpecialEventsDataManager::PostPlaySummonAsync(const std::string& eventId, std::int32_t playAmount,
                                                                      std::function<void(const PlaySummonResult&)> onSuccess) {
  return Provider()
      .PostPlaySummon(RoutesUrl::URL_EVENTS_PLAY_SUMMON, GetToken(), eventId, playAmount)
      .Then([onSuccess = std::move(onSuccess)](const PlaySummonResult& result) {
        // A Success without data is passed on like an error, with no callback and nothing
        // installed.
        if (result.status != ResultType::Success || !result.playSummonData) return result;
        try {
          Global::ActionExtensions::SafeInvoke(onSuccess, result);
        } catch (...) {
          // The draw happened on the backend: its user and cards are installed all the same.
          Install(*result.playSummonData);
          throw;
        }
        Install(*result.playSummonData);
        return result;
      });
}

}  // namespace backend
