// Texts that the driver hands back (the camera's type name) are 8-bit texts
// of the platform: the ANSI code page on Windows (GBK on a Chinese system),
// the locale's character set elsewhere. The window shows UTF-8.
#ifndef ZELCAM_DRIVER_DRIVER_TEXT_H
#define ZELCAM_DRIVER_DRIVER_TEXT_H

#include <string>

namespace zelcam {

// The driver's text as well-formed UTF-8, whatever the platform and the
// locale; null gives an empty text. A byte that does not decode becomes
// U+FFFD, so nothing the driver returns can garble what follows it.
std::string DriverTextToUtf8(const char* text);

#ifndef _WIN32
// The same from a named character set ("GBK", "UTF-8"), as iconv names it.
std::string DriverTextToUtf8(const char* text, const char* characterSet);
#endif

}  // namespace zelcam

#endif
