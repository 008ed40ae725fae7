/*
 * Builds the error record from a failed result: response codes without a case become Unknown, and
 * an absent response text becomes an empty string.
 */
#include "client/backend/Results.h"

namespace backend {

ErrorData::ErrorData(const ResultData& result, std::string where)
    : response(result.response.value_or("")), context(std::move(where)) {
  switch (result.responseCode) {
    case 401: code = ErrorCode::InvalidSession; break;
    case 421: code = ErrorCode::NotEnoughGems; break;
    case 422: code = ErrorCode::ValidationError; break;
    default: code = ErrorCode::Unknown; break;
  }
}

}  // namespace backend
