// COM in the window's thread, for as long as the window lives: the
// accessible objects handed to screen readers are marshalled through it.
#ifndef ZELCAM_UI_WIN32_COM_APARTMENT_H
#define ZELCAM_UI_WIN32_COM_APARTMENT_H

#include <objbase.h>

namespace zelcam::win32 {

class ComApartment {
 public:
  // S_FALSE (already initialised in this thread) also counts, and is undone.
  ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

}  // namespace zelcam::win32

#endif
