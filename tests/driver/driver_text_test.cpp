// The driver's 8-bit texts reach the window as UTF-8, through the platform's
// character set, and always as well-formed UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "driver/driver_text.h"
#include "driver/well_formed_utf8.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <locale.h>
#endif

namespace zelcam {
namespace {

// "摄像机" in GBK, the ANSI code page of a Chinese Windows.
constexpr char kGbkCamera[] = "\xC9\xE3\xCF\xF1\xBB\xFA";
constexpr char kUtf8Camera[] = "摄像机";

// A decoder of its own, by code point, as a strict JSON parser reads text:
// nothing the conversion lets through may fail here.
bool IsStrictUtf8(const std::string& text) {
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length;
    uint32_t codePoint;
    if (lead < 0x80) {
      length = 1, codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, codePoint = lead & 0x07u;
    } else {
      return false;
    }
    if (at + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    at += length;
  }
  return true;
}

TEST(StrictUtf8Decoder, TellsWellFormedFromIllFormed) {
  for (const char* good : {"", "a", "é", "摄像机", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"})
    EXPECT_TRUE(IsStrictUtf8(good)) << good;
  for (const char* bad : {"\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                          "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xC3", "\x80"})
    EXPECT_FALSE(IsStrictUtf8(bad)) << static_cast<unsigned>(static_cast<unsigned char>(bad[0]));
}

std::string Replaced(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xEF\xBF\xBD";  // U+FFFD
  return text;
}

[[maybe_unused]] std::string Repeated(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// The last step of every platform's conversion, on its own: the cases that
// one platform's converter already replaces may reach it on another.
struct Repair {
  const char* name;
  std::string text;
  std::string shown;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Repair& c) {
  return out << c.name;
}

class WellFormed : public ::testing::TestWithParam<Repair> {};

TEST_P(WellFormed, ReplacesEachIllFormedPartAndKeepsTheRest) {
  const std::string shown = WellFormedUtf8(GetParam().text);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_TRUE(IsStrictUtf8(shown));
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, WellFormed,
    ::testing::Values(
        Repair{"Empty", "", ""},
        Repair{"Edges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
               "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        Repair{"Surrogate", "a\xED\xA0\x80z", "a" + Replaced(3) + "z"},
        Repair{"LastSurrogate", "a\xED\xBF\xBFz", "a" + Replaced(3) + "z"},
        Repair{"OverlongTwoBytes", "a\xC0\xAF\xC1\xBFz", "a" + Replaced(4) + "z"},
        Repair{"OverlongThreeBytes", "a\xE0\x9F\xBFz", "a" + Replaced(3) + "z"},
        Repair{"OverlongFourBytes", "a\xF0\x8F\xBF\xBFz", "a" + Replaced(4) + "z"},
        Repair{"BeyondU10FFFF", "a\xF4\x90\x80\x80z", "a" + Replaced(4) + "z"},
        Repair{"LeadBytesF5ToFF", "a\xF5\xF7\xF8\xFC\xFEz", "a" + Replaced(5) + "z"},
        Repair{"StrayContinuation", "a\x80\xBFz", "a" + Replaced(2) + "z"},
        // A start that could still have become a character is one part.
        Repair{"CutByALetter", "a\xE6\x91z", "a" + Replaced(1) + "z"},
        Repair{"CutByTheEnd", "a\xF0\x9F\x98", "a" + Replaced(1)},
        Repair{"CutByANewStart", "\xE6\x91\xE6\x91\x84", Replaced(1) + "摄"}),
    [](const ::testing::TestParamInfo<Repair>& info) { return std::string(info.param.name); });

// Every two-byte text, and every start of a three- or four-byte form with
// each second byte: the result is well-formed, and so is the text it left
// alone.
TEST(WellFormedUtf8Sweep, AnyBytesComeOutWellFormedAndWellFormedOnesUnchanged) {
  std::vector<std::string> texts;
  for (int first = 0; first <= 0xFF; ++first) {
    for (int second = 0; second <= 0xFF; ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      texts.push_back(pair);
      if (first >= 0xE0) {
        for (const char* tail : {"\x80", "\xBF", "\x80\x80", "\xBF\xBF", "z"})
          texts.push_back(pair + tail);
      }
    }
  }
  for (const std::string& text : texts) {
    const std::string shown = WellFormedUtf8(text);
    ASSERT_TRUE(IsStrictUtf8(shown)) << std::hex << static_cast<int>(static_cast<unsigned char>(text[0]))
                                     << " " << static_cast<int>(static_cast<unsigned char>(text[1]));
    if (IsStrictUtf8(text)) {
      ASSERT_EQ(shown, text);
    } else {
      ASSERT_NE(shown.find("\xEF\xBF\xBD"), std::string::npos);
    }
  }
}

TEST(DriverText, NullIsEmpty) { EXPECT_EQ(DriverTextToUtf8(nullptr), ""); }

#if defined(_WIN32)
// The CTest entry runs this under a Chinese locale, which Wine turns into
// code page 936, as a Chinese Windows has it.
TEST(DriverText, GbkNameThroughTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), 936u) << "run with LANG=zh_CN.UTF-8 (see tests/CMakeLists.txt)";
  EXPECT_EQ(DriverTextToUtf8((std::string("ZC-") + kGbkCamera).c_str()),
            std::string("ZC-") + kUtf8Camera);
  EXPECT_EQ(DriverTextToUtf8("ZC-L2048"), "ZC-L2048");
}

// A Western Windows (code page 1252), where the console's OEM code page
// (437 or 850) reads E9 as another letter. Its own CTest entry sets the
// locale and ZELCAM_TEST_ANSI_CODE_PAGE; elsewhere it has nothing to check.
TEST(DriverTextWestern, NameThroughTheAnsiCodePageNotTheOemOne) {
  const char* expected = std::getenv("ZELCAM_TEST_ANSI_CODE_PAGE");
  if (expected == nullptr) GTEST_SKIP() << "run by its own CTest entry, under code page 1252";
  ASSERT_EQ(GetACP(), 1252u) << "ZELCAM_TEST_ANSI_CODE_PAGE=" << expected;
  ASSERT_NE(GetOEMCP(), 1252u) << "the two code pages must differ for this to tell them apart";
  EXPECT_EQ(DriverTextToUtf8("caf\xE9"), "café");
}

// Every pair of bytes after a high byte, and then bytes that could continue
// a four-byte form: what comes out is well-formed, whatever the code page.
TEST(DriverText, AnyBytesComeOutWellFormed) {
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int second = 1; second <= 0xFF; ++second) {
      for (const char* tail : {"", "\x80\x80", "\xBF\xBF"}) {
        const std::string text = std::string{static_cast<char>(lead), static_cast<char>(second)} + tail;
        ASSERT_TRUE(IsStrictUtf8(DriverTextToUtf8(text.c_str()))) << lead << " " << second;
      }
    }
  }
}
#else
struct Conversion {
  const char* name;
  const char* characterSet;
  std::string driverText;
  std::string shown;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Conversion& c) {
  return out << c.name;
}

class DriverTextConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(DriverTextConversion, ShowsWhatTheDriverMeant) {
  const std::string shown = DriverTextToUtf8(GetParam().driverText.c_str(), GetParam().characterSet);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_TRUE(IsStrictUtf8(shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverTextConversion,
    ::testing::Values(
        Conversion{"Gbk", "GBK", std::string("ZC-") + kGbkCamera, std::string("ZC-") + kUtf8Camera},
        Conversion{"Ascii", "ANSI_X3.4-1968", "ZC-L2048", "ZC-L2048"},
        Conversion{"Utf8", "UTF-8", kUtf8Camera, kUtf8Camera},
        // A bad byte is replaced, and what follows it still shows.
        Conversion{"BadByteInUtf8", "UTF-8", "ZC\xFF-1", "ZC" + Replaced(1) + "-1"},
        Conversion{"GbkCutShort", "GBK", "ZC\xC9", "ZC" + Replaced(1)},
        Conversion{"GbkInAsciiLocale", "ANSI_X3.4-1968", std::string("ZC") + kGbkCamera,
                   "ZC" + Replaced(6)},
        Conversion{"UnknownCharacterSet", "no-such-set", "ZC\xC9\xE3-1",
                   "ZC" + Replaced(2) + "-1"},
        // What is not UTF-8 never leaves as if it were, whatever the
        // character set's converter lets through.
        Conversion{"LeadByteF5", "UTF-8", "a\xF5\x80\x80\x80z", "a" + Replaced(4) + "z"},
        Conversion{"LeadByteF7", "UTF-8", "a\xF7\xBF\xBF\xBFz", "a" + Replaced(4) + "z"},
        Conversion{"BeyondU10FFFF", "UTF-8", "a\xF4\x90\x80\x80z", "a" + Replaced(4) + "z"},
        Conversion{"FiveByteForm", "UTF-8", "a\xF8\x88\x80\x80\x80z", "a" + Replaced(5) + "z"},
        Conversion{"SixByteForm", "UTF-8", "a\xFC\x84\x80\x80\x80\x80z", "a" + Replaced(6) + "z"},
        Conversion{"Surrogate", "UTF-8", "a\xED\xA0\x80z", "a" + Replaced(3) + "z"},
        Conversion{"OverlongTwoBytes", "UTF-8", "a\xC0\xAFz", "a" + Replaced(2) + "z"},
        Conversion{"OverlongThreeBytes", "UTF-8", "a\xE0\x80\xAFz", "a" + Replaced(3) + "z"},
        Conversion{"OverlongFourBytes", "UTF-8", "a\xF0\x80\x80\xAFz", "a" + Replaced(4) + "z"},
        Conversion{"HighestCodePoint", "UTF-8", "a\xF4\x8F\xBF\xBFz", "a\xF4\x8F\xBF\xBFz"},
        Conversion{"FourByteCharacter", "UTF-8", "a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80z"},
        // Longer than the converter's output buffer: a full buffer is no
        // bad byte.
        Conversion{"LongGbkName", "GBK", "ZC-" + Repeated(kGbkCamera, 100),
                   "ZC-" + Repeated(kUtf8Camera, 100)},
        Conversion{"LongUtf8Name", "UTF-8", Repeated("é", 300), Repeated("é", 300)}),
    [](const ::testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

// Every pair of bytes after a high byte, and then bytes that could continue
// a four-byte form: what comes out is well-formed, and well-formed text comes
// out unchanged.
TEST(DriverText, AnyBytesComeOutWellFormed) {
  for (const char* characterSet : {"UTF-8", "GBK"}) {
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
      for (int second = 1; second <= 0xFF; ++second) {
        for (const char* tail : {"", "\x80\x80", "\xBF\xBF"}) {
          const std::string text =
              std::string{static_cast<char>(lead), static_cast<char>(second)} + tail;
          const std::string shown = DriverTextToUtf8(text.c_str(), characterSet);
          ASSERT_TRUE(IsStrictUtf8(shown)) << characterSet << " " << lead << " " << second;
          if (std::string(characterSet) == "UTF-8" && IsStrictUtf8(text)) {
            ASSERT_EQ(shown, text) << lead << " " << second;
          }
        }
      }
    }
  }
}

// The one-argument form reads the character set of the calling thread's
// locale.
class ThreadLocale {
 public:
  explicit ThreadLocale(const char* name) : locale_(newlocale(LC_CTYPE_MASK, name, nullptr)) {
    if (locale_ != nullptr) previous_ = uselocale(locale_);
  }
  ~ThreadLocale() {
    if (locale_ == nullptr) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;
  bool ok() const { return locale_ != nullptr; }

 private:
  locale_t locale_;
  locale_t previous_ = nullptr;
};

struct LocaleCase {
  const char* locale;
  std::string shown;  // of "é" in UTF-8
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const LocaleCase& c) {
  return out << c.locale;
}

class DriverTextLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DriverTextLocale, OneArgumentFormFollowsTheLocale) {
  ThreadLocale locale(GetParam().locale);
  ASSERT_TRUE(locale.ok()) << GetParam().locale;
  EXPECT_EQ(DriverTextToUtf8("caf\xC3\xA9"), "caf" + GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Locales, DriverTextLocale,
                         ::testing::Values(LocaleCase{"C", Replaced(2)},
                                           LocaleCase{"C.UTF-8", "é"}),
                         [](const auto& info) {
                           return std::string(info.param.locale[1] == '\0' ? "C" : "CUtf8");
                         });
#endif

}  // namespace
}  // namespace zelcam
