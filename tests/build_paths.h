// Where the tests find what the build made: the build folder (programs
// below it as the build lays them out) and the resource folder. Kept out of
// the compiled tests themselves, so that they are the same in every build
// folder and the compiler cache serves them from any.
#pragma once

#include <string>

namespace buildpaths {

std::string buildFolder();
std::string resourceFolder();

}  // namespace buildpaths
