/*
 * Copies the text byte by byte, replacing what a terminal could act on with printable escapes and
 * leaving other bytes, longer UTF-8 sequences included, as they are.
 */
#include "ctl/terminal_text.h"

#include <cstdio>

namespace zelcam::ctl {

std::string TerminalText(const std::string& text) {
  std::string safe;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char escaped[8];
    if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      safe += escaped;
    } else if (byte == '\\') {
      // Doubled, so that a literal \x1b in the text stays distinct from an escaped ESC byte.
      safe += "\\\\";
    } else if (byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F, the C1 controls (CSI among them).
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
      safe += escaped;
      // The escape already covers the second byte.
      ++i;
    } else {
      safe += text[i];
    }
  }
  return safe;
}

}  // namespace zelcam::ctl
