// File name of the camera maker's driver library on each platform.
#ifndef ZELCAM_DRIVER_LIBRARY_NAME_H
#define ZELCAM_DRIVER_LIBRARY_NAME_H

namespace zelcam {

#if defined(_WIN32)
inline constexpr const char kDriverLibraryName[] = "zelcamera.dll";
#elif defined(__APPLE__)
inline constexpr const char kDriverLibraryName[] = "libzelcamera.dylib";
#else
inline constexpr const char kDriverLibraryName[] = "libzelcamera.so";
#endif

}  // namespace zelcam

#endif
