/*
 * Copies each log line into mLines as it comes, for tests to read whole or by level.
 */
#include "tests/support/LogCapture.h"

namespace QorvTest {

// SetSink returns the sink it replaces, so nested captures must end in reverse order.
LogCapture::LogCapture() : mpPrevious(Qorv::Log::SetSink(this))
{}

LogCapture::~LogCapture()
{
    Qorv::Log::SetSink(mpPrevious);
}

void LogCapture::Write(Qorv::Log::ELevel level, const char* channel, const char* message)
{
    mLines.push_back({level, channel, message});
}

std::vector<std::string> LogCapture::Texts(Qorv::Log::ELevel level) const
{
    std::vector<std::string> texts;
    for (const SLine& line : mLines)
        if (line.meLevel == level)
            texts.push_back(line.mChannel + ": " + line.mMessage);
    return texts;
}

} // namespace QorvTest
