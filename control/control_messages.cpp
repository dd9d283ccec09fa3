#include "control/control_messages.h"

#include <array>
#include <cstdio>

namespace zelcam {
namespace {

constexpr std::array<const char*, static_cast<std::size_t>(ControlMessage::Count)> kTexts = {
    "未打开或无设备连接",
    "增益必须是 0 到 1023 之间的整数。增益未修改，摄像机仍保持原来的增益。",
    "无法为摄像机参数记录分配内存，摄像机的各项操作均不可用。请关闭其他程序后重新启动本程序。",
    "设置工作模式失败",
    "设置曝光时间失败",
    "设置帧频失败",
    "设置增益失败",
    "恢复出厂设置失败",
    "读取曝光时间范围失败，曝光时间未修改",
};

}  // namespace

const char* MessageText(ControlMessage message) {
  return kTexts[static_cast<std::size_t>(message)];
}

std::string DriverErrorText(ControlMessage failedAction, int32_t lastError) {
  char text[512];
  std::snprintf(text, sizeof text,
                "%s。\n"
                "摄像机驱动程序报告操作失败，错误代码 %ld（十六进制 0x%08lX）。\n"
                "请检查摄像机的电源和串口电缆后重试；错误代码的含义请查阅摄像机驱动程序的说明文档。",
                MessageText(failedAction), static_cast<long>(lastError),
                static_cast<unsigned long>(static_cast<uint32_t>(lastError)));
  return text;
}

}  // namespace zelcam
