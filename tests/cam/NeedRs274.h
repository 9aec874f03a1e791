// The guard of the tests that rs274 judges.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "Rs274Check.h"

/// Leaves the test when rs274 cannot judge its programs: as a failure under CI (CI set), where
/// every outside checker must be installed, else as a skip.
#define ORVEL_NEED_RS274()                                                       \
  do {                                                                           \
    if (!::orvel::nccheck::Rs274Available()) {                                   \
      if (std::getenv("CI") != nullptr)                                          \
        FAIL() << "rs274 (Debian package linuxcnc-uspace) is missing";           \
      GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed"; \
    }                                                                            \
  } while (false)
