#pragma once
// The game layer of the test kit; see testkit/TestKit.h for how to use it.

#include "testkit/TestKit.h"
#include "testkit/game/Bikes.h"
#include "testkit/game/Fixtures.h"
