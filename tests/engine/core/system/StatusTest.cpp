/*
 * Checks that CopyTo copies both result and detail, and accepts a null target.
 */
#include "engine/core/system/Status.h"

#include <gtest/gtest.h>

TEST(Status, CopiesToAnOptionalOutParameter)
{
    Qorv::Status failed(Qorv::Status::kFailure, 6);
    Qorv::Status out(Qorv::Status::kSuccess, 0);
    failed.CopyTo(&out);
    EXPECT_FALSE(out.Succeeded());
    EXPECT_EQ(6u, out.Detail());
    failed.CopyTo(nullptr);
}
