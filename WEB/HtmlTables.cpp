// The HTML reader's tag table and its entity table (the HTML 2.0 Latin-1 set).
#include "WEB/HtmlRecords.h"
#include "WEB/HtmlTables_p.h"

#include <cstring>
#include <vector>

// Maps the names of HTML tags and character entities to their codes, and finds which name starts a
// piece of text. Each look-up builds an index of its table on its first call and keeps it; the
// index groups entries by first byte, so a search walks one short bucket instead of the whole
// table. Buckets keep the table's order, which decides the tag result: "BR" has to be tried before
// "B", and "!--" before "!". Tags match without regard to ASCII case, entities match exactly.
const CHtmlTagEntry g_htmlTagTable[58] = {
    {"BLOCKQUOTE", TAGID_BLOCKQUOTE},
    {"PLAINTEXT", TAGID_PLAINTEXT},
    {"TEXTAREA", TAGID_TEXTAREA},
    {"BASEFONT", TAGID_BASEFONT},
    {"ISINDEX", TAGID_ISINDEX},
    {"ADDRESS", TAGID_ADDRESS},
    {"LISTING", TAGID_LISTING},
    {"STRONG", TAGID_STRONG},
    {"NEXTID", TAGID_NEXTID},
    {"CENTER", TAGID_CENTER},
    {"OPTION", TAGID_OPTION},
    {"SELECT", TAGID_SELECT},
    {"TITLE", TAGID_TITLE},
    {"TABLE", TAGID_TABLE},
    {"INPUT", TAGID_INPUT},
    {"SAMP", TAGID_SAMP},
    {"HEAD", TAGID_HEAD},
    {"BASE", TAGID_BASE},
    {"BODY", TAGID_BODY},
    {"CODE", TAGID_CODE},
    {"CITE", TAGID_CITE},
    {"HTML", TAGID_HTML},
    {"MENU", TAGID_MENU},
    {"FORM", TAGID_FORM},
    {"FONT", TAGID_FONT},
    {"LINK", TAGID_LINK},
    {"META", TAGID_META},
    {"VAR", TAGID_VAR},
    {"XMP", TAGID_XMP},
    {"KBD", TAGID_KBD},
    {"IMG", TAGID_IMG},
    {"DIR", TAGID_DIR},
    {"PRE", TAGID_PRE},
    {"!--", TAGID_COMMENT},
    {"TT", TAGID_TT},
    {"EM", TAGID_EM},
    {"UL", TAGID_UL},
    {"OL", TAGID_OL},
    {"BR", TAGID_BR},
    {"LI", TAGID_LI},
    {"HR", TAGID_HR},
    {"DL", TAGID_DL},
    {"DT", TAGID_DT},
    {"DD", TAGID_DD},
    {"H1", TAGID_H1},
    {"H2", TAGID_H2},
    {"H3", TAGID_H3},
    {"H4", TAGID_H4},
    {"H5", TAGID_H5},
    {"H6", TAGID_H6},
    {"TR", TAGID_TR},
    {"TD", TAGID_TD},
    {"P", TAGID_P},
    {"I", TAGID_I},
    {"B", TAGID_B},
    {"U", TAGID_U},
    {"A", TAGID_A},
    {"!", TAGID_BANG},
};

// Case carries meaning here: "Eacute" is 201 and "eacute" is 233. The stated size has to equal the
// number of entries, since a missing one would leave a null name for MakeIndex to read.
const CHtmlEntityEntry g_htmlEntityTable[68] = {
    {"lt", 60},      {"gt", 62},      {"amp", 38},     {"quot", 34},    {"copy", 169},   {"AElig", 198},
    {"Aacute", 193}, {"Acirc", 194},  {"Agrave", 192}, {"Aring", 197},  {"Atilde", 195}, {"Auml", 196},
    {"Ccedil", 199}, {"ETH", 208},    {"Eacute", 201}, {"Ecirc", 202},  {"Egrave", 200}, {"Euml", 203},
    {"Iacute", 205}, {"Icirc", 206},  {"Igrave", 204}, {"Iuml", 207},   {"Ntilde", 209}, {"Oacute", 211},
    {"Ocirc", 212},  {"Ograve", 210}, {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214},   {"THORN", 222},
    {"Uacute", 218}, {"Ucirc", 219},  {"Ugrave", 217}, {"Uuml", 220},   {"Yacute", 221}, {"aacute", 225},
    {"acirc", 226},  {"aelig", 230},  {"agrave", 224}, {"aring", 229},  {"atilde", 227}, {"auml", 228},
    {"ccedil", 231}, {"eacute", 233}, {"ecirc", 234},  {"egrave", 232}, {"eth", 240},    {"euml", 235},
    {"iacute", 237}, {"icirc", 238},  {"igrave", 236}, {"iuml", 239},   {"ntilde", 241}, {"oacute", 243},
    {"ocirc", 244},  {"ograve", 242}, {"oslash", 248}, {"otilde", 245}, {"ouml", 246},   {"reg", 174},
    {"szlig", 223},  {"thorn", 254},  {"uacute", 250}, {"ucirc", 251},  {"ugrave", 249}, {"uuml", 252},
    {"yacute", 253}, {"yuml", 255},
};

namespace {

// The detour through unsigned char keeps bytes above 127 from turning negative, so the result can
// serve as an index from 0 to 255. Only A to Z change, whatever the locale.
int LowerAscii(char c) {
    const int n = static_cast<unsigned char>(c);
    return n >= 'A' && n <= 'Z' ? n + ('a' - 'A') : n;
}

// A table's entries by the first byte of their names (for tags without case), in the table's order, so
// that a look-up compares only the names that can match and still finds the first in the table.
struct CIndexEntry {
    int nEntry;
    size_t nName;
};

// Returns 256 buckets, one for each possible first byte, so a look-up needs no range check and an
// unknown first byte meets an empty bucket. Names must not be empty, because both look-ups take
// the first byte as already matched.
template <typename Entry, size_t N>
std::vector<std::vector<CIndexEntry>> MakeIndex(const Entry (&table)[N], bool bNoCase) {
    std::vector<std::vector<CIndexEntry>> index(256);
    for (size_t i = 0; i < N; ++i) {
        const char c = table[i].pszName[0];
        const int nFirst = bNoCase ? LowerAscii(c) : static_cast<unsigned char>(c);
        index[static_cast<size_t>(nFirst)].push_back(
            CIndexEntry{static_cast<int>(i), std::strlen(table[i].pszName)});
    }
    return index;
}

} // namespace

const CHtmlTagEntry* FindHtmlTag(const char* p, size_t n, size_t* pnName) {
    static const std::vector<std::vector<CIndexEntry>> s_index = MakeIndex(g_htmlTagTable, true);
    if (n == 0)
        return nullptr;
    for (const CIndexEntry& e : s_index[static_cast<size_t>(LowerAscii(p[0]))]) {
        const char* pszName = g_htmlTagTable[e.nEntry].pszName;
        // Text shorter than a name is compared only as far as it goes, so "STR" with n = 3 gives
        // STRONG and a *pnName of 3. A caller holding only part of a tag can therefore get the
        // entry of a longer name.
        const size_t nCompare = std::min(e.nName, n);
        // The bucket already vouches for byte 0. For "b>" the longer B names fail at '>', and "B"
        // with nCompare = 1 matches without entering the loop.
        size_t i = 1;
        while (i < nCompare && LowerAscii(p[i]) == LowerAscii(pszName[i]))
            ++i;
        if (i >= nCompare) {
            *pnName = nCompare;
            return &g_htmlTagTable[e.nEntry];
        }
    }
    return nullptr;
}

const CHtmlEntityEntry* FindHtmlEntity(const char* p, size_t n, size_t* pnName) {
    static const std::vector<std::vector<CIndexEntry>> s_index = MakeIndex(g_htmlEntityTable, false);
    if (n == 0)
        return nullptr;
    for (const CIndexEntry& e : s_index[static_cast<unsigned char>(p[0])]) {
        // The length test comes first so that memcmp stays within the n bytes. It also demands a
        // byte after the name: "amp;" with n = 4 matches, "amp" with n = 3 does not. What that
        // byte is goes unchecked.
        if (e.nName >= n || std::memcmp(p, g_htmlEntityTable[e.nEntry].pszName, e.nName) != 0)
            continue;
        *pnName = e.nName;
        return &g_htmlEntityTable[e.nEntry];
    }
    return nullptr;
}
