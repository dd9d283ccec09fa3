#include "ui/win32/resource_language.h"

#include "res/resource_ids.h"

namespace zelcam::win32 {
namespace {

// RT_DIALOG, whichever character set windows.h was told of.
const LPCWSTR kDialogType = reinterpret_cast<LPCWSTR>(RT_DIALOG);

}  // namespace

res::Language ResourceLanguage(HINSTANCE instance) {
  // Asked without a language, as DialogBoxParam and LoadString ask; the
  // entry found is the one of exactly one language.
  const LPCWSTR name = MAKEINTRESOURCEW(IDD_CONTROL_WINDOW);
  HRSRC picked = FindResourceW(instance, name, kDialogType);
  if (picked == nullptr) return res::Language::Chinese;
  for (res::Language language : res::kLanguages) {
    const res::WindowsLanguageId id = res::WindowsResourceLanguage(language);
    const WORD languageId = MAKELANGID(id.primary, id.sub);
    if (FindResourceExW(instance, kDialogType, name, languageId) == picked) return language;
  }
  return res::Language::Chinese;
}

}  // namespace zelcam::win32
