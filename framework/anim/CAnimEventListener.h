#pragma once
// Receives the notification events of an anim object's animations.
class CAnimEventListener
{
public:
    virtual ~CAnimEventListener() = default;
    virtual void HandleAnimNotificationEvent(char* text) = 0;
};
