// Tests that ask the desktop about file types see only their own desktop entries and defaults.
#pragma once

#include <cstdlib>
#include <filesystem>

// Points the desktop's data and configuration search at folders under root, which hold no desktop entry
// and no default program; the MIME database stays the system's (linked in), so types are still known.
inline void IsolateDesktopDatabase(const std::filesystem::path& root) {
    const std::filesystem::path data = root / "data";
    std::filesystem::create_directories(data);
    if (std::filesystem::exists("/usr/share/mime") && !std::filesystem::exists(data / "mime"))
        std::filesystem::create_directory_symlink("/usr/share/mime", data / "mime");
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root / "noconfig").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
}
