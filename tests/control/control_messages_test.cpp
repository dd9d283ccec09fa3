// What the camera control says, in each language: the Chinese texts of
// record exactly as they were, and English in their place under English.
#include <gtest/gtest.h>

#include <string>

#include "control/control_messages.h"
#include "support/control_fixture.h"
#include "support/language_scope.h"

namespace zelcam {
namespace {

using res::Language;
using testing::ControlTest;
using testing::LanguageScope;

// Pins the wording of the control's messages in Chinese and English, so that a changed text or a
// mixed-up translation fails here. A table pairs each message with both texts, and the tests look
// them up while a LanguageScope holds the language. Further tests check the longer text built
// around a driver's error code and the status line written when the camera is closed. The language
// must be set before a text is asked for.
struct MessageCase {
  ControlMessage message;
  const char* chinese;
  const char* english;
};

constexpr MessageCase kMessages[] = {
    {ControlMessage::NotConnected, "未打开或无设备连接", "Not connected"},
    {ControlMessage::GainOutOfRange,
     "增益必须是 0 到 1023 之间的整数。增益未修改，摄像机仍保持原来的增益。",
     "The gain must be a whole number from 0 to 1023. The gain was not changed; the camera keeps "
     "its previous gain."},
    {ControlMessage::RecordUnavailable,
     "无法为摄像机参数记录分配内存，摄像机的各项操作均不可用。请关闭其他程序后重新启动本程序。",
     "Cannot allocate memory for the camera's parameter record, so no camera operation is "
     "available. Close other programs, then start this program again."},
    {ControlMessage::SetWorkModeFailed, "设置工作模式失败", "Setting the work mode failed"},
    {ControlMessage::SetExposureFailed, "设置曝光时间失败", "Setting the exposure time failed"},
    {ControlMessage::SetFrameRateFailed, "设置帧频失败", "Setting the frame rate failed"},
    {ControlMessage::SetGainFailed, "设置增益失败", "Setting the gain failed"},
    {ControlMessage::RestoreFactoryFailed, "恢复出厂设置失败", "Restoring the factory settings failed"},
    {ControlMessage::ReadExposureRangeFailed, "读取曝光时间范围失败，曝光时间未修改",
     "Reading the exposure time range failed; the exposure time was not changed"},
};
// Adding a message without a row here stops the build, so no new text goes untested.
static_assert(std::size(kMessages) == static_cast<std::size_t>(ControlMessage::Count));

// The inner block ends the Chinese scope before the English one is made, so the two never overlap.
// The texts are compared by content, not by pointer.
TEST(ControlMessages, EachInTheCurrentLanguage) {
  for (const MessageCase& c : kMessages) {
    {
      LanguageScope chinese(Language::Chinese);
      EXPECT_STREQ(MessageText(c.message), c.chinese);
    }
    LanguageScope english(Language::English);
    EXPECT_STREQ(MessageText(c.message), c.english);
  }
}

// The box has three lines: the message with a full stop added, the error code in decimal and
// hexadecimal, and advice. The full stop follows the language as well, since the table's texts end
// without one.
TEST(ControlMessages, TheDriverErrorBoxInEachLanguage) {
  {
    LanguageScope chinese(Language::Chinese);
    EXPECT_EQ(DriverErrorText(ControlMessage::SetGainFailed, 0x1234),
              "设置增益失败。\n"
              "摄像机驱动程序报告操作失败，错误代码 4660（十六进制 0x00001234）。\n"
              "请检查摄像机的电源和串口电缆后重试；错误代码的含义请查阅摄像机驱动程序的说明文档。");
    // A negative code: signed in decimal, its 32 bits in hex.
    EXPECT_NE(DriverErrorText(ControlMessage::SetGainFailed, -1).find("错误代码 -1（十六进制 0xFFFFFFFF）"),
              std::string::npos);
  }
  LanguageScope english(Language::English);
  // The lowest 32-bit value is the hard case: its positive counterpart does not fit in an int32_t,
  // so formatting it by negation would overflow. Its bits are 0x80000000.
  EXPECT_EQ(DriverErrorText(ControlMessage::RestoreFactoryFailed, INT32_MIN),
            "Restoring the factory settings failed.\n"
            "The camera driver reported the failure with error code -2147483648 (hexadecimal "
            "0x80000000).\n"
            "Check the camera's power and serial cable, then try again; what the code means is in "
            "the camera driver's documentation.");
}

// The status line the control writes follows the language too.
TEST_F(ControlTest, ClosingShowsNotConnectedInTheCurrentLanguage) {
  // Set before the camera is closed, because the status text is written during that action.
  LanguageScope english(Language::English);
  Connect();
  control.OnCloseCamera();
  EXPECT_EQ(view.shown.statusText, "Not connected");
}

}  // namespace
}  // namespace zelcam
