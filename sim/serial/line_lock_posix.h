// The lock by which a program claims a serial line's device (POSIX), shared
// by the driver, which takes it, and the emulator, which looks for it.
#ifndef ZELCAM_SIM_LINE_LOCK_POSIX_H
#define ZELCAM_SIM_LINE_LOCK_POSIX_H

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>

namespace zelcam::sim {

enum class LineLock { Taken, HeldElsewhere, Failed };

// An exclusive lock on the device for descriptor fd. The kernel ends it when
// the descriptor closes or the process dies, and it holds against root as
// well as against another descriptor of this process. Where there are
// open-file-description locks, another descriptor can look for it without
// taking it; elsewhere it is a flock.
inline LineLock LockLine(int fd) {
#if defined(F_OFD_SETLK)
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from 0 to the end, whatever the end
  while (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EACCES ? LineLock::HeldElsewhere : LineLock::Failed;
  }
#else
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LineLock::HeldElsewhere : LineLock::Failed;
  }
#endif
  return LineLock::Taken;
}

// Whether a descriptor other than fd holds the lock, found without taking
// it; false where that cannot be told.
inline bool LineLockedElsewhere(int fd) {
#if defined(F_OFD_GETLK)
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
#else
  (void)fd;
  return false;
#endif
}

}  // namespace zelcam::sim

#endif
