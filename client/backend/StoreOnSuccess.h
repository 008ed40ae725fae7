#pragma once

#include <memory>
#include <utility>

#include "client/backend/IDataProvider.h"
#include "client/backend/Results.h"

namespace backend {

// The shape of a catalogue fetch: the call's result handed on as an IResult (the form the
// parallel loads take), its payload given to `store` first when the call succeeded.
template <class R, class Store>
Async<std::shared_ptr<const IResult>> StoreOnSuccess(const Async<R>& call, Store store) {
  return call.Then([store = std::move(store)](const R& answer) -> std::shared_ptr<const IResult> {
    auto result = std::make_shared<R>(answer);
    if (auto& payload = result->PayloadSlot(); result->status == ResultType::Success && payload) {
      store(std::make_shared<typename R::Payload>(*payload));
    }
    return result;
  });
}

}  // namespace backend
