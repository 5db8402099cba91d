// Every family's steps are bound with the program's state, each at its own
// family's number.
#include "morvetin/model/family_driver.h"

#include <gtest/gtest.h>

#include "morvetin/app/program_reset.h"

TEST(FamilyDrivers, EveryFamilyHasItsOwnDriverOnceTheProgramStateIsReset)
{
    resetAllProgramState();
    for (int id = 0; id < kFamilyCount; ++id) {
        EXPECT_EQ(family::driver(id).id, id);
    }
    EXPECT_EQ(family::driver(kFamilyCount).id, 0) << "an unknown family is the PC's";
}
