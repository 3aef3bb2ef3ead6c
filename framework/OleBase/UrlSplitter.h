// ClassifyURL and SplitURL: ftp-style URLs taken apart as plain text, without CUrl.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

// What SplitURL and ClassifyURL return.
enum {
    URL_KIND_INVALID = 0,   // no "://", nothing after it, or a port beyond 65535
    URL_KIND_DIRECTORY = 1, // a host or a directory
    URL_KIND_FILE = 2       // a file
};

// Cuts "scheme://user:password@host:port/path;type=x!suffix" into its parts and returns the kind.
// Nothing is decoded. Only the outputs that the URL names are written; the others keep what the
// caller put in them, and an unusable URL writes none. Null pointers are skipped.
int SplitURL(const CString& url, CString& host, CString& user, BOOL* anonymous, CString& password, int* port,
             CString& path, CString& suffix, char* transferType, CString& fileName, CString& size);

// The kind that SplitURL gives the URL.
int ClassifyURL(const CString& url);
