#pragma once
// How the device, SoundMgr and SFX events reach the bank pool: by bank index
// (kNoBank = none). The bank code provides the real pool behind it; tests
// install fakes. With none installed the pool is empty: no bank can be
// allocated and none is loaded.
#include <cstdint>

namespace Qorv {
namespace Sound {

class Bank;

constexpr uint8_t kNoBank = 255;

class BankBackend
{
public:
    virtual ~BankBackend() = default;

    // Not owned; null returns to the built-in pool.
    static void Install(BankBackend* backend);
    static BankBackend& Get();

    virtual void InitBanks(uint16_t) {}
    virtual void ResetBanks() {}    // every bank unloaded and freed
    virtual void ShutdownBanks() {} // host teardown
    virtual void UpdateBanks() {}
    virtual uint8_t BankAllocate() { return kNoBank; }
    virtual void Free(Bank*) {}
    virtual Bank* GetBank(uint8_t) { return nullptr; }
    virtual uint8_t GetIndex(const Bank*) { return kNoBank; }
    virtual bool IsLoaded(uint8_t) { return false; } // false for kNoBank
};

} // namespace Sound
} // namespace Qorv
