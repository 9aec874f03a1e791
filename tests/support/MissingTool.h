// What a test does when the outside program or data it is judged by is missing: a developer
// without it sees the test skipped with the reason, while under CI (the variable CI set) the
// test fails, so that a checker the install script should have installed cannot pass unseen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

/// Ends the calling test for want of what why names: a failure under CI, else a skip.
#define ORVEL_SKIP_OR_FAIL(why)                 \
  do {                                          \
    if (std::getenv("CI") != nullptr) {         \
      FAIL() << (why) << " (required under CI)"; \
    }                                           \
    GTEST_SKIP() << (why);                      \
  } while (false)
