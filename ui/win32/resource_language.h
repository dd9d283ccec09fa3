// The language Windows' own resource loading picks for this executable's
// dialogs and strings, by the user's UI language.
#ifndef ZELCAM_UI_WIN32_RESOURCE_LANGUAGE_H
#define ZELCAM_UI_WIN32_RESOURCE_LANGUAGE_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "res/language.h"

namespace zelcam::win32 {

// The language of the control window's template as FindResource finds it
// in instance's resources: the one the dialogs and the string table load
// in, which the texts from res/ must then follow. Chinese when there is no
// template.
res::Language ResourceLanguage(HINSTANCE instance);

}  // namespace zelcam::win32

#endif
