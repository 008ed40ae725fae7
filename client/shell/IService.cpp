/*
 * Holds the out-of-line virtual destructors of the two service interfaces.
 */
#include "client/shell/IService.h"

namespace client {

IService::~IService() = default;
IServiceProvider::~IServiceProvider() = default;

}  // namespace client
