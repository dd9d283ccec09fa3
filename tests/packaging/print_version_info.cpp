// Prints a file's version information as Windows reads it, for the package
// checks under Wine:
//   print-version-info.exe FILE
// One line each, as UTF-8: "file-version: A.B.C.D" and "product-version:
// A.B.C.D" from the fixed part, then "LANGUAGE KEY: VALUE" for each string
// of each language the file has (LANGUAGE as 080404b0). Exits with 1 when
// the file has none.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size > 0 ? size : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

std::wstring Wide(const char* text) {
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(wide.size() - 1);
  return wide;
}

void PrintVersion(const char* name, DWORD high, DWORD low) {
  std::printf("%s: %u.%u.%u.%u\n", name, static_cast<unsigned>(HIWORD(high)), static_cast<unsigned>(LOWORD(high)),
              static_cast<unsigned>(HIWORD(low)), static_cast<unsigned>(LOWORD(low)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: print-version-info FILE\n");
    return 2;
  }
  const std::wstring path = Wide(argv[1]);
  DWORD ignored = 0;
  std::vector<BYTE> data(GetFileVersionInfoSizeW(path.c_str(), &ignored));
  if (data.empty() || !GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(data.size()), data.data())) {
    std::printf("no version information\n");
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
    PrintVersion("file-version", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    PrintVersion("product-version", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  }
  // Each language the file has: its id and code page.
  WORD* translations = nullptr;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length))
    length = 0;
  const wchar_t* keys[] = {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                           L"CompanyName", L"LegalCopyright", L"OriginalFilename", L"InternalName"};
  for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
    wchar_t language[16];
    swprintf(language, 16, L"%04x%04x", translations[i], translations[i + 1]);
    for (const wchar_t* key : keys) {
      const std::wstring query = std::wstring(L"\\StringFileInfo\\") + language + L"\\" + key;
      wchar_t* value = nullptr;
      UINT size = 0;
      if (VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &size) && value != nullptr)
        std::printf("%s %s: %s\n", Utf8(language).c_str(), Utf8(key).c_str(), Utf8(value).c_str());
    }
  }
  return 0;
}
