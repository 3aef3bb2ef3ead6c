// A recording stand-in for the mail library, loaded in its place through ORVANTA_MAPI_LIBRARY. Every
// call appends a line with its arguments to the file ORVANTA_MAPI_LOG names (records of the call on
// lines of their own after it, indented by two blanks) and returns what the test asks for in
// ORVANTA_MAPI_<CALL>_RESULT (LOGON, LOGOFF, SEND, ADDRESS; 0 when unset). Each attachment's bytes are
// kept in "<log>.attach<n>", n counting from 1 in the process, since the caller deletes the file once
// the send returns. MAPIAddress answers with the recipients of ORVANTA_MAPI_ADDRESS_REPLY
// ("class|name|address;..."), handed out only on success unless ORVANTA_MAPI_ADDRESS_FILL_ALWAYS is set.
// Built a second time without MAPISendMail, as a library that lacks what sending needs.
#include "platform/mapi/Mapi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Each exported call holds the one lock while it turns its arguments into text and appends them to
// the log; apart from MAPIFreeBuffer, the calls then take their result from the environment.
// MAPIAddress and MAPIFreeBuffer work as a pair through g_handedOut: the first enters the block it
// allocates, the second frees a pointer only when it finds it there. MAPISendMail copies the
// attachments before it logs its record. C linkage and default visibility let a program that loads
// the library find the calls by their plain names.
#define MAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// MAPILogon hands this out on success. The later calls log whatever session they are given without
// comparing it, so a test can look for 4242 in their records.
constexpr LHANDLE kSession = 4242;

// Guards the log, the set and the counter across threads. The helpers below rely on the caller
// holding it; it is not recursive, so an export must not call another export.
std::mutex g_mutex;
// Start addresses of the blocks that MAPIAddress allocated and MAPIFreeBuffer has not yet freed.
std::set<void*> g_handedOut;
#ifndef ORV_MAPI_NO_SEND
// Runs on across sends: after a send with one file, a send with two writes attach2 and attach3.
int g_nAttachments = 0;
#endif

// Quotes and escapes a text so that a line break in it cannot split a record. Null comes out
// without quotes, which keeps it apart from an empty text, logged as two quotes.
std::string Text(const char* psz) {
    if (!psz)
        return "<null>";
    std::string out = "\"";
    for (const char* p = psz; *p; ++p) {
        switch (*p) {
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            out += *p;
        }
    }
    return out + "\"";
}

// The cast matches the argument to %llx whatever the width of ULONG_PTR; 255 gives 0xff.
std::string Hex(ULONG_PTR n) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "0x%llx", static_cast<unsigned long long>(n));
    return sz;
}

// The temporary stream is closed at the end of the statement, so the record is in the file before
// the call returns to the program. The caller supplies the line ends.
void Log(const std::string& strLines) {
    const char* pszLog = std::getenv("ORVANTA_MAPI_LOG");
    if (!pszLog)
        return;
    std::ofstream(pszLog, std::ios::app | std::ios::binary) << strLines;
}

// Read anew at each call, so a changed variable takes effect at the next one. The number is
// decimal, and a text that does not start with one counts as 0, which is success.
ULONG Result(const char* pszCall) {
    const std::string strName = std::string("ORVANTA_MAPI_") + pszCall + "_RESULT";
    const char* psz = std::getenv(strName.c_str());
    return psz ? static_cast<ULONG>(std::strtoul(psz, nullptr, 10)) : 0;
}

// A null array gives no lines whatever the count says. Of the entry ID just the size and whether
// the pointer is set are logged; its bytes are not read.
std::string Recipients(ULONG nRecips, const MapiRecipDesc* pRecips) {
    std::string out;
    for (ULONG i = 0; pRecips && i < nRecips; ++i)
        out += "  recip class=" + std::to_string(pRecips[i].ulRecipClass) +
               " name=" + Text(pRecips[i].lpszName) + " address=" + Text(pRecips[i].lpszAddress) +
               " reserved=" + std::to_string(pRecips[i].ulReserved) +
               " eid=" + std::to_string(pRecips[i].ulEIDSize) + (pRecips[i].lpEntryID ? "/set" : "/null") +
               "\n";
    return out;
}

#ifndef ORV_MAPI_NO_SEND
// The host path of a Windows-form path, as the real library takes it.
std::string HostPath(const char* psz) {
    std::string str = psz ? psz : "";
    // "Z:\tmp\a.txt" becomes "/tmp/a.txt". A path with another drive letter keeps it and has just
    // its slashes turned.
    if (str.size() >= 2 && (str[0] == 'Z' || str[0] == 'z') && str[1] == ':')
        str.erase(0, 2);
    for (char& ch : str)
        if (ch == '\\')
            ch = '/';
    return str;
}
#endif

} // namespace

MAPI_EXPORT ULONG MAPILogon(ULONG_PTR ulUIParam, LPSTR lpszProfileName, LPSTR lpszPassword, FLAGS flFlags,
                            ULONG ulReserved, LPLHANDLE lplhSession) {
    std::lock_guard lock(g_mutex);
    Log("MAPILogon ui=" + Hex(ulUIParam) + " profile=" + Text(lpszProfileName) +
        " password=" + Text(lpszPassword) + " flags=" + std::to_string(flFlags) +
        " reserved=" + std::to_string(ulReserved) + "\n");
    const ULONG nResult = Result("LOGON");
    // On a failure the caller's session variable stays as it was.
    if (lplhSession && nResult == SUCCESS_SUCCESS)
        *lplhSession = kSession;
    return nResult;
}

MAPI_EXPORT ULONG MAPILogoff(LHANDLE lhSession, ULONG_PTR ulUIParam, FLAGS flFlags, ULONG ulReserved) {
    std::lock_guard lock(g_mutex);
    Log("MAPILogoff session=" + std::to_string(lhSession) + " ui=" + Hex(ulUIParam) +
        " flags=" + std::to_string(flFlags) + " reserved=" + std::to_string(ulReserved) + "\n");
    return Result("LOGOFF");
}

#ifndef ORV_MAPI_NO_SEND
MAPI_EXPORT ULONG MAPISendMail(LHANDLE lhSession, ULONG_PTR ulUIParam, lpMapiMessage lpMessage, FLAGS flFlags,
                               ULONG ulReserved) {
    std::lock_guard lock(g_mutex);
    std::string out = "MAPISendMail session=" + std::to_string(lhSession) + " ui=" + Hex(ulUIParam) +
                      " flags=" + std::to_string(flFlags) + " reserved=" + std::to_string(ulReserved);
    // Logged and answered here, before the message is dereferenced below.
    if (!lpMessage) {
        Log(out + " message=<null>\n");
        return Result("SEND");
    }
    const MapiMessage& m = *lpMessage;
    // Counts and arrays are logged apart, so a count of 2 with a null array shows as "2/<null>".
    out += " subject=" + Text(m.lpszSubject) + " note=" + Text(m.lpszNoteText) +
           " type=" + Text(m.lpszMessageType) + " date=" + Text(m.lpszDateReceived) +
           " conversation=" + Text(m.lpszConversationID) + " msgflags=" + std::to_string(m.flFlags) +
           " originator=" + (m.lpOriginator ? "set" : "<null>") + " recips=" + std::to_string(m.nRecipCount) +
           (m.lpRecips ? "" : "/<null>") + " files=" + std::to_string(m.nFileCount) +
           (m.lpFiles ? "" : "/<null>") + "\n";
    out += Recipients(m.nRecipCount, m.lpRecips);
    const char* pszLog = std::getenv("ORVANTA_MAPI_LOG");
    for (ULONG i = 0; m.lpFiles && i < m.nFileCount; ++i) {
        const MapiFileDesc& f = m.lpFiles[i];
        // The position goes through int so that an all-ones value, which callers use for "no
        // position", is logged as -1 and not as a large unsigned number.
        out += "  file reserved=" + std::to_string(f.ulReserved) + " flags=" + std::to_string(f.flFlags) +
               " position=" + std::to_string(static_cast<long>(static_cast<int>(f.nPosition))) +
               " path=" + Text(f.lpszPathName) + " name=" + Text(f.lpszFileName) +
               " filetype=" + (f.lpFileType ? "set" : "<null>") + "\n";
        // The copies take their names from the log's, so without a log nothing is copied and the
        // counter stands still.
        if (pszLog) {
            std::ifstream in(HostPath(f.lpszPathName), std::ios::binary);
            // A source that cannot be opened still uses up a number and leaves an empty copy, so
            // the numbers keep in step with the file lines of the records.
            std::ofstream(std::string(pszLog) + ".attach" + std::to_string(++g_nAttachments),
                          std::ios::binary)
                << in.rdbuf();
        }
    }
    // Written after the copies, so a test that sees the record finds the attachments complete.
    Log(out);
    return Result("SEND");
}
#endif

MAPI_EXPORT ULONG MAPIFreeBuffer(LPVOID pv) {
    std::lock_guard lock(g_mutex);
    if (!pv) {
        Log("MAPIFreeBuffer null\n");
        return SUCCESS_SUCCESS;
    }
    // Erasing is the check and the removal in one: a pointer that was not handed out, or one
    // already freed, is not in the set and is refused without reaching free.
    if (g_handedOut.erase(pv) == 0) {
        Log("MAPIFreeBuffer foreign\n");
        return MAPI_E_FAILURE;
    }
    Log("MAPIFreeBuffer ours\n");
    std::free(pv);
    return SUCCESS_SUCCESS;
}

MAPI_EXPORT ULONG MAPIAddress(LHANDLE lhSession, ULONG_PTR ulUIParam, LPSTR lpszCaption, ULONG nEditFields,
                              LPSTR lpszLabels, ULONG nRecips, lpMapiRecipDesc lpRecips, FLAGS flFlags,
                              ULONG ulReserved, LPULONG lpnNewRecips, lpMapiRecipDesc* lppNewRecips) {
    std::lock_guard lock(g_mutex);
    Log("MAPIAddress session=" + std::to_string(lhSession) + " ui=" + Hex(ulUIParam) +
        " caption=" + Text(lpszCaption) + " editfields=" +
        std::to_string(static_cast<long>(static_cast<int>(nEditFields))) + " labels=" + Text(lpszLabels) +
        " recips=" + std::to_string(nRecips) + " flags=" + std::to_string(flFlags) +
        " reserved=" + std::to_string(ulReserved) + "\n" + Recipients(nRecips, lpRecips));
    const ULONG nResult = Result("ADDRESS");
    // With the fill switch set, a failing call goes on to hand out a block and still returns its
    // error, so a test can see what the caller does with both.
    if (nResult != SUCCESS_SUCCESS && !std::getenv("ORVANTA_MAPI_ADDRESS_FILL_ALWAYS"))
        return nResult;
    // The reply in one block, texts behind the records, as a mail system hands it out.
    std::vector<std::vector<std::string>> reply;
    std::istringstream in(
        std::getenv("ORVANTA_MAPI_ADDRESS_REPLY") ? std::getenv("ORVANTA_MAPI_ADDRESS_REPLY") : "");
    std::string strEntry;
    size_t nTextBytes = 0;
    // An empty reply gives no entries, and a semicolon at the end adds none.
    while (std::getline(in, strEntry, ';')) {
        std::vector<std::string> fields;
        std::istringstream parts(strEntry);
        std::string strField;
        while (std::getline(parts, strField, '|'))
            fields.push_back(strField);
        // Makes the accesses to fields 1 and 2 valid: "1|Ann" gets an empty address, and fields
        // after the third are dropped.
        fields.resize(3);
        // The 2 is for the two terminating nulls: "Ann" and "a@b" need 3 + 3 + 2 = 8 bytes.
        nTextBytes += fields[1].size() + fields[2].size() + 2;
        reply.push_back(fields);
    }
    // Zeroed memory leaves the members not set below at 0 or null. The extra byte keeps the size
    // above zero for an empty reply. It must come from the C allocator, since MAPIFreeBuffer
    // releases it with free.
    auto* pBlock = static_cast<char*>(std::calloc(1, reply.size() * sizeof(MapiRecipDesc) + nTextBytes + 1));
    auto* pRecips = reinterpret_cast<MapiRecipDesc*>(pBlock);
    // The records come first because they need the alignment calloc gives; the texts can start at
    // any byte.
    char* pText = pBlock + reply.size() * sizeof(MapiRecipDesc);
    for (size_t i = 0; i < reply.size(); ++i) {
        pRecips[i].ulRecipClass = static_cast<ULONG>(std::strtoul(reply[i][0].c_str(), nullptr, 10));
        for (int k = 1; k <= 2; ++k) {
            // The extra byte copies the terminating null, which the size worked out above has room
            // for.
            std::memcpy(pText, reply[i][k].c_str(), reply[i][k].size() + 1);
            (k == 1 ? pRecips[i].lpszName : pRecips[i].lpszAddress) = pText;
            pText += reply[i][k].size() + 1;
        }
    }
    // The records start the block, so the pointer given to the caller is the very value entered
    // here, and one MAPIFreeBuffer call releases records and texts together.
    g_handedOut.insert(pBlock);
    if (lpnNewRecips)
        *lpnNewRecips = static_cast<ULONG>(reply.size());
    if (lppNewRecips)
        *lppNewRecips = pRecips;
    return nResult;
}
