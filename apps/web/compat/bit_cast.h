#pragma once

// Included before every source of the web build. Emscripten 3.1.6's standard library predates
// std::bit_cast while its compiler has the builtin behind it, so game code can use the standard
// name on every platform. A library that has its own is left alone.
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "bit_cast needs types of one size");
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
