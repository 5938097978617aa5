#pragma once

#include "Common/RenderImport.h"

// The renderer's messages, printed through the output device of its import record.

// The library's copy of the record CreateRender was given.
extern RenderImport renderImport;

// Formats into a 1024-byte buffer (longer text is cut) and prints the text as it stands.
void RenderError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As RenderError, but silent while r_shy is exactly 1. Every "### " line goes through it.
void ReportDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints "*** Assertion failed: %s / %s / %d\n" through the output device and to stderr, and
// aborts. The library's AssertFailed and FatalError (Common/Report.h, so TES_ASSERT_AT and
// TES_FATAL_AT) print the same two ways before they abort.
[[noreturn]] void RenderAssert(const char* expression, const char* file, int line);

#define RENDER_ASSERT(expr, file, line) ((expr) ? (void)0 : RenderAssert(#expr, (file), (line)))
