#pragma once
// Files of the source tree that tests read beside themselves.
#include <string>

namespace QorvTest {

// The absolute path of a source file named by __FILE__. The compiler cache may
// rewrite it relative to the build directory, so a relative name is taken from
// the source root.
std::string SourcePath(const char* file);

} // namespace QorvTest
