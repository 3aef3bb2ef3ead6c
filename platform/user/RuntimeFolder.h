// The user's runtime folder that the suite's processes share (registered messages, the broadcast bus).
#pragma once

#include <string>

// $ORVANTA_RUNTIME_DIR, else $XDG_RUNTIME_DIR/orvanta, else /tmp/orvanta-<uid>; created with owner-only
// rights when missing. Empty when it cannot be created.
std::string AfxGetRuntimeFolder();
