// The version information and strings that the resource compiler put into
// this very executable, and the version information of the other shipped
// binaries, read back as Windows reads them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "res/string_table.h"
#include "res/version.h"
#include "support/build_tree.h"

namespace {

// Reads version information through the Windows version API, for the running executable and for
// two other built binaries, and checks its fixed numbers and named strings. VersionInfoOf loads a
// whole version block into a vector, and the queries then return pointers into that vector, so it
// has to be non-empty and to outlive them. The running executable is compared with literal values,
// the other binaries with the ZELCAM_VERSION macros. The last test compares the string table with
// the texts the code looks up by id.
std::vector<char> VersionInfoOf(const wchar_t* path) {
  DWORD ignored = 0;
  std::vector<char> data(GetFileVersionInfoSizeW(path, &ignored));
  // A size of 0 means no version information and leaves the vector empty; a failed read clears it,
  // so callers have only emptiness to check.
  if (!data.empty() && !GetFileVersionInfoW(path, 0, static_cast<DWORD>(data.size()), data.data()))
    data.clear();
  return data;
}

std::vector<char> OwnVersionInfo() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return VersionInfoOf(path);
}

std::wstring Value(std::vector<char>& data, const wchar_t* name) {
  // The key names the block by language and code page in hexadecimal: 0804 and 04B0, which is 1200
  // in decimal. These are the two numbers the translation entry is checked for.
  const std::wstring key = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
  void* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), key.c_str(), &text, &length) || text == nullptr) return L"<none>";
  return std::wstring(static_cast<const wchar_t*>(text));
}

TEST(VersionResource, FixedInfoIsADebug32BitApplication1001) {
  std::vector<char> data = OwnVersionInfo();
  ASSERT_FALSE(data.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // Each half packs two numbers, the more significant in the high word: 0x00010000 is 1.0 and
  // 0x00000001 is 0.1, together 1.0.0.1.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
  EXPECT_TRUE(fixed->dwFileFlags & VS_FF_DEBUG);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The entry is a pair of words, the language first and then the code page.
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  EXPECT_EQ(translation[0], 0x0804);  // Chinese (PRC)
  EXPECT_EQ(translation[1], 1200);    // Unicode
}

TEST(VersionResource, EveryStringIsThere) {
  std::vector<char> data = OwnVersionInfo();
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(Value(data, L"FileDescription"), L"Zel Camera Example Microsoft 基础类应用程序");
  EXPECT_EQ(Value(data, L"ProductName"), L"Zel Camera Example 应用程序");
  EXPECT_EQ(Value(data, L"InternalName"), L"Zel Camera Example");
  EXPECT_EQ(Value(data, L"OriginalFilename"), L"Zel Camera Example.EXE");
  EXPECT_EQ(Value(data, L"FileVersion"), L"1.0.0.1");
  EXPECT_EQ(Value(data, L"ProductVersion"), L"1.0.0.1");
  EXPECT_EQ(Value(data, L"CompanyName"), L"");
  EXPECT_EQ(Value(data, L"LegalTrademarks"), L"");
}

// The other binaries that are shipped: zelcam-ctl.exe and the stand-in
// driver carry the project's version too, under names of their own.
struct Shipped {
  const char* name;
  const char* path;
  DWORD fileType;
};

// Lets the test framework print a parameter by its name instead of its raw bytes.
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Shipped& s) { return out << s.name; }

class ShippedVersionResource : public ::testing::TestWithParam<Shipped> {};

TEST_P(ShippedVersionResource, IsTheProjectsVersionUnderTheBinarysOwnNames) {
  std::vector<char> data = VersionInfoOf(zelcam::testing::build_tree::Wide(GetParam().path).c_str());
  ASSERT_FALSE(data.empty()) << "no version information";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first, so minor comes before major: version 1.2 gives 0x00010002.
  const DWORD high = MAKELONG(ZELCAM_VERSION_MINOR, ZELCAM_VERSION_MAJOR);
  const DWORD low = MAKELONG(ZELCAM_VERSION_TWEAK, ZELCAM_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileType, GetParam().fileType);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));

  const std::wstring wideVersion(ZELCAM_VERSION_STRING, ZELCAM_VERSION_STRING + sizeof ZELCAM_VERSION_STRING - 1);
  EXPECT_EQ(Value(data, L"FileVersion"), wideVersion);
  EXPECT_EQ(Value(data, L"ProductVersion"), wideVersion);
  // Named for what it is, not for the panel.
  std::wstring file = zelcam::testing::build_tree::Wide(GetParam().path);
  // Keeps what follows the last slash of either kind. Without one, npos + 1 wraps to 0 and the
  // whole path is kept.
  file = file.substr(file.find_last_of(L"\\/") + 1);
  EXPECT_EQ(Value(data, L"OriginalFilename"), file);
  const std::wstring description = Value(data, L"FileDescription");
  // Missing and empty are separate cases, and the description may be neither.
  EXPECT_NE(description, L"<none>");
  EXPECT_FALSE(description.empty());
  EXPECT_EQ(description.find(L"基础类应用程序"), std::wstring::npos) << "the panel's description";
  EXPECT_NE(Value(data, L"ProductName"), L"<none>");
}

INSTANTIATE_TEST_SUITE_P(Binaries, ShippedVersionResource,
                         ::testing::Values(Shipped{"Ctl", zelcam::testing::build_tree::kCtlExecutable, VFT_APP},
                                           Shipped{"StandinDriver", zelcam::testing::build_tree::kStandinLibrary, VFT_DLL}),
                         [](const ::testing::TestParamInfo<Shipped>& info) { return std::string(info.param.name); });

TEST(StringTable, MatchesTheTextsTheWindowUses) {
  for (auto* entry = zelcam::res::StringResourcesBegin(); entry != zelcam::res::StringResourcesEnd();
       ++entry) {
    const int id = entry->id;
    wchar_t text[256] = {};
    // LoadStringW returns 0 for a string that is not there, so this also refuses an empty one.
    ASSERT_GT(LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), text, 256), 0) << id;
    char utf8[512] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    // Neither lookup is told a language, only the id, so both have to arrive at the same one for
    // the texts to agree.
    EXPECT_STREQ(utf8, zelcam::res::LoadResourceString(id)) << id;
  }
}

}  // namespace
