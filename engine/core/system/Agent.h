#pragma once
// A callback object that an operation runs when it completes. The receiver of an
// agent owns it.

namespace Qorv {

class Agent
{
public:
    virtual ~Agent() = default;
    virtual void Do(void* context) = 0;
};

} // namespace Qorv
