// The application object: shows the control window modally, then ends.
#ifndef ZELCAM_UI_WIN32_ZEL_CAMERA_EXAMPLE_H
#define ZELCAM_UI_WIN32_ZEL_CAMERA_EXAMPLE_H

class CameraExampleDlg;

class CameraExampleApp {
 public:
  CameraExampleApp();
  virtual ~CameraExampleApp();

  // Runs the control window to its end; false, so no message loop follows.
  virtual bool InitInstance();

 private:
  CameraExampleDlg* mainWindow_ = nullptr;
};

#endif
