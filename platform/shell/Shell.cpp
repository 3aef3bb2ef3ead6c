// The shell's file types over the suite's registry, the desktop's MIME database, icon theme and
// default applications (the XDG "mimeapps.list" files and desktop entries), and opening files with
// "xdg-open".
#include "platform/shell/Shell.h"

#include "platform/gdi/IconData.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Path.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int kIconSize = 32;
// A desktop file larger than this is not a configuration file: it is not read.
const std::streamsize kMaxConfigFile = 1 << 20;

std::mutex g_openerMutex;
ShellOpenerStarter g_fnOpener;

HINSTANCE ShellResult(uintptr_t nCode) {
    return reinterpret_cast<HINSTANCE>(nCode);
}

// The host path of a file name, taken in the folder when it is relative. FALSE when it cannot be
// converted.
bool ResolveFile(LPCSTR lpFile, LPCSTR lpDirectory, std::string& strHost) {
    if (!lpFile || !*lpFile || !AfxHostPath(lpFile, strHost) || strHost.empty())
        return false;
    if (strHost[0] != '/' && lpDirectory && *lpDirectory) {
        std::string strFolder;
        if (!AfxHostPath(lpDirectory, strFolder) || strFolder.empty())
            return false;
        if (strFolder.back() != '/')
            strFolder += '/';
        strHost = strFolder + strHost;
    }
    return true;
}

bool Exists(const std::string& strHost) {
    struct stat st {};
    return stat(strHost.c_str(), &st) == 0;
}

// The text after the last "." of the file name; empty when it has none.
std::string Extension(const std::string& strHost) {
    const size_t nSlash = strHost.rfind('/');
    const size_t nDot = strHost.rfind('.');
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
        return std::string();
    return strHost.substr(nDot + 1);
}

// The default value of a key under HKEY_CLASSES_ROOT; empty when missing.
std::string ClassesDefault(const std::string& strKey) {
    if (strKey.empty())
        return std::string();
    std::vector<char> buffer(1024);
    for (int nTry = 0; nTry < 2; ++nTry) {
        LONG cb = static_cast<LONG>(buffer.size());
        const LONG lResult = RegQueryValue(HKEY_CLASSES_ROOT, strKey.c_str(), buffer.data(), &cb);
        if (lResult == ERROR_SUCCESS)
            return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
        if (lResult != ERROR_MORE_DATA || cb <= static_cast<LONG>(buffer.size()))
            return std::string();
        buffer.resize(static_cast<size_t>(cb));
    }
    return std::string();
}

// The class name the suite registered for the file's extension; empty when none.
std::string RegisteredClass(const std::string& strHost) {
    const std::string strExt = Extension(strHost);
    return strExt.empty() ? std::string() : ClassesDefault("." + strExt);
}

// The file's MIME type: by name first (an empty probe file would otherwise read as "zero size"), then
// by content for files that have some.
QMimeType MimeTypeOf(const std::string& strHost) {
    QMimeDatabase db;
    const QString strPath = QString::fromStdString(strHost);
    struct stat st {};
    if (stat(strHost.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return db.mimeTypeForFile(strPath);
    const QList<QMimeType> byName = db.mimeTypesForFileName(QFileInfo(strPath).fileName());
    if (!byName.isEmpty())
        return byName.first();
    if (st.st_size > 0)
        return db.mimeTypeForFile(strPath, QMimeDatabase::MatchContent);
    return db.mimeTypeForName(QStringLiteral("application/octet-stream"));
}

// The picture fitted into the icon's square, centred, with its proportions.
QImage FitIcon(const QImage& image) {
    if (image.isNull())
        return QImage();
    QImage icon(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    const QImage scaled =
        image.size() == icon.size()
            ? image
            : image.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&icon);
    painter.drawImage(QPoint((kIconSize - scaled.width()) / 2, (kIconSize - scaled.height()) / 2), scaled);
    return icon;
}

// A "DefaultIcon" value, "file,index": an image file, or an icon of this very program (the index-th
// of its icon resources by id, or the resource -index).
QImage RegisteredIconImage(const std::string& strValue) {
    std::string strFile = strValue;
    int nIndex = 0;
    const size_t nComma = strFile.rfind(',');
    if (nComma != std::string::npos) {
        nIndex = std::atoi(strFile.c_str() + nComma + 1);
        strFile.erase(nComma);
    }
    while (!strFile.empty() && (strFile.back() == ' ' || strFile.back() == '"'))
        strFile.pop_back();
    while (!strFile.empty() && (strFile.front() == ' ' || strFile.front() == '"'))
        strFile.erase(0, 1);
    std::string strHost;
    if (strFile.empty() || !AfxHostPath(strFile.c_str(), strHost) || !Exists(strHost))
        return QImage();

    char szOwn[1024] = {};
    std::string strOwn;
    if (GetModuleFileName(nullptr, szOwn, sizeof szOwn) > 0 && AfxHostPath(szOwn, strOwn) &&
        strOwn == strHost) {
        if (nIndex < 0)
            return QImage(QStringLiteral(":/icons/%1.png").arg(-nIndex));
        QStringList ids = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.png")}, QDir::Files);
        std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
            return a.section('.', 0, 0).toInt() < b.section('.', 0, 0).toInt();
        });
        if (nIndex < ids.size())
            return QImage(QStringLiteral(":/icons/") + ids[nIndex]);
        return QImage();
    }
    QImageReader reader(QString::fromStdString(strHost));
    return reader.canRead() ? reader.read() : QImage();
}

// The icon theme's picture of the type; the theme needs the GUI.
QImage ThemeIconImage(const QMimeType& type) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !type.isValid())
        return QImage();
    for (const QString& strName : {type.iconName(), type.genericIconName()}) {
        if (strName.isEmpty())
            continue;
        const QIcon icon = QIcon::fromTheme(strName);
        if (icon.isNull())
            continue;
        const QImage image = icon.pixmap(kIconSize, kIconSize).toImage();
        if (!image.isNull())
            return image;
    }
    return QImage();
}

// A sheet of paper with a turned corner, for desktops without an icon theme.
QImage DocumentIconImage() {
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QPolygon sheet({QPoint(6, 2), QPoint(20, 2), QPoint(26, 8), QPoint(26, 29), QPoint(6, 29)});
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(Qt::white);
    painter.drawPolygon(sheet);
    painter.setBrush(QColor(210, 210, 210));
    painter.drawPolygon(QPolygon({QPoint(20, 2), QPoint(20, 8), QPoint(26, 8)}));
    painter.setPen(QColor(150, 150, 150));
    for (int y = 13; y <= 25; y += 4)
        painter.drawLine(9, y, 23, y);
    return image;
}

// --- The desktop's default applications ---

std::string EnvOr(const char* pszName, const std::string& strDefault) {
    const char* pszValue = std::getenv(pszName);
    return pszValue && *pszValue ? std::string(pszValue) : strDefault;
}

std::vector<std::string> SplitList(const std::string& strList, char chSep) {
    std::vector<std::string> parts;
    std::string strPart;
    std::istringstream in(strList);
    while (std::getline(in, strPart, chSep))
        if (!strPart.empty())
            parts.push_back(strPart);
    return parts;
}

std::string Home() {
    return EnvOr("HOME", "/");
}

std::vector<std::string> ConfigFolders() {
    std::vector<std::string> folders{EnvOr("XDG_CONFIG_HOME", Home() + "/.config")};
    for (const std::string& str : SplitList(EnvOr("XDG_CONFIG_DIRS", "/etc/xdg"), ':'))
        folders.push_back(str);
    return folders;
}

std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders{EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/applications"};
    for (const std::string& str : SplitList(EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
        folders.push_back(str + "/applications");
    return folders;
}

std::string Lower(std::string str) {
    std::transform(str.begin(), str.end(), str.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return str;
}

std::string Trim(const std::string& str) {
    const size_t nFirst = str.find_first_not_of(" \t\r");
    if (nFirst == std::string::npos)
        return std::string();
    return str.substr(nFirst, str.find_last_not_of(" \t\r") - nFirst + 1);
}

// The "key=value" lines of one group of a desktop-format file, keys as written. Empty when the file
// cannot be read or is too large to be one.
std::vector<std::pair<std::string, std::string>> ReadGroup(const std::string& strFile,
                                                           const std::string& strGroup) {
    std::vector<std::pair<std::string, std::string>> entries;
    struct stat st {};
    if (stat(strFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxConfigFile)
        return entries;
    std::ifstream in(strFile);
    std::string strLine;
    bool bInGroup = false;
    while (std::getline(in, strLine)) {
        strLine = Trim(strLine);
        if (strLine.empty() || strLine[0] == '#')
            continue;
        if (strLine[0] == '[') {
            bInGroup = strLine == "[" + strGroup + "]";
            continue;
        }
        const size_t nEqual = strLine.find('=');
        if (bInGroup && nEqual != std::string::npos)
            entries.emplace_back(Trim(strLine.substr(0, nEqual)), Trim(strLine.substr(nEqual + 1)));
    }
    return entries;
}

// The desktop entries one group of a list file names for the type, in its order.
void AddListed(const std::string& strFile, const std::string& strGroup, const std::string& strType,
               std::vector<std::string>& ids) {
    for (const auto& [strKey, strValue] : ReadGroup(strFile, strGroup))
        if (Lower(strKey) == Lower(strType))
            for (const std::string& strId : SplitList(strValue, ';'))
                ids.push_back(strId);
}

// The desktop entries for a MIME type in the order of preference: the defaults of every
// "mimeapps.list" (desktop-specific ones first in each folder), then their added associations, then
// the installed programs' own claims ("mimeinfo.cache").
std::vector<std::string> CandidateEntries(const std::string& strType) {
    std::vector<std::string> lists;
    const std::vector<std::string> desktops = SplitList(Lower(EnvOr("XDG_CURRENT_DESKTOP", "")), ':');
    std::vector<std::string> folders = ConfigFolders();
    for (const std::string& str : ApplicationFolders())
        folders.push_back(str);
    for (const std::string& strFolder : folders) {
        for (const std::string& strDesktop : desktops)
            lists.push_back(strFolder + "/" + strDesktop + "-mimeapps.list");
        lists.push_back(strFolder + "/mimeapps.list");
    }
    std::vector<std::string> ids;
    for (const std::string& strList : lists)
        AddListed(strList, "Default Applications", strType, ids);
    for (const std::string& strList : lists)
        AddListed(strList, "Added Associations", strType, ids);
    for (const std::string& strFolder : ApplicationFolders())
        AddListed(strFolder + "/mimeinfo.cache", "MIME Cache", strType, ids);
    return ids;
}

// The value with the desktop entry format's escapes (\s \n \t \r \\) undone.
std::string Unescape(const std::string& str) {
    std::string strOut;
    for (size_t i = 0; i < str.size(); ++i) {
        if (str[i] != '\\' || i + 1 == str.size()) {
            strOut += str[i];
            continue;
        }
        const char ch = str[++i];
        strOut += ch == 's' ? ' ' : ch == 'n' ? '\n' : ch == 't' ? '\t' : ch == 'r' ? '\r' : ch;
    }
    return strOut;
}

// The program of an Exec line: its first word, quoted or not.
std::string ExecProgram(const std::string& strExec) {
    const std::string str = Trim(Unescape(strExec));
    std::string strProgram;
    if (!str.empty() && str[0] == '"') {
        for (size_t i = 1; i < str.size() && str[i] != '"'; ++i) {
            if (str[i] == '\\' && i + 1 < str.size())
                ++i;
            strProgram += str[i];
        }
        return strProgram;
    }
    return str.substr(0, str.find_first_of(" \t"));
}

// An executable program's full host path: a path as it is, a bare name along $PATH.
bool ResolveProgram(const std::string& strProgram, std::string& strFound) {
    auto bIsProgram = [](const std::string& str) {
        struct stat st {};
        return stat(str.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(str.c_str(), X_OK) == 0;
    };
    if (strProgram.empty())
        return false;
    if (strProgram.find('/') != std::string::npos) {
        if (strProgram[0] != '/' || !bIsProgram(strProgram))
            return false;
        strFound = strProgram;
        return true;
    }
    for (const std::string& strFolder : SplitList(EnvOr("PATH", "/usr/local/bin:/usr/bin:/bin"), ':')) {
        const std::string strCandidate = strFolder + "/" + strProgram;
        if (bIsProgram(strCandidate)) {
            strFound = strCandidate;
            return true;
        }
    }
    return false;
}

// The program of an installed desktop entry; FALSE when the entry is missing, hidden or its program
// is not installed.
bool EntryProgram(const std::string& strId, std::string& strProgram) {
    if (strId.find('/') != std::string::npos || strId == "." || strId == "..")
        return false;
    for (const std::string& strFolder : ApplicationFolders()) {
        const std::string strFile = strFolder + "/" + strId;
        if (!Exists(strFile))
            continue;
        std::string strExec, strTryExec;
        bool bHidden = false;
        for (const auto& [strKey, strValue] : ReadGroup(strFile, "Desktop Entry")) {
            if (strKey == "Exec")
                strExec = strValue;
            else if (strKey == "TryExec")
                strTryExec = strValue;
            else if (strKey == "Hidden")
                bHidden = strValue == "true";
        }
        // The first entry of an id hides the later ones, whatever it holds.
        std::string strUnused;
        if (bHidden || (!strTryExec.empty() && !ResolveProgram(Unescape(strTryExec), strUnused)))
            return false;
        return ResolveProgram(ExecProgram(strExec), strProgram);
    }
    return false;
}

// The desktop's default program for the file's type or, failing that, for a type it derives from.
bool DesktopProgram(const std::string& strHost, std::string& strProgram) {
    const QMimeType type = MimeTypeOf(strHost);
    if (!type.isValid())
        return false;
    QStringList types{type.name()};
    types += type.allAncestors();
    for (const QString& strType : types)
        for (const std::string& strId : CandidateEntries(strType.toStdString()))
            if (EntryProgram(strId, strProgram))
                return true;
    return false;
}

// The program of the suite's own "open" command for the file's type.
bool RegisteredProgram(const std::string& strHost, std::string& strProgram) {
    const std::string strClass = RegisteredClass(strHost);
    if (strClass.empty())
        return false;
    const std::string strCommand = ClassesDefault(strClass + "\\shell\\open\\command");
    const std::vector<std::string> words = AfxSplitCommandLine(strCommand.c_str());
    if (words.empty() || !AfxHostPath(words[0].c_str(), strProgram) || strProgram.empty() ||
        strProgram[0] != '/')
        return false;
    return Exists(strProgram);
}

} // namespace

HICON ExtractAssociatedIcon(HINSTANCE, LPSTR pszIconPath, WORD* piIcon) {
    std::string strHost;
    if (!ResolveFile(pszIconPath, nullptr, strHost) || !Exists(strHost)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (piIcon)
        *piIcon = 0;
    QImage image;
    const std::string strClass = RegisteredClass(strHost);
    if (!strClass.empty())
        image = RegisteredIconImage(ClassesDefault(strClass + "\\DefaultIcon"));
    if (image.isNull())
        image = ThemeIconImage(MimeTypeOf(strHost));
    if (image.isNull())
        image = DocumentIconImage();
    return AfxCreateIconFromImage(FitIcon(image));
}

HINSTANCE FindExecutable(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult) {
    if (lpResult)
        *lpResult = '\0';
    std::string strHost;
    if (!ResolveFile(lpFile, lpDirectory, strHost) || !Exists(strHost))
        return ShellResult(SE_ERR_FNF);
    std::string strProgram;
    if (!RegisteredProgram(strHost, strProgram) && !DesktopProgram(strHost, strProgram))
        return ShellResult(SE_ERR_NOASSOC);
    const std::string strWindows = AfxWindowsPath(strProgram);
    if (strWindows.size() >= MAX_PATH)
        return ShellResult(SE_ERR_NOASSOC);
    if (lpResult)
        std::memcpy(lpResult, strWindows.c_str(), strWindows.size() + 1);
    return ShellResult(42);
}

HINSTANCE ShellExecute(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR lpDirectory, INT) {
    if (lpOperation && *lpOperation && Lower(lpOperation) != "open")
        return ShellResult(SE_ERR_NOASSOC);
    std::string strHost;
    if (!ResolveFile(lpFile, lpDirectory, strHost) || !Exists(strHost))
        return ShellResult(SE_ERR_FNF);
    const std::string strCommand = "xdg-open " + AfxQuoteCommandArgument(strHost);
    ShellOpenerStarter fnOpener;
    {
        std::lock_guard lock(g_openerMutex);
        fnOpener = g_fnOpener;
    }
    const BOOL bStarted =
        fnOpener ? fnOpener(strCommand.c_str()) : AfxCreateProcess(strCommand.c_str(), nullptr);
    return ShellResult(bStarted ? 42 : SE_ERR_NOASSOC);
}

std::string AfxGetFileMimeType(LPCSTR lpszPath) {
    std::string strHost;
    if (!lpszPath || !AfxHostPath(lpszPath, strHost) || strHost.empty())
        return std::string();
    return QMimeDatabase().mimeTypeForFile(QString::fromStdString(strHost)).name().toStdString();
}

BOOL AfxMimeTypeInherits(LPCSTR lpszType, LPCSTR lpszBaseType) {
    if (!lpszType || !lpszBaseType)
        return FALSE;
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromUtf8(lpszType));
    return type.isValid() && type.inherits(QString::fromUtf8(lpszBaseType)) ? TRUE : FALSE;
}

ShellOpenerStarter AfxSetShellOpenerStarter(ShellOpenerStarter fnStarter) {
    std::lock_guard lock(g_openerMutex);
    ShellOpenerStarter fnOld = std::move(g_fnOpener);
    g_fnOpener = std::move(fnStarter);
    return fnOld;
}
