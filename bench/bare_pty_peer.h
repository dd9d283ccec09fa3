// The floor of a serial exchange on Linux: a pseudo-terminal whose far end
// is a child process that does nothing but answer. Each request says in its
// first four bytes how long it is and how long its answer must be, so the
// peer reads exactly the request and writes exactly the answer's bytes:
// what crossing those byte counts costs, with no protocol and no camera.
#ifndef ZELCAM_BENCH_BARE_PTY_PEER_H
#define ZELCAM_BENCH_BARE_PTY_PEER_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelcam::bench {

class BarePtyPeer {
 public:
  BarePtyPeer();
  ~BarePtyPeer();
  BarePtyPeer(const BarePtyPeer&) = delete;
  BarePtyPeer& operator=(const BarePtyPeer&) = delete;

  bool started() const { return line_ >= 0 && child_ > 0; }
  // Writes requestBytes (at least 4), reads replyBytes back; false when the
  // line failed. The buffers are made once, before any timing.
  bool RoundTrip(std::size_t requestBytes, std::size_t replyBytes);

 private:
  int line_ = -1;  // our end, raw and blocking
  pid_t child_ = -1;
  std::vector<uint8_t> request_;
  std::vector<uint8_t> reply_;
};

}  // namespace zelcam::bench

#endif
