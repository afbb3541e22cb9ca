#pragma once
// Static placed scenery with collision.

class CDecoration {
public:
    static unsigned int suCollisionLayer;
};
