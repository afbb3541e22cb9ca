#pragma once
// Takes the debug output's lines for the lifetime of the object, in place of
// standard error, and puts the sink that was there back at the end.
#include "platform/Log.h"

#include <string>
#include <vector>

namespace QorvTest {

class LogCapture : public Qorv::Log::Sink
{
public:
    struct SLine
    {
        Qorv::Log::ELevel meLevel;
        std::string mChannel;
        std::string mMessage;
    };

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(Qorv::Log::ELevel level, const char* channel, const char* message) override;

    const std::vector<SLine>& Lines() const { return mLines; }
    // "<channel>: <message>" of each line at the level, in order.
    std::vector<std::string> Texts(Qorv::Log::ELevel level) const;

private:
    Qorv::Log::Sink* mpPrevious;
    std::vector<SLine> mLines;
};

// Sets the debug output's level for the lifetime of the object, and puts back
// the level there was at the end.
class LogLevelScope
{
public:
    explicit LogLevelScope(Qorv::Log::ELevel level) : meSaved(Qorv::Log::GetLevel()) { Qorv::Log::SetLevel(level); }
    ~LogLevelScope() { Qorv::Log::SetLevel(meSaved); }
    LogLevelScope(const LogLevelScope&) = delete;
    LogLevelScope& operator=(const LogLevelScope&) = delete;

private:
    Qorv::Log::ELevel meSaved;
};

} // namespace QorvTest
