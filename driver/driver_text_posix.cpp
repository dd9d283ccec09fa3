#include "driver/driver_text.h"
#include "driver/well_formed_utf8.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zelcam {
namespace {

struct IconvCloser {
  void operator()(iconv_t converter) const { iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

Converter OpenConverter(const char* characterSet) {
  iconv_t converter = iconv_open("UTF-8", characterSet);
  if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return Converter(converter);
}

// Without a converter only ASCII is certain.
std::string AsciiOnly(const char* text) {
  std::string result;
  for (const char* p = text; *p != '\0'; ++p) {
    if (static_cast<unsigned char>(*p) < 0x80)
      result += *p;
    else
      result += kUtf8Replacement;
  }
  return result;
}

}  // namespace

std::string DriverTextToUtf8(const char* text, const char* characterSet) {
  if (text == nullptr) return {};
  Converter converter = OpenConverter(characterSet);
  if (!converter) return AsciiOnly(text);

  std::string result;
  char* in = const_cast<char*>(text);
  size_t inLeft = std::strlen(text);
  char buffer[256];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t converted = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
    result.append(buffer, static_cast<size_t>(out - buffer));
    if (converted != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut short by the end: skip one byte.
    result += kUtf8Replacement;
    ++in;
    --inLeft;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // glibc's UTF-8 lets through what is not UTF-8 (lead bytes F5 to F7,
  // values beyond U+10FFFF, five- and six-byte forms).
  return WellFormedUtf8(result);
}

std::string DriverTextToUtf8(const char* text) {
  return DriverTextToUtf8(text, nl_langinfo(CODESET));
}

}  // namespace zelcam
