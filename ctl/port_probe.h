// list's look at one port: opened without reading its settings, closed
// again; and every port at once, each in a process of its own (the driver
// need not be thread-safe), in port order.
#ifndef ZELCAM_CTL_PORT_PROBE_H
#define ZELCAM_CTL_PORT_PROBE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ctl/ctl_arguments.h"

namespace zelcam::ctl {

inline constexpr int kPortCount = 4;

struct PortProbe {
  std::string port;
  bool answered = false;  // the probe's process reported at all
  bool libraryLoaded = false;
  bool opened = false;
  std::string type;  // UTF-8
  int32_t typeCode = 0;
  int32_t versionCode = 0;
  int32_t error = 0;  // the driver's last error when not opened
  // What the probe wrote on standard error: the binding's lines, the trace.
  std::string diagnostics;
};

class Session;

// In this process, through the session's control.
PortProbe ProbePort(Session& session, const std::string& port);

// A probe's whole output: its standard error, then the result as one line
// that ParseProbeOutput finds after a marker.
std::string ProbeResultLine(const PortProbe& probe);
PortProbe ParseProbeOutput(const std::string& port, const std::string& output);

// COM1 to COM4 at once, each in a process of its own; in port order.
std::vector<PortProbe> ProbeAllPorts(const Arguments& arguments);

}  // namespace zelcam::ctl

#endif
