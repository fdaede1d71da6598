/*
 * Checks that the linked library reports version 1.0.0 as its text.
 */
#include <gtest/gtest.h>

#include <cstring>

extern "C" const char* quorvanite_version_string();

TEST(Build, LibraryLinks) { EXPECT_STREQ(quorvanite_version_string(), "1.0.0"); }
