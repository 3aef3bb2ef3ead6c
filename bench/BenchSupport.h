// What every benchmark needs: a private environment, and the peak memory of the process.
#pragma once

#include <filesystem>

// A private home, registry, runtime and temp folder below root, and the offscreen platform, so a benchmark
// never touches the user's own settings.
void PointEnvironmentAt(const std::filesystem::path& root);

// The process's peak resident memory so far, in megabytes.
double PeakMegabytes();
