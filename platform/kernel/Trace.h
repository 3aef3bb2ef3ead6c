// The diagnostic trace channel: internal conditions that users never see.
#pragma once

#include <functional>
#include <string>

// Writes one formatted trace text. Goes to stderr when ORVANTA_TRACE is set, and to the capture
// hook when a test installed one.
void AfxTrace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

#define TRACE(...) AfxTrace(__VA_ARGS__)
#define TRACE0(s) AfxTrace("%s", s)

// Tests install a sink to see the traces of the code under test; pass an empty function to remove it.
void SetTraceSink(std::function<void(const std::string&)> sink);
