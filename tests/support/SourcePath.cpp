#include "tests/support/SourcePath.h"

namespace QorvTest {

std::string SourcePath(const char* file)
{
    std::string path = file;
    if (!path.empty() && path[0] == '/')
        return path;
    for (;;)
    {
        if (path.compare(0, 3, "../") == 0)
            path.erase(0, 3);
        else if (path.compare(0, 2, "./") == 0)
            path.erase(0, 2);
        else
            break;
    }
    return std::string(QORV_SOURCE_ROOT) + "/" + path;
}

} // namespace QorvTest
