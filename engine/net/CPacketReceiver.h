#pragma once
// Handles the packets of one packet type (the type is the index of the
// receiver in the session's table).
namespace Qorv {

class CPacket;

class CPacketReceiver
{
public:
    virtual ~CPacketReceiver() = default;
    virtual void ReceivePacket(const CPacket& packet) = 0;
};

} // namespace Qorv
