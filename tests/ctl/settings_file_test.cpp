// A settings file as save writes it reads back as load applies it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctl/settings_file.h"

namespace zelcam::ctl {
namespace {

// The type name is the driver's: any text, written so that it reads back.
TEST(SettingsFile, WhatIsWrittenReadsBackWhateverTheTypeName) {
  const std::string names[] = {"ZC-L2048", "ZC\"Q\"", "A\\B", "A\nB\x1f", "\xe7\x9b\xb8\xe6\x9c\xba",
                               ""};
  for (const std::string& name : names) {
    const std::string text = WriteSettingsFile({name, 8264, 259}, {1, 3, 20000, 1023});
    SettingsFile file;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile(text, file, error)) << error << "\n" << text;
    EXPECT_EQ(file.camera.type, name);
    EXPECT_EQ(file.camera.typeCode, 8264);
    EXPECT_EQ(file.camera.versionCode, 259);
    std::vector<std::string> changes;
    for (const SettingChange& change : file.changes) changes.push_back(change.text);
    EXPECT_EQ(changes,
              (std::vector<std::string>{"mode=edge", "rate=40", "exposure=20000", "gain=1023"}));
  }
}

}  // namespace
}  // namespace zelcam::ctl
