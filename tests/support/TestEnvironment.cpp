// A private world for one test.
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

// Makes a folder tree under a unique name and points the process environment at it, so the object
// must exist before the code under test reads these variables. The destructor removes the tree and
// leaves the variables set.
CTestEnvironment::CTestEnvironment() {
    const char* base = std::getenv("ORVANTA_TEST_TMP");
    std::string pattern = std::string(base ? base : "/tmp") + "/orvanta-test-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    for (const auto& dir : {Home(), DataHome(), ConfigHome(), RuntimeDir(), TempDir()})
        std::filesystem::create_directories(dir);
    // create_directories leaves the mode to the umask, while an XDG runtime folder must be open to
    // its owner alone.
    std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
    setenv("HOME", Home().c_str(), 1);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
    setenv("XDG_CACHE_HOME", (Home() / ".cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", RuntimeDir().c_str(), 1);
    setenv("ORVANTA_RUNTIME_DIR", RuntimeDir().c_str(), 1);
    setenv("TMPDIR", TempDir().c_str(), 1);
    setenv("ORVANTA_REGISTRY", RegistryFile().c_str(), 1);
    // The 0 keeps a platform that is already set, such as CXvfbDisplay's xcb.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("ORVANTA_MSGBOX_LOG");
}

CTestEnvironment::~CTestEnvironment() {
    std::error_code ec;
    // With the error code, a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(m_root, ec);
}
