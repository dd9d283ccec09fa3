// The panel's two dialog templates.
#include <iterator>

#include "res/dialog_template.h"
#include "res/resource_ids.h"

namespace zelcam::res {
namespace {

constexpr const char* kPortItems[] = {"COM1", "COM2", "COM3", "COM4"};
constexpr const char* kFrameRateItems[] = {"20", "25", "30", "40", "50", "60", "65", "70"};

using K = ControlKind;

const ControlTemplate kControlWindowControls[] = {
    {kNoId, K::GroupBox, "设置参数", 7, 43, 222, 133, 0},
    {kNoId, K::GroupBox, "选择连接端口", 11, 6, 89, 35, 0},
    {IDC_PORT, K::DropDownList, "", 16, 22, 77, 61, kVScroll | kTabStop, kPortItems,
     std::size(kPortItems)},
    {kNoId, K::GroupBox, "摄像机状态", 104, 6, 125, 35, 0},
    {kNoId, K::GroupBox, "曝光时间（微秒）", 12, 93, 141, 36, 0},
    {IDC_EXPOSURE, K::Edit, "", 17, 105, 61, 14, kBorder | kAutoHScroll | kTabStop},
    {IDC_APPLY_EXPOSURE, K::PushButton, "修改", 97, 106, 42, 14, kTabStop},
    {kNoId, K::GroupBox, "帧频", 159, 52, 60, 31, 0},
    {IDC_FRAME_RATE, K::DropDownCombo, "", 165, 64, 47, 49, kSorted | kVScroll | kTabStop,
     kFrameRateItems, std::size(kFrameRateItems)},
    {kNoId, K::GroupBox, "工作模式", 12, 52, 142, 31, 0},
    {IDC_MODE_CONTINUOUS, K::AutoRadioButton, "连续", 27, 65, 32, 10, kGroup},
    {IDC_MODE_EDGE_TRIGGER, K::AutoRadioButton, "沿触发", 80, 65, 40, 10, 0},
    {kNoId, K::GroupBox, "增益", 12, 129, 141, 41, 0},
    {IDC_GAIN, K::Edit, "", 19, 146, 59, 14, kBorder | kAutoHScroll | kTabStop},
    {IDC_APPLY_GAIN, K::PushButton, "修改", 97, 147, 44, 14, kTabStop},
    {IDC_STATUS_ICON, K::Icon, "", 191, 15, 20, 20, 0, nullptr, 0, IDI_NOT_CONNECTED},
    {IDC_CLOSE_CAMERA, K::PushButton, "关闭摄像机", 162, 154, 54, 14, kTabStop},
    {IDC_STORE, K::PushButton, "存储到记忆体", 162, 128, 54, 16, kTabStop},
    {IDC_FACTORY, K::PushButton, "恢复出厂设置", 162, 103, 54, 16, kTabStop},
    {IDC_STATUS_TEXT, K::Text, "", 110, 22, 75, 12, kLeftAligned | kGroup},
};

const ControlTemplate kAboutControls[] = {
    {kNoId, K::Icon, "", 11, 17, 20, 20, 0, nullptr, 0, IDR_MAINFRAME},
    {kNoId, K::Text, "Zel Camera Example 1.0 版", 40, 10, 119, 8, kLeftAligned | kNoPrefix},
    {kNoId, K::Text, "版权所有 (C) 2026", 40, 25, 119, 8,
     kLeftAligned},
    {kIdOk, K::DefaultPushButton, "确定", 178, 7, 50, 14, kTabStop | kGroup},
};

const DialogTemplate kTemplates[] = {
    {IDD_CONTROL_WINDOW, "Zel Camera Example", 237, 183, "宋体", 9, 1,
     kExtendedDialog | kPopup | kVisible | kCaption | kSystemMenu | kModalFrame | kAppWindow,
     kControlWindowControls, std::size(kControlWindowControls)},
    {IDD_ABOUTBOX, "关于 Zel Camera Example", 235, 55, "宋体", 9, 1,
     kPopup | kCaption | kSystemMenu | kModalFrame, kAboutControls, std::size(kAboutControls)},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& dialog : kTemplates)
    if (dialog.id == id) return &dialog;
  return nullptr;
}

}  // namespace zelcam::res
