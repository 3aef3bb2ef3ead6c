// The gopher URL form: its parser, which fills a location, and its builder, which writes one back.
#pragma once

#include "platform/classlib/String.h"

// Kinds of a gopher location: what a request fetches and how its reply is read.
enum {
    GOPHER_KIND_INVALID = -1,
    GOPHER_KIND_DIRECTORY = 1,
    GOPHER_KIND_TEXT = 2,
    GOPHER_KIND_FILE = 3,
    GOPHER_KIND_SEARCH = 4,
    GOPHER_KIND_PHONE = 6,
    GOPHER_KIND_INCOMPLETE = 100 // a history level whose reply never completed
};

// What a gopher URL says about a location. The kind and the search text are inputs as well: a URL
// without a path leaves them as the caller set them.
struct CGopherUrlParts {
    CString strHost;
    CString strPort = "70";
    CString strType = "1";
    CString strSelector;
    int nKind = GOPHER_KIND_DIRECTORY;
    CString strSearch;
    BOOL bHasType = FALSE;   // the URL named a type character
    BOOL bHasSearch = FALSE; // a "?" or "%09" marked a search text
};

// Reads the URL: the leading "<", "URL:" or "URL=" and "gopher://" are dropped where they begin the
// text (and only there), then host, port, type character, selector (its "%XX" escapes decoded) and
// search text follow.
void ParseGopherUrl(const CString& strUrl, CGopherUrlParts& parts);

// The kind that a type character of a URL names; GOPHER_KIND_INVALID for one it does not know.
int GopherKindOfUrlType(char chType);
// The type character of a kind in a built URL; 0 for a kind that has none.
char GopherTypeOfKind(int nKind);

// "<gopher://host:port/T" selector [ "?" search for T = '7' ] ">". The selector is escaped, so that the
// URL reads back to the same selector; chType 0 writes no type character.
CString BuildGopherUrl(const CString& strHost, const CString& strPort, char chType,
                       const CString& strSelector, const CString& strSearch);

// The port text as a number; 0 for a text that is not a port from 1 to 65535.
int GopherPortNumber(const CString& strPort);
