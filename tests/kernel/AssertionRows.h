#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// One misuse of a module and the assertion it must fail.
struct AssertionRow {
  const char* label;
  void (*run)();
  const char* assertion;
};

// Each row dies with "*** Assertion failed: <assertion> / <source> / ".
template <size_t N>
void ExpectAssertionRows(const AssertionRow (&rows)[N], const char* source) {
  for (const AssertionRow& row : rows) {
    EXPECT_DEATH(row.run(), testing::HasSubstr(std::string("*** Assertion failed: ") + row.assertion +
                                               " / " + source + " / "))
        << row.label;
  }
}
