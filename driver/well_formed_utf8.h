// The last step of every conversion of a driver text: whatever a platform's
// converter lets through, what leaves the binding is well-formed UTF-8.
#ifndef ZELCAM_DRIVER_WELL_FORMED_UTF8_H
#define ZELCAM_DRIVER_WELL_FORMED_UTF8_H

#include <string>
#include <string_view>

namespace zelcam {

inline constexpr char kUtf8Replacement[] = "\xEF\xBF\xBD";  // U+FFFD

// text with each ill-formed part replaced by one U+FFFD: surrogates,
// overlong forms, values beyond U+10FFFF, five- and six-byte forms, stray
// continuation bytes and sequences cut short. A lead byte and the
// continuation bytes that could still have begun a character count as one
// part; the byte that breaks the sequence starts the next. Well-formed text
// comes back unchanged.
std::string WellFormedUtf8(std::string_view text);

}  // namespace zelcam

#endif
