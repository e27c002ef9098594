#include <gtest/gtest.h>

#include "AnimTestSupport.h"

using namespace engine;
using namespace animtest;
TEST(RiderContent, Pending) {}
