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

    // The settings files. The access keys stay clear of the system menu's
    // own (Restore, Move, Size, Minimize, Maximize, Close, About): the save
    // item takes V, as Size has S.
    {IDS_SAVE_SETTINGS, "保存设置到文件(&V)...", "Sa&ve Settings to File..."},
    {IDS_LOAD_SETTINGS, "从文件载入设置(&L)...", "&Load Settings from File..."},
    {IDS_SAVE_SETTINGS_TITLE, "保存设置到文件", "Save Settings to File"},
    {IDS_LOAD_SETTINGS_TITLE, "从文件载入设置", "Load Settings from File"},
    // The file dialogs' filters, each front end adding its patterns.
    {IDS_SETTINGS_FILES, "设置文件", "Settings files"},
    {IDS_ALL_FILES, "所有文件", "All files"},
    {IDS_YES, "是(&Y)", "&Yes"},
    {IDS_NO, "否(&N)", "&No"},
    // %1 the file's name, %2 why.
    {IDS_SETTINGS_NOT_SAVED, "设置未保存到 %1：\n%2。", "The settings were not saved to %1:\n%2."},
    {IDS_FILE_LEFT_AS_IT_WAS, "原来的文件保持不变。", "A file that was there is left as it was."},
    {IDS_FILE_NOT_LOADED, "设置文件 %1 未载入，没有向摄像机发送任何设置：\n%2。",
     "The settings file %1 was not loaded; nothing was sent to the camera:\n%2."},
    // %1 the file's name, %2 and %3 the type and type code it was saved
    // from, %4 and %5 the connected camera's.
    {IDS_OTHER_CAMERA_TYPE,
     "设置文件 %1 是从 %2 型摄像机（型号代码 %3）保存的，而连接的摄像机是 %4 型（型号代码 %5）。\n"
     "仍要把文件中的设置发送到这台摄像机吗？",
     "The settings file %1 was saved from a camera of type %2 (type code %3); the connected camera "
     "is of type %4 (type code %5).\n"
     "Send the file's settings to this camera anyway?"},
    // What the camera took of a file, %1 its name, then a line a setting.
    {IDS_LOAD_ADJUSTED, "设置文件 %1 已载入，但摄像机调整了其中的值：",
     "The settings file %1 was loaded, but the camera adjusted a value:"},
    {IDS_LOAD_DONE, "设置文件 %1 已载入：", "The settings file %1 was loaded:"},
    {IDS_LOAD_INCOMPLETE, "设置文件 %1 只有一部分被摄像机采用：",
     "The camera took only part of the settings file %1:"},
    // %1 the setting (its group's title), %2 the value asked, %3 what the
    // camera holds or the driver's error code, %4 what the camera holds.
    {IDS_SETTING_APPLIED, "%1：%2，已采用。", "%1: %2, applied."},
    {IDS_SETTING_CLAMPED, "%1：%2 超出当前工作模式和帧频允许的范围，已改为 %3。",
     "%1: %2 is outside the range the work mode and frame rate allow, and was set to %3."},
    {IDS_SETTING_REFUSED, "%1：%2 被摄像机拒绝（错误代码 %3），摄像机保持 %4。",
     "%1: %2 was refused by the camera (error code %3); the camera keeps %4."},
    {IDS_SETTING_UNKNOWN,
     "%1：不知道 %2 是否被采用：驱动程序报告失败（错误代码 %3），而且无法读回摄像机的设置。",
     "%1: whether %2 was applied is unknown: the driver reported a failure (error code %3), and "
     "the camera could not be read back."},
    {IDS_SETTING_NOT_SENT, "%1：%2 未发送。", "%1: %2 was not sent."},
    {IDS_EXPOSURE_NOT_SENT, "%1：%2 未发送：无法读取曝光时间范围（错误代码 %3）。",
     "%1: %2 was not sent: the exposure time range could not be read (error code %3)."},
    {IDS_CAMERA_SHOWN, "窗口显示的是摄像机现在的设置。", "The window shows the settings the camera holds now."},
    {IDS_READ_BACK_FAILED, "无法读回摄像机的设置（错误代码 %1），窗口显示的是发送后的值。",
     "The camera's settings could not be read back (error code %1); the window shows the values as "
     "sent."},
    // A frame rate that is in no list, by its position.
    {IDS_RATE_INDEX, "序号 %1", "index %1"},
    {IDS_WHERE_FILE, "文件", "the file"},
    {IDS_WHERE_SECTION, "“{section}”", "\"{section}\""},
    // The two work-mode names as the file writes them.
    {IDS_MODE_CHOICES, "%1 或 %2", "%1 or %2"},

    // Why a settings file is refused, by the control's reason code; the
    // English as zelcam-ctl says it. The fields in braces are the file's.
    {IDS_SETTINGS_PROBLEM + 1, "无法读取设置文件：{detail}", "cannot read the settings file: {detail}"},
    {IDS_SETTINGS_PROBLEM + 2, "文件大于 {value} KiB，不可能是设置文件",
     "larger than {value} KiB, which no settings file is"},
    {IDS_SETTINGS_PROBLEM + 3, "不是 JSON：第 {line} 行，第 {column} 列：{json}",
     "not JSON: line {line}, column {column}: {json}"},
    {IDS_SETTINGS_PROBLEM + 4, "不是设置文件：{where}不是 JSON 对象",
     "not a settings file: {where} is not a JSON object"},
    {IDS_SETTINGS_PROBLEM + 5, "不是设置文件：“format”不是“{format}”",
     "not a settings file: \"format\" is not \"{format}\""},
    {IDS_SETTINGS_PROBLEM + 6, "“version”缺失或不是整数", "\"version\" is missing or not a whole number"},
    {IDS_SETTINGS_PROBLEM + 7, "格式版本 {value} 未知；本程序读取的是版本 {version}",
     "format version {value} is unknown; this program reads version {version}"},
    {IDS_SETTINGS_PROBLEM + 8, "{where}缺少“{name}”", "{where} has no \"{name}\""},
    {IDS_SETTINGS_PROBLEM + 9, "{where}含有未知的名称“{name}”", "{where} has an unknown name \"{name}\""},
    {IDS_SETTINGS_PROBLEM + 10, "“{name}”不是字符串", "\"{name}\" is not a string"},
    {IDS_SETTINGS_PROBLEM + 11, "“{name}”不是 32 位以内的整数", "\"{name}\" is not a whole number within 32 bits"},
    {IDS_SETTINGS_PROBLEM + 12, "{name}“{value}”：只允许 {modes}", "{name} \"{value}\": {modes} is allowed"},
    {IDS_SETTINGS_PROBLEM + 13, "{name} {value}：只允许每秒 {rates} 帧之一",
     "{name} {value}: one of {rates} frames per second is allowed"},
    {IDS_SETTINGS_PROBLEM + 14, "{name} {value}：只允许 0 或更多微秒",
     "{name} {value}: 0 or more microseconds is allowed"},
    {IDS_SETTINGS_PROBLEM + 15, "{name} {value}：只允许 {gain_min} 到 {gain_max} 之间的整数",
     "{name} {value}: a whole number from {gain_min} to {gain_max} is allowed"},
    // Why a text is no JSON, by the JSON reader's code; {name} is the
    // file's.
    {IDS_JSON_PROBLEM + 1, "文本不是 UTF-8", "the text is not UTF-8"},
    {IDS_JSON_PROBLEM + 2, "缺少一个值", "a value is missing"},
    {IDS_JSON_PROBLEM + 3, "不是 JSON 值", "not a JSON value"},
    {IDS_JSON_PROBLEM + 4, "嵌套过深", "nested too deeply"},
    {IDS_JSON_PROBLEM + 5, "JSON 值结束后还有文本", "text after the end of the JSON value"},
    {IDS_JSON_PROBLEM + 6, "此处应为带引号的名称", "a quoted name is expected"},
    {IDS_JSON_PROBLEM + 7, "此处应为 ':'", "':' is expected"},
    {IDS_JSON_PROBLEM + 8, "此处应为 ',' 或 '}'", "',' or '}' is expected"},
    {IDS_JSON_PROBLEM + 9, "此处应为 ',' 或 ']'", "',' or ']' is expected"},
    {IDS_JSON_PROBLEM + 10, "“{name}”出现了两次", "\"{name}\" appears twice"},
    {IDS_JSON_PROBLEM + 11, "字符串没有结束", "a string is not closed"},
    {IDS_JSON_PROBLEM + 12, "字符串中有控制字符", "a control character in a string"},
    {IDS_JSON_PROBLEM + 13, "未知的转义 \\{name}", "unknown escape \\{name}"},
    {IDS_JSON_PROBLEM + 14, "\\u 后面要有四位十六进制数字", "\\u needs four hex digits"},
    {IDS_JSON_PROBLEM + 15, "单独的低位代理项", "a lone low surrogate"},
    {IDS_JSON_PROBLEM + 16, "高位代理项后面没有低位代理项", "a high surrogate without its low one"},
    {IDS_JSON_PROBLEM + 17, "数字没有数位", "a number needs digits"},
    // Why the settings were not saved, and why the file was not written,
    // by the control's codes; {detail} is the system's reason.
    {IDS_SAVE_PROBLEM + 1, "没有打开的摄像机", "no camera is open"},
    {IDS_SAVE_PROBLEM + 2, "无法读取摄像机的设置（驱动程序错误代码 {error}）",
     "the camera's settings could not be read (driver error {error})"},
    {IDS_SAVE_PROBLEM + 3, "摄像机的工作模式（{mode}）或帧频序号（{rate}）不是设置文件能保存的值",
     "the camera's work mode ({mode}) or frame-rate index ({rate}) is not one a settings file holds"},
    {IDS_SAVE_PROBLEM + 4, "无法写入设置文件：{file}", "cannot write the settings file: {file}"},
    {IDS_FILE_PROBLEM + 1, "该文件是写保护的", "the file is write-protected"},
    {IDS_FILE_PROBLEM + 2, "不写入共享文件夹中属于其他用户的管道或设备",
     "a pipe or device of another user in a shared folder is not written to"},
    {IDS_FILE_PROBLEM + 3, "无法让新文件属于被替换文件的所有者",
     "a new copy could not be given the owner of the file it would replace"},
    {IDS_FILE_PROBLEM + 4, "{detail}", "{detail}"},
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
