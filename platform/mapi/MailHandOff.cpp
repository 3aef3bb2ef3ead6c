// The hand-off to the desktop's mail program: copies of the attachments, xdg-email's arguments, its run.
#include "platform/mapi/MailHandOff_p.h"

#include "platform/kernel/Path.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

// Turns one MAPI message into a run of xdg-email in three steps, each usable only after the one
// before. CopyAttachments puts the attachments into a fresh folder, BuildArguments turns
// recipients, texts and the copies' paths into words, and RunMailProgram starts the program and
// judges its result. The steps share no state in memory: the paths and the folder name travel
// through the caller, who removes the folder with RemoveCopies when a later step fails. After
// success the copies stay on disk, since the mail program may still read them, and a later send
// with attachments clears the old ones.
extern char** environ;

namespace orvmapi {

namespace {

namespace fs = std::filesystem;

// How long a send waits for xdg-email to say how it went; a mail program that keeps it longer has its
// composer open.
constexpr std::chrono::seconds kProgramWait{10};
// How long the copies of the attachments are kept for the mail programs.
constexpr std::chrono::hours kCopiesKept{24 * 7};

// Windows-1252 at 0x80-0x9F; the five unassigned bytes keep their C1 code points.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes each sequence fully instead of only checking its bit patterns, because the range checks
// need the code point. C3 A9 starts with cp = 3 and ends as (3 << 6) | 0x29 = 0xE9, which passes.
// Empty and plain ASCII texts count as UTF-8.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        size_t nMore = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            nMore = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            nMore = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            nMore = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below reads past
        // it: E2 82 alone has i = 0, nMore = 2 and size 2.
        if (i + nMore >= text.size())
            return false;
        for (size_t k = 1; k <= nMore; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        if ((nMore == 1 && cp < 0x80) || (nMore == 2 && cp < 0x800) || (nMore == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += nMore + 1;
    }
    return true;
}

// Has no four-byte form: ToUtf8 passes only single bytes and entries of kCp1252High, whose largest
// is 0x2122. The euro sign 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A recipient's address for xdg-email: "SMTP:" dropped, the name when there is no address. Empty when
// there is none or it would be read as an option.
std::string RecipientAddress(const MapiRecipDesc& recip) {
    std::string strAddress = recip.lpszAddress ? recip.lpszAddress : "";
    if (strAddress.size() >= 5 && strncasecmp(strAddress.c_str(), "SMTP:", 5) == 0)
        strAddress.erase(0, 5);
    if (strAddress.empty() && recip.lpszName)
        strAddress = recip.lpszName;
    // BuildArguments places these addresses as words of their own, so a leading '-' would turn a
    // recipient into an option. The test comes after the prefix is dropped and so also covers
    // "SMTP:-x".
    if (strAddress.empty() || strAddress[0] == '-')
        return std::string();
    return ToUtf8(strAddress.c_str());
}

// Gives MAPI_E_ATTACHMENT_NOT_FOUND, OPEN_FAILURE, WRITE_FAILURE or DISK_FULL, depending on which
// side failed. A half-written target is left in place; CopyAttachments removes the whole folder on
// any failure.
ULONG CopyOne(const std::string& strFrom, const std::string& strTo) {
    const int fdIn = open(strFrom.c_str(), O_RDONLY | O_CLOEXEC);
    if (fdIn < 0)
        return errno == ENOENT || errno == ENOTDIR ? MAPI_E_ATTACHMENT_NOT_FOUND
                                                   : MAPI_E_ATTACHMENT_OPEN_FAILURE;
    struct stat st {};
    // Asks the open descriptor, not the path, so the answer holds for the very file that is read
    // below. Folders and devices are refused.
    if (fstat(fdIn, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fdIn);
        return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    }
    // O_EXCL makes an existing target an error instead of overwriting it, and 0600 keeps the copy
    // readable by its owner only. O_CLOEXEC keeps the descriptor out of a mail program that
    // another thread starts meanwhile.
    const int fdOut = open(strTo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fdOut < 0) {
        close(fdIn);
        return MAPI_E_ATTACHMENT_WRITE_FAILURE;
    }
    ULONG nResult = SUCCESS_SUCCESS;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fdIn, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            nResult = MAPI_E_ATTACHMENT_OPEN_FAILURE;
            break;
        }
        if (n == 0)
            break;
        // A write may take fewer bytes than asked: if 40000 of 65536 go out, the next round writes
        // the remaining 25536 from buffer + 40000.
        for (ssize_t nDone = 0; nDone < n;) {
            const ssize_t w = write(fdOut, buffer + nDone, static_cast<size_t>(n - nDone));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                nResult = errno == ENOSPC ? MAPI_E_DISK_FULL : MAPI_E_ATTACHMENT_WRITE_FAILURE;
                break;
            }
            nDone += w;
        }
        if (nResult != SUCCESS_SUCCESS)
            break;
    }
    close(fdIn);
    // Some file systems report a failed write only at close, so its result counts too, but it does
    // not replace an earlier error.
    if (close(fdOut) != 0 && nResult == SUCCESS_SUCCESS)
        nResult = MAPI_E_ATTACHMENT_WRITE_FAILURE;
    return nResult;
}

// Judges each message folder by its own modification time and removes it whole. Errors are
// swallowed, so a folder that cannot be removed does not stop the send.
void DropOldCopies(const std::string& strMail) {
    std::error_code ec;
    const auto cutoff = fs::file_time_type::clock::now() - kCopiesKept;
    for (const fs::directory_entry& entry : fs::directory_iterator(strMail, ec)) {
        std::error_code ecEntry;
        // On an error last_write_time gives the smallest time, which would pass as very old; the
        // check of ecEntry after it keeps such a folder.
        if (entry.is_directory(ecEntry) && entry.last_write_time(ecEntry) < cutoff && !ecEntry)
            fs::remove_all(entry.path(), ecEntry);
    }
}

} // namespace

// The text is judged as a whole: one invalid sequence makes every byte count as Windows-1252. Null
// gives an empty string.
std::string ToUtf8(const char* psz) {
    const std::string_view text(psz ? psz : "");
    if (IsUtf8(text))
        return std::string(text);
    std::string out;
    for (const char ch : text) {
        const unsigned char b = static_cast<unsigned char>(ch);
        // Only 0x80-0x9F needs the table; the other bytes have the same value as their code point.
        // 0x80 takes entry 0, the euro sign, while 0xE9 stays U+00E9.
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

// Only absolute values count, since a relative one would depend on the current directory. The
// folder is named here, not created.
std::string MailFolder() {
    const char* pszCache = std::getenv("XDG_CACHE_HOME");
    if (pszCache && *pszCache == '/')
        return std::string(pszCache) + "/orvanta/mail";
    const char* pszHome = std::getenv("HOME");
    if (pszHome && *pszHome == '/')
        return std::string(pszHome) + "/.cache/orvanta/mail";
    return std::string();
}

// Both separators are cut because the name may be a Windows path: "C:\docs\a.pdf" gives "a.pdf". A
// name ending in a separator becomes empty and falls back to the host file's name.
std::string AttachmentName(const char* pszDisplayName, const std::string& strHostPath) {
    std::string strName = pszDisplayName ? pszDisplayName : "";
    // Only the last part of a name that holds folders, in either spelling.
    if (const size_t nSlash = strName.find_last_of("/\\"); nSlash != std::string::npos)
        strName.erase(0, nSlash + 1);
    if (strName.empty() || strName == "." || strName == "..")
        strName = fs::path(strHostPath).filename().string();
    if (strName.empty() || strName == "." || strName == "..")
        strName = "attachment";
    return strName;
}

// The options come first and the To addresses last, as plain words. To a and Cc b with subject s
// gives xdg-email --utf8 --cc b --subject s a. On an error args is left partly filled and must not
// be run.
ULONG BuildArguments(const MapiMessage& message, const std::vector<std::string>& copies,
                     std::vector<std::string>& args) {
    args = {"xdg-email", "--utf8"};
    std::vector<std::string> to;
    for (ULONG i = 0; i < message.nRecipCount && message.lpRecips; ++i) {
        const MapiRecipDesc& recip = message.lpRecips[i];
        const std::string strAddress = RecipientAddress(recip);
        if (strAddress.empty())
            return MAPI_E_UNKNOWN_RECIPIENT;
        switch (recip.ulRecipClass) {
        case MAPI_TO:
            to.push_back(strAddress);
            break;
        case MAPI_CC:
            args.insert(args.end(), {"--cc", strAddress});
            break;
        case MAPI_BCC:
            args.insert(args.end(), {"--bcc", strAddress});
            break;
        default:
            return MAPI_E_BAD_RECIPTYPE;
        }
    }
    if (message.lpszSubject && *message.lpszSubject)
        args.insert(args.end(), {"--subject", ToUtf8(message.lpszSubject)});
    if (message.lpszNoteText && *message.lpszNoteText)
        args.insert(args.end(), {"--body", ToUtf8(message.lpszNoteText)});
    for (const std::string& strCopy : copies)
        args.insert(args.end(), {"--attach", strCopy});
    args.insert(args.end(), to.begin(), to.end());
    return SUCCESS_SUCCESS;
}

ULONG CopyAttachments(const MapiMessage& message, std::vector<std::string>& copies, std::string& strFolder) {
    copies.clear();
    strFolder.clear();
    if (message.nFileCount == 0 || !message.lpFiles)
        return SUCCESS_SUCCESS;
    const std::string strMail = MailFolder();
    std::error_code ec;
    // create_directories returns false for a folder that already exists, so its result is ignored
    // and is_directory decides.
    if (strMail.empty() || (fs::create_directories(strMail, ec), !fs::is_directory(strMail, ec)))
        return MAPI_E_ATTACHMENT_WRITE_FAILURE;
    DropOldCopies(strMail);
    // A folder per message, so that equal display names of different messages never meet.
    std::string strTemplate = strMail + "/send-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so strTemplate holds the real folder name
    // afterwards.
    if (!mkdtemp(strTemplate.data()))
        return MAPI_E_ATTACHMENT_WRITE_FAILURE;
    strFolder = strTemplate;
    for (ULONG i = 0; i < message.nFileCount; ++i) {
        const MapiFileDesc& file = message.lpFiles[i];
        std::string strHost;
        if (!file.lpszPathName || !AfxHostPath(file.lpszPathName, strHost) || strHost.empty()) {
            RemoveCopies(strFolder);
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        }
        // Two attachments of one name each get a folder of their own.
        std::string strInto = strFolder;
        // The first file goes straight into the message's folder, the second into "1", the third
        // into "2", so each copy keeps the plain name the recipient will see.
        if (i > 0) {
            strInto += "/" + std::to_string(i);
            if (mkdir(strInto.c_str(), 0700) != 0) {
                RemoveCopies(strFolder);
                return MAPI_E_ATTACHMENT_WRITE_FAILURE;
            }
        }
        const std::string strCopy = strInto + "/" + AttachmentName(file.lpszFileName, strHost);
        if (const ULONG nResult = CopyOne(strHost, strCopy); nResult != SUCCESS_SUCCESS) {
            RemoveCopies(strFolder);
            return nResult;
        }
        copies.push_back(strCopy);
    }
    return SUCCESS_SUCCESS;
}

// An empty name does nothing, which is the case for a message without attachments. A folder that
// is already gone is no error either.
void RemoveCopies(const std::string& strFolder) {
    std::error_code ec;
    if (!strFolder.empty())
        fs::remove_all(strFolder, ec);
}

// Expects at least the program's name in args. The child is polled without blocking until it ends
// or kProgramWait is over.
ULONG RunMailProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The argument array needs writable char pointers, so it points into this copy; words must not
    // change until the spawn is done.
    std::vector<std::string> words = args;
    for (std::string& strWord : words)
        argv.push_back(strWord.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The child gets this process's environment, through which it finds the desktop session.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return MAPI_E_FAILURE;
    const auto end = std::chrono::steady_clock::now() + kProgramWait;
    for (;;) {
        int nStatus = 0;
        const pid_t done = waitpid(pid, &nStatus, WNOHANG);
        // Only a normal exit with status 0 is a success; death by a signal is a failure.
        if (done == pid)
            return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
        if (done < 0 && errno != EINTR)
            return MAPI_E_FAILURE;
        // The steady clock keeps the wait the same length when the system time is changed.
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The composer is open; its program is reaped whenever it ends.
    std::thread([pid] {
        // Without this wait the ended child would stay a zombie as long as this process runs. The
        // thread holds only a copy of pid, so it can outlive the call.
        int nStatus = 0;
        while (waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return SUCCESS_SUCCESS;
}

} // namespace orvmapi
