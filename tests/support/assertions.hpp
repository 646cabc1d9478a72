// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Death tests need the program's assertions. A test that needs them fails
// where the build asked for assertions (QUANDRELLE_ASSERTIONS) and has none,
// and is skipped where the build did not ask for them.

#include <gtest/gtest.h>

#ifdef NDEBUG
#define QUANDRELLE_NEEDS_ASSERTIONS()                                                              \
    do {                                                                                           \
        if (QUANDRELLE_ASSERTIONS_ASKED_FOR) {                                                     \
            FAIL() << "assertions were asked for, but NDEBUG switches them off";                   \
        }                                                                                          \
        GTEST_SKIP() << "assertions are off in this build";                                        \
    } while (false)
#else
#define QUANDRELLE_NEEDS_ASSERTIONS()                                                              \
    do {                                                                                           \
    } while (false)
#endif
