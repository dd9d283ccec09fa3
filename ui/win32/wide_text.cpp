/*
 * Converts text by measuring the result first and then filling a string of exactly that size;
 * resource strings are copied out.
 */
#include "ui/win32/wide_text.h"

#include <windows.h>

namespace zelcam::win32 {

std::wstring Utf8ToWide(const std::string& text) {
  // The conversion call treats a zero size as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The explicit size means no terminating null is needed or counted, and nulls inside the text
  // are kept.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring ResourceText(int id) {
  // With no buffer, LoadStringW hands out the resource's own read-only text.
  const wchar_t* text = nullptr;
  // The text found need not end in a null, so the returned length bounds the copy.
  const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id),
                                 reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 && text != nullptr ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

}  // namespace zelcam::win32
