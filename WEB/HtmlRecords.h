// The records of an HTML page (layout items, link records, embedded-item information) and the
// constants of its layout, its reader and its tag table.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

// Line alignments.
enum { ALIGN_LEFT = 7, ALIGN_RIGHT = 8, ALIGN_CENTER = 9 };

// Layout item kinds.
enum {
    ITEM_TEXT = 0,
    ITEM_LINKTEXT = 1,
    ITEM_BULLET = 2,
    ITEM_CHAR = 3,
    ITEM_RULE = 4,
    ITEM_LINKIMAGE = 5,
    ITEM_NUMBER = 6,
    ITEM_IMAGE = 7,
    ITEM_CONTROL = 8
};

// Layout item flags. On an ITEM_RULE, IF_FIXED means the rule is shaded.
enum { IF_SPACE_AFTER = 1, IF_LINE_START = 2, IF_ITALIC = 4, IF_BOLD = 8, IF_FIXED = 16, IF_UNDERLINE = 32 };

// Page flags.
enum { PF_IN_FORM = 1, PF_HTML = 2, PF_PREFORMATTED = 4, PF_WAIT_SIZE = 8 };

// Results of the tag recogniser and of the tag actions (0 means the same as TAG_CONSUMED).
enum { TAG_CONSUMED = 1, TAG_INCOMPLETE = 2, TAG_LITERAL = 3 };

// Ids of the tag table. LIST_IMPLICIT has no name: it is the kind of a list level that LI opens
// outside any list.
enum {
    TAGID_TITLE = 1,
    TAGID_I = 2,
    TAGID_B = 3,
    TAGID_TT = 4,
    TAGID_U = 5,
    TAGID_EM = 6,
    TAGID_STRONG = 7,
    TAGID_CODE = 8,
    TAGID_P = 9,
    TAGID_IMG = 10,
    TAGID_HEAD = 11,
    TAGID_BODY = 12,
    TAGID_HTML = 13,
    TAGID_H1 = 14,
    TAGID_H2 = 15,
    TAGID_H3 = 16,
    TAGID_H4 = 17,
    TAGID_H5 = 18,
    TAGID_H6 = 19,
    TAGID_UL = 20,
    LIST_IMPLICIT = 21,
    TAGID_BR = 22,
    TAGID_BANG = 23,
    TAGID_COMMENT = 24,
    TAGID_A = 25,
    TAGID_ADDRESS = 26,
    TAGID_LI = 27,
    TAGID_OL = 28,
    TAGID_MENU = 29,
    TAGID_DIR = 30,
    TAGID_HR = 31,
    TAGID_DL = 32,
    TAGID_DT = 33,
    TAGID_DD = 34,
    TAGID_BASE = 35,
    TAGID_FORM = 36,
    TAGID_INPUT = 37,
    TAGID_KBD = 38,
    TAGID_LINK = 39,
    TAGID_LISTING = 40,
    TAGID_META = 41,
    TAGID_NEXTID = 42,
    TAGID_OPTION = 43,
    TAGID_PLAINTEXT = 44,
    TAGID_PRE = 45,
    TAGID_SAMP = 46,
    TAGID_SELECT = 47,
    TAGID_TEXTAREA = 48,
    TAGID_VAR = 49,
    TAGID_XMP = 50,
    TAGID_BLOCKQUOTE = 51,
    TAGID_ISINDEX = 52,
    TAGID_CITE = 53,
    TAGID_CENTER = 54,
    TAGID_BASEFONT = 55,
    TAGID_FONT = 56,
    TAGID_TABLE = 57,
    TAGID_TR = 58,
    TAGID_TD = 59
};

// The fixed tables of a page.
enum {
    HTML_MAX_LINKS = 4096,
    HTML_MAX_CONTROLS = 4096,
    HTML_MAX_EMBEDDED = 4096,
    HTML_MAX_FORMS = 32,
    HTML_MAX_LISTS = 32,
    HTML_MAX_TITLE = 254
};

// Embedded-item flags.
enum { EMBEDDED_ISMAP = 1, EMBEDDED_FORM_IMAGE = 2 };

// One laid-out piece of the page. Text is not copied: offset and length point into the owner's
// receive buffer, which may move as it grows.
struct LayoutItem {
    int kind = ITEM_TEXT;
    int offset = 0; // from the start of the owner's receive buffer
    // ITEM_CHAR: the character; ITEM_NUMBER: the number; images: index of the embedded item;
    // ITEM_RULE: the rule's width; text: the byte count.
    int length = 0;
    // Link text and linked images: the link record; ITEM_CONTROL: the control; ITEM_RULE: its size.
    int link = 0;
    int x = 0;
    int y = 0;
    int flags = 0;
    BYTE size = 10; // font size in tenths of the normal size
    int ascent = 0;

    bool operator==(const LayoutItem&) const = default;
};

// A link or anchor as the A tag gave it. A link whose text spans several runs has one record per run.
struct LinkRecord {
    CString m_strHref; // as written
    CString m_strName;
    int m_y = 0;            // pen y when the record was made: the scroll target of a fragment
    int m_cx = 0, m_cy = 0; // extent of the text of the run that uses the record
};

// What the reader knows of an embedded item (IMG, INPUT TYPE=IMAGE).
struct EmbeddedInfo {
    BYTE align = 3;  // 1 top, 2 middle, 3 bottom, 4 text top, 5 absolute middle, 6 absolute bottom
    int flags = 0;   // EMBEDDED_ISMAP, EMBEDDED_FORM_IMAGE
    int control = 0; // a form image's control
};
