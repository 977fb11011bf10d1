// SPDX-License-Identifier: MIT
#include "toolkit/backends/win32/msaa_bridge.h"

#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

namespace toolkit {
namespace {

// What the objects handed out share with the bridge: the tree, while there
// is one (a client may hold an object after the program's forms are gone),
// and where actions go.
struct Shared {
  // Set by MsaaBridge::Serve and read afresh on each call, so once it is null the objects still
  // held by clients fail their calls instead of reaching a tree that is gone.
  AccessibleTree* tree = nullptr;
  // The bridge's own queue, not owned here. It is used only after Resolve has succeeded, which
  // needs a tree.
  std::deque<BackendEvent>* actions = nullptr;
};

// The system libraries, loaded at the first WM_GETOBJECT.
struct Libraries {
  // decltype takes only the function's type, so naming it here does not link the program to the
  // DLL.
  decltype(&::LresultFromObject) LresultFromObject = nullptr;
  decltype(&::SysAllocStringLen) SysAllocStringLen = nullptr;
  decltype(&::CoInitializeEx) CoInitializeEx = nullptr;
  bool loaded = false;
};

// Accepts the null module of a failed LoadLibraryA, so Load can chain the lookups without checks
// between them.
template <class Function>
bool Find(HMODULE module, const char* name, Function* function) {
  if (module == nullptr) return false;
  *function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *function != nullptr;
}

const Libraries* Load() {
  // The initialiser runs once and its result is kept, so a failed load is not tried again. The
  // DLLs are not freed, which keeps the function pointers valid.
  static Libraries libraries = [] {
    Libraries l;
    l.loaded = Find(LoadLibraryA("oleacc.dll"), "LresultFromObject", &l.LresultFromObject) &&
               Find(LoadLibraryA("oleaut32.dll"), "SysAllocStringLen", &l.SysAllocStringLen) &&
               Find(LoadLibraryA("ole32.dll"), "CoInitializeEx", &l.CoInitializeEx);
    // Calls from another process come through COM's messages on this
    // thread, which the program's loop dispatches.
    if (l.loaded) l.CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return l;
  }();
  return libraries.loaded ? &libraries : nullptr;
}

// Relies on Load having succeeded: objects come only from GetObject, which checks that first, or
// from other objects. The caller owns the string.
BSTR Bstr(const std::string& utf8) {
  const Libraries* l = Load();
  std::wstring wide;
  if (!utf8.empty()) {
    // The first call only counts the UTF-16 units, the second writes them. With an explicit length
    // no terminator is counted: the two bytes of "é" give n = 1. A length of 0 would be an error
    // to this function, hence the test for empty text.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    wide.resize(size_t(n));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
  }
  return l->SysAllocStringLen(wide.data(), UINT(wide.size()));
}

LONG RoleNumber(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::kApplication:
      return ROLE_SYSTEM_APPLICATION;
    case AccessibleRole::kDialog:
      return ROLE_SYSTEM_DIALOG;
    case AccessibleRole::kAlert:
      return ROLE_SYSTEM_ALERT;
    case AccessibleRole::kLabel:
      return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::kList:
      return ROLE_SYSTEM_LIST;
    case AccessibleRole::kCheckBox:
      return ROLE_SYSTEM_CHECKBUTTON;
    case AccessibleRole::kPushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
  }
  return ROLE_SYSTEM_CLIENT;
}

// The system's flags for enabled and visible are negative ones, so a missing toolkit bit sets
// them. A node that is only visible and focusable gives UNAVAILABLE, OFFSCREEN and FOCUSABLE.
LONG StateBits(uint32_t states) {
  LONG bits = 0;
  if (!(states & kAccessibleEnabled)) bits |= STATE_SYSTEM_UNAVAILABLE;
  if (!(states & kAccessibleVisible)) bits |= STATE_SYSTEM_INVISIBLE;
  // Off screen is reported only for a visible node; a hidden one has INVISIBLE already.
  if ((states & kAccessibleVisible) && !(states & kAccessibleShowing)) {
    bits |= STATE_SYSTEM_OFFSCREEN;
  }
  if (states & kAccessibleFocusable) bits |= STATE_SYSTEM_FOCUSABLE;
  if (states & kAccessibleFocused) bits |= STATE_SYSTEM_FOCUSED;
  if (states & kAccessibleSelectable) bits |= STATE_SYSTEM_SELECTABLE;
  if (states & kAccessibleSelected) bits |= STATE_SYSTEM_SELECTED;
  if (states & kAccessibleChecked) bits |= STATE_SYSTEM_CHECKED;
  return bits;
}

// The low 20 bits of a packed id hold the entry's index + 1, the bits above them the list's place
// + 1. ChildIdInForm packs and Resolve unpacks, so both must keep to the same split.
constexpr int kItemShift = 20;

// The form's child id of `node`: its place among the form's children, or
// for an entry its list's place and its index.
LONG ChildIdInForm(const AccessibleTree& tree, const AccessibleRef& node) {
  if (node.part < 0) return CHILDID_SELF;
  // The entry is dropped because the place wanted is the part's among the form's children.
  const AccessibleRef part{node.window, node.part, -1};
  const int index = tree.IndexInParent(part);
  if (index < 0) return CHILDID_SELF;
  if (node.item < 0) return index + 1;
  // Entry 4 of the list at index 2 gives (3 << 20) + 5 = 3145733.
  return (LONG(index + 1) << kItemShift) + node.item + 1;
}

// A COM object for one node of the tree. It caches nothing about the node and asks the tree on
// every call, so it may outlive what it names. Its count starts at 1, which is the reference of
// whoever created it; the methods that return a new one pass that reference to the client.
class Object : public IAccessible {
 public:
  Object(std::shared_ptr<Shared> shared, AccessibleRef node, HWND hwnd)
      : shared_(std::move(shared)), node_(node), hwnd_(hwnd) {}
  virtual ~Object() = default;

  // IUnknown.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *out = static_cast<IAccessible*>(this);
      // The pointer handed out carries a reference that the client must release.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    // Kept in a local because refs_ cannot be read once the object has deleted itself.
    const long left = --refs_;
    if (left == 0) delete this;
    return ULONG(left);
  }

  // IDispatch: none; clients call IAccessible's methods.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible.
  STDMETHODIMP get_accParent(IDispatch** parent) override {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    AccessibleTree* tree = Tree();
    if (tree == nullptr) return E_FAIL;
    // The form is the top of what is exposed here, so it reports no parent.
    if (node_.part < 0) return S_FALSE;
    *parent = new Object(shared_, tree->Parent(node_), hwnd_);
    return S_OK;
  }
  STDMETHODIMP get_accChildCount(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    AccessibleTree* tree = Tree();
    if (tree == nullptr) return E_FAIL;
    *count = tree->ChildCount(node_);
    return S_OK;
  }
  STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    AccessibleRef target;
    if (!Resolve(child, &target)) return E_INVALIDARG;
    // The client goes on using this object together with the child id to ask about the entry.
    if (target.item >= 0) return S_FALSE;  // an entry: a simple element
    // A child id that means this object returns the same object with one more reference, not a
    // second one.
    if (target == node_) {
      AddRef();
      *out = this;
      return S_OK;
    }
    *out = new Object(shared_, target, hwnd_);
    return S_OK;
  }
  STDMETHODIMP get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, [](AccessibleTree& t, const AccessibleRef& r) { return t.Name(r); });
  }
  STDMETHODIMP get_accValue(VARIANT, BSTR* value) override { return Nothing(value); }
  STDMETHODIMP get_accDescription(VARIANT, BSTR* text) override { return Nothing(text); }
  STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    AccessibleRef target;
    if (!Resolve(child, &target)) return E_INVALIDARG;
    role->vt = VT_I4;
    // Tree() cannot be null here, since Resolve fails without a tree.
    role->lVal = RoleNumber(Tree()->Role(target));
    return S_OK;
  }
  STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    AccessibleRef target;
    if (!Resolve(child, &target)) return E_INVALIDARG;
    state->vt = VT_I4;
    state->lVal = StateBits(Tree()->States(target));
    return S_OK;
  }
  STDMETHODIMP get_accHelp(VARIANT, BSTR* help) override { return Nothing(help); }
  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return S_FALSE;
  }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT, BSTR* keys) override { return Nothing(keys); }
  STDMETHODIMP get_accFocus(VARIANT* focus) override {
    if (focus == nullptr) return E_POINTER;
    focus->vt = VT_EMPTY;
    AccessibleTree* tree = Tree();
    if (tree == nullptr) return E_FAIL;
    const AccessibleRef f = tree->Focus();
    // Only the form's object reports the focus, because the id below is counted from the form; the
    // objects of parts answer S_FALSE.
    if (f.window != node_.window || node_.part >= 0) return S_FALSE;
    focus->vt = VT_I4;
    focus->lVal = ChildIdInForm(*tree, f);
    return S_OK;
  }
  STDMETHODIMP get_accSelection(VARIANT* selection) override {
    if (selection != nullptr) selection->vt = VT_EMPTY;
    return S_FALSE;
  }
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Text(child, action, [](AccessibleTree& t, const AccessibleRef& r) {
      const std::vector<std::string> actions = t.Actions(r);
      if (actions.empty()) return std::string();
      // Describes the first action, the same one accDoDefaultAction asks for with index 0. A name
      // other than "toggle" reads as "Press".
      return actions[0] == "toggle" ? std::string("Toggle") : std::string("Press");
    });
  }
  STDMETHODIMP accSelect(LONG, VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                           VARIANT child) override {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
      return E_POINTER;
    }
    AccessibleRef target;
    if (!Resolve(child, &target)) return E_INVALIDARG;
    const Rect r = Tree()->ScreenExtents(target);
    *left = r.left;
    *top = r.top;
    *width = r.width;
    *height = r.height;
    return S_OK;
  }
  STDMETHODIMP accNavigate(LONG, VARIANT, VARIANT* end) override {
    if (end != nullptr) end->vt = VT_EMPTY;
    return E_NOTIMPL;
  }
  STDMETHODIMP accHitTest(LONG, LONG, VARIANT* child) override {
    if (child != nullptr) child->vt = VT_EMPTY;
    return E_NOTIMPL;
  }
  // Only queues the action, so S_OK means accepted, not done. TakeAction hands it out later, and
  // the client's call is not held up by whatever the action starts.
  STDMETHODIMP accDoDefaultAction(VARIANT child) override {
    AccessibleRef target;
    if (!Resolve(child, &target)) return E_INVALIDARG;
    BackendEvent event;
    if (!Tree()->ActionEvent(target, 0, &event)) return DISP_E_MEMBERNOTFOUND;
    shared_->actions->push_back(event);
    // Wakes the loop's wait; the action runs from the loop like input.
    PostMessageA(hwnd_, WM_NULL, 0, 0);
    return S_OK;
  }
  STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  AccessibleTree* Tree() const { return shared_->tree; }

  // The object that `child` names from this one; false when none.
  bool Resolve(VARIANT child, AccessibleRef* target) const {
    AccessibleTree* tree = Tree();
    // The node is checked too, since the client may hold an object whose part has since gone.
    if (tree == nullptr || !tree->Exists(node_)) return false;
    if (child.vt == VT_EMPTY) {
      *target = node_;
      return true;
    }
    if (child.vt != VT_I4) return false;
    const LONG id = child.lVal;
    if (id == CHILDID_SELF) {
      *target = node_;
      return true;
    }
    if (id < 0) return false;
    if (node_.part < 0) {
      const std::vector<AccessibleRef> parts = tree->Children(node_);
      // Tells the two kinds of id on a form apart. Id 3 shifts to 0 and gives -1, a plain child
      // number; 3145733 shifts to 3 and gives 2, the list's index, with 5 - 1 = 4 left as the
      // entry.
      const LONG index = (id >> kItemShift) - 1;
      if (index < 0) {
        // Zero and negative ids have returned above, so id - 1 is a valid index once this upper
        // bound holds.
        if (id > LONG(parts.size())) return false;
        *target = parts[size_t(id - 1)];
        return true;
      }
      if (index >= LONG(parts.size())) return false;
      *target = {node_.window, parts[size_t(index)].part, int((id & ((1 << kItemShift) - 1)) - 1)};
    } else if (node_.item < 0) {
      *target = {node_.window, node_.part, int(id - 1)};
    } else {
      // An entry has no children, so only the ids for itself, handled above, work on it.
      return false;
    }
    // Entry numbers were not checked against the length of the list; the tree rejects those past
    // its end here.
    return tree->Exists(*target);
  }

  template <class Get>
  HRESULT Text(VARIANT child, BSTR* out, const Get& get) {
    // The output is cleared before anything can fail, so the client never reads a stale pointer.
    // Empty text counts as no text: S_FALSE and null.
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    AccessibleRef target;
    if (!Resolve(child, &target)) return E_INVALIDARG;
    const std::string text = get(*Tree(), target);
    if (text.empty()) return S_FALSE;
    *out = Bstr(text);
    return S_OK;
  }
  static HRESULT Nothing(BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return S_FALSE;
  }

  std::shared_ptr<Shared> shared_;
  // A part of -1 means the form itself, an item of -1 the part itself.
  AccessibleRef node_;
  // The form's window, passed on to each object made from this one; accDoDefaultAction posts to
  // it.
  HWND hwnd_;
  long refs_ = 1;
};

// One instance for the whole process, so the latest Serve decides which tree and queue all objects
// use.
std::shared_ptr<Shared>& SharedState() {
  static std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  return shared;
}

}  // namespace

// Detaches the listener and clears the shared tree before the members go, since clients may still
// hold objects.
MsaaBridge::~MsaaBridge() { Serve(nullptr); }

void MsaaBridge::Serve(AccessibleTree* tree) {
  // Must come before tree_ is overwritten, as it is the old tree that has to forget the listener.
  if (tree == nullptr && tree_ != nullptr && listening_) tree_->SetListener(nullptr);
  // Lets the next client's request register the bridge with the tree then served.
  listening_ = false;
  tree_ = tree;
  SharedState()->tree = tree;
  SharedState()->actions = &actions_;
}

LRESULT MsaaBridge::GetObject(HWND hwnd, WindowHandle window, WPARAM wparam, LPARAM lparam) {
  // OBJID_CLIENT is a negative 32-bit value; the cast makes the comparison hold whether or not the
  // upper half of a 64-bit lparam is sign-extended.
  if (tree_ == nullptr || LONG(lparam) != OBJID_CLIENT) return 0;
  const Libraries* libraries = Load();
  if (libraries == nullptr) return 0;
  const AccessibleRef node{window, -1, -1};
  if (!tree_->Exists(node)) return 0;
  // From the first client on, the tree's events go out as WinEvents.
  if (!listening_) {
    listening_ = true;
    tree_->SetListener(this);
  }
  Object* object = new Object(SharedState(), node, hwnd);
  const LRESULT result = libraries->LresultFromObject(__uuidof(IAccessible), wparam, object);
  // Gives up the creator's reference. What LresultFromObject keeps for the client holds the object
  // alive; if it kept none, the object is deleted here.
  object->Release();
  return result;
}

// Leaves `event` untouched when nothing is queued.
bool MsaaBridge::TakeAction(BackendEvent* event) {
  if (actions_.empty()) return false;
  *event = actions_.front();
  actions_.pop_front();
  return true;
}

void MsaaBridge::Notify(const AccessibleEvent& event) {
  using Type = AccessibleEvent::Type;
  HWND hwnd = window_of_(event.node.window);
  if (hwnd == nullptr || tree_ == nullptr) return;
  // Ids are counted from the form, since a client resolves the event through the form's object
  // that GetObject gives out.
  const LONG child = ChildIdInForm(*tree_, event.node);
  switch (event.type) {
    case Type::kFocused:
      NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, child);
      // Focus on a list entry is announced as a selection as well; focus on a part or the form is
      // not.
      if (event.node.item >= 0) NotifyWinEvent(EVENT_OBJECT_SELECTION, hwnd, OBJID_CLIENT, child);
      break;
    case Type::kStateChanged:
      NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, child);
      break;
    case Type::kNameChanged:
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, child);
      break;
    case Type::kChildrenChanged:
      NotifyWinEvent(EVENT_OBJECT_REORDER, hwnd, OBJID_CLIENT, child);
      break;
    default:
      // Windows shown, gone, activated: the system tells those of every
      // window itself.
      break;
  }
}

}  // namespace toolkit
