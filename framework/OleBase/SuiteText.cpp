// FormatSuiteString, the message-style formatter behind it, and CleanFileName.
#include "framework/OleBase/SuiteText.h"

#include "framework/OleBase/RegistryKey.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxInserts = 99;

// One insert of the format: where it is and how its argument is printed.
struct CInsertSpec {
    std::string strPrintf = "%s"; // the printf conversion, "%s" unless given as !...!
    char chKind = 's';            // 's' string, 'i' int, 'l' long, 'L' long long, 'f' double
};

char KindOfConversion(const std::string& strConv) {
    if (strConv.empty())
        return 's';
    const char chType = strConv.back();
    if (std::strchr("diouxXc", chType)) {
        if (strConv.find("ll") != std::string::npos || strConv.find("I64") != std::string::npos)
            return 'L';
        if (strConv.find('l') != std::string::npos)
            return 'l';
        return 'i';
    }
    if (std::strchr("eEfgG", chType))
        return 'f';
    return 's';
}

// Reads the insert number at p (one or two digits); 0 when there is none.
int InsertNumber(const char*& p) {
    if (*p < '1' || *p > '9')
        return 0;
    int n = *p++ - '0';
    if (*p >= '0' && *p <= '9')
        n = n * 10 + (*p++ - '0');
    return n;
}

// The conversion after an insert number: "!fmt!" gives "%fmt"; anything else leaves p alone.
bool ReadConversion(const char*& p, std::string& strConv) {
    if (*p != '!')
        return false;
    const char* pEnd = std::strchr(p + 1, '!');
    if (!pEnd)
        return false;
    strConv.assign(p + 1, pEnd);
    p = pEnd + 1;
    return true;
}

} // namespace

CString FormatSuiteMessageV(const char* pszFormat, va_list args) {
    if (!pszFormat)
        return CString();

    // First pass: each insert's conversion, so the arguments can be fetched in order with their types.
    std::vector<CInsertSpec> specs(kMaxInserts + 1);
    int nMaxInsert = 0;
    for (const char* p = pszFormat; *p;) {
        if (*p++ != '%' || !*p)
            continue;
        const int n = InsertNumber(p);
        if (n == 0) {
            ++p;
            continue;
        }
        std::string strConv;
        if (ReadConversion(p, strConv)) {
            specs[n].strPrintf = "%" + strConv;
            specs[n].chKind = KindOfConversion(strConv);
        }
        if (n > nMaxInsert)
            nMaxInsert = n;
    }

    std::vector<std::string> values(static_cast<size_t>(nMaxInsert) + 1);
    va_list argsCopy;
    va_copy(argsCopy, args);
    for (int n = 1; n <= nMaxInsert; ++n) {
        CString strValue;
        const CInsertSpec& spec = specs[n];
        switch (spec.chKind) {
        case 'i':
            strValue.Format(spec.strPrintf.c_str(), va_arg(argsCopy, int));
            break;
        case 'l':
            strValue.Format(spec.strPrintf.c_str(), va_arg(argsCopy, long));
            break;
        case 'L':
            strValue.Format(spec.strPrintf.c_str(), va_arg(argsCopy, long long));
            break;
        case 'f':
            strValue.Format(spec.strPrintf.c_str(), va_arg(argsCopy, double));
            break;
        default: {
            const char* psz = va_arg(argsCopy, const char*);
            strValue.Format(spec.strPrintf.c_str(), psz ? psz : "");
            break;
        }
        }
        values[static_cast<size_t>(n)] = strValue.str();
    }
    va_end(argsCopy);

    // Second pass: the text with the inserts in place. Insert texts are not looked at again.
    std::string strOut;
    for (const char* p = pszFormat; *p;) {
        if (*p != '%') {
            strOut += *p++;
            continue;
        }
        ++p;
        if (!*p)
            break;
        const int n = InsertNumber(p);
        if (n > 0) {
            std::string strConv;
            ReadConversion(p, strConv);
            strOut += values[static_cast<size_t>(n)];
            continue;
        }
        const char ch = *p++;
        switch (ch) {
        case '0':
            return CString(std::move(strOut));
        case 'n':
            strOut += "\r\n";
            break;
        case 't':
            strOut += '\t';
            break;
        case 'r':
            strOut += '\r';
            break;
        case 'b':
            strOut += ' ';
            break;
        default:
            // %% and the other escaped characters stand for themselves.
            strOut += ch;
            break;
        }
    }
    return CString(std::move(strOut));
}

CString FormatSuiteMessage(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    CString strOut = FormatSuiteMessageV(pszFormat, args);
    va_end(args);
    return strOut;
}

void FormatSuiteString(CString& strOut, HINSTANCE hModule, UINT nID, ...) {
    const CString strFormat = LoadSuiteString(hModule, nID);
    va_list args;
    va_start(args, nID);
    strOut = FormatSuiteMessageV(strFormat, args);
    va_end(args);
}

void CleanFileName(CString& strName) {
    static const char kRemoved[] = " *?\"'#%;/\\:";
    std::string strClean;
    strClean.reserve(static_cast<size_t>(strName.GetLength()));
    for (char ch : strName.str()) {
        const auto by = static_cast<unsigned char>(ch);
        if (by < 32 || by > 126 || std::strchr(kRemoved, ch))
            continue;
        strClean += ch;
    }
    strName = CString(std::move(strClean));
}
