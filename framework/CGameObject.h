#pragma once
// The base of every placed or managed object; enabling, disabling and destroying
// are deferred while the simulation, drawing or a load runs.

class CGameObject {
public:
    static void InitGlobalLists();
    static void LockEnableDisable(bool locked);
    static void MaintainDefferedLists();
    static bool IsEnableDisableLocked() { return sbEnableDisableLocked; }

    static bool sbEnableDisableLocked;
};
