// A private world for one test: its own home, data, config, runtime and temp folders and registry file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class CTestEnvironment {
public:
    // Makes a fresh folder tree and points every environment variable the platform reads at it.
    CTestEnvironment();
    // Restores nothing but removes the folder tree: each test case runs in its own process.
    ~CTestEnvironment();
    CTestEnvironment(const CTestEnvironment&) = delete;
    CTestEnvironment& operator=(const CTestEnvironment&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Home() const { return m_root / "home"; }
    std::filesystem::path DataHome() const { return m_root / "home/.local/share"; }
    std::filesystem::path ConfigHome() const { return m_root / "home/.config"; }
    std::filesystem::path RuntimeDir() const { return m_root / "runtime"; }
    std::filesystem::path TempDir() const { return m_root / "tmp"; }
    std::filesystem::path RegistryFile() const { return m_root / "registry.db"; }

private:
    std::filesystem::path m_root;
};

// A fixture for tests that need nothing more than the private world.
class IsolatedTest : public ::testing::Test {
protected:
    CTestEnvironment m_env;
};
