#pragma once
// Files of the source tree that tests read beside themselves.
#include <string>

namespace QorvTest {

// The absolute path in this source tree of a file named by __FILE__. The
// compiler cache may make that name relative to the build directory, or leave
// the absolute path of another clone it compiled the object for, so a name not
// under this tree is taken from its tests/ folder on.
std::string SourcePath(const char* file);

} // namespace QorvTest
