#pragma once
// The map the player is on: 0 none or the shell, 1..4 the open-world maps. A
// least body: the id is whatever was last set.
class CMapID
{
public:
    static int GetCurrentMapID() { return siCurrentMapID; }
    static void SetCurrentMapID(int map) { siCurrentMapID = map; }

private:
    static inline int siCurrentMapID = 0;
};
