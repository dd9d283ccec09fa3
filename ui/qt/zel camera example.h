// The application object: shows the control window modally, then ends.
#ifndef ZELCAM_UI_QT_ZEL_CAMERA_EXAMPLE_H
#define ZELCAM_UI_QT_ZEL_CAMERA_EXAMPLE_H

#include <QApplication>

class CameraExampleApp : public QApplication {
  Q_OBJECT
 public:
  CameraExampleApp(int& argc, char** argv);
  ~CameraExampleApp() override;

  // Runs the control window to its end; false, so no event loop follows.
  bool InitInstance();

 public slots:
  // The help command: there is no help file, so nothing visible happens.
  void OnHelp();
};

#endif
