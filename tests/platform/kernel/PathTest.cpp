// Drive Z: mapping between Windows-form and host paths, both ways.
#include "platform/kernel/Path.h"

#include <gtest/gtest.h>

namespace {

// Converts paths between the Windows form and the host form, where drive Z: stands for the host's
// root. The tables hold both forms side by side and are read in one direction or the other by the
// test that owns them. Other drives and network shares have no host path and must fail with an
// error.
struct HostCase {
    const char* pszWindows;
    const char* pszHost;
};

TEST(PathTest, HostPathFromWindowsPath) {
    // The drive letter may have either case, and a path without a separator after the colon still
    // starts at the root. Forward slashes pass through, and a relative path stays relative.
    const HostCase cases[] = {
        {"Z:\\home\\ann\\a.web", "/home/ann/a.web"},
        {"z:\\home\\ann\\a.web", "/home/ann/a.web"},
        {"\\tmp\\x", "/tmp/x"},
        {"Z:\\", "/"},
        {"Z:", "/"},
        {"Z:tmp\\x", "/tmp/x"},
        {"/home/ann/a.web", "/home/ann/a.web"},
        {"/", "/"},
        {"Z:/mixed\\seps/x", "/mixed/seps/x"},
        {"docs\\a.txt", "docs/a.txt"},
        {"a.txt", "a.txt"},
        {"Z:\\Program Files\\Orvanta\\", "/Program Files/Orvanta/"},
    };
    for (const HostCase& c : cases) {
        // Old content must be replaced by the result, not added to.
        std::string strHost = "stale";
        EXPECT_TRUE(AfxHostPath(c.pszWindows, strHost)) << c.pszWindows;
        EXPECT_EQ(strHost, c.pszHost) << c.pszWindows;
        // The form with one argument returns the path directly and has to agree with the other.
        EXPECT_EQ(AfxHostPath(c.pszWindows), c.pszHost) << c.pszWindows;
    }
}

TEST(PathTest, OtherDrivesAndSharesDoNotExist) {
    for (const char* pszPath :
         std::initializer_list<const char*>{"C:\\Windows", "c:\\x", "D:", "\\\\server\\share\\x", nullptr}) {
        SetLastError(0);
        // On failure the result is emptied, so a caller who ignores the return value does not go
        // on with an old path.
        std::string strHost = "stale";
        EXPECT_FALSE(AfxHostPath(pszPath, strHost)) << (pszPath ? pszPath : "(null)");
        EXPECT_TRUE(strHost.empty());
        // A null pointer is a bad argument, while a path on an unknown drive or share is a path
        // that was not found.
        EXPECT_EQ(GetLastError(), pszPath ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND)
                                          : static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(PathTest, WindowsPathFromHostPath) {
    // Repeated slashes at the start collapse into one, a relative path gets no drive, and text
    // already in Windows form is left as it is.
    const HostCase cases[] = {
        {"Z:\\home\\ann\\a.web", "/home/ann/a.web"},
        {"Z:\\", "/"},
        {"Z:\\tmp\\", "/tmp/"},
        {"Z:\\x", "//x"},
        {"docs\\a.txt", "docs/a.txt"},
        {"Z:\\already", "Z:\\already"},
        {"", ""},
    };
    for (const HostCase& c : cases)
        EXPECT_EQ(AfxWindowsPath(c.pszHost), c.pszWindows) << c.pszHost;
}

TEST(PathTest, RoundTripKeepsAbsoluteHostPaths) {
    // Blanks, semicolons and dollar signs have no meaning in a path and must come back unchanged.
    for (const char* pszHost : {"/", "/home/ann/a b.web", "/tmp/x/y/", "/a;b/$c"})
        EXPECT_EQ(AfxHostPath(AfxWindowsPath(pszHost).c_str()), pszHost);
}

TEST(PathTest, DriveLetterDetection) {
    // One letter and a colon are enough. A digit before the colon is no drive, and null is
    // answered with false.
    EXPECT_TRUE(AfxHasDriveLetter("Z:\\x"));
    EXPECT_TRUE(AfxHasDriveLetter("c:"));
    EXPECT_FALSE(AfxHasDriveLetter("\\x"));
    EXPECT_FALSE(AfxHasDriveLetter("1:\\x"));
    EXPECT_FALSE(AfxHasDriveLetter(""));
    EXPECT_FALSE(AfxHasDriveLetter(nullptr));
}

} // namespace
