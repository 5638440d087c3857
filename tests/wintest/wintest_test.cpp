#include <gtest/gtest.h>
TEST(Wintest, Placeholder) {}
