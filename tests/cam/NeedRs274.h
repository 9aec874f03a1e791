// The guard of the tests that rs274 judges.
#pragma once

#include "../support/MissingTool.h"
#include "Rs274Check.h"

/// Leaves the test when rs274 cannot judge its programs (a failure under CI, else a skip).
#define ORVEL_NEED_RS274()                                                          \
  do {                                                                              \
    if (!::orvel::nccheck::Rs274Available())                                        \
      ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed"); \
  } while (false)
