#include "economy/keys.h"

#include <charconv>

namespace casesim::keys {

namespace {

constexpr std::string_view kItemPrefix = "item";
constexpr std::string_view kValueSuffix = "Value";

std::string_view compose(std::int32_t n, std::string_view suffix, std::string& buffer) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  buffer.assign(kItemPrefix);
  buffer.append(digits, end);
  buffer.append(suffix);
  return buffer;
}

}  // namespace

std::string itemKey(std::int32_t n) {
  std::string b;
  compose(n, {}, b);
  return b;
}

std::string itemValueKey(std::int32_t n) {
  std::string b;
  compose(n, kValueSuffix, b);
  return b;
}

std::string_view itemKey(std::int32_t n, std::string& buffer) { return compose(n, {}, buffer); }
std::string_view itemValueKey(std::int32_t n, std::string& buffer) { return compose(n, kValueSuffix, buffer); }

}  // namespace casesim::keys
