/*
 * Gives a dialog's controls their own names and descriptions for screen readers by swapping the
 * controls' window procedures. Attach walks the dialog template, makes one Text for each control
 * found in the table, and puts NamedControlProc on its window and on a combo box's edit field.
 * When WM_GETOBJECT asks for the client object, that procedure wraps the system's object in a
 * NamedAccessible, which answers from the same Text. Update changes the name in that Text, so
 * objects already handed out give the new one. A window's own destruction frees its subclass;
 * otherwise ~AccessibleNames takes it off.
 */
#include "ui/win32/accessible_names.h"

#include <oleacc.h>

#include <memory>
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
  // Takes its own reference to standard, so the caller still releases the one it holds. The new
  // object starts with a count of 1, which belongs to whoever created it.
  NamedAccessible(IAccessible* standard, std::shared_ptr<const AccessibleNames::Text> text)
      : standard_(standard), text_(std::move(text)) {
    standard_->AddRef();
  }
  NamedAccessible(const NamedAccessible&) = delete;
  NamedAccessible& operator=(const NamedAccessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // IAccessible derives from IDispatch, and that from IUnknown, so one pointer answers for all
    // three.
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
    // The object may be gone after this, so the return value comes from left and not from
    // references_.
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
    // Parts inside the control, such as the items of a list, keep the system's names, and so does
    // a control whose own name is empty.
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
  // Private, so the object can live only on the heap and end only through Release.
  ~NamedAccessible() { standard_->Release(); }
  // The control itself is the VT_I4 value CHILDID_SELF, which is 0; a child number such as 3, or
  // another variant type, goes to the system's object.
  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
  // The string is a fresh BSTR that the caller has to free.
  static HRESULT Answer(const std::wstring& text, BSTR* out) {
    if (out == nullptr) return E_INVALIDARG;
    *out = SysAllocString(text.c_str());
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  IAccessible* standard_;
  std::shared_ptr<const AccessibleNames::Text> text_;
  LONG references_ = 1;
};

// A named control's own procedure and what it is told, in a property of
// the control from the subclass to its WM_NCDESTROY. The subclass is
// user32's own (the window procedure swapped), not the common controls':
// the panel then needs no comctl32 to start.
struct Subclass {
  // Filled in once the procedures are swapped; messages not answered here are passed on to it.
  WNDPROC previous = nullptr;
  std::shared_ptr<AccessibleNames::Text> text;
};
constexpr wchar_t kSubclassProperty[] = L"zelcam.accessible-name";

LRESULT CALLBACK NamedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the subclass off: the control's own procedure back, but only while
// ours is the one the control has (a subclass put over ours later would
// lose its own), and always when the control is going.
void RemoveSubclass(HWND window, bool destroying) {
  auto* subclass = static_cast<Subclass*>(GetPropW(window, kSubclassProperty));
  if (subclass == nullptr) return;
  const bool ours = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == &NamedControlProc;
  if (ours) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass->previous));
  } else if (!destroying) {
    return;  // stays in the chain, passing everything on
  }
  // The property goes before the memory, so no later message can find a freed Subclass.
  RemovePropW(window, kSubclassProperty);
  delete subclass;
}

LRESULT CALLBACK NamedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* subclass = static_cast<Subclass*>(GetPropW(window, kSubclassProperty));
  // Without the property the previous procedure is unknown, so the default one is all that can be
  // called.
  if (subclass == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // OBJID_CLIENT is the 32-bit value 0xFFFFFFFC, or -4. In a 64-bit lParam it may come with or
  // without sign extension; the cast to LONG makes both forms compare equal.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    IAccessible* standard = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(window, OBJID_CLIENT, IID_IAccessible,
                                            reinterpret_cast<void**>(&standard)))) {
      auto* named = new NamedAccessible(standard, subclass->text);
      // The wrapper holds its own reference by now.
      standard->Release();
      // Makes the reference that is sent back to the asking client; wParam has to be the one that
      // came with WM_GETOBJECT.
      const LRESULT result = LresultFromObject(IID_IAccessible, wParam, named);
      // Gives up the creation reference, so from here the object lives as long as its clients hold
      // it.
      named->Release();
      return result;
    }
  }
  // Copied first, because RemoveSubclass frees the struct while the control's own procedure still
  // has to see WM_NCDESTROY.
  const WNDPROC previous = subclass->previous;
  if (message == WM_NCDESTROY) RemoveSubclass(window, true);
  // CallWindowProcW rather than a direct call: the stored value may be a handle that only this
  // function can resolve.
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

// True means that the window now owns a Subclass and has to be remembered for removal; on false
// nothing is left attached by this call.
bool AddSubclass(HWND window, std::shared_ptr<AccessibleNames::Text> text) {
  if (GetPropW(window, kSubclassProperty) != nullptr) return false;  // named already
  auto subclass = std::make_unique<Subclass>();
  subclass->text = std::move(text);
  // Set before the swap, so that NamedControlProc finds its data from the first message on.
  if (!SetPropW(window, kSubclassProperty, subclass.get())) return false;
  subclass->previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NamedControlProc)));
  // The swap failed: the property is taken back, and the unique_ptr frees the struct.
  if (subclass->previous == nullptr) {
    RemovePropW(window, kSubclassProperty);
    return false;
  }
  subclass.release();  // the control's now, until RemoveSubclass
  return true;
}

std::wstring ShownText(HWND control) {
  // One more than the length, for the terminating null. "Gain" gives a buffer of 5; GetWindowTextW
  // then returns 4, and the resize cuts the null off. An empty control gives an empty string.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

// Windows already destroyed freed their Subclass at WM_NCDESTROY, so only those still standing are
// handled.
AccessibleNames::~AccessibleNames() {
  for (HWND window : subclassed_)
    if (IsWindow(window)) RemoveSubclass(window, false);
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
    // One Text serves the control and its edit field, so a single Update renames both.
    auto text = std::make_shared<Text>();
    text->description = Utf8ToWide(res::ControlTip(dialogId, control.id));
    // Must be stored before the Update below, which looks the control up here.
    controls_[control.id] = Named{window, text};
    // A combo box's edit field, where its focus is, says the same.
    std::vector<HWND> parts{window};
    COMBOBOXINFO combo = {};
    // GetComboBoxInfo fails unless the size is set. It also fails for a control that is no combo
    // box, which leaves just the control itself in parts.
    combo.cbSize = sizeof combo;
    if (GetComboBoxInfo(window, &combo) && combo.hwndItem != nullptr && combo.hwndItem != window)
      parts.push_back(combo.hwndItem);
    for (HWND part : parts)
      if (AddSubclass(part, text)) subclassed_.push_back(part);
    Update(control.id, ShownText(window), control.iconId);
  }
}

// An id that Attach did not name is ignored. The text is changed without a lock, so call this in
// the window's thread.
void AccessibleNames::Update(int controlId, const std::wstring& shownText, int shownIconId) {
  auto found = controls_.find(controlId);
  if (found == controls_.end()) return;
  const std::wstring name =
      Utf8ToWide(res::AccessibleName(dialogId_, controlId, WideToUtf8(shownText), shownIconId));
  // An unchanged name raises no event, so a screen reader is not prompted to repeat it.
  if (found->second.text->name == name) return;
  found->second.text->name = name;
  // Raised after the name is stored, because a listener may ask for it at once.
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, found->second.control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace zelcam::win32
