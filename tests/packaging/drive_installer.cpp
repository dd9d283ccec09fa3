// Drives a Windows installer or uninstaller made with NSIS (the Modern UI)
// as a user would, for the package checks under Wine:
//   drive-installer.exe [OPTION...] PROGRAM [ARGUMENT...]
// starts PROGRAM with the arguments as they stand (unquoted, as NSIS wants
// "_?=folder"), prints each page it shows and presses its default button
// (Next, Install, Finish), and exits with the program's exit code (125: it
// did not start or end). What it prints, as UTF-8:
//   page: HEADER                the page's title, then its texts:
//     text: TEXT                a label or button; a rich edit's whole text
//                               with its lines joined by " / "
//     check: [x] TEXT           a check box (x: checked)
//     item: NAME = DESCRIPTION  a component of the tree, with the
//                               description the page shows for it
//   box: TEXT                   a message box, answered
// Options:
//   --stop-at=TEXT   on the first page with TEXT in its texts, Cancel (and
//                    yes to "really quit?"): the program ends unfinished
//   --answer=BUTTON  how message boxes are answered: retry, cancel, yes, no,
//                    ok (default: each box's default button)
//   --run            leave a finish page's "run" box as it is (else cleared)
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
  narrow.resize(narrow.size() - 1);
  return narrow;
}

std::wstring Wide(const char* text) {
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
  wide.resize(wide.size() - 1);
  return wide;
}

// WM_GETTEXT is carried across processes by the system.
std::wstring TextOf(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(wcslen(text.c_str()));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring OneLine(std::wstring text) {
  std::wstring line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') continue;
    if (text[i] == L'\n') {
      if (!line.empty() && line.compare(line.size() - 3, 3, L" / ") != 0) line += L" / ";
      continue;
    }
    line += text[i];
  }
  return line;
}

struct Windows {
  DWORD process;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context) {
  auto* windows = reinterpret_cast<Windows*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == windows->process && IsWindowVisible(window) && ClassOf(window) == L"#32770")
    windows->found.push_back(window);
  return TRUE;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// The page inside the installer's window: a dialog of its own.
HWND InnerPage(HWND main) {
  for (HWND child : Children(main))
    if (ClassOf(child) == L"#32770" && IsWindowVisible(child)) return child;
  return nullptr;
}

// A tree view of another process: its items' texts are read through memory
// of that process.
class RemoteTree {
 public:
  RemoteTree(HWND tree, HANDLE process) : tree_(tree), process_(process) {
    memory_ = VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteTree() {
    if (memory_ != nullptr) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
  }
  RemoteTree(const RemoteTree&) = delete;
  RemoteTree& operator=(const RemoteTree&) = delete;

  std::vector<HTREEITEM> Items() const {
    std::vector<HTREEITEM> items;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (; item != nullptr; item = reinterpret_cast<HTREEITEM>(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                            reinterpret_cast<LPARAM>(item))))
      items.push_back(item);
    return items;
  }
  std::wstring Text(HTREEITEM item) const {
    if (memory_ == nullptr) return L"";
    auto* remoteText = static_cast<BYTE*>(memory_) + sizeof(TVITEMW);
    TVITEMW request = {};
    request.mask = TVIF_TEXT;
    request.hItem = item;
    request.pszText = reinterpret_cast<LPWSTR>(remoteText);
    request.cchTextMax = kTextLength;
    SIZE_T moved = 0;
    WriteProcessMemory(process_, memory_, &request, sizeof request, &moved);
    SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory_));
    wchar_t text[kTextLength + 1] = L"";
    ReadProcessMemory(process_, remoteText, text, kTextLength * sizeof(wchar_t), &moved);
    text[kTextLength] = 0;
    return text;
  }

 private:
  static constexpr int kTextLength = 512;
  static constexpr SIZE_T kSize = sizeof(TVITEMW) + (kTextLength + 1) * sizeof(wchar_t);
  HWND tree_;
  HANDLE process_;
  void* memory_ = nullptr;
};

void Pause(DWORD milliseconds) { Sleep(milliseconds); }

constexpr int kDescriptionId = 1043;  // the components page's description
constexpr int kRunCheckBoxId = 1203;  // the finish page's "run" box

// What the main window shows: its inner page, and each visible control of
// it with its text and, for a button, whether it is checked. A page fills
// in its controls one by one after it appears (the finish page its "run"
// box), so it is read once this has stayed the same for a while.
std::wstring PageState(HWND main) {
  HWND page = InnerPage(main);
  std::wstring state = std::to_wstring(reinterpret_cast<UINT_PTR>(page));
  if (page == nullptr) return state;
  for (HWND control : Children(page)) {
    if (!IsWindowVisible(control)) continue;
    state += L"\n" + TextOf(control);
    if (ClassOf(control) == L"Button") state += std::to_wstring(SendMessageW(control, BM_GETCHECK, 0, 0));
  }
  return state;
}

// Prints the page; returns its texts, to look for --stop-at in.
std::wstring PrintPage(HWND main, HWND page, HANDLE process, bool keepRun) {
  std::wstring all;
  const std::wstring header = TextOf(GetDlgItem(main, 1037));
  std::printf("page: %s\n", Utf8(header).c_str());
  for (HWND control : Children(page)) {
    if (!IsWindowVisible(control)) continue;
    const std::wstring kind = ClassOf(control);
    if (kind == L"SysTreeView32") {
      RemoteTree tree(control, process);
      // Chosen one by one, each shows its description; the last first, so
      // that the first is a change of choice too.
      const std::vector<HTREEITEM> items = tree.Items();
      if (!items.empty()) SendMessageW(control, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items.back()));
      Pause(300);
      for (HTREEITEM item : items) {
        SendMessageW(control, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        Pause(300);
        const std::wstring name = tree.Text(item);
        const std::wstring description = TextOf(GetDlgItem(page, kDescriptionId));
        std::printf("  item: %s = %s\n", Utf8(name).c_str(), Utf8(OneLine(description)).c_str());
        all += name + L"\n" + description + L"\n";
      }
      continue;
    }
    if (GetDlgCtrlID(control) == kDescriptionId) continue;
    const std::wstring text = OneLine(TextOf(control));
    if (text.empty()) continue;
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const LONG type = style & BS_TYPEMASK;
    if (kind == L"Button" && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)) {
      if (GetDlgCtrlID(control) == kRunCheckBoxId && !keepRun &&
          SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        std::printf("  check: [x] %s\n", Utf8(text).c_str());
        SendMessageW(control, BM_CLICK, 0, 0);  // not now: the checks run it themselves
      } else {
        std::printf("  check: [%s] %s\n", SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "x" : " ",
                    Utf8(text).c_str());
      }
    } else {
      std::printf("  text: %s\n", Utf8(text).c_str());
    }
    all += text + L"\n";
  }
  std::fflush(stdout);
  return all;
}

// The box's text, and the button it is answered with.
void AnswerBox(HWND box, int answer) {
  std::wstring text;
  for (HWND child : Children(box))
    if (ClassOf(child) == L"Static" && !TextOf(child).empty()) text += TextOf(child);
  std::printf("box: %s\n", Utf8(OneLine(text)).c_str());
  std::fflush(stdout);
  HWND button = answer != 0 ? GetDlgItem(box, answer) : nullptr;
  if (button == nullptr) {
    const LRESULT found = SendMessageW(box, DM_GETDEFID, 0, 0);
    button = HIWORD(found) == DC_HASDEFID ? GetDlgItem(box, LOWORD(found)) : nullptr;
  }
  if (button != nullptr) PostMessageW(button, BM_CLICK, 0, 0);
}

int ButtonId(const char* name) {
  const struct {
    const char* name;
    int id;
  } buttons[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"retry", IDRETRY}, {"yes", IDYES}, {"no", IDNO}};
  for (const auto& button : buttons)
    if (std::strcmp(name, button.name) == 0) return button.id;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1, answer = 0;
  bool keepRun = false;
  std::wstring stopAt;
  for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
    if (std::strncmp(argv[at], "--stop-at=", 10) == 0) {
      stopAt = Wide(argv[at] + 10);
    } else if (std::strncmp(argv[at], "--answer=", 9) == 0 && ButtonId(argv[at] + 9) > 0) {
      answer = ButtonId(argv[at] + 9);
    } else if (std::strcmp(argv[at], "--run") == 0) {
      keepRun = true;
    } else {
      std::fprintf(stderr, "drive-installer: unknown option %s\n", argv[at]);
      return 125;
    }
  }
  if (at >= argc) {
    std::fprintf(stderr, "usage: drive-installer [--stop-at=TEXT] [--answer=BUTTON] [--run] PROGRAM [ARGUMENT...]\n");
    return 125;
  }
  std::wstring command = L"\"" + Wide(argv[at]) + L"\"";
  for (int i = at + 1; i < argc; ++i) command += L" " + Wide(argv[i]);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION program = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &program)) {
    std::fprintf(stderr, "drive-installer: cannot start %s: error %lu\n", argv[at], GetLastError());
    return 125;
  }
  HWND lastPage = nullptr;
  bool stopping = false;
  // Two minutes at most: a start-up and a few pages, not a measure.
  const ULONGLONG deadline = GetTickCount64() + 120000;
  for (int tick = 0; GetTickCount64() < deadline; ++tick) {
    if (WaitForSingleObject(program.hProcess, 100) == WAIT_OBJECT_0) break;
    Windows windows{program.dwProcessId, {}};
    EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
    HWND main = nullptr, box = nullptr;
    for (HWND window : windows.found) (InnerPage(window) != nullptr ? main : box) = window;
    if (box != nullptr) {
      Pause(300);  // its texts and buttons in place
      AnswerBox(box, stopping ? IDYES : answer);
      Pause(300);
      continue;
    }
    if (main == nullptr) continue;
    HWND page = InnerPage(main);
    if (page == lastPage) {
      // Pressed already: the installation is under way, or the page waits.
      HWND next = GetDlgItem(main, IDOK);
      if (!stopping && tick % 20 == 0 && IsWindowEnabled(next) && IsWindowVisible(next))
        PostMessageW(next, BM_CLICK, 0, 0);
      continue;
    }
    // The page's controls filled in, and no other page after it already
    // (the installation's own page moves on by itself): the same for half
    // a second, or, for a page whose texts keep changing, after ten.
    std::wstring state = PageState(main);
    for (int round = 0; round < 20; ++round) {
      Pause(500);
      const std::wstring now = PageState(main);
      if (now == state) break;
      state = now;
    }
    page = InnerPage(main);
    if (page == nullptr || page == lastPage) continue;
    lastPage = page;
    const std::wstring texts = PrintPage(main, page, program.hProcess, keepRun);
    if (!stopAt.empty() && texts.find(stopAt) != std::wstring::npos) {
      stopping = true;
      PostMessageW(GetDlgItem(main, IDCANCEL), BM_CLICK, 0, 0);
      continue;
    }
    HWND next = GetDlgItem(main, IDOK);
    if (IsWindowEnabled(next)) PostMessageW(next, BM_CLICK, 0, 0);
  }
  if (WaitForSingleObject(program.hProcess, 1000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "drive-installer: %s did not end\n", argv[at]);
    TerminateProcess(program.hProcess, 125);
    return 125;
  }
  DWORD exitCode = 125;
  GetExitCodeProcess(program.hProcess, &exitCode);
  std::printf("exit: %lu\n", exitCode);
  CloseHandle(program.hThread);
  CloseHandle(program.hProcess);
  return static_cast<int>(exitCode);
}
