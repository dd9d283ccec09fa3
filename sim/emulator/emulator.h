// Serves emulated cameras on pseudo-terminals (or given devices), each port
// on a thread of its own, as each camera is a device of its own: one port's
// flood or store never delays another. With the fault options used in
// testing.
#ifndef ZELCAM_SIM_EMULATOR_H
#define ZELCAM_SIM_EMULATOR_H

#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "emulator/emulated_camera.h"
#include "protocol/frame_codec.h"

namespace zelcam::sim {

struct FaultOptions {
  int delayMs = 0;       // every reply waits this long
  int dropEvery = 0;     // every Nth reply is never sent
  int corruptEvery = 0;  // every Nth reply has one byte flipped
  // Replies arrive as over a line of this many baud, 8N1, ten bits a byte:
  // each waits for its request's and its own bytes to cross (0: at once).
  int paceBaud = 0;
  // A store's reply leaves no sooner than this long after its request
  // arrived, as a camera's own settings memory takes time to write; the
  // durable file write runs within it (0: as soon as the file is written).
  int storeWriteMs = 0;
};

struct PortTraffic {
  uint64_t requests = 0;  // requests answered (or dropped by a fault option)
  uint64_t bytesIn = 0;   // bytes read from the line
  uint64_t bytesOut = 0;  // bytes of replies sent
};

struct PortSetup {
  std::string portName;     // "COM1"
  const CameraType* type;
  std::string device;       // serve this device instead of a new pseudo-terminal
  std::string link;         // a symbolic link to the pseudo-terminal, kept up to date
};

// A camera does not buffer megabytes: what a port reads in one turn, and
// the replies it holds for a reader that does not read them (the oldest go).
inline constexpr std::size_t kReadPerTurn = 4096;
inline constexpr std::size_t kMaxQueuedReplyBytes = 4096;

class Emulator {
 public:
  Emulator(std::string stateDir, FaultOptions faults, std::set<int32_t> refusedParams,
           std::string statsPath);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Checks the state folder and takes it for this emulator alone; false and
  // a reason when it is missing, not writable or taken by another one.
  bool ClaimStateFolder(std::string& error);
  // Opens the port; false and a reason when it cannot.
  bool AddPort(const PortSetup& setup, std::string& error);
  // Device path that serves each port, in the order added.
  std::vector<std::pair<std::string, std::string>> Paths() const;
  // What a link to each port points at: the emulator's own descriptor of
  // its pseudo-terminal, which goes with the emulator, or the given device.
  std::vector<std::pair<std::string, std::string>> LinkTargets() const;
  // Serves until stop becomes non-zero; wakeFd, when given, becomes
  // readable once it has, so that no port waits out its poll first.
  void Run(const volatile std::sig_atomic_t& stop, int wakeFd = -1);

 private:
  using Clock = std::chrono::steady_clock;
  struct Port;
  struct PendingReply {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
  };


  void ServePort(Port& port, const volatile std::sig_atomic_t& stop, int wakeFd);
  // Reads and answers what one turn allows; false when the line hung up.
  bool Receive(Port& port);
  // earliest: when the camera's own work on the request is done, counted
  // from when its bytes were read (the request's wire time comes on top).
  void Queue(Port& port, std::vector<uint8_t> bytes, std::size_t requestBytes,
             Clock::time_point earliest);
  Clock::duration WireTime(std::size_t bytes) const;
  void Send(Port& port);
  bool AwaitDevice(Port& port, const volatile std::sig_atomic_t& stop);
  void WriteStats();

  std::string stateDir_;
  FaultOptions faults_;
  std::set<int32_t> refusedParams_;
  std::string statsPath_;
  int stateLockFd_ = -1;
  std::vector<std::unique_ptr<Port>> ports_;
  std::atomic<uint64_t> replies_{0};
  std::mutex statsMutex_;
};

}  // namespace zelcam::sim

#endif
