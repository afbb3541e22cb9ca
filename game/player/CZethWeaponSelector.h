#pragma once
// The radial menu in which a player picks one of the alien's weapons; one per
// controller. A least body: the menu is never shown; it keeps the weapon
// last picked.
class CZethWeaponSelector
{
public:
    static constexpr int kNumSelectors = 2;

    // The selector of the controller, or null for an index outside 0..1.
    static CZethWeaponSelector* GetForController(int controllerIndex)
    {
        static CZethWeaponSelector sSelectors[kNumSelectors];
        return controllerIndex >= 0 && controllerIndex < kNumSelectors ? &sSelectors[controllerIndex] : nullptr;
    }

    int GetSelectedWeapon() const { return miSelectedWeapon; }
    void SetSelectedWeapon(int weapon) { miSelectedWeapon = weapon; }

private:
    int miSelectedWeapon = -1;
};
