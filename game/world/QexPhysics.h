#pragma once
// The game's physics settings.
class QexPhysics {
public:
    static void Init(); // collision layers of the framework's object classes
};
