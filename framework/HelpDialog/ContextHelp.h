// CContextHelp: the context help of a dialog or property page: F1, the question-mark cursor and the
// "&What's This?" pop-up menu.
#pragma once

#include "platform/help/WinHelp.h"
#include "platform/types/WinTypes.h"

class CWnd;

// The command of the "&What's This?" menu item.
#define ID_WHATS_THIS 40000

class CContextHelp {
public:
    CContextHelp() = default;

    // Records the owner; without a table of its own the owner gets the empty one.
    void Attach(CWnd* pOwner);
    // WM_HELP: the topic of the control that the help information names.
    LRESULT OnHelp(const HELPINFO* pHelpInfo);
    // WM_CONTEXTMENU: finds the control at the point and offers "&What's This?" for it.
    LRESULT OnContextMenu(HWND hWnd, LPARAM lPoint);
    // The "&What's This?" command: the topic of the control the menu was opened for.
    void OnWhatsThis();

    // The control the last menu was opened for.
    HWND GetItemWindow() const { return m_hItemWnd; }

public:
    // Pairs of (control id, help context), ended by two zeros; set by the owner's constructor.
    const DWORD* m_pHelpIds = nullptr; // the owner's table, not owned

private:
    // WinHelp for one control; the window that was active is made active again afterwards.
    void ShowTopic(HWND hItem);

    HWND m_hItemWnd = nullptr;
    CWnd* m_pOwner = nullptr; // the dialog that holds this, not owned
};
