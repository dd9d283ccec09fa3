// The window's texts, by resource id.
#ifndef ZELCAM_RES_STRING_TABLE_H
#define ZELCAM_RES_STRING_TABLE_H

namespace zelcam::res {

struct StringResource {
  int id;
  const char* text;  // UTF-8
};

// UTF-8 text of a string resource; empty when there is none.
const char* LoadResourceString(int id);

// Every string resource, for the Windows resource script.
const StringResource* StringResourcesBegin();
const StringResource* StringResourcesEnd();

}  // namespace zelcam::res

#endif
