// Each port probed in a process of its own, zelcam-ctl started again for
// it: a driver that is not thread-safe is never called from two threads,
// and four silent ports cost one wait, not four.
#include <windows.h>

#include "ctl/port_probe.h"

namespace zelcam::ctl {

std::vector<PortProbe> ProbeAllPorts(const Arguments& arguments) {
  wchar_t self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
  struct Child {
    HANDLE process = nullptr;
    HANDLE output = nullptr;
  };
  Child children[kPortCount];
  // A length of 0 means the program's own path is unknown; no child is started and each port comes
  // back unanswered.
  for (int i = 0; i < kPortCount && length > 0; ++i) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) continue;
    // Only the write end is for the child, so the read end is taken out of inheritance again.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // The path is quoted because it may hold spaces. CreateProcessW may write into this buffer, so
    // it has to be a modifiable string.
    std::wstring line = L"\"" + std::wstring(self, length) + L"\" " +
                        (arguments.trace ? L"--trace " : L"") + L"COM" + std::to_wstring(i + 1) +
                        L" port-probe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &started);
    // While this copy of the write end stayed open, ReadFile below would never see the pipe end,
    // and the next child would inherit it too.
    CloseHandle(writeEnd);
    if (!created) {
      CloseHandle(readEnd);
      continue;
    }
    CloseHandle(started.hThread);
    children[i] = {started.hProcess, readEnd};
  }
  std::vector<PortProbe> probes;
  for (int i = 0; i < kPortCount; ++i) {
    std::string output;
    if (children[i].output != nullptr) {
      char buffer[4096];
      DWORD got = 0;
      // Read to the end before waiting: a child blocked on a full pipe could not exit.
      while (ReadFile(children[i].output, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
      CloseHandle(children[i].output);
      WaitForSingleObject(children[i].process, INFINITE);
      CloseHandle(children[i].process);
    }
    // A port whose child did not start parses an empty string, so the result still has kPortCount
    // entries.
    probes.push_back(ParseProbeOutput("COM" + std::to_string(i + 1), output));
  }
  return probes;
}

}  // namespace zelcam::ctl
