#pragma once

#include <cstddef>
#include <cstring>

namespace lockstep {

// A memcpy through the library's copy. For a copy of a few hundred bytes whose size it knows, the
// compiler emits `rep movs`, which takes two to three times as long on this project's machines;
// hiding the size keeps the call.
inline void CopyBytes(void* to, const void* from, std::size_t bytes) {
  asm("" : "+r"(bytes));
  std::memcpy(to, from, bytes);
}

}  // namespace lockstep
