// An entry field's text as a whole number, as the dialog's data transfer
// takes it: optional blanks around an optional sign and decimal digits,
// within 32 bits.
#ifndef ZELCAM_UI_WIN32_WHOLE_NUMBER_H
#define ZELCAM_UI_WIN32_WHOLE_NUMBER_H

#include <cstdint>
#include <string>

namespace zelcam::win32 {

// false, and value untouched, for anything else.
bool ParseWholeNumber(const std::wstring& text, int32_t& value);

}  // namespace zelcam::win32

#endif
