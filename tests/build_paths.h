// Where the tests find what the build made: the build folder (programs
// below it as the build lays them out), the resource folder and the source
// tree. Kept out of the compiled tests themselves, so that they are the
// same in every build folder and the compiler cache serves them from any.
#pragma once

#include <string>

namespace buildpaths {

std::string buildFolder();
std::string resourceFolder();
std::string sourceFolder();

}  // namespace buildpaths
