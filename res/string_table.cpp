#include "res/string_table.h"

#include <iterator>
#include <vector>

#include "res/resource_ids.h"

namespace zelcam::res {
namespace {

// The Windows build writes all of these into its resource script, once per
// language. The Chinese texts are the texts of record; an English text must
// fit where its Chinese one stands (the dialogs' controls, the status line).
constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, "关于 Zel Camera Example(&A)...", "&About Zel Camera Example..."},
    {IDS_ENTER_WHOLE_NUMBER, "请输入一个整数。", "Please enter a whole number."},
    {IDS_GAIN_TIP, "增益：0 到 1023 之间的整数。按“修改”发送到摄像机。",
     "Gain: a whole number from 0 to 1023. Press “Apply” to send it to the camera."},
    {IDS_EXPOSURE_TIP,
     "曝光时间（微秒）：摄像机把它保持在当前工作模式和帧频允许的范围内，并取整到整行。按“修改”发送到摄像机。",
     "Exposure time (microseconds): the camera keeps it within the range that the current work "
     "mode and frame rate allow, rounded to whole lines. Press “Apply” to send it to the camera."},
    {IDS_APPLY_EXPOSURE_NAME, "修改曝光时间", "Apply exposure time"},
    {IDS_APPLY_GAIN_NAME, "修改增益", "Apply gain"},
    {IDS_CONNECTED_NAME, "已连接", "Connected"},
    {IDS_NOT_CONNECTED_NAME, "未连接", "Not connected"},
    {IDS_GROUP_SEPARATOR, "：", ": "},
    {IDS_OK, "确定", "OK"},

    {IDS_PANEL_CAPTION, "Zel Camera Example", "Zel Camera Example"},
    {IDS_SETTINGS_GROUP, "设置参数", "Settings"},
    {IDS_PORT_GROUP, "选择连接端口", "Connection port"},
    {IDS_STATUS_GROUP, "摄像机状态", "Camera status"},
    {IDS_EXPOSURE_GROUP, "曝光时间（微秒）", "Exposure time (microseconds)"},
    {IDS_APPLY, "修改", "Apply"},
    {IDS_FRAME_RATE_GROUP, "帧频", "Frame rate"},
    {IDS_WORK_MODE_GROUP, "工作模式", "Work mode"},
    {IDS_MODE_CONTINUOUS, "连续", "Free run"},
    {IDS_MODE_EDGE_TRIGGER, "沿触发", "Edge trigger"},
    {IDS_GAIN_GROUP, "增益", "Gain"},
    {IDS_CLOSE_CAMERA, "关闭摄像机", "Close camera"},
    {IDS_STORE, "存储到记忆体", "Store"},
    {IDS_FACTORY, "恢复出厂设置", "Factory reset"},
    {IDS_ABOUT_CAPTION, "关于 Zel Camera Example", "About Zel Camera Example"},
    {IDS_ABOUT_VERSION, "Zel Camera Example 1.0 版", "Zel Camera Example 1.0"},
    {IDS_ABOUT_COPYRIGHT, "版权所有 (C) 2026", "Copyright (C) 2026"},

    {IDS_NOT_CONNECTED, "未打开或无设备连接", "Not connected"},
    {IDS_GAIN_OUT_OF_RANGE, "增益必须是 0 到 1023 之间的整数。增益未修改，摄像机仍保持原来的增益。",
     "The gain must be a whole number from 0 to 1023. The gain was not changed; the camera keeps "
     "its previous gain."},
    {IDS_RECORD_UNAVAILABLE,
     "无法为摄像机参数记录分配内存，摄像机的各项操作均不可用。请关闭其他程序后重新启动本程序。",
     "Cannot allocate memory for the camera's parameter record, so no camera operation is "
     "available. Close other programs, then start this program again."},
    {IDS_SET_WORK_MODE_FAILED, "设置工作模式失败", "Setting the work mode failed"},
    {IDS_SET_EXPOSURE_FAILED, "设置曝光时间失败", "Setting the exposure time failed"},
    {IDS_SET_FRAME_RATE_FAILED, "设置帧频失败", "Setting the frame rate failed"},
    {IDS_SET_GAIN_FAILED, "设置增益失败", "Setting the gain failed"},
    {IDS_RESTORE_FACTORY_FAILED, "恢复出厂设置失败", "Restoring the factory settings failed"},
    {IDS_READ_EXPOSURE_RANGE_FAILED, "读取曝光时间范围失败，曝光时间未修改",
     "Reading the exposure time range failed; the exposure time was not changed"},
    // %1 what failed, %2 the driver's code in decimal, %3 in eight hex digits.
    {IDS_DRIVER_ERROR,
     "%1。\n"
     "摄像机驱动程序报告操作失败，错误代码 %2（十六进制 0x%3）。\n"
     "请检查摄像机的电源和串口电缆后重试；错误代码的含义请查阅摄像机驱动程序的说明文档。",
     "%1.\n"
     "The camera driver reported the failure with error code %2 (hexadecimal 0x%3).\n"
     "Check the camera's power and serial cable, then try again; what the code means is in the "
     "camera driver's documentation."},
};

}  // namespace

const StringResource* StringResourcesBegin() { return std::begin(kStrings); }
const StringResource* StringResourcesEnd() { return std::end(kStrings); }

const char* LoadResourceString(int id, Language language) {
  for (const StringResource& entry : kStrings)
    if (entry.id == id) return entry.In(language);
  return "";
}

const char* LoadResourceString(int id) { return LoadResourceString(id, CurrentLanguage()); }

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
  const std::vector<std::string_view> byNumber(values);
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool placeholder = text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' &&
                             text[i + 1] <= '9' &&
                             static_cast<std::size_t>(text[i + 1] - '1') < byNumber.size();
    if (placeholder) {
      result += byNumber[static_cast<std::size_t>(text[i + 1] - '1')];
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace zelcam::res
