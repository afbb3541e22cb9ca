#pragma once
// How the device, SoundMgr and SFX events reach the bank pool: by bank index
// (kNoBank = none). With none installed it is the bank pool itself (Bank's
// statics); tests install fakes.
#include <cstdint>

namespace Qorv {
namespace Sound {

class Bank;

constexpr uint8_t kNoBank = 255;

class BankBackend
{
public:
    virtual ~BankBackend() = default;

    // Not owned; null returns to the bank pool.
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
