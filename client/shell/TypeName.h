#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace client {

// The plain name of a type (no namespaces, no template arguments' namespaces trimmed).
inline std::string PlainTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const auto template_ = name.find('<');
  const auto colon = name.rfind("::", template_);
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

template <typename T>
std::string PlainTypeName() {
  return PlainTypeName(typeid(T));
}

// The full name of a type, namespaces included ("backend::UserData").
inline std::string FullTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? demangled.get() : type.name();
}

template <typename T>
std::string FullTypeName() {
  return FullTypeName(typeid(T));
}

}  // namespace client
