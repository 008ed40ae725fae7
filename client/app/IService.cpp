/*
 * Defines the defaulted destructors of both interfaces in one translation unit.
 */
#include "client/app/IService.h"

namespace client {

IService::~IService() = default;
IServiceProvider::~IServiceProvider() = default;

}  // namespace client
