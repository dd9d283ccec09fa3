// The window's texts, by resource id.
#ifndef ZELCAM_RES_STRING_TABLE_H
#define ZELCAM_RES_STRING_TABLE_H

namespace zelcam::res {

// UTF-8 text of a string resource; empty when there is none.
const char* LoadResourceString(int id);

}  // namespace zelcam::res

#endif
