// The dead-zone conversion against a plain model of its grammar: optional
// blanks, an optional sign, decimal digits or "$" and hex digits, nothing
// after, a value from 0 to 32 whatever the number of digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/dead_zone.h"

namespace {

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The model never computes a large number: it drops leading zeros and
// compares what is left with "32" or "20" as text.
bool Model(const std::string& text, int& value) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) i++;
  std::string digits = text.substr(i);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!(hex ? IsHex(c) : IsDecimal(c))) return false;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  if (digits.empty()) {
    value = 0;
    return true;
  }
  if (negative || digits.size() > 2) return false;
  const int number = static_cast<int>(strtol(digits.c_str(), nullptr, hex ? 16 : 10));
  if (number > 32) return false;
  value = number;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The argument never holds a NUL: the text ends at the first one.
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  int expected = -1;
  const bool modelValid = Model(text, expected);
  int16_t value = -1;
  const bool valid = ConvertDeadZone(text.c_str(), value);
  if (valid != modelValid || (valid && value != expected)) abort();
  if (!valid && value != -1) abort();
  return 0;
}
