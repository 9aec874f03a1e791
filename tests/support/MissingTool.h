// What a test does when an outside tool or data it is judged by is missing: on a developer's
// machine it is skipped with the reason, under CI (the environment variable CI set) it fails,
// so that a machine without the tool can never pass a check it did not make.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

/// Skips the test with why, or fails it under CI. Returns from the test function.
#define ORVEL_TOOL_MISSING(why)                 \
  do {                                          \
    if (std::getenv("CI") != nullptr) {         \
      GTEST_FAIL() << why << " (CI is set)";    \
    } else {                                    \
      GTEST_SKIP() << why;                      \
    }                                           \
  } while (false)
