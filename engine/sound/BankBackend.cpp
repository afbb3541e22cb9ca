#include "engine/sound/BankBackend.h"

namespace Qorv {
namespace Sound {

namespace {

BankBackend* spInstalled = nullptr;

} // namespace

void BankBackend::Install(BankBackend* backend)
{
    spInstalled = backend;
}

BankBackend& BankBackend::Get()
{
    static BankBackend sEmpty;
    return spInstalled ? *spInstalled : sEmpty;
}

} // namespace Sound
} // namespace Qorv
