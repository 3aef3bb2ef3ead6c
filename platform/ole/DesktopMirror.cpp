// CDesktopMirror: desktop entries and shared-mime-info packages for the shell registration.
#include "platform/ole/DesktopMirror.h"

#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace {

// An empty variable counts as unset. Without a usable HOME the result is "/.local/share", which is
// still absolute; an empty base would make it relative to the working folder.
std::filesystem::path DataHome() {
    if (const char* psz = std::getenv("XDG_DATA_HOME"); psz && *psz)
        return psz;
    const char* pszHome = std::getenv("HOME");
    return std::filesystem::path(pszHome && *pszHome ? pszHome : "/") / ".local/share";
}

// The type id as a safe file-name part: nothing in it can leave the folder.
std::string SafeId(LPCSTR lpszTypeId) {
    std::string strId;
    for (const char* p = lpszTypeId ? lpszTypeId : ""; *p; ++p) {
        // The character functions are undefined for negative values, which plain char can have for
        // bytes above 127.
        unsigned char c = static_cast<unsigned char>(*p);
        // "My App/2" becomes "my_app_2". Ids that differ only in case or in replaced characters
        // therefore share their files.
        strId +=
            (std::isalnum(c) || c == '-' || c == '_' || c == '.') ? static_cast<char>(std::tolower(c)) : '_';
    }
    // An empty id still needs a name, and the two dot names mean folders, so these get a leading
    // "_".
    if (strId.empty() || strId == "." || strId == "..")
        strId = "_" + strId;
    return strId;
}

// A text as the value of a desktop entry key: no line may break it.
std::string EntryValue(const std::string& strText) {
    std::string strResult;
    for (char c : strText) {
        switch (c) {
        // The escape character itself is doubled, so that a backslash followed by "n" in the text
        // is not read back as a line break.
        case '\\':
            strResult += "\\\\";
            break;
        case '\n':
            strResult += "\\n";
            break;
        case '\r':
            strResult += "\\r";
            break;
        case '\t':
            strResult += "\\t";
            break;
        default:
            strResult += c;
        }
    }
    return strResult;
}

// Quotes are escaped too because the result also goes into attribute values. Each source character
// is looked at once, so the ampersand of an inserted entity is not escaped again.
std::string XmlText(const std::string& strText) {
    std::string strResult;
    for (char c : strText) {
        switch (c) {
        case '&':
            strResult += "&amp;";
            break;
        case '<':
            strResult += "&lt;";
            break;
        case '>':
            strResult += "&gt;";
            break;
        case '"':
            strResult += "&quot;";
            break;
        case '\'':
            strResult += "&apos;";
            break;
        default:
            strResult += c;
        }
    }
    return strResult;
}

// Writes the whole file beside its place and renames it there, so a reader never sees half of it.
BOOL WriteWhole(const std::filesystem::path& file, const std::string& strText) {
    std::error_code ec;
    // An error here is not tested: without the folder the stream cannot open, and the check after
    // writing reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    // The process id keeps two processes that write the same entry off each other's temporary
    // file. Staying in the target's folder keeps the rename within one file system.
    temp += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << strText;
        // Closing before the test matters: buffered text may reach the disk only now, so a full
        // disk can show up as late as this.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            TRACE("desktop mirror: %s not written\n", file.c_str());
            return FALSE;
        }
    }
    // An earlier file of that name is replaced in one step; if the rename fails, it stays as it
    // was.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        TRACE("desktop mirror: %s not written\n", file.c_str());
        return FALSE;
    }
    return TRUE;
}

// When AfxHostPath has no answer, the program's text is used as given; null counts as empty.
std::string HostProgram(LPCSTR lpszProgram) {
    std::string strHost = AfxHostPath(lpszProgram ? lpszProgram : "");
    return strHost.empty() ? std::string(lpszProgram ? lpszProgram : "") : strHost;
}

} // namespace

std::string CDesktopMirror::DocumentEntryPath(LPCSTR lpszTypeId) {
    return (DataHome() / "applications" / ("orvanta-" + SafeId(lpszTypeId) + ".desktop")).string();
}

// The "-url" suffix lets one type id have both entries, so either can be rewritten or removed
// without the other.
std::string CDesktopMirror::UrlEntryPath(LPCSTR lpszTypeId) {
    return (DataHome() / "applications" / ("orvanta-" + SafeId(lpszTypeId) + "-url.desktop")).string();
}

std::string CDesktopMirror::MimePackagePath(LPCSTR lpszTypeId) {
    return (DataHome() / "mime/packages" / ("orvanta-" + SafeId(lpszTypeId) + ".xml")).string();
}

std::string CDesktopMirror::MimeTypeName(LPCSTR lpszTypeId) {
    return "application/x-" + SafeId(lpszTypeId);
}

std::string CDesktopMirror::QuoteExecArgument(const std::string& strArgument) {
    // Inside quotes the format reserves ", `, $ and \; "%" starts a field code everywhere.
    std::string strQuoted = "\"";
    for (char c : strArgument) {
        // The two tests never both hold for one character, so each gets at most one prefix: 50% $x
        // becomes "50%% \$x", quotes included.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            strQuoted += '\\';
        if (c == '%')
            strQuoted += '%';
        strQuoted += c;
    }
    strQuoted += '"';
    return strQuoted;
}

BOOL CDesktopMirror::WriteDocumentType(LPCSTR lpszTypeId, LPCSTR lpszTypeName, LPCSTR lpszExtension,
                                       LPCSTR lpszProgram, LPCSTR lpszFileSwitch) {
    // This name ties the two files together: the package defines the type and the entry claims to
    // open it, so both must use the same string.
    std::string strMime = MimeTypeName(lpszTypeId);
    std::string strName = lpszTypeName && *lpszTypeName ? lpszTypeName : (lpszTypeId ? lpszTypeId : "");
    std::string strExec = QuoteExecArgument(HostProgram(lpszProgram));
    // A switch "open" becomes the argument "/open"; a null or empty one adds nothing.
    if (lpszFileSwitch && *lpszFileSwitch)
        strExec += " " + QuoteExecArgument(std::string("/") + lpszFileSwitch);
    // The field code is added after quoting, since QuoteExecArgument would double its "%" and make
    // it plain text.
    strExec += " %f";

    // The Exec text is escaped twice, in this order: first as arguments, then as an entry value. A
    // "$" in the program's path is "\$" after quoting and "\\$" in the file, and a reader undoes
    // the two in reverse.
    std::string strEntry = "[Desktop Entry]\nType=Application\nName=" + EntryValue(strName) +
                           "\nExec=" + EntryValue(strExec) + "\nMimeType=" + strMime + ";\nNoDisplay=true\n";
    // A failure here does not stop the package from being written; the result is TRUE only when
    // both files are in place.
    BOOL bOk = WriteWhole(DocumentEntryPath(lpszTypeId), strEntry);

    std::string strPackage = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"" +
                             XmlText(strMime) + "\">\n    <comment>" + XmlText(strName) + "</comment>\n";
    // The extension brings its own dot, so ".Web" gives the pattern "*.Web". Without an extension
    // the type is still declared, but with no file name pattern.
    if (lpszExtension && *lpszExtension)
        strPackage += "    <glob pattern=\"*" + XmlText(lpszExtension) + "\"/>\n";
    strPackage += "  </mime-type>\n</mime-info>\n";
    if (!WriteWhole(MimePackagePath(lpszTypeId), strPackage))
        bOk = FALSE;
    return bOk;
}

BOOL CDesktopMirror::WriteUrlSchemes(LPCSTR lpszTypeId, LPCSTR lpszTypeName, LPCSTR lpszProgram,
                                     const CStringArray& schemes) {
    std::string strTypes;
    for (int i = 0; i < schemes.GetSize(); ++i) {
        std::string strScheme;
        // Unfit characters are dropped rather than replaced: "HTTP:" becomes "http". A scheme with
        // nothing left is skipped below.
        for (const char* p = schemes[i].GetString(); *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            // A scheme is letters, digits, "+", "-" and "."; anything else would corrupt the list.
            if (std::isalnum(c) || c == '+' || c == '-' || c == '.')
                strScheme += static_cast<char>(std::tolower(c));
        }
        if (!strScheme.empty())
            strTypes += "x-scheme-handler/" + strScheme + ";";
    }
    std::error_code ec;
    // This also covers a list whose schemes were all filtered away. An entry from an earlier call
    // must go, or it would go on claiming its schemes.
    if (strTypes.empty()) {
        std::filesystem::remove(UrlEntryPath(lpszTypeId), ec);
        return TRUE;
    }
    std::string strName = lpszTypeName && *lpszTypeName ? lpszTypeName : (lpszTypeId ? lpszTypeId : "");
    std::string strExec = QuoteExecArgument(HostProgram(lpszProgram)) + " %u";
    // Each item of strTypes already ends in ";", so none is added here, unlike in
    // WriteDocumentType.
    std::string strEntry = "[Desktop Entry]\nType=Application\nName=" + EntryValue(strName) +
                           "\nExec=" + EntryValue(strExec) + "\nMimeType=" + strTypes + "\nNoDisplay=true\n";
    return WriteWhole(UrlEntryPath(lpszTypeId), strEntry);
}

BOOL CDesktopMirror::Remove(LPCSTR lpszTypeId) {
    BOOL bOk = TRUE;
    // All three are tried even after a failure, so one stubborn file does not keep the others.
    for (const std::string& strPath :
         {DocumentEntryPath(lpszTypeId), UrlEntryPath(lpszTypeId), MimePackagePath(lpszTypeId)}) {
        std::error_code ec;
        // A file that does not exist sets no error, so a type that never had URL schemes, or a
        // second call, still gives TRUE.
        std::filesystem::remove(strPath, ec);
        if (ec)
            bOk = FALSE;
    }
    return bOk;
}
