// The property-sheet control on Qt: a sheet window with a tab bar (or wizard buttons), page dialogs
// made on first show, and the PSN_ notifications with their DWL_MSGRESULT answers. The page handles are
// in PropSheetPages.cpp.
#include "platform/commctrl/PropSheet.h"

#include "platform/commctrl/PropSheet_p.h"

#include "platform/classlib/String.h"
#include "platform/dialog/DialogManager.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"
#include "platform/user/QtWindow.h"
#include "platform/user/WindowTable.h"
#include "platform/user/Wnd.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

PROPSHEETIDLEHOOK g_idleHook;

const char* const SHEET_CLASS = "OrvPropertySheet";

const int MARGIN = 7;
const int BUTTON_WIDTH = 75;
const int BUTTON_HEIGHT = 23;
const int BUTTON_GAP = 6;

struct CSheetPage {
    PROPSHEETPAGE psp;                // the copy whose address WM_INITDIALOG carries
    const ORV_DLGTEMPLATE* pTemplate; // the page's own template
    ORV_DLGTEMPLATE childTemplate{};  // the same as a child window
    HWND hWnd = nullptr;              // made when first shown
    bool bCreateFailed = false;
    uintptr_t nHandle = 0;
};

struct CSheet {
    HWND hWnd = nullptr;
    DWORD dwFlags = 0;
    HINSTANCE hInstance = nullptr;
    CString strCaption;
    std::vector<std::unique_ptr<CSheetPage>> pages;
    int nCurrent = -1;
    std::set<HWND> changed;
    QTabBar* pTabs = nullptr; // a child of the sheet's widget
    RECT rcPage{};
    bool bDone = false;
    INT_PTR nResult = 0;
    bool IsWizard() const { return (dwFlags & PSH_WIZARD) != 0; }
};

// The running sheets of this (the user-interface) thread.
std::map<HWND, CSheet*> g_sheets;

CSheet* SheetOf(HWND hWnd) {
    auto it = g_sheets.find(hWnd);
    return it == g_sheets.end() ? nullptr : it->second;
}

// The text of a string id of the instance, or the text itself.
CString TextOf(HINSTANCE hInstance, LPCSTR psz) {
    if (!psz)
        return CString();
    if (IS_INTRESOURCE(psz)) {
        const UINT nID = static_cast<UINT>(reinterpret_cast<uintptr_t>(psz));
        if (nID == 0)
            return CString();
        char buf[1024];
        return LoadString(hInstance ? hInstance : GetModuleHandle(nullptr), nID, buf, sizeof(buf)) > 0
                   ? CString(buf)
                   : CString();
    }
    return CString(psz);
}

SIZE BaseUnitsOf(const ORV_DLGTEMPLATE* pTemplate) {
    if (pTemplate->pszFontFace && *pTemplate->pszFontFace)
        return AfxGetDialogBaseUnits(pTemplate->pszFontFace, pTemplate->wPointSize);
    const LONG nUnits = GetDialogBaseUnits();
    return SIZE{LOWORD(nUnits), HIWORD(nUnits)};
}

CString PageTitle(const CSheetPage& page) {
    if (page.psp.dwFlags & PSP_USETITLE)
        return TextOf(page.psp.hInstance, page.psp.pszTitle);
    return CString(page.pTemplate->pszCaption ? page.pTemplate->pszCaption : "");
}

// The page's answer to a notification: its DWL_MSGRESULT, 0 when it did not handle it.
LRESULT Notify(CSheet& sheet, int nPage, UINT nCode, LPARAM lParam = 0) {
    if (nPage < 0 || nPage >= static_cast<int>(sheet.pages.size()))
        return 0;
    HWND hPage = sheet.pages[nPage]->hWnd;
    if (!IsWindow(hPage))
        return 0;
    PSHNOTIFY nm{{sheet.hWnd, 0, nCode}, lParam};
    SetWindowLongPtr(hPage, DWLP_MSGRESULT, 0);
    return SendMessage(hPage, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
}

void PressIfAvailable(CSheet& sheet, int nID);

bool SetCurSel(CSheet& sheet, int nNew);
void FocusFirstControl(HWND hPage);

// Ctrl+Tab and Ctrl+Page Down move to the next page of a sheet, Ctrl+Shift+Tab and Ctrl+Page Up to the
// one before, round the ends, with the keyboard on the new page's first control. A wizard moves only by
// its buttons. FALSE when the key is not one of these.
bool StepPageByKey(CSheet& sheet, const QKeyEvent& key) {
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != Qt::ControlModifier)
        return false;
    int nStep = 0;
    if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_PageDown)
        nStep = (key.modifiers() & Qt::ShiftModifier) ? -1 : 1;
    else if (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_PageUp)
        nStep = -1;
    if (!nStep)
        return false;
    const int nCount = static_cast<int>(sheet.pages.size());
    if (sheet.IsWizard() || nCount < 2 || sheet.nCurrent < 0)
        return true;
    if (SetCurSel(sheet, (sheet.nCurrent + nStep + nCount) % nCount))
        FocusFirstControl(sheet.pages[sheet.nCurrent]->hWnd);
    return true;
}

// Escape and Enter on a page are the sheet's: Cancel, and OK (Finish or Next in a wizard). A page's
// own push button with the focus keeps Enter.
class CSheetKeyFilter : public QObject {
public:
    CSheetKeyFilter(HWND hSheet, QObject* pParent) : QObject(pParent), m_hSheet(hSheet) {}

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() != QEvent::KeyPress)
            return QObject::eventFilter(pObject, pEvent);
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        CSheet* pSheet = SheetOf(m_hSheet);
        if (pSheet && StepPageByKey(*pSheet, *pKey))
            return true;
        if (!pSheet || (pKey->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (pKey->key() == Qt::Key_Escape) {
            PressIfAvailable(*pSheet, IDCANCEL);
            return true;
        }
        if (pKey->key() != Qt::Key_Return && pKey->key() != Qt::Key_Enter)
            return false;
        if (qobject_cast<QPushButton*>(QApplication::focusWidget()))
            return false;
        if (!pSheet->IsWizard()) {
            PressIfAvailable(*pSheet, IDOK);
        } else {
            HWND hFinish = GetDlgItem(m_hSheet, ID_WIZFINISH);
            PressIfAvailable(*pSheet, hFinish && IsWindowVisible(hFinish) ? ID_WIZFINISH : ID_WIZNEXT);
        }
        return true;
    }

private:
    HWND m_hSheet;
};

bool EnsurePageWindow(CSheet& sheet, int nPage) {
    CSheetPage& page = *sheet.pages[nPage];
    if (page.hWnd)
        return IsWindow(page.hWnd) != FALSE;
    if (page.bCreateFailed)
        return false;
    page.childTemplate = *page.pTemplate;
    // Page templates are written disabled, as pages sit disabled until a sheet takes them in: the sheet
    // makes them usable.
    page.childTemplate.dwStyle =
        (page.pTemplate->dwStyle &
         ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED | DS_MODALFRAME)) |
        WS_CHILD | DS_CONTROL;
    page.childTemplate.x = 0;
    page.childTemplate.y = 0;
    HINSTANCE hInstance = page.psp.hInstance ? page.psp.hInstance : GetModuleHandle(nullptr);
    HWND hPage = CreateDialogIndirectParam(hInstance, &page.childTemplate, sheet.hWnd, page.psp.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&page.psp));
    if (!hPage) {
        page.bCreateFailed = true;
        return false;
    }
    page.hWnd = hPage;
    if (QWidget* pWidget = WidgetFromHwnd(hPage))
        pWidget->installEventFilter(new CSheetKeyFilter(sheet.hWnd, pWidget));
    ShowWindow(hPage, SW_HIDE);
    MoveWindow(hPage, sheet.rcPage.left, sheet.rcPage.top, sheet.rcPage.right - sheet.rcPage.left,
               sheet.rcPage.bottom - sheet.rcPage.top, FALSE);
    return true;
}

void ShowCurrentTitle(CSheet& sheet) {
    CString strTitle = sheet.strCaption;
    if (strTitle.IsEmpty() && sheet.nCurrent >= 0)
        strTitle = PageTitle(*sheet.pages[sheet.nCurrent]);
    SetWindowText(sheet.hWnd, strTitle);
}

void SelectTab(CSheet& sheet, int nPage) {
    if (!sheet.pTabs)
        return;
    const bool bBlocked = sheet.pTabs->blockSignals(true);
    sheet.pTabs->setCurrentIndex(nPage);
    sheet.pTabs->blockSignals(bBlocked);
}

// Gives the keyboard to the page's first control; an edit's text is selected, so typing replaces it, as
// the dialog manager does on a move by the keyboard.
void FocusFirstControl(HWND hPage) {
    HWND hFirst = GetNextDlgTabItem(hPage, nullptr, FALSE);
    if (!hFirst)
        return;
    SetFocus(hFirst);
    if (qobject_cast<QLineEdit*>(WidgetFromHwnd(hFirst)))
        SendMessage(hFirst, EM_SETSEL, 0, -1);
}

// Moves to page nNew: the current page may refuse to go (KILLACTIVE), the new one may refuse to come
// (SETACTIVE -1), in which case the next page in the same direction is tried. FALSE when the sheet stays.
bool SetCurSel(CSheet& sheet, int nNew) {
    const int nCount = static_cast<int>(sheet.pages.size());
    if (nNew < 0 || nNew >= nCount)
        return false;
    const int nOld = sheet.nCurrent;
    if (nOld == nNew)
        return true;
    if (nOld >= 0 && Notify(sheet, nOld, PSN_KILLACTIVE) != 0) {
        SelectTab(sheet, nOld);
        return false;
    }
    const int nStep = nNew >= nOld ? 1 : -1;
    for (int i = nNew; i >= 0 && i < nCount; i += nStep) {
        if (i == nOld || !EnsurePageWindow(sheet, i))
            continue;
        // A page may have ended the sheet or moved it elsewhere meanwhile.
        if (Notify(sheet, i, PSN_SETACTIVE) != 0 || sheet.nCurrent != nOld)
            continue;
        if (nOld >= 0 && IsWindow(sheet.pages[nOld]->hWnd))
            ShowWindow(sheet.pages[nOld]->hWnd, SW_HIDE);
        ShowWindow(sheet.pages[i]->hWnd, SW_SHOW);
        sheet.nCurrent = i;
        SelectTab(sheet, i);
        ShowCurrentTitle(sheet);
        // The first page and every wizard step hand the keyboard to the page's first control; a tab
        // click keeps it on the tabs.
        if (nOld < 0 || sheet.IsWizard())
            FocusFirstControl(sheet.pages[i]->hWnd);
        return true;
    }
    // No page would come: the old one stays and is active again.
    if (nOld >= 0)
        Notify(sheet, nOld, PSN_SETACTIVE);
    SelectTab(sheet, nOld);
    return false;
}

int IndexOfTemplate(const CSheet& sheet, UINT nID) {
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i]->pTemplate->nID == nID)
            return static_cast<int>(i);
    return -1;
}

int IndexOfWindow(const CSheet& sheet, HWND hPage) {
    for (size_t i = 0; i < sheet.pages.size(); ++i)
        if (sheet.pages[i]->hWnd == hPage)
            return static_cast<int>(i);
    return -1;
}

void UpdateApplyButton(CSheet& sheet) {
    if (HWND hApply = GetDlgItem(sheet.hWnd, ID_APPLY_NOW))
        EnableWindow(hApply, !sheet.changed.empty());
}

// KILLACTIVE to the current page, then PSN_APPLY to every page made so far. FALSE when one refused.
bool Apply(CSheet& sheet, bool bOK) {
    if (sheet.nCurrent >= 0 && Notify(sheet, sheet.nCurrent, PSN_KILLACTIVE) != 0)
        return false;
    for (size_t i = 0; i < sheet.pages.size(); ++i) {
        const LRESULT lResult = Notify(sheet, static_cast<int>(i), PSN_APPLY, bOK ? TRUE : FALSE);
        if (lResult == PSNRET_INVALID_NOCHANGEPAGE) {
            SetCurSel(sheet, static_cast<int>(i));
            return false;
        }
        if (lResult == PSNRET_INVALID)
            return false;
    }
    sheet.changed.clear();
    UpdateApplyButton(sheet);
    return true;
}

void EndSheet(CSheet& sheet, INT_PTR nResult) {
    sheet.bDone = true;
    sheet.nResult = nResult;
}

// A wizard move: the page's answer 0 takes the default step, -1 stays, anything else names a template.
void WizardMove(CSheet& sheet, UINT nCode, int nStep) {
    const int nFrom = sheet.nCurrent;
    const LRESULT lResult = Notify(sheet, nFrom, nCode);
    if (lResult == -1 || sheet.bDone)
        return;
    if (lResult == 0) {
        SetCurSel(sheet, nFrom + nStep);
        return;
    }
    const int nTarget = IndexOfTemplate(sheet, static_cast<UINT>(lResult));
    if (nTarget >= 0)
        SetCurSel(sheet, nTarget);
}

void PressButton(CSheet& sheet, int nID) {
    switch (nID) {
    case IDOK:
        if (Apply(sheet, true))
            EndSheet(sheet, 1);
        break;
    case ID_APPLY_NOW:
        Apply(sheet, false);
        break;
    case IDCANCEL:
        if (Notify(sheet, sheet.nCurrent, PSN_QUERYCANCEL) != 0)
            break;
        for (size_t i = 0; i < sheet.pages.size(); ++i)
            Notify(sheet, static_cast<int>(i), PSN_RESET);
        EndSheet(sheet, 0);
        break;
    case IDHELP:
        Notify(sheet, sheet.nCurrent, PSN_HELP);
        break;
    case ID_WIZBACK:
        WizardMove(sheet, PSN_WIZBACK, -1);
        break;
    case ID_WIZNEXT:
        WizardMove(sheet, PSN_WIZNEXT, 1);
        break;
    case ID_WIZFINISH:
        if (Notify(sheet, sheet.nCurrent, PSN_WIZFINISH) == 0)
            EndSheet(sheet, 1);
        break;
    default:
        break;
    }
}

// A press by message counts only for a button that the user could click now.
void PressIfAvailable(CSheet& sheet, int nID) {
    HWND hButton = GetDlgItem(sheet.hWnd, nID);
    if (hButton && IsWindowVisible(hButton) && IsWindowEnabled(hButton))
        PressButton(sheet, nID);
}

void SetWizButtons(CSheet& sheet, DWORD dwFlags) {
    HWND hBack = GetDlgItem(sheet.hWnd, ID_WIZBACK);
    HWND hNext = GetDlgItem(sheet.hWnd, ID_WIZNEXT);
    HWND hFinish = GetDlgItem(sheet.hWnd, ID_WIZFINISH);
    if (!hBack || !hNext || !hFinish)
        return;
    EnableWindow(hBack, (dwFlags & PSWIZB_BACK) != 0);
    if (dwFlags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) {
        ShowWindow(hNext, SW_HIDE);
        ShowWindow(hFinish, SW_SHOW);
        EnableWindow(hFinish, (dwFlags & PSWIZB_FINISH) != 0);
    } else {
        ShowWindow(hFinish, SW_HIDE);
        ShowWindow(hNext, SW_SHOW);
        EnableWindow(hNext, (dwFlags & PSWIZB_NEXT) != 0);
    }
}

LRESULT SheetWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    CSheet* pSheet = SheetOf(hWnd);
    if (!pSheet)
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    CSheet& sheet = *pSheet;
    switch (nMsg) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
            PressButton(sheet, LOWORD(wParam));
        return 0;
    case WM_CLOSE: {
        HWND hCancel = GetDlgItem(hWnd, IDCANCEL);
        PressIfAvailable(sheet,
                         hCancel && IsWindowEnabled(hCancel) && IsWindowVisible(hCancel) ? IDCANCEL : IDOK);
        return 0;
    }
    case PSM_SETCURSEL: {
        // A page handle, when given, names the page; otherwise the index does.
        int nPage = static_cast<int>(wParam);
        if (lParam) {
            nPage = -1;
            for (size_t i = 0; i < sheet.pages.size(); ++i)
                if (sheet.pages[i]->nHandle == static_cast<uintptr_t>(lParam))
                    nPage = static_cast<int>(i);
        }
        return SetCurSel(sheet, nPage) ? TRUE : FALSE;
    }
    case PSM_SETCURSELID: {
        const int nPage = IndexOfTemplate(sheet, static_cast<UINT>(lParam));
        return nPage >= 0 && SetCurSel(sheet, nPage) ? TRUE : FALSE;
    }
    case PSM_CHANGED:
        if (IndexOfWindow(sheet, reinterpret_cast<HWND>(wParam)) >= 0)
            sheet.changed.insert(reinterpret_cast<HWND>(wParam));
        UpdateApplyButton(sheet);
        return 0;
    case PSM_UNCHANGED:
        sheet.changed.erase(reinterpret_cast<HWND>(wParam));
        UpdateApplyButton(sheet);
        return 0;
    case PSM_CANCELTOCLOSE:
        if (HWND hCancel = GetDlgItem(hWnd, IDCANCEL))
            EnableWindow(hCancel, FALSE);
        if (HWND hOK = GetDlgItem(hWnd, IDOK))
            SetWindowText(hOK, "Close");
        return 0;
    case PSM_SETWIZBUTTONS:
        SetWizButtons(sheet, static_cast<DWORD>(lParam));
        return 0;
    case PSM_PRESSBUTTON: {
        static const int s_buttons[] = {ID_WIZBACK,   ID_WIZNEXT, ID_WIZFINISH, IDOK,
                                        ID_APPLY_NOW, IDCANCEL,   IDHELP};
        if (wParam < sizeof(s_buttons) / sizeof(s_buttons[0]))
            PressIfAvailable(sheet, s_buttons[wParam]);
        return 0;
    }
    case PSM_GETCURRENTPAGEHWND:
        return sheet.nCurrent >= 0 ? reinterpret_cast<LRESULT>(sheet.pages[sheet.nCurrent]->hWnd) : 0;
    default:
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

bool RegisterSheetClass() {
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, SHEET_CLASS, &wc))
        return true;
    wc.lpfnWndProc = &SheetWndProc;
    wc.lpszClassName = SHEET_CLASS;
    return RegisterClass(&wc) != 0;
}

HWND MakeButton(HWND hSheet, int nID, LPCSTR pszText, int x, int y, bool bVisible) {
    DWORD dwStyle = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
    if (bVisible)
        dwStyle |= WS_VISIBLE;
    return CreateWindowEx(0, "BUTTON", pszText, dwStyle, x, y, BUTTON_WIDTH, BUTTON_HEIGHT, hSheet,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), nullptr, nullptr);
}

// The sheet's window, tab bar and buttons around a page area as large as the largest page.
bool BuildSheet(CSheet& sheet, HWND hWndParent) {
    int cxPage = 0, cyPage = 0;
    for (const auto& pPage : sheet.pages) {
        const SIZE base = BaseUnitsOf(pPage->pTemplate);
        cxPage = std::max(cxPage, pPage->pTemplate->cx * static_cast<int>(base.cx) / 4);
        cyPage = std::max(cyPage, pPage->pTemplate->cy * static_cast<int>(base.cy) / 8);
    }
    int nTabHeight = 0;
    if (!sheet.IsWizard())
        nTabHeight = 26;
    const int cx = MARGIN + cxPage + MARGIN;
    const int yButtons = MARGIN + nTabHeight + cyPage + MARGIN;
    const int cy = yButtons + BUTTON_HEIGHT + MARGIN;
    AfxRegisterStandardControls();
    if (!RegisterSheetClass())
        return false;
    sheet.hWnd =
        CreateWindowEx(0, SHEET_CLASS, sheet.strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                       CW_USEDEFAULT, cx, cy, hWndParent, nullptr, sheet.hInstance, nullptr);
    if (!sheet.hWnd)
        return false;
    g_sheets[sheet.hWnd] = &sheet;
    if (QWidget* pWidget = WidgetFromHwnd(sheet.hWnd))
        pWidget->installEventFilter(new CSheetKeyFilter(sheet.hWnd, pWidget));
    sheet.rcPage = RECT{MARGIN, MARGIN + nTabHeight, MARGIN + cxPage, MARGIN + nTabHeight + cyPage};

    // Buttons from the right edge leftwards.
    int x = cx - MARGIN - BUTTON_WIDTH;
    const bool bHelp = (sheet.dwFlags & PSH_HASHELP) != 0;
    bool bOK = true;
    if (!MakeButton(sheet.hWnd, IDHELP, "Help", x, yButtons, bHelp))
        bOK = false;
    if (bHelp)
        x -= BUTTON_WIDTH + BUTTON_GAP;
    if (sheet.IsWizard()) {
        bOK = bOK && MakeButton(sheet.hWnd, IDCANCEL, "Cancel", x, yButtons, true);
        x -= BUTTON_WIDTH + BUTTON_GAP;
        bOK = bOK && MakeButton(sheet.hWnd, ID_WIZNEXT, "&Next >", x, yButtons, true);
        bOK = bOK && MakeButton(sheet.hWnd, ID_WIZFINISH, "Finish", x, yButtons, false);
        x -= BUTTON_WIDTH;
        bOK = bOK && MakeButton(sheet.hWnd, ID_WIZBACK, "< &Back", x, yButtons, true);
    } else {
        if (!(sheet.dwFlags & PSH_NOAPPLYNOW)) {
            bOK = bOK && MakeButton(sheet.hWnd, ID_APPLY_NOW, "&Apply", x, yButtons, true);
            if (HWND hApply = GetDlgItem(sheet.hWnd, ID_APPLY_NOW))
                EnableWindow(hApply, FALSE);
            x -= BUTTON_WIDTH + BUTTON_GAP;
        }
        bOK = bOK && MakeButton(sheet.hWnd, IDCANCEL, "Cancel", x, yButtons, true);
        x -= BUTTON_WIDTH + BUTTON_GAP;
        bOK = bOK && MakeButton(sheet.hWnd, IDOK, "OK", x, yButtons, true);
        if (QWidget* pClient = ClientWidgetFromHwnd(sheet.hWnd)) {
            sheet.pTabs = new QTabBar(pClient);
            for (const auto& pPage : sheet.pages)
                sheet.pTabs->addTab(AfxToQString(PageTitle(*pPage)));
            sheet.pTabs->setGeometry(MARGIN, MARGIN, cxPage, nTabHeight);
            sheet.pTabs->show();
            HWND hSheet = sheet.hWnd;
            QObject::connect(sheet.pTabs, &QTabBar::currentChanged, sheet.pTabs, [hSheet](int nIndex) {
                if (CSheet* p = SheetOf(hSheet))
                    SetCurSel(*p, nIndex);
            });
        }
    }
    return bOK;
}

} // namespace

INT_PTR PropertySheet(LPCPROPSHEETHEADER lppsph) {
    if (!AfxAssertUIThread("PropertySheet")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!lppsph || lppsph->dwSize < sizeof(PROPSHEETHEADER) || lppsph->nPages == 0 ||
        lppsph->nPages > MAXPROPPAGES || !lppsph->phpage || !orvwin::OnGuiThread()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    CSheet sheet;
    sheet.dwFlags = lppsph->dwFlags;
    sheet.hInstance = lppsph->hInstance;
    sheet.strCaption = TextOf(lppsph->hInstance, lppsph->pszCaption);
    std::vector<orvpsp::CPageRecord> records;
    if (!orvpsp::TakePages(lppsph->phpage, lppsph->nPages, records))
        return -1;
    std::vector<uintptr_t> ids;
    for (UINT i = 0; i < lppsph->nPages; ++i) {
        auto pPage = std::make_unique<CSheetPage>();
        pPage->psp = records[i].psp;
        pPage->pTemplate = records[i].pTemplate;
        pPage->nHandle = reinterpret_cast<uintptr_t>(lppsph->phpage[i]);
        sheet.pages.push_back(std::move(pPage));
        ids.push_back(reinterpret_cast<uintptr_t>(lppsph->phpage[i]));
    }

    HWND hWndParent = IsWindow(lppsph->hwndParent) ? lppsph->hwndParent : nullptr;
    const bool bBuilt = BuildSheet(sheet, hWndParent);
    if (bBuilt) {
        const UINT nStart = lppsph->nStartPage < lppsph->nPages ? lppsph->nStartPage : 0;
        SetCurSel(sheet, static_cast<int>(nStart));
        if ((lppsph->dwFlags & PSH_USECALLBACK) && lppsph->pfnCallback)
            lppsph->pfnCallback(sheet.hWnd, PSCB_INITIALIZED, 0);
    }
    const bool bParentWasEnabled = hWndParent && IsWindowEnabled(hWndParent);
    if (bBuilt && !sheet.bDone) {
        if (bParentWasEnabled)
            EnableWindow(hWndParent, FALSE);
        if (CWnd* pSheetWnd = CWnd::FromHandle(sheet.hWnd))
            pSheetWnd->CenterWindow();
        ShowWindow(sheet.hWnd, SW_SHOW);
        while (!sheet.bDone) {
            MSG msg;
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // The program is ending: the sheet counts as cancelled and the loop above ends too.
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    EndSheet(sheet, 0);
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessage(&msg);
                continue;
            }
            if (g_idleHook && g_idleHook(sheet.hWnd))
                continue;
            if (!IsWindow(sheet.hWnd)) {
                EndSheet(sheet, 0);
                break;
            }
            WaitMessage();
        }
    }
    INT_PTR nResult = bBuilt ? sheet.nResult : -1;

    for (auto& pPage : sheet.pages)
        if (pPage->hWnd && IsWindow(pPage->hWnd))
            DestroyWindow(pPage->hWnd);
    if (sheet.hWnd) {
        g_sheets.erase(sheet.hWnd);
        sheet.pTabs = nullptr; // goes with the sheet's widget
        DestroyWindow(sheet.hWnd);
    }
    if (bParentWasEnabled) {
        EnableWindow(hWndParent, TRUE);
        SetActiveWindow(hWndParent);
    }
    // The sheet owns its pages from here: their handles end with it.
    orvpsp::ReleasePages(ids);
    return nResult;
}

void AfxSetPropSheetIdleHook(PROPSHEETIDLEHOOK hook) {
    g_idleHook = std::move(hook);
}
