#include "driver/driver_text.h"
#include "driver/well_formed_utf8.h"

#include <windows.h>

#include <vector>

namespace zelcam {

std::string DriverTextToUtf8(const char* text) {
  if (text == nullptr || *text == '\0') return {};
  // Undecodable bytes become U+FFFD: no MB_ERR_INVALID_CHARS.
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (wideLength <= 0) return {};
  std::vector<wchar_t> wide(static_cast<size_t>(wideLength));
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), wideLength);
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string result(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, result.data(), length, nullptr, nullptr);
  result.pop_back();  // the terminator
  // Whatever the code page gave: Windows before Vista writes an unpaired
  // surrogate as three bytes, which is not UTF-8.
  return WellFormedUtf8(result);
}

}  // namespace zelcam
