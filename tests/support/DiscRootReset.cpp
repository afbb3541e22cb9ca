/*
 * Saves the disc root as a test starts and remounts it at the end only if it changed.
 */
#include "tests/support/DiscRootReset.h"

#include "engine/core/io/FileIO.h"

namespace QorvTest {

void DiscRootReset::OnTestStart(const testing::TestInfo&)
{
    mRoot = Qorv::FileIO::GetDiscRoot();
}

void DiscRootReset::OnTestEnd(const testing::TestInfo&)
{
    if (mRoot == Qorv::FileIO::GetDiscRoot())
        return;
    // A saved root that no longer mounts also ends as no disc.
    if (mRoot.empty() || !Qorv::FileIO::SetDiscRoot(mRoot.c_str()))
        Qorv::FileIO::ClearDiscRoot();
}

} // namespace QorvTest
