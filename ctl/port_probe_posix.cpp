// Each port probed in a child process of its own, forked before any driver
// is loaded: a driver that is not thread-safe is never called from two
// threads, and four silent ports cost one wait, not four.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ctl/ctl_session.h"
#include "ctl/port_probe.h"

namespace zelcam::ctl {
namespace {

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

// In the child: standard output and error go to the parent's pipe.
[[noreturn]] void RunProbe(const Arguments& arguments, const std::string& port, int output) {
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  int status = 1;
  try {
    Session session(arguments);
    const PortProbe probe = ProbePort(session, port);
    std::fflush(stderr);
    WriteAll(STDOUT_FILENO, ProbeResultLine(probe));
    status = 0;
  } catch (...) {
    std::fputs("zelcam-ctl: the port probe failed\n", stderr);
  }
  _exit(status);
}

}  // namespace

std::vector<PortProbe> ProbeAllPorts(const Arguments& arguments) {
  struct Child {
    pid_t pid = -1;
    int output = -1;
  };
  Child children[kPortCount];
  std::fflush(nullptr);
  for (int i = 0; i < kPortCount; ++i) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) continue;
    const pid_t pid = fork();
    if (pid == 0) {
      close(pipeEnds[0]);
      RunProbe(arguments, "COM" + std::to_string(i + 1), pipeEnds[1]);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
      close(pipeEnds[0]);
      continue;
    }
    children[i] = {pid, pipeEnds[0]};
  }
  std::vector<PortProbe> probes;
  for (int i = 0; i < kPortCount; ++i) {
    std::string output;
    if (children[i].output >= 0) {
      char buffer[4096];
      for (;;) {
        const ssize_t got = read(children[i].output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(buffer, static_cast<std::size_t>(got));
      }
      close(children[i].output);
      int status = 0;
      while (waitpid(children[i].pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    probes.push_back(ParseProbeOutput("COM" + std::to_string(i + 1), output));
  }
  return probes;
}

}  // namespace zelcam::ctl
