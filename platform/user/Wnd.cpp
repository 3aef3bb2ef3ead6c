// CWnd: attaching objects to windows, creation, the window procedure through the message map, and the
// default message handlers (the wrappers of the window functions are in WndWrappers.cpp).
#include "platform/user/Wnd.h"

#include "platform/classlib/Exception.h"
#include "platform/classlib/StdIds.h"
#include "platform/kernel/Trace.h"
#include "platform/user/AppState.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WindowTable.h"
#include "platform/user/Window_p.h"

#include <deque>
#include <exception>

#include <QApplication>
#include <QScreen>
#include <QWidget>

using namespace orvwin;

// CreateEx names the object here just before CreateWindowEx, so the new window can be tied to it
// while creation messages are still arriving. *pbTaken tells afterwards whether the window took
// the object.
void AfxHookWindowCreate(CWnd* pWnd, bool* pbTaken);
void AfxUnhookWindowCreate();

namespace {

// The message each AfxWndProc call on this thread is handling, for Default().
// A deque, so that what GetCurrentMessage handed out stays put while nested messages come and go.
thread_local std::deque<MSG> t_current;

// Keeps a message on the thread's list while its procedure runs, however the procedure ends.
class CCurrentMessage {
public:
    // Nested messages stack up: if handling WM_CREATE sends WM_SIZE, the latter is at the back
    // until its procedure ends, then WM_CREATE is again. Default relies on this order.
    explicit CCurrentMessage(const MSG& msg) { t_current.push_back(msg); }
    ~CCurrentMessage() { t_current.pop_back(); }
    // A copy would pop the list a second time in its destructor.
    CCurrentMessage(const CCurrentMessage&) = delete;
    CCurrentMessage& operator=(const CCurrentMessage&) = delete;
};

// What the class library does with an exception that a message handler let out: tells the user, and
// the message fails.
LRESULT ReportWndProcException(const CException& e, const MSG& msg) {
    if (msg.message == WM_PAINT) {
        // Not inside the paint: a modal box there would keep the paint (and a backing image's paint
        // mutex) held for as long as it is open. The box comes right after.
        char szText[1024];
        CString strText = e.GetErrorMessage(szText, sizeof(szText))
                              ? CString(szText)
                              : AfxLoadStdString(AFX_IDP_INTERNAL_FAILURE);
        // The text is captured by value, because the exception object no longer exists when the
        // queued box opens.
        PostToUiThread([strText] { AfxMessageBox(strText, MB_ICONEXCLAMATION); });
        return 0;
    }
    e.ReportError(MB_ICONEXCLAMATION, AFX_IDP_INTERNAL_FAILURE);
    // A result of -1 for WM_CREATE makes the window's creation fail; for other messages 0 is the
    // plain answer.
    return msg.message == WM_CREATE ? -1 : 0;
}

// Only asks whether a command is enabled; a menu or accelerator command that is not is dropped.
class CCmdEnabledQuery : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
    // The query has no menu item or button behind it, so check marks, radio marks and texts from
    // an update handler are ignored.
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR) override {}
    // Starts TRUE, so a command without an update handler counts as enabled.
    BOOL m_bEnabled = TRUE;
};

// Visits the children depth first, each child before its own descendants. With bOnlyPerm a child
// without an attached object gets no message, but its descendants are still searched.
void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    for (HWND hChild = GetWindow(hWnd, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            if (CWnd* pWnd = CWnd::FromHandlePermanent(hChild))
                pWnd->SendMessage(message, wParam, lParam);
        } else {
            ::SendMessage(hChild, message, wParam, lParam);
        }
        // The message may have destroyed the child, so it is checked again before going below it.
        if (bDeep && IsWindow(hChild))
            SendToDescendants(hChild, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

} // namespace

CWnd* msgmap::WndFromParam(WPARAM wParam) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(wParam));
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

LRESULT AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    // Only an attached object receives messages. A window that merely has a wrapper from
    // FromHandle goes straight to the default procedure.
    CWnd* pWnd = pRecord ? pRecord->pWnd : nullptr;
    if (!pWnd)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    const MSG msg{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
    // Its destructor touches only the thread's list, so it works even when the object deleted
    // itself during the message.
    CCurrentMessage current(msg);
    // No exception crosses the event loop. The object may be gone when WindowProc returns or throws (a
    // frame deletes itself after its last message), so only the message is used afterwards.
    try {
        return pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (const CUserException&) {
        // Whoever threw it has told the user.
    } catch (const CException& e) {
        // CUserException is caught before this, so an error the user has already been told about
        // is not shown twice.
        return ReportWndProcException(e, msg);
    } catch (const std::exception& e) {
        TRACE("Message 0x%04X of window %p ended with an exception: %s\n", nMsg, static_cast<void*>(hWnd),
              e.what());
    } catch (...) {
        TRACE("Message 0x%04X of window %p ended with an exception\n", nMsg, static_cast<void*>(hWnd));
    }
    // Reached only after an exception was swallowed above; a failed WM_CREATE must still stop the
    // creation.
    return nMsg == WM_CREATE ? -1 : 0;
}

void AfxWindowDestroyed(HWND hWnd, CWnd* pWnd) {
    // An object that was detached, or now belongs to another window, is left alone.
    if (pWnd->m_hWnd != hWnd)
        return;
    // A frame must not route commands to a view that is gone.
    for (HWND hUp = GetParent(hWnd); hUp; hUp = GetParent(hUp))
        if (CWnd* pUp = CWnd::FromHandlePermanent(hUp))
            pUp->OnDescendantDestroyed(pWnd);
    // The end of the main window ends the message loop.
    CWnd** ppMainWnd = AfxAppState().m_ppMainWnd;
    // The pointer is cleared before the quit request, so nothing finds the ended main window
    // through it while the loop winds down.
    if (ppMainWnd && *ppMainWnd == pWnd) {
        *ppMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // Cleared before PostNcDestroy, because an override may delete the object there and the
    // destructor must then find no window to destroy. Nothing may use pWnd after that call.
    pWnd->m_hWnd = nullptr;
    pWnd->PostNcDestroy();
}

CWnd::CWnd() = default;

// Destroys the window only when its record names this object as its face. A wrapper has m_hWnd set
// but is not the record's pWnd, so deleting it leaves the window alone. Derived parts are already
// gone here, so messages sent during this destruction no longer reach derived overrides.
CWnd::~CWnd() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        PWINDOW pRecord = FindWindowRecord(m_hWnd);
        if (pRecord && pRecord->pWnd == this) {
            TRACE("CWnd destroyed while its window exists; destroying the window\n");
            ::DestroyWindow(m_hWnd);
        }
    }
    // The handle can still be set if the window was not destroyed above; the record must not keep
    // a pointer to a dead object.
    if (m_hWnd) {
        if (PWINDOW pRecord = FindWindowRecord(m_hWnd); pRecord && pRecord->pWnd == this)
            pRecord->pWnd = nullptr;
    }
}

// Returns only an attached object and never makes a wrapper, so null can also mean a valid window
// without one.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    return pRecord ? pRecord->pWnd : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    PWINDOW pRecord = FindWindowRecord(hWnd);
    if (!pRecord)
        return nullptr;
    if (pRecord->pWnd)
        return pRecord->pWnd;
    if (!pRecord->pWrapper) {
        // The handle is set directly, without Attach, so that the record's pWnd stays null and a
        // real object can still be attached later. The record owns the wrapper, which dies with
        // it, so callers should not keep the pointer.
        pRecord->pWrapper = std::make_unique<CWnd>();
        pRecord->pWrapper->m_hWnd = hWnd;
    }
    return pRecord->pWrapper.get();
}

BOOL CWnd::Attach(HWND hWndNew) {
    PWINDOW pRecord = FindWindowRecord(hWndNew);
    // One object serves one window and the reverse: an object that already has a handle is
    // refused, and so is a window that has another object.
    if (!pRecord || m_hWnd || (pRecord->pWnd && pRecord->pWnd != this)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    pRecord->pWnd = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    // The record is cleared only if it names this object, so detaching a wrapper does not cut off
    // the attached one.
    if (PWINDOW pRecord = FindWindowRecord(hWnd); pRecord && pRecord->pWnd == this)
        pRecord->pWnd = nullptr;
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd))
        return FALSE;
    // Attach comes first, so AfxWndProc finds the object from the first message it gets. The old
    // procedure is kept for default handling, unless it was AfxWndProc already, which would lead
    // back here.
    WNDPROC pfnOld = SetWindowProc(hWnd, &AfxWndProc);
    if (pfnOld != &AfxWndProc)
        m_pfnSuper = pfnOld;
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    // The procedure is put back while m_hWnd is still known; Detach clears it.
    if (m_pfnSuper)
        SetWindowProc(m_hWnd, m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    // Turns edges into a size: left 10 and right 110 give a width of 100. The child id travels in
    // the menu parameter, as CreateWindowEx expects for child windows.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
    if (m_hWnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // The override may change any field, so the creation below reads cs and not the arguments. On
    // refusal PostNcDestroy may delete this object, hence the immediate return without touching a
    // member.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // A local, not a member, because it must still be readable if the object is deleted during a
    // failed creation.
    bool bTaken = false;
    AfxHookWindowCreate(this, &bTaken);
    HWND hWnd =
        ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                         cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // When the window never took this object (no such class), nothing called PostNcDestroy yet; when it
    // did, its destruction already has, and this object may be gone.
    AfxUnhookWindowCreate();
    if (!hWnd) {
        TRACE("CWnd::CreateEx failed (error %u)\n", static_cast<unsigned>(GetLastError()));
        if (!bTaken)
            PostNcDestroy();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Only a missing class name is filled in; one chosen by the caller or by an override stays.
    if (!cs.lpszClass)
        cs.lpszClass = "AfxWnd";
    return TRUE;
}

// The last call an object gets for its window, also made when creation fails before the window
// took the object. Classes that live on the heap can override it to delete themselves.
void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
    SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    // The message map comes first. What it leaves goes to the member DefWindowProc, which knows
    // the replaced procedure of a subclassed window.
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

// FALSE means that nobody handled the message and the caller should run the default; *pResult is
// then not set from here.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        lResult = 1;
    } else if (message == WM_NOTIFY) {
        if (!lParam || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
    } else {
        const CMessageMapEntry* pEntry = FindMessageEntry(GetMessageMap(), message);
        if (!pEntry && message == WM_DRAWITEM && lParam) {
            // Unhandled by the parent: the owner-drawn control draws itself.
            auto* pDraw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            CWnd* pChild = FromHandlePermanent(pDraw->hwndItem);
            // The test against this keeps a window from passing the drawing request back to
            // itself.
            if (!pChild || pChild == this || !pChild->OnChildNotify(message, wParam, lParam, &lResult))
                return FALSE;
            if (pResult)
                *pResult = lResult;
            return TRUE;
        }
        if (!pEntry)
            return FALSE;
        // Carries the raw parameters to the handler's thunk and brings the result back. A thunk
        // that returns false leaves the message unhandled, so the default still runs.
        CMsgCall call;
        call.nMessage = message;
        call.wParam = wParam;
        call.lParam = lParam;
        if (!pEntry->pfnThunk(this, call))
            return FALSE;
        lResult = call.lResult;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Calling AfxWndProc from here would come back through WindowProc to this function without
    // end.
    if (m_pfnSuper && m_pfnSuper != &AfxWndProc)
        return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// The pointer is good until the procedure handling that message ends; outside any message it is
// null.
const MSG* CWnd::GetCurrentMessage() {
    return t_current.empty() ? nullptr : &t_current.back();
}

LRESULT CWnd::Default() {
    if (t_current.empty())
        return 0;
    // Takes the message as it arrived, so arguments that a handler changed before calling its base
    // class have no effect. It goes to the default directly, past the message map, and so does not
    // call the handler again.
    const MSG msg = t_current.back();
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // For a control's notification, a wParam of 0x00010064 means id 100 with code 1. When lParam
    // is 0 the high word only tells a menu from an accelerator, so CN_COMMAND replaces it below.
    const UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (lParam == 0) {
        // A menu or accelerator command runs only while its update handlers leave it enabled.
        if (nID == 0)
            return FALSE;
        CCmdEnabledQuery state;
        state.m_nID = nID;
        // The return value is not needed: without an update handler the query simply stays
        // enabled.
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled) {
            TRACE("Not executing disabled command %u\n", nID);
            // A dropped command counts as handled, so the default procedure does not see it.
            return TRUE;
        }
        nCode = CN_COMMAND;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    // Lives on the stack, so handlers may use it only during the call; they write their answer
    // through its pResult.
    AFX_NOTIFY notify{pResult, pNMHDR};
    const UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    // The code goes in the low word and WM_NOTIFY (0x004E) in the high word, which sets these
    // apart from command codes. Code -2, for example, becomes 0x004EFFFE.
    return OnCmdMsg(nID, static_cast<int>(MAKELONG(pNMHDR->code, WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    // FALSE lets OnWndMsg pass a WM_DRAWITEM on to the default procedure.
    return FALSE;
}

// This and the handlers down to OnInitMenuPopup ignore their arguments and call Default, so an
// override that calls its base class gets the default handling of the message as it arrived.
int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    // The default's answer is passed on, since the result of WM_SETCURSOR decides whether cursor
    // handling goes on.
    return static_cast<BOOL>(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
}

// AfxWindowDestroyed calls this on each ancestor that has an attached object, while the descendant
// still has its handle. An override should drop its pointers to the descendant here, which may be
// deleted right afterwards.
void CWnd::OnDescendantDestroyed(CWnd*) {}
