#include "res/string_table.h"

#include <iterator>

#include "res/resource_ids.h"

namespace zelcam::res {
namespace {

// The Windows build writes these into its resource script.
constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, "关于 Zel Camera Example(&A)..."},
    {IDS_ENTER_WHOLE_NUMBER, "请输入一个整数。"},
    {IDS_GAIN_TIP, "增益：0 到 1023 之间的整数。按“修改”发送到摄像机。"},
    {IDS_EXPOSURE_TIP, "曝光时间（微秒）：摄像机把它保持在当前工作模式和帧频允许的范围内，并取整到整行。按“修改”发送到摄像机。"},
    {IDS_APPLY_EXPOSURE_NAME, "修改曝光时间"},
    {IDS_APPLY_GAIN_NAME, "修改增益"},
    {IDS_CONNECTED_NAME, "已连接"},
    {IDS_NOT_CONNECTED_NAME, "未连接"},
};

}  // namespace

const StringResource* StringResourcesBegin() { return std::begin(kStrings); }
const StringResource* StringResourcesEnd() { return std::end(kStrings); }

const char* LoadResourceString(int id) {
  for (const StringResource& entry : kStrings)
    if (entry.id == id) return entry.text;
  return "";
}

}  // namespace zelcam::res
