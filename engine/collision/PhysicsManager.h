#pragma once
// The physics world: created per full level load, stepped once per simulation tick.

class PhysicsManager {
public:
    static void Init(float frameLength);
    static void Flush();
    static void Shutdown();
    static void Poll(float dt);
    static void SetPollTimeGranularity(float seconds);
    static float GetPollTimeGranularity() { return sfPollTimeGranularity; }

    static float sfPollTimeGranularity;
};
