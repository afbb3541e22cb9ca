#include "tests/support/SourcePath.h"

namespace QorvTest {

std::string SourcePath(const char* file)
{
    const std::string root = QORV_SOURCE_ROOT;
    const std::string path = file;
    if (path.compare(0, root.size() + 1, root + "/") == 0)
        return path;
    // With the compiler cache __FILE__ is relative to the build directory or
    // to the source root, and an object built in a clone elsewhere would name
    // that clone. Either way the part from the tests/ folder on names the file
    // here; the last such folder, since a clone may sit under one of that name.
    for (std::string::size_type at = path.rfind("tests/"); at != std::string::npos;
         at = at == 0 ? std::string::npos : path.rfind("tests/", at - 1))
    {
        if (at == 0 || path[at - 1] == '/')
            return root + "/" + path.substr(at);
    }
    std::string::size_type start = 0;
    while (path.compare(start, 3, "../") == 0 || path.compare(start, 2, "./") == 0)
        start += path[start + 1] == '/' ? 2 : 3;
    return root + "/" + path.substr(start);
}

} // namespace QorvTest
