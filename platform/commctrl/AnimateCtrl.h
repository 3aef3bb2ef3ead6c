// CAnimateCtrl: the class library's face of the animation control ("SysAnimate32").
#pragma once

#include "platform/commctrl/CommCtrl.h"
#include "platform/user/Wnd.h"

class CAnimateCtrl : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create(ANIMATE_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // The clip of a resource id or name; FALSE when there is none.
    BOOL Open(UINT nID) { return Open(MAKEINTRESOURCE(nID)); }
    BOOL Open(LPCTSTR lpszName) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, ACM_OPEN, 0, reinterpret_cast<LPARAM>(lpszName)));
    }
    BOOL Close() { return Open(static_cast<LPCTSTR>(nullptr)); }
    // Frames nFrom..nTo (0xFFFF: the last) nRep times (-1: until stopped).
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, ACM_PLAY, static_cast<WPARAM>(static_cast<int>(nRep)),
                                               MAKELPARAM(nFrom, nTo)));
    }
    BOOL Stop() { return static_cast<BOOL>(::SendMessage(m_hWnd, ACM_STOP, 0, 0)); }
};
