// The HTML reader's tag table and entity table.
#pragma once

#include <cstddef>

struct CHtmlTagEntry {
    const char* pszName;
    int nId;
};

struct CHtmlEntityEntry {
    const char* pszName;
    unsigned char nCode;
};

// Searched in order, longest names first, so that a name that is a prefix of another comes after it.
extern const CHtmlTagEntry g_htmlTagTable[58];
// Case-sensitive names; no name is a prefix of another.
extern const CHtmlEntityEntry g_htmlEntityTable[68];
// The longest entity name.
enum { HTML_MAX_ENTITY_NAME = 6 };

// The first entry of the tag table whose name begins the n bytes at p, ignoring case in ASCII; a name
// longer than n is compared over n bytes. Null when none does. *pnName gets the bytes compared.
const CHtmlTagEntry* FindHtmlTag(const char* p, size_t n, size_t* pnName);
// The entity whose name begins the n bytes at p and ends before them; null when none does.
const CHtmlEntityEntry* FindHtmlEntity(const char* p, size_t n, size_t* pnName);
