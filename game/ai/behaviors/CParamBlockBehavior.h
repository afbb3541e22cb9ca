#pragma once
// The behaviour blocks: each makes one behaviour for an actor's slot. The base
// makes none; CParamBlockBehavior_Base marks the blocks whose behaviour may be
// an actor's default. Least bodies: the placed behaviour blocks derive from them.
#include "framework/object/CNamedObject.h"

class B_Base;

class CParamBlockBehavior : public CNamedObject
{
public:
    QORV_RUNTIME_CLASS(CParamBlockBehavior)

    // A new behaviour holding its creator's reference, which the caller takes
    // over; null when the block makes none.
    virtual B_Base* MakeBehavior() const { return nullptr; }
};

class CParamBlockBehavior_Base : public CParamBlockBehavior
{
public:
    QORV_RUNTIME_CLASS(CParamBlockBehavior_Base)
};
