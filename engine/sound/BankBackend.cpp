/*
 * Supplies the bank backend used when none is installed, forwarding to the pool's statics or to
 * the bank given. It adds only the null handling that lets callers pass a missing bank.
 */
#include "engine/sound/BankBackend.h"

#include "engine/sound/BackendSeam.h"

#include "engine/sound/Bank.h"

namespace Qorv {
namespace Sound {

namespace {

// The bank pool itself.
class PoolBackend final : public BankBackend
{
public:
    void InitBanks(uint16_t count) override { Bank::InitBanks(count); }
    void ResetBanks() override { Bank::ResetBanks(); }
    void ShutdownBanks() override { Bank::ShutdownBanks(); }
    void UpdateBanks() override { Bank::UpdateBanks(); }
    uint8_t BankAllocate() override { return Bank::BankAllocate(); }
    void Free(Bank* bank) override
    {
        if (bank)
            bank->Free();
    }
    Bank* GetBank(uint8_t index) override { return Bank::GetBank(index); }
    uint8_t GetIndex(const Bank* bank) override { return bank ? bank->GetIndex() : kNoBank; }
    bool IsLoaded(uint8_t index) override
    {
        // An index outside the pool finds no bank and counts as not loaded.
        const Bank* bank = Bank::GetBank(index);
        return bank && bank->IsLoaded();
    }
};

} // namespace

QORV_SOUND_BACKEND_SEAM(BankBackend, PoolBackend)

} // namespace Sound
} // namespace Qorv
