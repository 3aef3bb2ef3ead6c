// The suite's string module: its string table and the About and wait dialog templates.
#include "platform/kernel/Module.h"

namespace {

// Window and control styles of the templates, spelt out here: this module links nothing.
constexpr DWORD kPopup = 0x80000000;
constexpr DWORD kChild = 0x40000000;
constexpr DWORD kVisible = 0x10000000;
constexpr DWORD kCaption = 0x00C00000;
constexpr DWORD kSysMenu = 0x00080000;
constexpr DWORD kTabStop = 0x00010000;
constexpr DWORD kGroup = 0x00020000;
constexpr DWORD kModalFrame = 0x00000080;
constexpr DWORD kSetFont = 0x00000040;
constexpr DWORD kStaticLeft = 0x00000000;
constexpr DWORD kStaticCenter = 0x00000001;
constexpr DWORD kStaticNoPrefix = 0x00000080;
constexpr DWORD kDefPushButton = 0x00000001;
constexpr UINT kIdOk = 1;

const ORV_STRINGENTRY g_strings[] = {
    {1, "Brelmont"},
    {2, "Orvanta"},
    {3, "f"},
    {4, "dde"},
    {5, "regserver"},
    {6, "unregserver"},
    {7, ".tmp"},
    {8, ".Description"},
    {9, "BRELMONT_INCOMING_UPDATE"},
    {20, "Program Files"},
    {21, "Application Extensions"},
    {22, "Download"},
    {23, "Incoming"},
    {24, "Tessaly"},
    {25, "%1 (%2)"},
    {26, "Untitled"},
    {27, "Save Copy &As..."},
    {28, "Sounds"},
};

constexpr DWORD kText = kChild | kVisible | kStaticLeft | kStaticNoPrefix;

// Left of the texts stays free for the icon the box adds at (6, 12); the hidden animation the box
// adds at (40, 15) covers the texts only while it plays.
const ORV_DLGITEM g_aboutItems[] = {
    {"STATIC", "", 10, kText, 0, 40, 10, 170, 8},
    {"STATIC", "", 11, kText, 0, 40, 22, 170, 8},
    {"STATIC", "", 12, kText, 0, 40, 34, 170, 8},
    {"STATIC", "", 13, kText, 0, 40, 50, 170, 16},
    {"STATIC", "", 104, kText, 0, 40, 74, 120, 8},
    {"STATIC", "", 105, kText, 0, 40, 86, 120, 8},
    {"BUTTON", "OK", kIdOk, kChild | kVisible | kTabStop | kGroup | kDefPushButton, 0, 166, 82, 50, 14},
};

const ORV_DLGITEM g_waitItems[] = {
    {"STATIC", "Saving %s to Tessaly...", 1000, kChild | kVisible | kStaticCenter | kStaticNoPrefix, 0, 8, 12,
     204, 20},
};

const ORV_DLGTEMPLATE g_dialogs[] = {
    {129, kPopup | kCaption | kSysMenu | kModalFrame | kSetFont, 0, 0, 0, 224, 104, "About", "MS Sans Serif",
     8, g_aboutItems, static_cast<int>(sizeof g_aboutItems / sizeof g_aboutItems[0])},
    {130, kPopup | kVisible | kCaption | kModalFrame | kSetFont, 0, 0, 0, 220, 44, "Please Wait",
     "MS Sans Serif", 8, g_waitItems, static_cast<int>(sizeof g_waitItems / sizeof g_waitItems[0])},
};

const ORV_RESOURCE_TABLE g_table = {
    g_strings,
    static_cast<int>(sizeof g_strings / sizeof g_strings[0]),
    g_dialogs,
    static_cast<int>(sizeof g_dialogs / sizeof g_dialogs[0]),
};

} // namespace

extern "C" __attribute__((visibility("default"))) const ORV_RESOURCE_TABLE* OrvantaResources() {
    return &g_table;
}
