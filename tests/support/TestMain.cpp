#include "tests/support/DiscRootReset.h"
#include "tests/support/SuitesAlone.h"
#include "tests/support/TestMemory.h"

#include <gtest/gtest.h>

#include <cstring>

// The sanitizer runtime's tracking of thread-local blocks of libraries loaded
// at run time (the GL driver) can crash the leak checker's thread scan at exit,
// depending on where those blocks land. Our own code does not use that path.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    QorvTest::NameReportForSuiteShard();
    testing::InitGoogleTest(&argc, argv);
    InitTestMemory();
    testing::UnitTest::GetInstance()->listeners().Append(new QorvTest::DiscRootReset);
    QorvTest::NarrowToSuiteShard();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], QorvTest::kSuitesAloneOption) == 0)
            return QorvTest::RunSuitesAlone(argv[0]);
    const int status = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    QorvTest::RecordTestCounts(argv[0], unit.test_to_run_count(),
                               unit.successful_test_count() + unit.skipped_test_count());
    return status;
}
