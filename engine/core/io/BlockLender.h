#pragma once
// A stream that can hand the bytes it holds to a reader in place, sparing a
// reader that parses in place the copy a read makes (BufferedReader).
#include <cstdint>

namespace Qorv {

class BlockLender
{
public:
    // Lends the next unread bytes and takes back the ones lent before; 0 at
    // the end of the data. The bytes count as read and stay valid until the
    // next call.
    virtual unsigned int Lend(const uint8_t*& data) = 0;

protected:
    ~BlockLender() = default;
};

} // namespace Qorv
