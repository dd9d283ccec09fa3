/*
 * Runs the program as one modal dialog that lives on the stack of InitInstance.
 */
#include "ui/win32/zel camera example.h"

#include "ui/win32/zel camera exampledlg.h"

CameraExampleApp::CameraExampleApp() = default;

CameraExampleApp::~CameraExampleApp() = default;

bool CameraExampleApp::InitInstance() {
  CameraExampleDlg dlg;
  mainWindow_ = &dlg;
  dlg.DoModal();  // accepted or cancelled, the program ends
  // Cleared because dlg is destroyed on return and the pointer would dangle.
  mainWindow_ = nullptr;
  return false;
}

namespace {
CameraExampleApp theApp;
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  theApp.InitInstance();
  return 0;
}
