// Accelerator tables in a handle table, their translation, and the key-press filter of frames.
#include "platform/menu/Accel.h"

#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Module.h"
#include "platform/user/QtWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Keeps accelerator tables behind handles and turns key presses into WM_COMMAND messages. An
// application-wide event filter sees each key press first, builds a key-down and a character
// message from it, and offers both to the tables of the frames from the receiver outward through
// TranslateAccelerator. What no frame takes goes to the hook for unclaimed keys. Tables and the
// map of loaded ones share one lock, which is released before a command is sent. The modifiers to
// match travel in a thread-local pointer, set only around a translation. Nothing is filtered until
// AfxHookFrameAccelerators has been called with a QApplication in place.
struct CAccelTable {
    std::vector<ACCEL> entries;
    bool bLoaded = false; // from a module: shared and kept
};

typedef CHandleTable<CAccelTable, HACCEL> CAccelTables;

// The tables, and the loaded ones by module and id, under the tables' lock.
struct CAccelState {
    CAccelTables m_tables{EHandleKind::Accelerator};
    // Entries are never erased; that is sound because DestroyAcceleratorTable refuses loaded
    // tables, so a handle found here stays valid.
    std::map<std::pair<HINSTANCE, UINT>, HACCEL> m_loaded;
};

// Built at first use, so callers that run during static initialization find it ready.
CAccelState& State() {
    static CAccelState s_state;
    return s_state;
}

// The modifiers of the key press that the frame filter is translating; other callers read Qt's.
thread_local const Qt::KeyboardModifiers* t_pModifiers = nullptr;

Qt::KeyboardModifiers CurrentModifiers() {
    return t_pModifiers != nullptr ? *t_pModifiers : QGuiApplication::queryKeyboardModifiers();
}

// Virtual-key entries match key-down messages only, character entries character messages only. An
// entry for 'S' with FVIRTKEY|FCONTROL takes Ctrl+S but not Ctrl+Shift+S, because Shift must then
// be absent. For characters only Alt is compared.
bool Matches(const ACCEL& accel, const MSG& msg, Qt::KeyboardModifiers modifiers) {
    const bool bAlt = (modifiers & Qt::AltModifier) != 0;
    if (accel.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
            return false;
        return accel.key == msg.wParam &&
               ((modifiers & Qt::ShiftModifier) != 0) == ((accel.fVirt & FSHIFT) != 0) &&
               ((modifiers & Qt::ControlModifier) != 0) == ((accel.fVirt & FCONTROL) != 0) &&
               bAlt == ((accel.fVirt & FALT) != 0);
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return false;
    return accel.key == msg.wParam && bAlt == ((accel.fVirt & FALT) != 0);
}

// Virtual keys of the keys that accelerators use; 0 for the others.
UINT VirtualKeyOf(int nKey) {
    // Qt's codes for letters and digits equal the virtual keys, both being the ASCII codes of
    // 'A'-'Z' and '0'-'9'.
    if ((nKey >= Qt::Key_A && nKey <= Qt::Key_Z) || (nKey >= Qt::Key_0 && nKey <= Qt::Key_9))
        return static_cast<UINT>(nKey);
    // Both ranges run without gaps, so the distance from F1 carries over: F5 gives VK_F1 + 4.
    if (nKey >= Qt::Key_F1 && nKey <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(nKey - Qt::Key_F1);
    static const std::pair<int, UINT> kKeys[] = {
        {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
    };
    for (const auto& [nQtKey, nVirtual] : kKeys)
        if (nQtKey == nKey)
            return nVirtual;
    return 0;
}

// The frames' accelerator tables, as the frame layer looks them up.
HACCEL (*g_pfnFrameAccelerators)(HWND hWnd) = nullptr;
// Who hears of the keys that no frame took.
BOOL (*g_pfnUnclaimedKeys)(HWND hWndTop, UINT nVirtKey, BYTE fVirt) = nullptr;

// Offers the key press to the accelerators of each frame from the receiver up to its top-level window.
bool TranslateKeyPress(QObject* pReceiver, QKeyEvent* pKey) {
    // The filter sits on the application and also sees events for objects that are not widgets,
    // such as native window objects; those pass untouched.
    auto* pWidget = qobject_cast<QWidget*>(pReceiver);
    if (pWidget == nullptr)
        return false;
    const Qt::KeyboardModifiers modifiers = pKey->modifiers();
    const bool bAlt = (modifiers & Qt::AltModifier) != 0;
    // Mimics the system's message: repeat count 1 in the low word and, with Alt, 0x2000 in the
    // high word, which is bit 29, the Alt flag. hwnd is filled in per frame below.
    MSG keyMsg{nullptr,
               bAlt ? static_cast<UINT>(WM_SYSKEYDOWN) : static_cast<UINT>(WM_KEYDOWN),
               VirtualKeyOf(pKey->key()),
               MAKELPARAM(1, bAlt ? 0x2000 : 0),
               0,
               {0, 0}};
    const QByteArray text = pKey->text().toLatin1();
    // A press that yields no text or several characters gets wParam 0, which means no character
    // message. The cast to BYTE keeps characters from 0x80 up from becoming negative.
    MSG charMsg{nullptr,
                bAlt ? static_cast<UINT>(WM_SYSCHAR) : static_cast<UINT>(WM_CHAR),
                text.size() == 1 ? static_cast<BYTE>(text[0]) : 0u,
                keyMsg.lParam,
                0,
                {0, 0}};
    for (QWidget* p = pWidget; p != nullptr; p = p->parentWidget()) {
        HWND hWnd = HwndFromWidget(p);
        const HACCEL hAccel = g_pfnFrameAccelerators != nullptr ? g_pfnFrameAccelerators(hWnd) : nullptr;
        if (hAccel != nullptr) {
            // TranslateAccelerator has no parameter for modifiers, so the event's own are passed
            // this way; the keyboard may have changed since the press.
            t_pModifiers = &modifiers;
            keyMsg.hwnd = charMsg.hwnd = hWnd;
            // The character is tried only when the key-down matched nothing, so one press runs at
            // most one command here. An unknown key or missing character, both 0, is skipped.
            const bool bDone = (keyMsg.wParam != 0 && TranslateAccelerator(hWnd, hAccel, &keyMsg)) ||
                               (charMsg.wParam != 0 && TranslateAccelerator(hWnd, hAccel, &charMsg));
            // The pointer refers to a local variable and must not outlive the call.
            t_pModifiers = nullptr;
            if (bDone)
                return true;
        }
        // Menus, dialogs and other top-level windows keep their keys, as in a modal loop.
        if (p->isWindow()) {
            // Reached only after all frames up to this window declined. Without a virtual key
            // there is nothing the hook could be told.
            if (g_pfnUnclaimedKeys == nullptr || keyMsg.wParam == 0)
                return false;
            // Ctrl+Shift gives FVIRTKEY|FSHIFT|FCONTROL = 1|4|8 = 0x0D.
            const BYTE fVirt =
                static_cast<BYTE>(FVIRTKEY | ((modifiers & Qt::ShiftModifier) ? FSHIFT : 0) |
                                  ((modifiers & Qt::ControlModifier) ? FCONTROL : 0) | (bAlt ? FALT : 0));
            return g_pfnUnclaimedKeys(HwndFromWidget(p), static_cast<UINT>(keyMsg.wParam), fVirt) != FALSE;
        }
    }
    return false;
}

class CAccelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true ends the event's delivery, so the widget never sees a key that ran a command.
    // Events other than key presses go through unchanged.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() != QEvent::KeyPress)
            return false;
        return TranslateKeyPress(pWatched, static_cast<QKeyEvent*>(pEvent));
    }
};

} // namespace

// The module's entries are copied into a handle table at the first load; later loads find the
// handle in m_loaded.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName) {
    if (lpTableName == nullptr || !IS_INTRESOURCE(lpTableName)) {
        // Tables are known by number only.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const UINT nID = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpTableName));
    const ORV_ACCELTABLE* pTable = FindAcceleratorTable(hInstance, nID);
    if (pTable == nullptr)
        return nullptr;
    CAccelState& state = State();
    // Held from the lookup to the insertion, so two threads loading the same table cannot create
    // two handles.
    CAccelTables::CLock lock(state.m_tables);
    const auto key = std::make_pair(hInstance, nID);
    if (auto it = state.m_loaded.find(key); it != state.m_loaded.end())
        return it->second;
    std::vector<ACCEL> entries;
    // A table without entries still gets a handle; it just matches nothing.
    if (pTable->pEntries != nullptr && pTable->nEntries > 0)
        entries.assign(pTable->pEntries, pTable->pEntries + pTable->nEntries);
    HACCEL hAccel = state.m_tables.AddLocked(CAccelTable{std::move(entries), true});
    if (hAccel == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
        return nullptr;
    }
    // Recorded only after the handle exists, so a failed load can be tried again.
    state.m_loaded.emplace(key, hAccel);
    return hAccel;
}

HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel) {
    if (paccel == nullptr || cAccel <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HACCEL hAccel = State().m_tables.Add(CAccelTable{std::vector<ACCEL>(paccel, paccel + cAccel), false});
    if (hAccel == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY); // the kind's range is used up
    return hAccel;
}

// Finding and removing happen under one lock, so the table cannot vanish between them. Refusing a
// loaded table sets no error code.
BOOL DestroyAcceleratorTable(HACCEL hAccel) {
    CAccelTables& tables = State().m_tables;
    CAccelTables::CLock lock(tables);
    const CAccelTable* pTable = tables.FindLocked(hAccel);
    if (pTable == nullptr) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    // A loaded table is the module's; other users may hold the same handle.
    if (pTable->bLoaded)
        return FALSE;
    tables.RemoveLocked(hAccel);
    return TRUE;
}

int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
    CAccelTables& tables = State().m_tables;
    CAccelTables::CLock lock(tables);
    const CAccelTable* pTable = tables.FindLocked(hAccelSrc);
    if (pTable == nullptr) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    const std::vector<ACCEL>& entries = pTable->entries;
    if (lpAccelDst == nullptr)
        return static_cast<int>(entries.size());
    // With 5 entries, a request for 3 copies 3, for 10 copies 5, and a negative one copies none.
    const int nCopy = std::clamp(cAccelEntries, 0, static_cast<int>(entries.size()));
    std::copy_n(entries.begin(), nCopy, lpAccelDst);
    return nCopy;
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    if (lpMsg == nullptr || !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The command is copied out so that the lock can end with the block below. The handler of
    // WM_COMMAND may itself load or destroy tables, and pTable is valid only under the lock.
    WORD nCmd = 0;
    {
        CAccelTables& tables = State().m_tables;
        CAccelTables::CLock lock(tables);
        const CAccelTable* pTable = tables.FindLocked(hAccTable);
        if (pTable == nullptr) {
            SetLastError(ERROR_INVALID_ACCEL_HANDLE);
            return 0;
        }
        const Qt::KeyboardModifiers modifiers = CurrentModifiers();
        // The first match in table order wins when several entries fit.
        auto match = std::find_if(pTable->entries.begin(), pTable->entries.end(),
                                  [&](const ACCEL& accel) { return Matches(accel, *lpMsg, modifiers); });
        if (match == pTable->entries.end())
            return 0;
        nCmd = match->cmd;
    }
    // The window's OnCommand runs the command only while its update handlers leave it enabled.
    ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(nCmd, 1), 0);
    // The result of SendMessage is not looked at: a matching key counts as used up even if its
    // command is disabled.
    return 1;
}

// Builds the key-down message that the filter would have built and runs the normal translation
// with the modifiers from fVirt.
int AfxTranslateAcceleratorKey(HWND hWnd, HACCEL hAccTable, UINT nVirtKey, BYTE fVirt) {
    Qt::KeyboardModifiers modifiers;
    if (fVirt & FSHIFT)
        modifiers |= Qt::ShiftModifier;
    if (fVirt & FCONTROL)
        modifiers |= Qt::ControlModifier;
    if (fVirt & FALT)
        modifiers |= Qt::AltModifier;
    const bool bAlt = (fVirt & FALT) != 0;
    MSG msg{hWnd,     bAlt ? static_cast<UINT>(WM_SYSKEYDOWN) : static_cast<UINT>(WM_KEYDOWN),
            nVirtKey, MAKELPARAM(1, bAlt ? 0x2000 : 0),
            0,        {0, 0}};
    // The press happened elsewhere: its modifiers are the caller's, not the keyboard's now.
    const Qt::KeyboardModifiers* pKept = t_pModifiers;
    t_pModifiers = &modifiers;
    const int nDone = TranslateAccelerator(hWnd, hAccTable, &msg);
    // Puts back the earlier pointer, not null, since this call may come from a command handler
    // that runs inside another translation on the same thread.
    t_pModifiers = pKept;
    return nDone;
}

void AfxHookUnclaimedKeys(BOOL (*pfnUnclaimedKeys)(HWND hWndTop, UINT nVirtKey, BYTE fVirt)) {
    g_pfnUnclaimedKeys = pfnUnclaimedKeys;
}

// Can be called for every new frame: the function is replaced each time, the filter installed
// once.
void AfxHookFrameAccelerators(HACCEL (*pfnFrameAccelerators)(HWND hWnd)) {
    g_pfnFrameAccelerators = pfnFrameAccelerators;
    // The application owns the filter and deletes it with itself; the QPointer then turns null,
    // and a call under a new QApplication installs another.
    static QPointer<CAccelFilter> s_pFilter;
    // Without an application only the function is stored; a later call installs the filter.
    if (s_pFilter != nullptr || qApp == nullptr)
        return;
    s_pFilter = new CAccelFilter(qApp);
    qApp->installEventFilter(s_pFilter);
}
