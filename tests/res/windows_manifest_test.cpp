// The application manifests of the shipped programs as Windows itself reads
// them: the activation context each program's own manifest resource makes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "support/build_tree.h"

namespace {

const wchar_t kSettings2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t kSettings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
const wchar_t kSettings2019[] = L"http://schemas.microsoft.com/SMI/2019/WindowsSettings";

// The activation context of a program's manifest (resource 1), as the
// loader makes it when the program starts.
class ProgramContext {
 public:
  explicit ProgramContext(const wchar_t* program) {
    ACTCTXW context = {};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = program;
    context.lpResourceName = MAKEINTRESOURCEW(1);
    handle_ = CreateActCtxW(&context);
  }
  ~ProgramContext() {
    if (handle_ != INVALID_HANDLE_VALUE) ReleaseActCtx(handle_);
  }
  ProgramContext(const ProgramContext&) = delete;
  ProgramContext& operator=(const ProgramContext&) = delete;

  bool made() const { return handle_ != INVALID_HANDLE_VALUE; }

  // A windowsSettings value; none when the manifest does not set it.
  std::optional<std::wstring> Setting(const wchar_t* space, const wchar_t* name) const {
    wchar_t value[256] = L"";
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, handle_, space, name, value, 256, &written)) return std::nullopt;
    return std::wstring(value);
  }

  std::optional<ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION> RunLevel() const {
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
    if (!QueryActCtxW(0, handle_, nullptr, RunlevelInformationInActivationContext, &level, sizeof level,
                      nullptr))
      return std::nullopt;
    return level;
  }

  // The systems the manifest says the program was made for. An element is a
  // GUID and a type, and since Windows 10 also the highest version tested
  // (eight bytes, which align the list to eight): the size tells which.
  std::vector<GUID> SupportedSystems() const {
    std::vector<BYTE> buffer(4096);
    SIZE_T size = 0;
    std::vector<GUID> systems;
    if (!QueryActCtxW(0, handle_, nullptr, CompatibilityInformationInActivationContext, buffer.data(),
                      buffer.size(), &size))
      return systems;
    DWORD count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    if (count == 0) return systems;
    const size_t shortElement = sizeof(GUID) + sizeof(DWORD);
    const bool withVersion = size != sizeof(DWORD) + count * shortElement;
    const size_t start = withVersion ? 8 : sizeof(DWORD);
    const size_t stride = withVersion ? 32 : shortElement;
    for (DWORD i = 0; i < count && start + (i + 1) * stride <= size; ++i) {
      GUID id;
      DWORD type = 0;
      std::memcpy(&id, buffer.data() + start + i * stride, sizeof id);
      std::memcpy(&type, buffer.data() + start + i * stride + sizeof id, sizeof type);
      if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) systems.push_back(id);
    }
    return systems;
  }

  // The assemblies it depends on, by name and major version (the program's
  // own is the first and is left out).
  std::vector<std::pair<std::wstring, DWORD>> Dependencies() const {
    std::vector<std::pair<std::wstring, DWORD>> found;
    // The fixed part, then the paths it names.
    std::vector<BYTE> details(4096);
    if (!QueryActCtxW(0, handle_, nullptr, ActivationContextDetailedInformation, details.data(),
                      details.size(), nullptr))
      return found;
    const auto* detail = reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(details.data());
    for (DWORD index = 2; index <= detail->ulAssemblyCount; ++index) {
      std::vector<BYTE> buffer(4096);
      SIZE_T needed = 0;
      if (!QueryActCtxW(0, handle_, &index, AssemblyDetailedInformationInActivationContext, buffer.data(),
                        buffer.size(), &needed))
        continue;
      const auto* assembly =
          reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
      std::wstring identity = assembly->lpAssemblyEncodedAssemblyIdentity != nullptr
                                  ? assembly->lpAssemblyEncodedAssemblyIdentity
                                  : L"";
      // name,attribute="value",...: the version's first number.
      const size_t version = identity.find(L"version=\"");
      found.emplace_back(identity.substr(0, identity.find(L',')),
                         version == std::wstring::npos ? 0 : std::wcstoul(identity.c_str() + version + 9, nullptr, 10));
    }
    return found;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

struct Program {
  const char* name;
  const char* path;
  bool drawsWindows;
};

// The panel only where this tree builds the window.
std::vector<Program> Programs() {
  std::vector<Program> programs;
  if (*zelcam::testing::build_tree::kPanelExecutable != '\0')
    programs.push_back({"Panel", zelcam::testing::build_tree::kPanelExecutable, true});
  programs.push_back({"Ctl", zelcam::testing::build_tree::kCtlExecutable, false});
  return programs;
}

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Program& p) { return out << p.name; }

class Manifest : public ::testing::TestWithParam<Program> {};

TEST_P(Manifest, IsAwareOfEachMonitorsDpi) {
  const ProgramContext context(zelcam::testing::build_tree::Wide(GetParam().path).c_str());
  ASSERT_TRUE(context.made()) << "no manifest in the program: " << GetLastError();
  // Windows 10 1607 and on: per monitor, version 2 first.
  EXPECT_EQ(context.Setting(kSettings2016, L"dpiAwareness"), std::wstring(L"PerMonitorV2, PerMonitor"));
  // Older systems: per monitor from 8.1, the system's DPI before.
  EXPECT_EQ(context.Setting(kSettings2005, L"dpiAware"), std::wstring(L"true/pm"));
}

TEST_P(Manifest, LeavesTheCodePageToTheSystem) {
  const ProgramContext context(zelcam::testing::build_tree::Wide(GetParam().path).c_str());
  ASSERT_TRUE(context.made());
  // The driver's texts come in the system's ANSI code page.
  EXPECT_EQ(context.Setting(kSettings2019, L"activeCodePage"), std::nullopt);
}

TEST_P(Manifest, RunsAsItsCallerAndKnowsWindows7To11) {
  const ProgramContext context(zelcam::testing::build_tree::Wide(GetParam().path).c_str());
  ASSERT_TRUE(context.made());
  const auto level = context.RunLevel();
  ASSERT_TRUE(level.has_value());
  EXPECT_EQ(level->RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(level->UiAccess, 0u);
  const GUID windows7 = {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}};
  const GUID windows8 = {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}};
  const GUID windows81 = {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}};
  const GUID windows10 = {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
  const std::vector<GUID> systems = context.SupportedSystems();
  ASSERT_EQ(systems.size(), 4u);
  const GUID expected[] = {windows7, windows8, windows81, windows10};
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(IsEqualGUID(systems[i], expected[i])) << "system " << i;
}

TEST_P(Manifest, ThePanelDrawsWithTheCommonControls6) {
  const ProgramContext context(zelcam::testing::build_tree::Wide(GetParam().path).c_str());
  ASSERT_TRUE(context.made());
  const auto dependencies = context.Dependencies();
  if (GetParam().drawsWindows) {
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies[0].first, L"Microsoft.Windows.Common-Controls");
    EXPECT_EQ(dependencies[0].second, 6u);
  } else {
    EXPECT_TRUE(dependencies.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Manifest,
                         ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
