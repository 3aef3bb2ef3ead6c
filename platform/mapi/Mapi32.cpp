// MAPI32, the mail library: Simple MAPI's logon, send and logoff over the desktop's mail program.
// A send hands the message to xdg-email, whose composer is the mail dialog where the user picks the
// recipients; the attachments go as copies of the library's own, since the caller may delete its
// files as soon as the send returns.
#include "platform/mapi/MailHandOff_p.h"
#include "platform/mapi/Mapi.h"

#include <mutex>
#include <set>

#define MAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The sessions handed out; a logoff ends one.
struct CSessions {
    std::mutex mutex;
    std::set<LHANDLE> live;
    LHANDLE next = 1;
};

CSessions& Sessions() {
    static CSessions sessions;
    return sessions;
}

bool IsLive(LHANDLE lhSession) {
    CSessions& sessions = Sessions();
    std::lock_guard lock(sessions.mutex);
    return sessions.live.count(lhSession) != 0;
}

} // namespace

MAPI_EXPORT ULONG MAPILogon(ULONG_PTR /*ulUIParam*/, LPSTR /*lpszProfileName*/, LPSTR /*lpszPassword*/,
                            FLAGS /*flFlags*/, ULONG /*ulReserved*/, LPLHANDLE lplhSession) {
    if (!lplhSession)
        return MAPI_E_FAILURE;
    // The desktop's mail program keeps its own accounts: there is nothing to log on to.
    CSessions& sessions = Sessions();
    std::lock_guard lock(sessions.mutex);
    *lplhSession = sessions.next++;
    sessions.live.insert(*lplhSession);
    return SUCCESS_SUCCESS;
}

MAPI_EXPORT ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR /*ulUIParam*/, FLAGS /*flFlags*/,
                             ULONG /*ulReserved*/) {
    CSessions& sessions = Sessions();
    std::lock_guard lock(sessions.mutex);
    return sessions.live.erase(lhSession) != 0 ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

// With or without MAPI_DIALOG the message opens in the mail program's composer: the desktop offers no
// way to send without it. A session of 0 logs on for the one call, as Simple MAPI allows.
MAPI_EXPORT ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR /*ulUIParam*/, lpMapiMessage lpMessage,
                               FLAGS /*flFlags*/, ULONG /*ulReserved*/) {
    if (!lpMessage)
        return MAPI_E_INVALID_MESSAGE;
    if (lhSession != 0 && !IsLive(lhSession))
        return MAPI_E_INVALID_SESSION;
    std::vector<std::string> copies;
    std::string strFolder;
    if (const ULONG nResult = orvmapi::CopyAttachments(*lpMessage, copies, strFolder);
        nResult != SUCCESS_SUCCESS)
        return nResult;
    std::vector<std::string> args;
    ULONG nResult = orvmapi::BuildArguments(*lpMessage, copies, args);
    if (nResult == SUCCESS_SUCCESS)
        nResult = orvmapi::RunMailProgram(args);
    // Nobody reads the copies of a message that did not reach the mail program.
    if (nResult != SUCCESS_SUCCESS)
        orvmapi::RemoveCopies(strFolder);
    return nResult;
}

// Nothing here hands out memory of its own, so there is nothing a caller could give back.
MAPI_EXPORT ULONG MAPIFreeBuffer(LPVOID pv) {
    return pv ? MAPI_E_FAILURE : SUCCESS_SUCCESS;
}
