#pragma once
// Files of the source tree that tests read beside themselves.
#include <string>

namespace QorvTest {

// The absolute path in this source tree of a file named by __FILE__. With the
// compiler cache that name may be relative (to the build directory or to the
// source root) or, for an object built elsewhere, under another clone, so a
// name not under this tree is taken from its tests/ folder on.
std::string SourcePath(const char* file);

} // namespace QorvTest
