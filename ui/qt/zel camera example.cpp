/*
 * Starts the program: main builds the application object, whose InitInstance sets the language
 * before the dialog is built, runs the control window modally and returns false, so main ends with
 * 0 without entering the application's own event loop.
 */
#include "ui/qt/zel camera example.h"

#include "ui/qt/dialog_builder.h"
#include "res/language.h"
#include "res/resource_ids.h"
#include "ui/qt/user_language.h"
#include "ui/qt/zel camera exampledlg.h"

CameraExampleApp::CameraExampleApp(int& argc, char** argv) : QApplication(argc, argv) {}

CameraExampleApp::~CameraExampleApp() = default;

bool CameraExampleApp::InitInstance() {
  zelcam::res::SetCurrentLanguage(zelcam::ui::UserLanguage());
  setWindowIcon(zelcam::ui::ResourceIcon(IDR_MAINFRAME));
  CameraExampleDlg dlg;
  connect(&dlg, &CameraExampleDlg::helpRequested, this, &CameraExampleApp::OnHelp);
  dlg.exec();  // accepted or cancelled, the program ends
  return false;
}

void CameraExampleApp::OnHelp() {}

int main(int argc, char** argv) {
  CameraExampleApp theApp(argc, argv);
  theApp.InitInstance();
  return 0;
}
