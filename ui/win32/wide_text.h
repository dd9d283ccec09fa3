// The window's texts are UTF-16 on Windows; the camera control's are UTF-8.
#ifndef ZELCAM_UI_WIN32_WIDE_TEXT_H
#define ZELCAM_UI_WIN32_WIDE_TEXT_H

#include <string>

namespace zelcam::win32 {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// A string resource of this executable; empty when there is none.
std::wstring ResourceText(int id);

}  // namespace zelcam::win32

#endif
