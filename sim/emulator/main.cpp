// zelcam-sim: emulated cameras on pseudo-terminals for the stand-in driver.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <csignal>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "emulator/emulator.h"
#include "emulator/shared_use.h"
#include "res/version.h"

namespace {

// Goes from 0 to 1 and is never cleared, so a stop cannot be taken back. sig_atomic_t is a type
// that a signal handler may write; main hands the flag to Run and to the watcher thread.
volatile std::sig_atomic_t stopRequested = 0;
int wakeWriteFd = -1;  // a pipe's end; its other end, readable, wakes every port

// Runs inside a signal handler as well as on the watcher thread, so it may do nothing beyond
// setting the flag and calling write, which is allowed there. The flag is set before the byte goes
// out: a port woken the other way round could still read 0 and go back to waiting.
void RequestStop() {
  stopRequested = 1;
  if (wakeWriteFd >= 0) {
    const char byte = 1;
    if (write(wakeWriteFd, &byte, 1) < 0) {
      // Full already, which wakes them just as well.
    }
  }
}

void OnSignal(int) { RequestStop(); }

// A pipe whose read end becomes readable once a stop is requested, so that
// every port's wait ends then.
class WakePipe {
 public:
  WakePipe() {
    // Non-blocking, so that the write in a signal handler cannot hang on a full pipe. When pipe2
    // fails both ends stay -1: RequestStop then only sets the flag, and readEnd gives the -1 that
    // Run takes as its default.
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) == 0) wakeWriteFd = fds_[1];
  }
  ~WakePipe() {
    // Cleared before the descriptors are closed, as the signal handlers stay installed: a late
    // signal must not write to a closed number, or to one that has been given out again.
    wakeWriteFd = -1;
    for (const int fd : fds_)
      if (fd >= 0) close(fd);
  }
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  int readEnd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

const char kUsage[] =
    "usage: zelcam-sim [options]\n"
    "\n"
    "Emulated cameras for the stand-in driver, one pseudo-terminal (or device) a\n"
    "port. On standard output it prints one line a port, \"COMn TYPE PATH\" (PATH:\n"
    "the link when --link is given, else the terminal), then \"ready\"; problems go\n"
    "to standard error. Ctrl-C or SIGTERM ends it.\n"
    "\n"
    "  --camera COMn=TYPE     emulate a camera of TYPE on port COMn (repeatable;\n"
    "                         default: COM1=ZC-L2048 COM2=ZC-L4096)\n"
    "  --link COMn=PATH       keep a symbolic link at PATH to the port's terminal\n"
    "  --device COMn=PATH     serve an existing serial device instead of a new\n"
    "                         pseudo-terminal\n"
    "  --state-dir DIR        where the cameras' settings memory lives (default .)\n"
    "  --delay-ms N           delay every reply by N milliseconds\n"
    "  --pace-baud N          deliver replies as a line of N baud (8N1) would:\n"
    "                         each after its request's and its own bytes\n"
    "  --store-write-ms N     a store's reply leaves N ms after its request at the\n"
    "                         earliest, as the camera's settings memory takes that\n"
    "                         long to write (./bench.sh gives 15: 168 bytes as\n"
    "                         three 64-byte EEPROM pages of 5 ms each)\n"
    "  --drop-every N         never send every Nth reply\n"
    "  --corrupt-every N      damage one byte of every Nth reply\n"
    "  --refuse-param ID      refuse every attempt to set parameter ID (repeatable)\n"
    "  --stats FILE           keep request and byte counts per port in FILE\n"
    "  --stop-with-pid PID    end when process PID has ended\n"
    "  --ports-file FILE      hold FILE locked while running, with this process's id\n"
    "                         and what each port's link points at in it, for a\n"
    "                         launcher to tell this emulator's links from stale ones\n"
    "  --stop-when-unused FILE\n"
    "                         end once no process holds a shared lock (flock) on\n"
    "                         FILE, which must exist: each program using the\n"
    "                         emulator holds one while it runs\n"
    "  --list-types           print the camera types and exit\n"
    "  --version              print the version and exit\n";

// Splits at the first '=', so the value may hold more of them: "COM1=/tmp/a=b" gives COM1 and
// "/tmp/a=b". Only COM1 to COM4 pass. Both outputs may have been written even when it returns
// false.
bool SplitAssignment(const std::string& text, std::string& port, std::string& value) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) return false;
  port = text.substr(0, equals);
  value = text.substr(equals + 1);
  return port.size() == 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '4' &&
         !value.empty();
}

// The whole text must be a decimal number from 0 to 1000000: "15" passes, while "", "15ms" and
// "-1" do not. A number too large for long comes back from strtol as its maximum and fails the
// same range check. On failure value keeps what it had.
bool ParseCount(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Status 2 marks a mistake on the command line, with the usage text; failures while starting up
// return 1 without it.
int Fail(const std::string& message) {
  std::cerr << "zelcam-sim: " << message << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelcam::sim;
  // Keyed by port name, so the options for one port may come in any order and meet in one entry.
  // Going through it yields COM1 before COM2, whatever the order on the command line.
  std::map<std::string, PortSetup> setups;
  std::string stateDir = ".";
  std::string statsPath;
  std::string portsPath;
  std::string usersPath;
  FaultOptions faults;
  std::set<int32_t> refused;
  int watchedPid = 0;

  // The options that take a value; each returns what was wrong with it,
  // or nothing.
  const auto setPort = [&](const char* value, const std::string& what) -> std::string {
    std::string port, text;
    if (!SplitAssignment(value, port, text)) return "expected COMn=VALUE after --" + what;
    // A new entry is value-initialised here, so its type is null until a --camera sets it; the
    // checks after the option loop rely on that. Given twice for one port, an option's later value
    // wins.
    PortSetup& setup = setups[port];
    setup.portName = port;
    if (what == "camera") {
      setup.type = FindCameraType(text);
      if (setup.type == nullptr) return "unknown camera type " + text;
    } else if (what == "link") {
      setup.link = text;
    } else {
      setup.device = text;
    }
    return {};
  };
  // The returned function keeps a reference to target, which must therefore outlive the table
  // below; the fault options do, as locals of main declared before it.
  const auto count = [](int& target, const char* name) {
    return [&target, name](const char* value) -> std::string {
      return ParseCount(value, target) ? "" : std::string("bad ") + name;
    };
  };
  const std::pair<const char*, std::function<std::string(const char*)>> kWithValue[] = {
      {"--camera", [&](const char* v) { return setPort(v, "camera"); }},
      {"--link", [&](const char* v) { return setPort(v, "link"); }},
      {"--device", [&](const char* v) { return setPort(v, "device"); }},
      {"--state-dir", [&](const char* v) { stateDir = v; return std::string(); }},
      {"--stats", [&](const char* v) { statsPath = v; return std::string(); }},
      {"--ports-file", [&](const char* v) { portsPath = v; return std::string(); }},
      {"--stop-when-unused", [&](const char* v) { usersPath = v; return std::string(); }},
      {"--delay-ms", count(faults.delayMs, "--delay-ms")},
      {"--pace-baud", count(faults.paceBaud, "--pace-baud")},
      {"--store-write-ms", count(faults.storeWriteMs, "--store-write-ms")},
      {"--drop-every", count(faults.dropEvery, "--drop-every")},
      {"--corrupt-every", count(faults.corruptEvery, "--corrupt-every")},
      {"--stop-with-pid",
       [&](const char* v) {
         // 0 is refused because it stands for "watch nothing" further down.
         return ParseCount(v, watchedPid) && watchedPid > 1 ? std::string()
                                                              : std::string("bad --stop-with-pid");
       }},
      {"--refuse-param",
       [&](const char* v) {
         char* end = nullptr;
         const long id = std::strtol(v, &end, 10);
         if (end == v || *end != '\0') return std::string("bad --refuse-param");
         refused.insert(static_cast<int32_t>(id));
         return std::string();
       }},
  };
  // Options act in the order given, so an error ahead of --version is reported and the version is
  // not printed.
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (option == "--version") {
      std::cout << "zelcam-sim " << ZELCAM_VERSION_STRING << "\n";
      return 0;
    }
    if (option == "--list-types") {
      // std::hex sticks to the stream, hence std::dec before the line period, which is printed in
      // decimal.
      for (const CameraType& type : kCameraTypes)
        std::cout << type.name << " type-code 0x" << std::hex << type.typeCode << " version 0x"
                  << type.version << std::dec << " line-period " << type.linePeriodUs << "us\n";
      return 0;
    }
    const auto known = std::find_if(std::begin(kWithValue), std::end(kWithValue),
                                    [&](const auto& entry) { return option == entry.first; });
    if (known == std::end(kWithValue)) return Fail("unknown option " + option);
    if (i + 1 >= argc) return Fail("missing value after " + option);
    // Takes the next argument as the value whatever it looks like: "--stats --version" names a
    // file "--version".
    if (const std::string error = known->second(argv[++i]); !error.empty()) return Fail(error);
  }
  // The default pair applies only when no --camera was given at all. "--link COM1=/tmp/a" alone
  // keeps that link and gets the default camera, but together with "--camera COM2=ZC-L4096" it
  // leaves COM1 without a type, which is refused below.
  bool anyCamera = false;
  for (const auto& entry : setups) anyCamera = anyCamera || entry.second.type != nullptr;
  if (!anyCamera) {
    setups["COM1"].portName = "COM1";
    setups["COM1"].type = &kCameraTypes[0];
    setups["COM2"].portName = "COM2";
    setups["COM2"].type = &kCameraTypes[1];
  }

  // Made before the handlers are installed, so that the first signal already finds the pipe.
  const WakePipe wake;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A write to a pipe whose reader has gone then fails with an error instead of killing the
  // process, which would skip the destructors.
  std::signal(SIGPIPE, SIG_IGN);

  // Declared before the emulator, so destroyed after it: its links are gone
  // and its state folder is free before the ports file lets go, and that
  // before the users lock does (at the process's end).
  UsersLock users;
  PortsFile portsFile;
  if (std::string error; !usersPath.empty() && !users.Open(usersPath, error)) {
    std::cerr << "zelcam-sim: " << error << "\n";
    return 1;
  }
  // Claimed before a port is opened, so that a second emulator given the same ports file ends
  // here, without having opened any.
  if (std::string error; !portsPath.empty() && !portsFile.Claim(portsPath, error)) {
    std::cerr << "zelcam-sim: " << error << "\n";
    return 1;
  }
  Emulator emulator(stateDir, faults, refused, statsPath);
  if (std::string error; !emulator.ClaimStateFolder(error)) {
    std::cerr << "zelcam-sim: " << error << "\n";
    return 1;
  }
  for (const auto& [name, setup] : setups) {
    if (setup.type == nullptr) return Fail("no --camera given for " + name);
    std::string error;
    if (!emulator.AddPort(setup, error)) {
      std::cerr << "zelcam-sim: " << name << ": " << error << "\n";
      return 1;
    }
  }
  // The link targets are known only once the ports are open, and the file is filled before "ready"
  // is printed, so that a launcher waiting for that line finds it complete.
  if (std::string error; !portsPath.empty() && !portsFile.Publish(emulator.LinkTargets(), error)) {
    std::cerr << "zelcam-sim: " << error << "\n";
    return 1;
  }
  for (const auto& [name, path] : emulator.Paths())
    std::cout << name << " " << setups[name].type->name << " " << path << "\n";
  // endl flushes: into a pipe the lines would otherwise sit in the buffer while the launcher waits
  // for them.
  std::cout << "ready" << std::endl;
  std::thread watcher;
  if (watchedPid > 0 || users.open()) {
    // For a harness that cannot signal it at its own end (a Windows test
    // program under Wine): when that process is gone, so is the emulator.
    // For launchers that share it: when the last program using it has
    // ended, however it ended.
    watcher = std::thread([watchedPid, &users] {
      // The first look comes right after "ready", so with --stop-when-unused a program must hold
      // its shared lock by then, or the emulator ends at once.
      while (stopRequested == 0) {
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
        // gone; EPERM, for one, means it lives under another user.
        if ((watchedPid > 0 && kill(static_cast<pid_t>(watchedPid), 0) != 0 && errno == ESRCH) ||
            users.Unused()) {
          RequestStop();
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  emulator.Run(stopRequested, wake.readEnd());
  if (watcher.joinable()) {
    // Run can return because of a signal, or of the watcher itself; setting the flag ends the
    // watcher's loop in either case, after one sleep of 20 ms or so. It must be joined, as it uses
    // users by reference and destroying a joinable thread terminates the program.
    stopRequested = 1;
    watcher.join();
  }
  return 0;
}
