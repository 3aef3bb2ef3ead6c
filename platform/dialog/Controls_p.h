// What the standard controls share (internal to platform/dialog): their notifications to the parent,
// changes the program makes quietly, texts, mouse and context-menu handling, the sorted item lists of
// list and combo boxes, and each control's widget and procedure.
#pragma once

#include "platform/classlib/String.h"
#include "platform/dialog/WinDialog.h"
#include "platform/user/QtWindow.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvctl {

// Raw bytes of an item's text, so that list texts come back exactly as they were given.
constexpr int kRawRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;
inline const char* const kReady = "orvanta.ready";
inline const char* const kQuiet = "orvanta.quiet";

// The window's style bits.
DWORD StyleOf(HWND hWnd);

// Sends a notification to the parent as WM_COMMAND, only once the control exists and never for a change
// the program made itself.
void Notify(QWidget* pWidget, WORD nCode);

// Marks a change made by the program, so that it sends no notification.
class CQuiet {
public:
    explicit CQuiet(QWidget* pWidget) : m_pWidget(pWidget) {
        m_pWidget->setProperty(kQuiet, m_pWidget->property(kQuiet).toInt() + 1);
    }
    ~CQuiet() {
        if (m_pWidget)
            m_pWidget->setProperty(kQuiet, m_pWidget->property(kQuiet).toInt() - 1);
    }
    CQuiet(const CQuiet&) = delete;
    CQuiet& operator=(const CQuiet&) = delete;

private:
    QPointer<QWidget> m_pWidget;
};

// Copies the text into the caller's buffer of cchMax characters, terminated; the characters copied.
LRESULT CopyText(const CString& str, WPARAM cchMax, LPARAM lpBuffer);

// A disabled control takes no mouse input: its parent hears of it through WM_SETCURSOR with
// HTNOWHERE, and the Qt event goes no further. TRUE when the message was such a one.
bool DisabledMouse(HWND hWnd, UINT nMsg, LRESULT* pResult);

// A control's context menu: an edit shows its own, as the edit control does; the others pass it to
// their parent once, and the Qt event goes no further.
bool ContextMenu(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam, bool bOwnMenu, LRESULT* pResult);

// The bytes of a text that a list or combo box message carries.
QByteArray RawText(LPARAM lParam);
int CompareNoCase(const QByteArray& a, const QByteArray& b);

// Where a sorted box puts a new text: after the entries that do not sort after it.
template <class TRawAt> int SortedPosition(int nCount, const QByteArray& raw, TRawAt rawAt) {
    int nPos = 0;
    while (nPos < nCount && CompareNoCase(rawAt(nPos), raw) <= 0)
        ++nPos;
    return nPos;
}

// Prefix or exact search without letter case, starting after nStartAfter and wrapping around.
template <class TRawAt>
int FindText(int nCount, int nStartAfter, const QByteArray& raw, bool bExact, TRawAt rawAt) {
    if (nCount <= 0)
        return -1;
    int nFirst = (nStartAfter < 0 || nStartAfter >= nCount) ? 0 : nStartAfter + 1;
    for (int k = 0; k < nCount; ++k) {
        int i = (nFirst + k) % nCount;
        QByteArray item = rawAt(i);
        if (bExact ? CompareNoCase(item, raw) == 0
                   : (item.size() >= raw.size() && CompareNoCase(item.left(raw.size()), raw) == 0))
            return i;
    }
    return -1;
}

// Each control's widget for its creation, and its window procedure.
QWidget* MakeButton(QWidget* pParent, const CREATESTRUCT& cs);
LRESULT ButtonProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
QWidget* MakeEdit(QWidget* pParent, const CREATESTRUCT& cs);
LRESULT EditProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
QWidget* MakeStatic(QWidget* pParent, const CREATESTRUCT& cs);
LRESULT StaticProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
QWidget* MakeListBox(QWidget* pParent, const CREATESTRUCT& cs);
LRESULT ListBoxProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
QWidget* MakeComboBox(QWidget* pParent, const CREATESTRUCT& cs);
LRESULT ComboBoxProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

} // namespace orvctl
