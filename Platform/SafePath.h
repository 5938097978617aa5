#pragma once

// True when the name stays inside the directory it is taken relative to: not empty, no
// leading slash or backslash, no drive letter ("c:"), and no ".." component in either
// separator style. Names from maps, scripts, demos and the console pass through this check
// before they reach a file.
bool IsSafeRelativePath(const char* name);
