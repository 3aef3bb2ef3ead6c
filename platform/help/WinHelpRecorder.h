// The WinHelp recorder: tests see every help request as data.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

#include <vector>

// One request as WinHelp received it. For HELP_WM_HELP and HELP_CONTEXTMENU the id table that dwData
// points to is copied into helpIds (pairs, without the terminating zeros).
struct WinHelpRequest {
    HWND hWnd = nullptr;
    CString strFile;
    UINT nCommand = 0;
    DWORD_PTR dwData = 0;
    std::vector<DWORD> helpIds;
};

// While an instance lives, WinHelp records every request here before carrying it out. Instances nest;
// the newest records. With bDisplay FALSE the request is recorded and checked (missing files and topics
// are still reported) but nothing is displayed.
class CWinHelpRecorder {
public:
    explicit CWinHelpRecorder(BOOL bDisplay = FALSE);
    ~CWinHelpRecorder();
    CWinHelpRecorder(const CWinHelpRecorder&) = delete;
    CWinHelpRecorder& operator=(const CWinHelpRecorder&) = delete;

    int GetCount() const;
    // A copy of request nIndex, or an empty one.
    WinHelpRequest GetAt(int nIndex) const;
    std::vector<WinHelpRequest> GetRequests() const;
    void Clear();

    // For WinHelp: records the request with the newest recorder. Returns FALSE when one is active and
    // asked not to display, TRUE otherwise.
    static BOOL RecordRequest(const WinHelpRequest& request);

private:
    CWinHelpRecorder* m_pOuter = nullptr;
    BOOL m_bDisplay;
    std::vector<WinHelpRequest> m_requests;
};
