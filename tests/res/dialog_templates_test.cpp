// The two dialog templates, control by control, against the window's
// design: ids, kinds, texts, positions, the styles a front end acts on, list
// items and order (which is also the tab order).
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "driver/zelcamera_params.h"
#include "res/dialog_template.h"
#include "res/resource_ids.h"

namespace zelcam::res {
namespace {

using K = ControlKind;

// Compares the templates that FindDialogTemplate returns with literal tables, field by field.
// kControlWindow and kAboutBox hold one row per control in template order, and an ExpectedDialog
// points at one of them and adds the dialog's own caption, size and styles. A single parameterized
// test runs once for each dialog. Ids and icons in the rows are plain numbers, so renumbering a
// resource constant fails here. Two more tests tie the frame-rate list to the driver interface and
// look up an id that has no template.
struct ExpectedControl {
  int id;
  ControlKind kind;
  std::string text;
  int x, y, width, height;
  uint32_t styles;
  std::vector<std::string> items;
  int iconId;
};

// The styles a front end reads; other bits may come and go.
constexpr uint32_t kCheckedStyles =
    kTabStop | kGroup | kVScroll | kBorder | kAutoHScroll | kSorted | kLeftAligned | kNoPrefix;

// Row i is compared with control i, so a control inserted in the template needs its row at the
// same position. List only styles that are in kCheckedStyles: the template's bits are masked with
// it, so a row naming another style could never match. The frame rates are kSorted, and as
// two-digit texts they sort in the order written; "100" would sort ahead of "20".
const std::vector<ExpectedControl> kControlWindow = {
    {kNoId, K::GroupBox, "设置参数", 7, 43, 222, 133, 0, {}, 0},
    {kNoId, K::GroupBox, "选择连接端口", 11, 6, 89, 35, 0, {}, 0},
    {1000, K::DropDownList, "", 16, 22, 77, 61, kVScroll | kTabStop,
     {"COM1", "COM2", "COM3", "COM4"}, 0},
    {kNoId, K::GroupBox, "摄像机状态", 104, 6, 125, 35, 0, {}, 0},
    {kNoId, K::GroupBox, "曝光时间（微秒）", 12, 93, 141, 36, 0, {}, 0},
    {1001, K::Edit, "", 17, 105, 61, 14, kBorder | kAutoHScroll | kTabStop, {}, 0},
    {1002, K::PushButton, "修改", 97, 106, 42, 14, kTabStop, {}, 0},
    {kNoId, K::GroupBox, "帧频", 159, 52, 60, 31, 0, {}, 0},
    {1003, K::DropDownCombo, "", 165, 64, 47, 49, kSorted | kVScroll | kTabStop,
     {"20", "25", "30", "40", "50", "60", "65", "70"}, 0},
    {kNoId, K::GroupBox, "工作模式", 12, 52, 142, 31, 0, {}, 0},
    {1004, K::AutoRadioButton, "连续", 27, 65, 32, 10, kGroup, {}, 0},
    {1005, K::AutoRadioButton, "沿触发", 80, 65, 40, 10, 0, {}, 0},
    {kNoId, K::GroupBox, "增益", 12, 129, 141, 41, 0, {}, 0},
    {1006, K::Edit, "", 19, 146, 59, 14, kBorder | kAutoHScroll | kTabStop, {}, 0},
    {1007, K::PushButton, "修改", 97, 147, 44, 14, kTabStop, {}, 0},
    {1010, K::Icon, "", 191, 15, 20, 20, 0, {}, 130},
    {1011, K::PushButton, "关闭摄像机", 162, 154, 54, 14, kTabStop, {}, 0},
    {1012, K::PushButton, "存储到记忆体", 162, 128, 54, 16, kTabStop, {}, 0},
    {1013, K::PushButton, "恢复出厂设置", 162, 103, 54, 16, kTabStop, {}, 0},
    {1014, K::Text, "", 110, 22, 75, 12, kLeftAligned | kGroup, {}, 0},
};

// Only the button has an id; the icon and the two texts are told apart by position alone.
const std::vector<ExpectedControl> kAboutBox = {
    {kNoId, K::Icon, "", 11, 17, 20, 20, 0, {}, 128},
    {kNoId, K::Text, "Zel Camera Example 1.0 版", 40, 10, 119, 8, kLeftAligned | kNoPrefix, {}, 0},
    {kNoId, K::Text, "版权所有 (C) 2026", 40, 25, 119, 8, kLeftAligned, {}, 0},
    {1, K::DefaultPushButton, "确定", 178, 7, 50, 14, kTabStop | kGroup, {}, 0},
};

// controls points at one of the tables above, so a copied parameter still refers to the same rows
// and the table must outlive the tests. name also becomes part of the test's name, which
// GoogleTest limits to letters, digits and underscores.
struct ExpectedDialog {
  const char* name;
  int id;
  std::string caption;
  int width, height;
  uint32_t styles;
  const std::vector<ExpectedControl>* controls;
};

// GoogleTest prints a parameter through this operator; without it, it would dump the struct's raw
// bytes.
std::ostream& operator<<(std::ostream& out, const ExpectedDialog& d) { return out << d.name; }

class DialogTemplates : public ::testing::TestWithParam<ExpectedDialog> {};

TEST_P(DialogTemplates, MatchTheDesignControlByControl) {
  const ExpectedDialog& expected = GetParam();
  const DialogTemplate* found = FindDialogTemplate(expected.id);
  ASSERT_NE(found, nullptr);
  const DialogTemplate& dialog = *found;
  // The language is passed explicitly, so the result does not hang on the current language.
  EXPECT_EQ(DialogCaption(dialog, Language::Chinese), expected.caption);
  EXPECT_EQ(dialog.width, expected.width);
  EXPECT_EQ(dialog.height, expected.height);
  EXPECT_STREQ(dialog.fontFace, "宋体");
  EXPECT_EQ(dialog.fontPoints, 9);
  // The dialog's styles are compared whole, unlike the controls' styles, so an extra bit fails.
  EXPECT_EQ(dialog.styles, expected.styles);
  // This has to stop the test: the loop runs to the template's count and indexes the expected rows
  // with it, so a longer template would read past their end.
  ASSERT_EQ(dialog.controlCount, expected.controls->size());
  for (std::size_t i = 0; i < dialog.controlCount; ++i) {
    const ControlTemplate& control = dialog.controls[i];
    const ExpectedControl& want = (*expected.controls)[i];
    // The position is part of the trace because id and text are not enough: group boxes share
    // kNoId, and two buttons read "修改".
    SCOPED_TRACE("control " + std::to_string(i) + " \"" + want.text + "\" id " +
                 std::to_string(want.id));
    EXPECT_EQ(control.id, want.id);
    EXPECT_EQ(control.kind, want.kind);
    EXPECT_EQ(std::string(ControlText(control, Language::Chinese)), want.text);
    EXPECT_EQ(control.x, want.x);
    EXPECT_EQ(control.y, want.y);
    EXPECT_EQ(control.width, want.width);
    EXPECT_EQ(control.height, want.height);
    EXPECT_EQ(control.styles & kCheckedStyles, want.styles);
    // Builds a vector from the pointer and count so that number, order and text of the items are
    // compared at once. A control without items gives an empty vector, which matches {}.
    EXPECT_EQ(std::vector<std::string>(control.items, control.items + control.itemCount),
              want.items);
    EXPECT_EQ(control.iconId, want.iconId);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Resources, DialogTemplates,
    ::testing::Values(
        ExpectedDialog{"ControlWindow102", IDD_CONTROL_WINDOW, "Zel Camera Example", 237, 183,
                       kExtendedDialog | kPopup | kVisible | kCaption | kSystemMenu |
                           kModalFrame | kAppWindow,
                       &kControlWindow},
        ExpectedDialog{"AboutBox100", IDD_ABOUTBOX, "关于 Zel Camera Example", 235, 55,
                       kPopup | kCaption | kSystemMenu | kModalFrame, &kAboutBox}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame-rate list shows the rates whose positions the record carries.
TEST(DialogTemplates, FrameRateItemsAreTheDriverInterfacesRates) {
  // The macro expands to the array's initializer, and the next line stops the build if its length
  // and the declared count disagree.
  const int32_t rates[] = ZELCAM_FRAME_RATES;
  static_assert(std::size(rates) == ZELCAM_FRAME_RATE_COUNT);
  const DialogTemplate* dialog = FindDialogTemplate(IDD_CONTROL_WINDOW);
  ASSERT_NE(dialog, nullptr);
  // Stays null if no control has the id, which the check after the loop catches before it is
  // dereferenced.
  const ControlTemplate* list = nullptr;
  for (std::size_t i = 0; i < dialog->controlCount; ++i)
    if (dialog->controls[i].id == IDC_FRAME_RATE) list = &dialog->controls[i];
  ASSERT_NE(list, nullptr);
  // Guards the indexing below, which would run past the items if the list were shorter than the
  // rates.
  ASSERT_EQ(list->itemCount, std::size(rates));
  // Compared by position, not as a set: item 3 is "40" in the table above, so rates[3] must be 40.
  // Swapping two rates on one side only would make a position mean a different rate.
  for (std::size_t i = 0; i < std::size(rates); ++i)
    EXPECT_EQ(list->items[i], std::to_string(rates[i])) << "position " << i;
}

// An id without a template must give null, not a neighbouring dialog; the tests above rely on that
// null to stop early.
TEST(DialogTemplates, AnUnknownIdIsNoTemplate) { EXPECT_EQ(FindDialogTemplate(101), nullptr); }

}  // namespace
}  // namespace zelcam::res
