// The string table that the resource compiler put into this very
// executable, in each language, and what Windows' own loading picks under
// the locale the test runs in.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "res/language.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "support/test_language.h"

namespace {

using zelcam::res::Language;

WORD LanguageId(Language language) {
  const zelcam::res::WindowsLanguageId id = zelcam::res::WindowsResourceLanguage(language);
  return MAKELANGID(id.primary, id.sub);
}

std::string Utf8(const wchar_t* text, int length) {
  if (length <= 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// String id of exactly that language, read from its block of sixteen as
// Windows stores them: each a length, then that many UTF-16 units.
bool ReadString(int id, Language language, std::string& text) {
  HRSRC block = FindResourceExW(nullptr, reinterpret_cast<LPCWSTR>(RT_STRING),
                                MAKEINTRESOURCEW((id >> 4) + 1), LanguageId(language));
  if (block == nullptr) return false;
  const auto* units = static_cast<const WORD*>(LockResource(LoadResource(nullptr, block)));
  const size_t size = SizeofResource(nullptr, block) / sizeof(WORD);
  size_t at = 0;
  for (int skip = id & 15; skip > 0 && at < size; --skip) at += 1 + units[at];
  if (units == nullptr || at >= size || at + 1 + units[at] > size) return false;
  text = Utf8(reinterpret_cast<const wchar_t*>(units + at + 1), units[at]);
  return units[at] > 0;
}

TEST(StringTable, HoldsEveryTextInEachLanguage) {
  for (auto* entry = zelcam::res::StringResourcesBegin(); entry != zelcam::res::StringResourcesEnd();
       ++entry) {
    for (Language language : zelcam::res::kLanguages) {
      std::string text;
      ASSERT_TRUE(ReadString(entry->id, language, text)) << entry->id;
      EXPECT_EQ(text, entry->In(language)) << entry->id;
    }
  }
}

// LoadString, as the window loads its strings, under this run's locale.
TEST(StringTable, LoadsInTheUsersLanguage) {
  const Language expected = zelcam::testing::ExpectedLanguage();
  for (auto* entry = zelcam::res::StringResourcesBegin(); entry != zelcam::res::StringResourcesEnd();
       ++entry) {
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(entry->id),
                                   reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_GT(length, 0) << entry->id;
    EXPECT_EQ(Utf8(text, length), entry->In(expected)) << entry->id;
  }
}

// The dialogs too: the template DialogBoxParam takes is the one of the
// user's language. The run's locale says which that is.
TEST(ResourceLoading, PicksTheDialogsOfTheUsersLanguage) {
  const Language expected = zelcam::testing::ExpectedLanguage();
  const WORD user = GetUserDefaultUILanguage();
  EXPECT_EQ(PRIMARYLANGID(user) == LANG_ENGLISH, expected == Language::English)
      << "the run's locale gives UI language " << std::hex << user;
  for (int id : {IDD_CONTROL_WINDOW, IDD_ABOUTBOX}) {
    HRSRC picked = FindResourceW(nullptr, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    ASSERT_NE(picked, nullptr) << id;
    EXPECT_EQ(picked, FindResourceExW(nullptr, reinterpret_cast<LPCWSTR>(RT_DIALOG), MAKEINTRESOURCEW(id),
                                      LanguageId(expected)))
        << id;
  }
}

}  // namespace
