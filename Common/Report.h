#pragma once

// Reporting shared by all code. The program and each library define these functions for
// themselves: each prints through its own output device.

// Prints "*** Assertion failed: %s / %s / %d\n" and ends the process at once.
[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);

// Formats a message (printf style, cut to the report buffer) and prints it through the
// output device when there is one. Does not end the process.
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "*** Error %s/%d: %s\n" and ends the process at once.
[[noreturn]] void FatalError(const char* file, int line, const char* message);

#define TES_ASSERT(expr) ((expr) ? (void)0 : AssertFailed(#expr, __FILE__, __LINE__))
#define TES_FATAL(message) FatalError(__FILE__, __LINE__, (message))
#define TES_WARNING(message) ReportError("*** Warning %s/%d: %s\n", __FILE__, __LINE__, (message))

// For the assertions and fatal errors whose messages name a fixed source path and line rather
// than their place in this tree: those are the path and line these messages have always
// carried, so the text stays the same. Keep them as written; never replace them with __FILE__
// or __LINE__. The assertion prints its text, not the expression.
#define TES_ASSERT_AT(expr, text, path, line) ((expr) ? (void)0 : AssertFailed((text), (path), (line)))
#define TES_FATAL_AT(path, line, message) FatalError((path), (line), (message))
