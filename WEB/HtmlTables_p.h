// The HTML reader's tag table and entity table.
#pragma once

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
