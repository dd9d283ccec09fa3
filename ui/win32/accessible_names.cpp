#include "ui/win32/accessible_names.h"

#include <commctrl.h>
#include <oleacc.h>

#include <vector>

#include "res/accessible_names.h"
#include "res/dialog_template.h"
#include "ui/win32/wide_text.h"

namespace zelcam::win32 {
namespace {

// The system's accessible object for a control, with our name and
// description; everything else is the system's.
class NamedAccessible final : public IAccessible {
 public:
  NamedAccessible(IAccessible* standard, std::shared_ptr<const AccessibleNames::Text> text)
      : standard_(standard), text_(std::move(text)) {
    standard_->AddRef();
  }
  NamedAccessible(const NamedAccessible&) = delete;
  NamedAccessible& operator=(const NamedAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // The children's enumeration, the window behind it: the system's.
    return standard_->QueryInterface(riid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(riid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
    return standard_->Invoke(id, riid, locale, flags, params, result, exception, argument);
  }

  // IAccessible: the name and description of the control itself are ours.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child) || text_->name.empty()) return standard_->get_accName(child, name);
    return Answer(text_->name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!IsSelf(child) || text_->description.empty())
      return standard_->get_accDescription(child, description);
    return Answer(text_->description, description);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** found) override {
    return standard_->get_accChild(child, found);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override { return standard_->get_accRole(child, role); }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return standard_->get_accHelp(child, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return standard_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

 private:
  ~NamedAccessible() { standard_->Release(); }
  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  static HRESULT Answer(const std::wstring& text, BSTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = SysAllocString(text.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  IAccessible* standard_;
  std::shared_ptr<const AccessibleNames::Text> text_;
  LONG references_ = 1;
};

constexpr UINT_PTR kSubclassId = 0x5A4E;  // one subclass of ours a control

LRESULT CALLBACK NamedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR data) {
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    auto* text = reinterpret_cast<std::shared_ptr<AccessibleNames::Text>*>(data);
    IAccessible* standard = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                            reinterpret_cast<void**>(&standard)))) {
      auto* named = new NamedAccessible(standard, *text);
      standard->Release();
      const LRESULT result = LresultFromObject(IID_IAccessible, wParam, named);
      named->Release();
      return result;
    }
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &NamedControlProc, kSubclassId);
  return DefSubclassProc(window, message, wParam, lParam);
}

std::wstring ShownText(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

AccessibleNames::~AccessibleNames() {
  for (auto& [window, text] : subclassed_)
    if (IsWindow(window)) RemoveWindowSubclass(window, &NamedControlProc, kSubclassId);
}

void AccessibleNames::Subclass(HWND window) {
  auto found = subclassed_.find(window);
  if (found == subclassed_.end()) return;
  SetWindowSubclass(window, &NamedControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&found->second));
}

void AccessibleNames::Attach(HWND dialog, int dialogId) {
  dialog_ = dialog;
  dialogId_ = dialogId;
  const res::DialogTemplate* layout = res::FindDialogTemplate(dialogId);
  if (layout == nullptr) return;
  for (std::size_t i = 0; i < layout->controlCount; ++i) {
    const res::ControlTemplate& control = layout->controls[i];
    if (res::FindAccessibleControl(dialogId, control.id) == nullptr) continue;
    HWND window = GetDlgItem(dialog, control.id);
    if (window == nullptr) continue;
    auto text = std::make_shared<Text>();
    text->description = Utf8ToWide(res::ControlTip(dialogId, control.id));
    controls_[control.id] = Named{window, text};
    // A combo box's edit field, where its focus is, says the same.
    std::vector<HWND> parts{window};
    COMBOBOXINFO combo = {};
    combo.cbSize = sizeof combo;
    if (GetComboBoxInfo(window, &combo) && combo.hwndItem != nullptr && combo.hwndItem != window)
      parts.push_back(combo.hwndItem);
    for (HWND part : parts) {
      subclassed_[part] = text;
      Subclass(part);
    }
    Update(control.id, ShownText(window), control.iconId);
  }
}

void AccessibleNames::Update(int controlId, const std::wstring& shownText, int shownIconId) {
  auto found = controls_.find(controlId);
  if (found == controls_.end()) return;
  const std::wstring name =
      Utf8ToWide(res::AccessibleName(dialogId_, controlId, WideToUtf8(shownText), shownIconId));
  if (found->second.text->name == name) return;
  found->second.text->name = name;
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, found->second.control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace zelcam::win32
