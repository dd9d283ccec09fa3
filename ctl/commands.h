// The handlers of zelcam-ctl's commands, each run with the camera opened as
// the command table says.
#ifndef ZELCAM_CTL_COMMANDS_H
#define ZELCAM_CTL_COMMANDS_H

namespace zelcam::ctl {

class Session;

int RunShow(Session& session);
int RunGet(Session& session);
int RunSet(Session& session);
int RunSave(Session& session);
int RunLoad(Session& session);
int RunStore(Session& session);
int RunFactory(Session& session);
int RunList(Session& session);
int RunPortProbe(Session& session);

}  // namespace zelcam::ctl

#endif
