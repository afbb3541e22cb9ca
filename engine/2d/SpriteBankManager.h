#pragma once
// The registry of loaded sprite banks (32 slots).
namespace Qorv {

class SpriteBank;

class SpriteBankManager
{
public:
    static constexpr unsigned kBankSlots = 32;

    // Created on first use.
    static SpriteBankManager& Instance();
    void DestroyAllBanks();
    // Null when no loaded bank has the name, and for a null name.
    SpriteBank* GetBankByName(const char* name) const;

private:
    SpriteBankManager() = default;
};

} // namespace Qorv
