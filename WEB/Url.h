// CUrl: the web browser's parsed URL (scheme, host, port, path, fragment), resolved against a base.
#pragma once

#include "platform/types/WinTypes.h"

#include <optional>
#include <string>

// Every address the browser handles passes through here. Only "http" and "file" are taken apart;
// any other scheme is kept whole for the programs registered for it. Parsing never reports
// anything: callers test IsValid.
class CUrl {
public:
    CUrl() = default;
    CUrl(const char* pszText);
    // Resolves pszText as a reference relative to pBase (not owned; read only during the call).
    CUrl(const CUrl* pBase, const char* pszText);
    // A copy holds what the other holds; for a valid URL that is what parsing its text again gives.
    CUrl(const CUrl& other) = default;
    CUrl(CUrl&& other) noexcept = default;
    ~CUrl() = default;

    // A null text leaves the URL empty.
    CUrl& operator=(const char* pszText);
    CUrl& operator=(const CUrl& other) = default;
    CUrl& operator=(CUrl&& other) noexcept = default;

    // Drops every part, the text included.
    void Clear();
    // Drops every part, stores the text and parses it without a base; returns IsValid.
    BOOL SetText(const char* pszText);

    // TRUE when both are valid, scheme and host match without case, ports match and both paths are
    // present and equal with case. The fragment does not count.
    BOOL CompareUrl(CUrl other) const;

    // Fields as stored; null when the part is absent.
    const char* GetText() const { return Ptr(m_text); }
    const char* GetScheme() const { return Ptr(m_scheme); }
    const char* GetHost() const { return Ptr(m_host); }
    const char* GetPath() const { return Ptr(m_path); }
    const char* GetFragment() const { return Ptr(m_fragment); }
    int GetPort() const { return m_nPort; }
    BOOL IsValid() const { return m_bValid; }

    // Removes "." and ".." segments in place; the query (from "?") is left as it is.
    static void RemoveDotSegments(std::string& strPath);

private:
    BOOL ParseUrl(const CUrl* pBase);
    // Takes host, port, path and fragment from "//host:port/path#fragment"; FALSE when the two
    // slashes are required and missing, or the port is not a number from 0 to 65535.
    BOOL SplitHostPort(const std::string& strRest, BOOL bNoSlashes);
    BOOL ResolveRelative(const CUrl& base, const std::string& strRest);
    void ComposeUrl();
    void DropParts();

    static const char* Ptr(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

    BOOL m_bValid = FALSE;
    std::optional<std::string> m_text;
    std::optional<std::string> m_scheme;
    std::optional<std::string> m_host;
    int m_nPort = 0;
    std::optional<std::string> m_path;
    std::optional<std::string> m_fragment;
};
