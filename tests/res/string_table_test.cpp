// The texts in both languages, the placeholders in them, and which
// language a user's locale asks for.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "res/accessible_names.h"
#include "res/dialog_template.h"
#include "res/language.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace zelcam::res {
namespace {

// Whether UTF-8 text holds a Chinese character or full-width punctuation:
// what an English text must not, as a text copied over untranslated does.
bool HasChinese(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    uint32_t code = lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more > 0) code &= 0x3F >> more;
    for (++i; more > 0 && i < text.size(); --more, ++i)
      code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    const bool cjk = (code >= 0x3000 && code <= 0x9FFF) || (code >= 0xFF00 && code <= 0xFFEF);
    if (cjk) return true;
  }
  return false;
}

// The placeholders %1 to %9 a text has, in order.
std::string Placeholders(const std::string& text) {
  std::string found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found += text[i + 1];
  return found;
}

TEST(StringTable, EveryTextHasItsEnglishForm) {
  std::set<int> ids;
  int texts = 0;
  for (auto* entry = StringResourcesBegin(); entry != StringResourcesEnd(); ++entry) {
    SCOPED_TRACE("text " + std::to_string(entry->id));
    EXPECT_TRUE(ids.insert(entry->id).second) << "two texts with one id";
    ASSERT_NE(entry->chinese, nullptr);
    ASSERT_NE(entry->english, nullptr);
    EXPECT_STRNE(entry->chinese, "");
    EXPECT_STRNE(entry->english, "");
    EXPECT_FALSE(HasChinese(entry->english)) << entry->english;
    // The same values go into both.
    EXPECT_EQ(Placeholders(entry->english), Placeholders(entry->chinese));
    ++texts;
  }
  EXPECT_GE(texts, 37);
}

// Every text the dialogs and the accessible names draw on is in the table,
// in both languages.
TEST(StringTable, HoldsEveryTextTheDialogsAndNamesUse) {
  for (int dialogId : {IDD_CONTROL_WINDOW, IDD_ABOUTBOX}) {
    const DialogTemplate* dialog = FindDialogTemplate(dialogId);
    ASSERT_NE(dialog, nullptr);
    for (Language language : kLanguages) {
      EXPECT_STRNE(DialogCaption(*dialog, language), "") << dialogId;
      for (std::size_t i = 0; i < dialog->controlCount; ++i) {
        const ControlTemplate& control = dialog->controls[i];
        if (control.textId != 0) {
          EXPECT_STRNE(ControlText(control, language), "") << control.textId;
        }
      }
    }
    for (std::size_t i = 0; i < dialog->controlCount; ++i) {
      const AccessibleControl* entry = FindAccessibleControl(dialogId, dialog->controls[i].id);
      if (entry == nullptr) continue;
      for (int id : {entry->nameStringId, entry->tipStringId}) {
        if (id == 0) continue;
        for (Language language : kLanguages) EXPECT_STRNE(LoadResourceString(id, language), "") << id;
      }
    }
  }
}

TEST(StringTable, TheCurrentLanguageChoosesTheText) {
  const Language before = CurrentLanguage();
  EXPECT_EQ(before, Language::Chinese) << "Chinese until a front end says otherwise";
  SetCurrentLanguage(Language::English);
  EXPECT_STREQ(LoadResourceString(IDS_OK), "OK");
  SetCurrentLanguage(Language::Chinese);
  EXPECT_STREQ(LoadResourceString(IDS_OK), "确定");
  SetCurrentLanguage(before);
  EXPECT_STREQ(LoadResourceString(99999), "");
  EXPECT_STREQ(LoadResourceString(99999, Language::English), "");
}

TEST(FillIn, PutsEachValueInItsPlaceOnce) {
  const struct {
    const char* text;
    std::vector<std::string> values;
    std::string want;
  } cases[] = {
      {"%1。\n错误代码 %2（0x%3）。", {"设置增益失败", "-5", "FFFFFFFB"}, "设置增益失败。\n错误代码 -5（0xFFFFFFFB）。"},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"%1 and %1", {"x"}, "x and x"},
      // A value is not searched for placeholders.
      {"%1 %2", {"%2", "b"}, "%2 b"},
      // No value: the placeholder stays, so that it shows.
      {"%1 %2", {"a"}, "a %2"},
      {"100% sure, %", {}, "100% sure, %"},
      {"%0 %a %%1", {"v"}, "%0 %a %v"},
      {"", {"v"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> views(c.values.begin(), c.values.end());
    std::string got;
    switch (views.size()) {
      case 0: got = FillIn(c.text, {}); break;
      case 1: got = FillIn(c.text, {views[0]}); break;
      case 2: got = FillIn(c.text, {views[0], views[1]}); break;
      default: got = FillIn(c.text, {views[0], views[1], views[2]}); break;
    }
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(Language, FollowsTheFirstEnglishOrChineseUiLanguage) {
  const struct {
    std::vector<std::string> uiLanguages;
    Language want;
  } cases[] = {
      {{"en-US", "en-Latn-US", "en"}, Language::English},
      {{"en-GB", "en-Latn-GB"}, Language::English},
      {{"en_US.UTF-8"}, Language::English},
      {{"EN"}, Language::English},
      {{"en@quot"}, Language::English},
      {{"zh-CN", "zh-Hans-CN", "zh"}, Language::Chinese},
      {{"zh-TW", "zh-Hant-TW"}, Language::Chinese},
      {{"zh_CN.UTF-8"}, Language::Chinese},
      // A locale that names no language.
      {{"C"}, Language::Chinese},
      {{"C.UTF-8"}, Language::Chinese},
      {{"POSIX"}, Language::Chinese},
      {{}, Language::Chinese},
      {{""}, Language::Chinese},
      // Neither: the next the user wants, or Chinese.
      {{"de-DE", "de-Latn-DE", "de"}, Language::Chinese},
      {{"de", "en", "en-US"}, Language::English},
      {{"fr", "zh-CN", "en"}, Language::Chinese},
      {{"zh-CN", "en"}, Language::Chinese},
      {{"eng"}, Language::Chinese},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& name : c.uiLanguages) shown += name + " ";
    EXPECT_EQ(LanguageForUiLanguages(c.uiLanguages), c.want) << shown;
  }
}

// Windows takes the resources of the lowest language id when none matches
// the user's language: Chinese's must be lower, and each must be its
// language's neutral form, which every sublanguage's user falls back to.
TEST(Language, WindowsResourceIdsLetChineseBeTheFallback) {
  const WindowsLanguageId chinese = WindowsResourceLanguage(Language::Chinese);
  const WindowsLanguageId english = WindowsResourceLanguage(Language::English);
  EXPECT_EQ(chinese.primary, 0x04);  // LANG_CHINESE
  EXPECT_EQ(english.primary, 0x09);  // LANG_ENGLISH
  EXPECT_EQ(chinese.sub, 0);
  EXPECT_EQ(english.sub, 0);
  EXPECT_LT(chinese.sub << 10 | chinese.primary, english.sub << 10 | english.primary);
}

struct Box {
  int left, top, right, bottom;
  bool Overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  bool Holds(const Box& other) const {
    return left <= other.left && other.right <= right && top <= other.top && other.bottom <= bottom;
  }
};

Box Placed(const DialogTemplate& dialog, const ControlTemplate& control, Language language) {
  return {control.x, control.y, control.x + ControlWidth(dialog, control, language),
          control.y + control.height};
}

// What the English dialog widens stays inside its group box and the dialog,
// and reaches no control the Chinese one does not reach; it never narrows.
TEST(EnglishDialog, WidensOnlyIntoFreeRoom) {
  for (int dialogId : {IDD_CONTROL_WINDOW, IDD_ABOUTBOX}) {
    const DialogTemplate& dialog = *FindDialogTemplate(dialogId);
    const Box whole{0, 0, dialog.width, dialog.height};
    for (std::size_t i = 0; i < dialog.controlCount; ++i) {
      const ControlTemplate& control = dialog.controls[i];
      SCOPED_TRACE("control " + std::to_string(control.id));
      EXPECT_EQ(ControlWidth(dialog, control, Language::Chinese), control.width);
      const int english = ControlWidth(dialog, control, Language::English);
      EXPECT_GE(english, control.width);
      if (english == control.width) continue;
      const Box wide = Placed(dialog, control, Language::English);
      EXPECT_TRUE(whole.Holds(wide));
      for (std::size_t j = 0; j < dialog.controlCount; ++j) {
        if (j == i) continue;
        const ControlTemplate& other = dialog.controls[j];
        const Box otherBox = Placed(dialog, other, Language::English);
        const bool holdsChinese = other.kind == ControlKind::GroupBox &&
                                  otherBox.Holds(Placed(dialog, control, Language::Chinese));
        if (holdsChinese) {
          EXPECT_TRUE(otherBox.Holds(wide)) << "leaves its group box " << ControlText(other);
        } else if (!Placed(dialog, control, Language::Chinese).Overlaps(otherBox)) {
          EXPECT_FALSE(wide.Overlaps(otherBox)) << "reaches control " << other.id;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelcam::res
