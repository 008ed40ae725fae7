#pragma once

#include "client/backend/Wire.h"

namespace backend {

// The two texts a purchase confirmation reads from the platform store's product of a
// real-money purchase. The store subsystem (not built yet) fills them from its product; until
// then no caller has a product and every purchase goes without one.
struct StoreProduct {
  Text receipt;        // the store's receipt; absent or empty: none
  Text transactionId;  // the store's transaction id; absent or empty: none
};

}  // namespace backend
