// zelcam-ctl's exit statuses, as --help, the manual page and the README
// give them.
#ifndef ZELCAM_CTL_EXIT_STATUS_H
#define ZELCAM_CTL_EXIT_STATUS_H

namespace zelcam::ctl {

enum ExitStatus {
  kDone = 0,
  // A setting refused, a store or factory restore that failed, a read that
  // failed, output that could not be written.
  kFailed = 1,
  // A bad command line or settings file, or a file of another camera type:
  // nothing was sent.
  kUsage = 2,
  // No camera opened on the port (list: on any port), or no driver library.
  kNoCamera = 3,
  // The driver reported a setting failed and the camera could not be read
  // back: whether it took the value is not known.
  kOutcomeUnknown = 4,
};

}  // namespace zelcam::ctl

#endif
