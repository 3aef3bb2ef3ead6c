// Every kind of handle against every other kind's functions: a handle is refused, with that function's
// own error, by every function that takes another kind, and one that was closed stays refused.
#include "platform/commctrl/ImageList.h"
#include "platform/commctrl/PropSheet.h"
#include "platform/gdi/IconData.h"
#include "platform/gdi/WinGdi.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/HandleTable.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Sync.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"
#include "platform/registry/Registry.h"
#include "platform/user/WinUser.h"
#include "platform/winsock/SocketTable_p.h"
#include "platform/winsock/WinSock.h"
#include "tests/support/HeldResolver.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QImage>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// What a call gives when it refuses a handle without setting an error of its own.
constexpr long kRefused = -1;

// One function of a kind, called with any handle value: 0 when it took the value, otherwise the error
// it reported (kRefused for a function that reports only its result).
struct CCall {
    const char* pszName;
    // Takes a plain number so that a handle of one kind can be passed to another kind's function,
    // which the handle types themselves could prevent at compile time.
    std::function<long(uintptr_t)> fn;
    long nRefused; // what it gives for a value that names nothing of its kind
};

struct CKind {
    const char* pszName;
    // What AfxHandleKind must report for a handle from make.
    EHandleKind kind;
    // Creates a new object at each call; the tests rely on getting a handle they have not had
    // before.
    std::function<uintptr_t()> make;
    std::vector<CCall> checks; // leave the handle as it is
    CCall close;
};

// Turns the plain number back into the handle type a function takes. It does not check the kind,
// since passing wrong kinds is the point of the tests.
template <class H> H As(uintptr_t n) {
    return orvhandle::HandleOf<H>(n);
}

template <class H> uintptr_t Value(H h) {
    return orvhandle::ValueOf(h);
}

// Reads the error straight after the call, before another call can change it. A function that
// fails but sets no error gives 0 here, which the tests read as having taken the handle, so such
// functions go through Quiet instead.
long Win32(BOOL bOk) {
    return bOk ? 0 : static_cast<long>(GetLastError());
}

long Quiet(BOOL bOk) {
    return bOk ? 0 : kRefused;
}

// Winsock calls report success as 0, the reverse of a BOOL, and keep their error behind a function
// of their own.
long Winsock(int nResult) {
    return nResult == 0 ? 0 : WSAGetLastError();
}

constexpr UINT WM_LOOKUP_DONE = WM_USER + 5;

// The property-sheet page kind names this template by its number, 101, so the two must change
// together.
const ORV_DLGTEMPLATE g_dialogs[] = {
    {101, WS_CHILD | WS_CAPTION, 0, 0, 0, 120, 60, "Page", "MS Sans Serif", 8, nullptr, 0},
};
const ORV_STRINGENTRY g_strings[] = {{1, "Handles"}};
// The numbers are the entry counts of the arrays before them and must follow when an entry is
// added.
const ORV_RESOURCE_TABLE g_resources = {g_strings, 1, g_dialogs, 1};

// The tests are driven by the table in m_kinds: they create handles with its make functions and
// pass the plain values to its calls. A kind added in Kinds() is therefore taken up by all the
// tests below without a change to them.
class HandleKindsTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        // Lookups stay running until the test ends, so none leaves its table by itself.
        m_pResolver = std::make_unique<CHeldResolver>();
        // The class must exist before Window() is called, here and later by the window kind's
        // make. DefWindowProc handles its messages, so no test code runs in them.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "HandleKindsTestWindow";
        RegisterClass(&wc);
        // The lookups get a window of their own, apart from those the window kind makes, so
        // destroying one of those does not take away the window that lookups report to.
        m_hLookupWnd = Window();
        m_hInstance = AfxRegisterResourceTable(&g_resources);
        ASSERT_NE(nullptr, m_hInstance);
        // A valid target for DrawIconEx, so that a refusal there comes from the icon and not from
        // the device context.
        m_hDC = CreateCompatibleDC(nullptr);
        ASSERT_NE(nullptr, m_hDC);
        // More than one file is needed: FindFirstFile uses up the first, and FindNextFile on a
        // good handle must still find another, or it would fail for want of files and look like a
        // refusal.
        for (const char* pszName : {"a.txt", "b.txt", "c.txt"})
            std::ofstream(m_env.TempDir() / pszName) << "x";
        // Creates no handles yet. The functions that capture this read the fixture's members when
        // a test calls them.
        m_kinds = Kinds();
    }
    // The list also holds lookups a test has already cancelled; cancelling those again is merely
    // refused, so the results are not looked at.
    void TearDown() override {
        // A lookup that answered would write into its buffer: each is cancelled, and its thread has
        // ended, before the buffers go.
        for (uintptr_t n : m_lookups)
            WSACancelAsyncRequest(As<HANDLE>(n));
        m_pResolver.reset();
        DeleteDC(m_hDC);
        DestroyWindow(m_hLookupWnd);
    }

    HWND Window() {
        return CreateWindowEx(0, "HandleKindsTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
    }

    // Builds the table of kinds. Its order matters within a test, which keeps its handles in a
    // vector of the same order and pairs the two by index. Each call's third member is the error
    // that function itself gives, so two functions of one kind may differ, as IsWindow and
    // GetClientRect do.
    std::vector<CKind> Kinds() {
        std::vector<CKind> kinds;
        kinds.push_back({"window",
                         EHandleKind::Window,
                         [this] { return Value(Window()); },
                         {{"IsWindow", [](uintptr_t n) { return Quiet(IsWindow(As<HWND>(n))); }, kRefused},
                          {"GetClientRect",
                           [](uintptr_t n) {
                               RECT rc;
                               return Win32(GetClientRect(As<HWND>(n), &rc));
                           },
                           ERROR_INVALID_WINDOW_HANDLE}},
                         {"DestroyWindow", [](uintptr_t n) { return Win32(DestroyWindow(As<HWND>(n))); },
                          ERROR_INVALID_WINDOW_HANDLE}});
        // GetMenuItemCount reports a failure as -1, so a count of 0 or more means the menu was
        // taken.
        kinds.push_back(
            {"menu",
             EHandleKind::Menu,
             [] {
                 HMENU hMenu = CreatePopupMenu();
                 AppendMenu(hMenu, MF_STRING, 100, "Item");
                 return Value(hMenu);
             },
             {{"IsMenu", [](uintptr_t n) { return Quiet(IsMenu(As<HMENU>(n))); }, kRefused},
              {"GetMenuItemCount", [](uintptr_t n) { return Win32(GetMenuItemCount(As<HMENU>(n)) >= 0); },
               ERROR_INVALID_MENU_HANDLE}},
             {"DestroyMenu", [](uintptr_t n) { return Win32(DestroyMenu(As<HMENU>(n))); },
              ERROR_INVALID_MENU_HANDLE}});
        kinds.push_back(
            {"accelerator table",
             EHandleKind::Accelerator,
             [] {
                 // One entry is enough to tell the cases apart: with a null buffer
                 // CopyAcceleratorTable returns the number of entries, 1 here, while 0 stands for
                 // a refusal.
                 ACCEL accel{FVIRTKEY | FCONTROL, 'N', 100};
                 return Value(CreateAcceleratorTable(&accel, 1));
             },
             {{"CopyAcceleratorTable",
               [](uintptr_t n) { return Win32(CopyAcceleratorTable(As<HACCEL>(n), nullptr, 0) > 0); },
               ERROR_INVALID_ACCEL_HANDLE}},
             {"DestroyAcceleratorTable",
              [](uintptr_t n) { return Win32(DestroyAcceleratorTable(As<HACCEL>(n))); },
              ERROR_INVALID_ACCEL_HANDLE}});
        kinds.push_back(
            {"image list",
             EHandleKind::ImageList,
             [] {
                 HIMAGELIST himl = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
                 // The list needs an image in it, because the ImageList_GetImageCount check takes
                 // a count of 0 as a refusal; an empty list would fail it with a good handle.
                 HICON hIcon = AfxCreateIconFromImage(IconImage());
                 ImageList_AddIcon(himl, hIcon);
                 // The list holds its own copy of the picture, so the icon can go at once and make
                 // leaves just the list behind.
                 DestroyIcon(hIcon);
                 return Value(himl);
             },
             {{"ImageList_GetIconSize",
               [](uintptr_t n) {
                   int cx = 0, cy = 0;
                   return Win32(ImageList_GetIconSize(As<HIMAGELIST>(n), &cx, &cy));
               },
               ERROR_INVALID_HANDLE},
              {"ImageList_GetImageCount",
               [](uintptr_t n) { return Quiet(ImageList_GetImageCount(As<HIMAGELIST>(n)) > 0); }, kRefused}},
             {"ImageList_Destroy", [](uintptr_t n) { return Win32(ImageList_Destroy(As<HIMAGELIST>(n))); },
              ERROR_INVALID_HANDLE}});
        // DrawIconEx is judged by its result alone, whereas DestroyIcon must set the error that
        // icons share with cursors.
        kinds.push_back({"icon",
                         EHandleKind::Icon,
                         [] { return Value(AfxCreateIconFromImage(IconImage())); },
                         {{"DrawIconEx",
                           [this](uintptr_t n) {
                               return Quiet(
                                   DrawIconEx(m_hDC, 0, 0, As<HICON>(n), 0, 0, 0, nullptr, DI_NORMAL));
                           },
                           kRefused}},
                         {"DestroyIcon", [](uintptr_t n) { return Win32(DestroyIcon(As<HICON>(n))); },
                          ERROR_INVALID_CURSOR_HANDLE}});
        kinds.push_back(
            {"GDI object",
             EHandleKind::GdiObject,
             [] {
                 // A font made for the test and not a stock object, since DeleteObject has to
                 // destroy it and the handle must be refused afterwards.
                 LOGFONT lf{};
                 lf.lfHeight = 12;
                 return Value(CreateFontIndirect(&lf));
             },
             {{"GetObjectType", [](uintptr_t n) { return Win32(GetObjectType(As<HGDIOBJ>(n)) != 0); },
               ERROR_INVALID_HANDLE},
              {"GetObject",
               [](uintptr_t n) {
                   LOGFONT lf;
                   return Win32(GetObject(As<HGDIOBJ>(n), sizeof(lf), &lf) != 0);
               },
               ERROR_INVALID_HANDLE}},
             {"DeleteObject", [](uintptr_t n) { return Win32(DeleteObject(As<HGDIOBJ>(n))); },
              ERROR_INVALID_HANDLE}});
        // The event is created unsignalled, so the wait with a timeout of 0 ends at once with a
        // timeout. That counts as taken; WAIT_FAILED alone is a refusal. Having no name, each
        // event is a separate object.
        kinds.push_back(
            {"kernel object",
             EHandleKind::KernelObject,
             [] { return Value(CreateEvent(nullptr, TRUE, FALSE, nullptr)); },
             {{"WaitForSingleObject",
               [](uintptr_t n) { return Win32(WaitForSingleObject(As<HANDLE>(n), 0) != WAIT_FAILED); },
               ERROR_INVALID_HANDLE},
              {"ResetEvent", [](uintptr_t n) { return Win32(ResetEvent(As<HANDLE>(n))); },
               ERROR_INVALID_HANDLE}},
             {"CloseHandle", [](uintptr_t n) { return Win32(CloseHandle(As<HANDLE>(n))); },
              ERROR_INVALID_HANDLE}});
        // An event mask of 0 asks for no notifications, so WSAAsyncSelect can be called with no
        // window and leaves the socket without any.
        kinds.push_back(
            {"socket",
             EHandleKind::Socket,
             [] { return Value(orvsock::Open(SOCK_STREAM)); },
             {{"WSAAsyncSelect",
               [](uintptr_t n) { return Winsock(WSAAsyncSelect(As<SOCKET>(n), nullptr, 0, 0)); },
               WSAENOTSOCK}},
             {"closesocket", [](uintptr_t n) { return Winsock(closesocket(As<SOCKET>(n))); }, WSAENOTSOCK}});
        // The list of checks is empty, as the one function used here on a lookup also ends it.
        // Loops over the checks thus pass this kind by, and it is tested through its close
        // function.
        kinds.push_back(
            {"host lookup",
             EHandleKind::HostLookup,
             [this] {
                 // The running lookup keeps the buffer's address. The vector may move its pointers
                 // as it grows, but the arrays they own stay where they are.
                 m_buffers.push_back(std::make_unique<char[]>(MAXGETHOSTSTRUCT));
                 const uintptr_t n = Value(WSAAsyncGetHostByName(m_hLookupWnd, WM_LOOKUP_DONE, "localhost",
                                                                 m_buffers.back().get(), MAXGETHOSTSTRUCT));
                 // Noted for TearDown, which must cancel the lookup before its buffer is freed.
                 m_lookups.push_back(n);
                 return n;
             },
             {},
             {"WSACancelAsyncRequest",
              [](uintptr_t n) { return Winsock(WSACancelAsyncRequest(As<HANDLE>(n))); }, WSAEINVAL}});
        kinds.push_back(
            {"registry key",
             EHandleKind::RegistryKey,
             [] {
                 // Each call opens the same key, and the tests still expect a different handle
                 // each time.
                 HKEY hKey = nullptr;
                 RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\HandleKinds", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &hKey, nullptr);
                 // The value "v" has to exist, or the query would fail on a good handle with an
                 // error about the value.
                 const DWORD dw = 1;
                 RegSetValueEx(hKey, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dw), sizeof(dw));
                 return Value(hKey);
             },
             {{"RegQueryValueEx",
               [](uintptr_t n) {
                   DWORD dw = 0, cb = sizeof(dw);
                   // Registry functions return their error code directly, 0 for success, so no
                   // helper is needed around them.
                   return static_cast<long>(RegQueryValueEx(As<HKEY>(n), "v", nullptr, nullptr,
                                                            reinterpret_cast<BYTE*>(&dw), &cb));
               },
               ERROR_INVALID_HANDLE}},
             {"RegCloseKey", [](uintptr_t n) { return static_cast<long>(RegCloseKey(As<HKEY>(n))); },
              ERROR_INVALID_HANDLE}});
        // Has no checks either; the page is tested through its destroy function. The page is
        // created but not shown in a sheet, so the test still owns it and may destroy it.
        kinds.push_back({"property-sheet page",
                         EHandleKind::PropSheetPage,
                         [this] {
                             PROPSHEETPAGE psp{};
                             psp.dwSize = sizeof(psp);
                             psp.hInstance = m_hInstance;
                             psp.pszTemplate = MAKEINTRESOURCE(101);
                             return Value(CreatePropertySheetPage(&psp));
                         },
                         {},
                         {"DestroyPropertySheetPage",
                          [](uintptr_t n) { return Win32(DestroyPropertySheetPage(As<HPROPSHEETPAGE>(n))); },
                          ERROR_INVALID_HANDLE}});
        kinds.push_back({"file search",
                         EHandleKind::FileFind,
                         [this] {
                             WIN32_FIND_DATA data;
                             // The pattern matches the files SetUp wrote in the test's own
                             // directory.
                             const std::string strPattern = (m_env.TempDir() / "*.txt").string();
                             return Value(FindFirstFile(strPattern.c_str(), &data));
                         },
                         {{"FindNextFile",
                           [](uintptr_t n) {
                               WIN32_FIND_DATA data;
                               return Win32(FindNextFile(As<HANDLE>(n), &data));
                           },
                           ERROR_INVALID_HANDLE}},
                         {"FindClose", [](uintptr_t n) { return Win32(FindClose(As<HANDLE>(n))); },
                          ERROR_INVALID_HANDLE}});
        // A movable block is asked for because a fixed one is known by its plain address and not
        // by a handle. The size check expects exactly the 16 bytes requested. GlobalFree reports
        // success as null, hence the comparison.
        kinds.push_back(
            {"global memory",
             EHandleKind::GlobalMemory,
             [] { return Value(GlobalAlloc(GMEM_MOVEABLE, 16)); },
             {{"GlobalLock", [](uintptr_t n) { return Win32(GlobalLock(As<HGLOBAL>(n)) != nullptr); },
               ERROR_INVALID_HANDLE},
              {"GlobalSize", [](uintptr_t n) { return Win32(GlobalSize(As<HGLOBAL>(n)) == 16); },
               ERROR_INVALID_HANDLE}},
             {"GlobalFree", [](uintptr_t n) { return Win32(GlobalFree(As<HGLOBAL>(n)) == nullptr); },
              ERROR_INVALID_HANDLE}});
        return kinds;
    }

    static QImage IconImage() {
        // The size matches the 16 by 16 image list this picture is also added to.
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }

    // Every call of the kind refuses the value, with its own error.
    static void ExpectRefused(const CKind& kind, uintptr_t n, bool bClose) {
        std::vector<const CCall*> calls;
        for (const CCall& call : kind.checks)
            calls.push_back(&call);
        // Tried last, after the calls that change nothing. With bClose false a kind without checks
        // has nothing to test.
        if (bClose)
            calls.push_back(&kind.close);
        for (const CCall* pCall : calls) {
            // Clears what an earlier call left, so a function that refuses without setting its
            // error cannot pass on the strength of an old one.
            SetLastError(0);
            // Expects rather than asserts, so one wrong function does not hide the others of its
            // kind.
            EXPECT_EQ(pCall->nRefused, pCall->fn(n)) << pCall->pszName << " took " << std::hex << n;
        }
    }

    std::vector<CKind> m_kinds;
    // Receives the lookups' messages; destroyed after the lookups are gone.
    HWND m_hLookupWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    HDC m_hDC = nullptr;
    // Created before the first lookup and ended in TearDown before the buffers go.
    std::unique_ptr<CHeldResolver> m_pResolver;
    std::vector<std::unique_ptr<char[]>> m_buffers;
    // The lookups' handles as plain numbers, kept also after a test has cancelled them.
    std::vector<uintptr_t> m_lookups;
};

// One handle of each kind is open at the same time, so every value tried is good for its own kind
// and must be refused for its kind alone. Thirteen kinds give 13 * 12 = 156 pairs.
TEST_F(HandleKindsTest, EachKindsHandleIsRefusedByEveryOtherKindsFunctions) {
    std::vector<uintptr_t> handles;
    for (const CKind& kind : m_kinds) {
        const uintptr_t n = kind.make();
        ASSERT_NE(0u, n) << kind.pszName;
        // Checks the value's kind as the handle table sees it, before any function is tried on it.
        EXPECT_EQ(kind.kind, AfxHandleKind(n)) << kind.pszName;
        handles.push_back(n);
    }
    for (size_t i = 0; i < m_kinds.size(); ++i)
        for (size_t j = 0; j < m_kinds.size(); ++j)
            if (i != j) {
                SCOPED_TRACE(std::string(m_kinds[i].pszName) + " given to the functions of " +
                             m_kinds[j].pszName);
                // The close functions are tried too; one that wrongly closed the handle would show
                // again in the next loop, where its owner no longer takes it.
                ExpectRefused(m_kinds[j], handles[i], true);
            }
    // Nothing of that closed any handle: each kind still takes its own.
    for (size_t i = 0; i < m_kinds.size(); ++i)
        for (const CCall& call : m_kinds[i].checks)
            EXPECT_EQ(0, call.fn(handles[i])) << m_kinds[i].pszName << ": " << call.pszName;
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        SCOPED_TRACE(m_kinds[i].pszName);
        // Closes one kind at a time; the refusal that follows includes a second close of the same
        // handle.
        EXPECT_EQ(0, m_kinds[i].close.fn(handles[i]));
        ExpectRefused(m_kinds[i], handles[i], true);
    }
}

TEST_F(HandleKindsTest, ValuesNoTableMadeAreRefusedByEveryKind) {
    // Null is left out: some functions take it on purpose (GlobalFree(NULL) succeeds).
    int nLocal = 0;
    // The last entry is the address of a live variable: memory that can be read, so a function
    // that looked through the pointer would not fail by itself and must refuse it by its value.
    const uintptr_t values[] = {
        4, 0x1000, 0x2000, 0x20000, 0x30000, 0x40000004, Value(INVALID_HANDLE_VALUE), Value(&nLocal),
    };
    for (uintptr_t n : values)
        for (const CKind& kind : m_kinds) {
            SCOPED_TRACE(kind.pszName);
            // No kind has made a handle in this test, so the values are tried against the close
            // functions as well without an open handle of the tables under test at stake.
            ExpectRefused(kind, n, true);
        }
}

TEST_F(HandleKindsTest, FiveThousandIconsStayInTheIconsRange) {
    std::vector<uintptr_t> handles;
    // One handle of each kind, an icon among them, stays open throughout and is tried again once
    // the many icons exist.
    for (const CKind& kind : m_kinds)
        handles.push_back(kind.make());
    const CKind* pIcons = nullptr;
    for (const CKind& kind : m_kinds)
        if (kind.kind == EHandleKind::Icon)
            pIcons = &kind;
    // Found by kind and not by position, so the table may be reordered; the assertion stops the
    // test before a null pointer is used.
    ASSERT_NE(nullptr, pIcons);
    std::vector<uintptr_t> icons;
    for (int i = 0; i < 5000; ++i) {
        icons.push_back(pIcons->make());
        // Checked after each icon, so the message gives the count at which a value first fell
        // outside the icons' kind.
        ASSERT_EQ(EHandleKind::Icon, AfxHandleKind(icons.back())) << i;
    }
    for (const CKind& kind : m_kinds) {
        if (&kind == pIcons)
            continue;
        SCOPED_TRACE(kind.pszName);
        // Just the calls that change nothing are run here; the first test covers the close
        // functions. Asserting stops at the first failure instead of repeating it for thousands of
        // icons.
        for (uintptr_t n : icons)
            for (const CCall& call : kind.checks)
                ASSERT_EQ(call.nRefused, call.fn(n)) << call.pszName << " took icon " << std::hex << n;
    }
    // Shows that making the icons did not disturb the handles that were open before them.
    for (size_t i = 0; i < m_kinds.size(); ++i)
        for (const CCall& call : m_kinds[i].checks)
            EXPECT_EQ(0, call.fn(handles[i])) << m_kinds[i].pszName << ": " << call.pszName;
    // Each icon must still close, which also shows that the calls of the other kinds left it
    // alone.
    for (uintptr_t n : icons)
        ASSERT_EQ(0, pIcons->close.fn(n));
}

TEST_F(HandleKindsTest, AClosedHandleStaysRefusedAfterManyNewOnes) {
    for (const CKind& kind : m_kinds) {
        SCOPED_TRACE(kind.pszName);
        // If this value were given out again, a program still holding the closed handle would
        // reach a new object through it; the 50 handles made below give the table the chance to do
        // so.
        const uintptr_t nClosed = kind.make();
        ASSERT_NE(0u, nClosed);
        ASSERT_EQ(0, kind.close.fn(nClosed));
        // The new handles stay open until the end of the round, so the values are compared among
        // objects that exist together.
        std::set<uintptr_t> fresh;
        for (int i = 0; i < 50; ++i) {
            const uintptr_t n = kind.make();
            ASSERT_NE(nClosed, n) << "a closed handle came back";
            ASSERT_TRUE(fresh.insert(n).second) << "a handle came twice";
        }
        // Tried while the 50 new handles are open, so a lookup that confused the old value with
        // one of them would take it.
        ExpectRefused(kind, nClosed, true);
        // Clears up before the next kind; the results do not matter here, as closing is tested
        // above.
        for (uintptr_t n : fresh)
            kind.close.fn(n);
    }
}

} // namespace
