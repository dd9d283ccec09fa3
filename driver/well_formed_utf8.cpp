#include "driver/well_formed_utf8.h"

#include <cstddef>

namespace zelcam {
namespace {

// A lead byte's length and the range its first continuation byte must be in;
// that range is what rules out overlong forms (E0, F0), surrogates (ED) and
// values beyond U+10FFFF (F4). The later continuation bytes are 80 to BF.
struct Lead {
  std::size_t length;  // 0: no character starts with this byte
  unsigned char secondLow;
  unsigned char secondHigh;
};

Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};  // 80 to C1, F5 to FF
}

}  // namespace

std::string WellFormedUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Lead lead = LeadOf(static_cast<unsigned char>(text[at]));
    std::size_t good = lead.length == 0 ? 0 : 1;  // bytes of the character so far
    while (good > 0 && good < lead.length && at + good < text.size()) {
      const auto next = static_cast<unsigned char>(text[at + good]);
      const unsigned char low = good == 1 ? lead.secondLow : 0x80;
      const unsigned char high = good == 1 ? lead.secondHigh : 0xBF;
      if (next < low || next > high) break;
      ++good;
    }
    if (good != 0 && good == lead.length) {
      result.append(text.substr(at, good));
      at += good;
    } else {
      result += kUtf8Replacement;
      at += good == 0 ? 1 : good;
    }
  }
  return result;
}

}  // namespace zelcam
