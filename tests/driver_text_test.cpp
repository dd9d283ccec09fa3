// The driver's 8-bit texts reach the window as UTF-8, through the platform's
// character set.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "driver/driver_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace zelcam {
namespace {

// "摄像机" in GBK, the ANSI code page of a Chinese Windows.
constexpr char kGbkCamera[] = "\xC9\xE3\xCF\xF1\xBB\xFA";
constexpr char kUtf8Camera[] = "摄像机";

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

std::string Replaced(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xEF\xBF\xBD";  // U+FFFD
  return text;
}

class DriverTextConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(DriverTextConversion, ShowsWhatTheDriverMeant) {
  EXPECT_EQ(DriverTextToUtf8(GetParam().driverText.c_str(), GetParam().characterSet),
            GetParam().shown);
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
                   "ZC" + Replaced(2) + "-1"}),
    [](const ::testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace zelcam
