// The WinHelp recorder.
#include "platform/help/WinHelpRecorder.h"

#include <mutex>

namespace {

// A function static, so the mutex exists at its first use, even from a recorder built during
// static initialization.
std::mutex& RecorderMutex() {
    static std::mutex mutex;
    return mutex;
}

// Head of a chain running from the newest recorder outwards through m_pOuter; guarded by
// RecorderMutex.
CWinHelpRecorder* g_pActiveRecorder = nullptr;

} // namespace

CWinHelpRecorder::CWinHelpRecorder(BOOL bDisplay) : m_bDisplay(bDisplay) {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    m_pOuter = g_pActiveRecorder;
    g_pActiveRecorder = this;
}

CWinHelpRecorder::~CWinHelpRecorder() {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    // Walks the links themselves, so recorders may end in any order. With B nested in A the chain
    // is B, A; if A ends first, B's m_pOuter becomes null and B stays active.
    for (CWinHelpRecorder** pp = &g_pActiveRecorder; *pp != nullptr; pp = &(*pp)->m_pOuter) {
        if (*pp == this) {
            *pp = m_pOuter;
            break;
        }
    }
}

int CWinHelpRecorder::GetCount() const {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    return static_cast<int>(m_requests.size());
}

WinHelpRequest CWinHelpRecorder::GetAt(int nIndex) const {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    if (nIndex < 0 || nIndex >= static_cast<int>(m_requests.size()))
        return WinHelpRequest();
    return m_requests[static_cast<size_t>(nIndex)];
}

std::vector<WinHelpRequest> CWinHelpRecorder::GetRequests() const {
    // The copy is made under the lock, so later requests do not disturb the caller's list.
    std::lock_guard<std::mutex> lock(RecorderMutex());
    return m_requests;
}

void CWinHelpRecorder::Clear() {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    m_requests.clear();
}

BOOL CWinHelpRecorder::RecordRequest(const WinHelpRequest& request) {
    std::lock_guard<std::mutex> lock(RecorderMutex());
    if (g_pActiveRecorder == nullptr)
        return TRUE;
    // Only the newest recorder gets the request; outer ones do not see it.
    g_pActiveRecorder->m_requests.push_back(request);
    return g_pActiveRecorder->m_bDisplay;
}
