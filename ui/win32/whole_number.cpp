/*
 * Reads the text in one pass from left to right and stores the result only once everything has
 * been accepted.
 */
#include "ui/win32/whole_number.h"

#include <cwctype>

namespace zelcam::win32 {

bool ParseWholeNumber(const std::wstring& text, int32_t& value) {
  size_t at = 0;
  while (at < text.size() && std::iswspace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
  const size_t digitsStart = at;
  int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
    magnitude = magnitude * 10 + (text[at] - L'0');
    // Tested after each digit, so the 64-bit sum cannot overflow; 2147483648 passes here because
    // it may yet be negated.
    if (magnitude > int64_t{INT32_MAX} + 1) return false;
  }
  if (at == digitsStart) return false;
  while (at < text.size() && std::iswspace(text[at])) ++at;
  if (at != text.size()) return false;
  const int64_t number = negative ? -magnitude : magnitude;
  // Refuses 2147483648 without a minus sign.
  if (number > INT32_MAX || number < INT32_MIN) return false;
  value = static_cast<int32_t>(number);
  return true;
}

}  // namespace zelcam::win32
