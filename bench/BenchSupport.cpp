/*
 * Builds the directory tree for a benchmark under one root and points the process's environment
 * variables at it, and reads the peak-memory figure the kernel keeps.
 */
#include "bench/BenchSupport.h"

#include <cstdlib>

#include <sys/resource.h>

namespace fs = std::filesystem;

void PointEnvironmentAt(const fs::path& root) {
    const fs::path home = root / "home";
    for (const fs::path& dir :
         {home, home / ".local/share", home / ".config", root / "runtime", root / "tmp"})
        fs::create_directories(dir);
    // XDG wants the runtime folder closed to everyone but its owner; create_directories leaves the
    // mode to the umask.
    fs::permissions(root / "runtime", fs::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("ORVANTA_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("ORVANTA_REGISTRY", (root / "registry.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("ORVANTA_MSGBOX_LOG");
}

double PeakMegabytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts ru_maxrss in KiB: 204800 gives 200.0.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
