#pragma once
// Result of an engine operation: a code (1 success, anything else a failure
// named by the service) and a 32-bit detail whose values each service defines.
#include <cstdint>

namespace Qorv {

class Status
{
public:
    enum StatusCode : uint32_t
    {
        kFailure = 0,
        kSuccess = 1
    };

    Status() = default;
    Status(uint32_t code, uint32_t detail) : muCode(code), muDetail(detail) {}

    uint32_t Code() const { return muCode; }
    uint32_t Detail() const { return muDetail; }
    bool Succeeded() const { return muCode == kSuccess; }

    void Set(uint32_t code, uint32_t detail)
    {
        muCode = code;
        muDetail = detail;
    }
    void SetSuccess() { Set(kSuccess, 0); }
    void SetFailure(uint32_t detail) { Set(kFailure, detail); }

    // Copies this status to an optional out-parameter.
    void CopyTo(Status* out) const
    {
        if (out)
            *out = *this;
    }

private:
    uint32_t muCode = kFailure;
    uint32_t muDetail = 0;
};

} // namespace Qorv
