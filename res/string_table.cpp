#include "res/string_table.h"

#include "res/resource_ids.h"

namespace zelcam::res {
namespace {

struct StringResource {
  int id;
  const char* text;
};

// Kept in step with the STRINGTABLE of zelcam.rc.
constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, "关于 Zel Camera Example(&A)..."},
    {IDS_ENTER_WHOLE_NUMBER, "请输入一个整数。"},
};

}  // namespace

const char* LoadResourceString(int id) {
  for (const StringResource& entry : kStrings)
    if (entry.id == id) return entry.text;
  return "";
}

}  // namespace zelcam::res
