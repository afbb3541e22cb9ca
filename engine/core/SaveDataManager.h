#pragma once
// Save-file storage: one slot operation at a time.

namespace Qorv {

class SaveDataManager {
public:
    static void Update(float runTime);
    static bool SavingIsEnabled();
};

} // namespace Qorv
