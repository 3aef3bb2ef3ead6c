// CCmdTarget: command routing through the message map chain, and the wait cursor.
#include "platform/user/CmdTarget.h"

#include <QCursor>
#include <QGuiApplication>

// Finds the handler for a message or command by walking static tables from the most derived
// class's map down to CCmdTarget's empty one. FindMessageEntry hands back the entry for a window
// message, while OnCmdMsg both finds and calls the handler for commands, updates and
// notifications. The wait cursor is separate: a count in each object decides when Qt's override
// cursor is set and restored.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const CMessageMap* CCmdTarget::GetThisMessageMap() {
    // Only the terminator: the root handles nothing, and its null base function ends every walk
    // along the chain.
    static const CMessageMapEntry s_entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const CMessageMap s_map = {nullptr, s_entries};
    return &s_map;
}

const CMessageMap* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const CMessageMapEntry* CCmdTarget::FindMessageEntry(const CMessageMap* pMap, UINT nMessage) {
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const CMessageMapEntry* pEntry = pMap->pEntries; pEntry->pfnThunk; ++pEntry) {
            if (pEntry->pnRegistered) {
                // An id variable still at 0 matches nothing, not even message 0.
                if (*pEntry->pnRegistered != 0 && *pEntry->pnRegistered == nMessage)
                    return pEntry;
            } else if (pEntry->nMessage == nMessage && pEntry->nMessage != WM_COMMAND &&
                       pEntry->nMessage != WM_NOTIFY) {
                return pEntry;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Notifications arrive as MAKELONG(code, WM_NOTIFY); commands and control codes with a zero high word.
    UINT nMessage = 0;
    UINT nEntryCode = static_cast<UINT>(nCode);
    // CN_UPDATE_COMMAND_UI is -1, whose high word 0xFFFF would pass for a message number, so it
    // stays whole as 0xFFFFFFFF. MAKELONG(0xFFFE, WM_NOTIFY) splits into WM_NOTIFY and 0xFFFE.
    if (nCode != CN_UPDATE_COMMAND_UI) {
        nMessage = HIWORD(static_cast<DWORD>(nCode));
        nEntryCode = LOWORD(static_cast<DWORD>(nCode));
    }
    if (nMessage == 0)
        nMessage = WM_COMMAND;
    for (const CMessageMap* pMap = GetMessageMap(); pMap;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const CMessageMapEntry* pEntry = pMap->pEntries; pEntry->pfnThunk; ++pEntry) {
            if (pEntry->pnRegistered || pEntry->nMessage != nMessage || pEntry->nCode != nEntryCode ||
                nID < pEntry->nID || nID > pEntry->nLastID)
                continue;
            // The most derived entry decides; its FALSE (an _EX handler declining) lets the route go on.
            if (pHandlerInfo) {
                // Nothing is called here, so a handler that would decline with FALSE is reported
                // too.
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            CMsgCall call;
            call.nMessage = nMessage;
            call.nID = nID;
            call.pExtra = pExtra;
            return pEntry->pfnThunk(this, call);
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor() {
    // Only the outermost call pushes a cursor. Without a QGuiApplication the count still moves.
    if (m_nWaitCursor++ == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdTarget::EndWaitCursor() {
    if (m_nWaitCursor <= 0)
        return;
    if (--m_nWaitCursor == 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

void CCmdTarget::RestoreWaitCursor() {
    // Replaces the top override cursor without pushing another, so the number of EndWaitCursor
    // calls needed stays the same.
    if (m_nWaitCursor > 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}
