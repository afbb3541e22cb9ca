#pragma once
// The system-utility notification. The game registers its activation handler;
// this host never raises the notification.

namespace Qorv {

class SysUtils
{
public:
    static void RegisterCallback(void (*callback)(bool active));
    static void (*GetCallback())(bool);
};

} // namespace Qorv
