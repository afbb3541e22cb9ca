#pragma once
// Behaviour blocks: placed tuning records each of which makes one behaviour.
// CParamBlockBehavior_Base marks the blocks whose behaviour may be an actor's
// default; used directly, neither class makes anything (only subclasses are
// placed).
#include "framework/object/CNamedObject.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/PlaceableClass.h"

class B_Base;

class CParamBlockBehavior : public CNamedObject
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior)
    ~CParamBlockBehavior() override;

    // A new behaviour holding the creator's reference, which the caller takes
    // over; null when the block makes none (default: null).
    virtual B_Base* MakeBehavior() const;

protected:
    // Keeps a linked reference only when it is a T; one of the wrong class
    // counts as unset (logged under the property's label).
    template <class T>
    void _resolveReference(T*& field, const char* label) const
    {
        T* named = field;
        field = ObjectReferenceAs<T>(named);
        if (named && !field)
            _reportWrongClass(label);
    }

private:
    void _reportWrongClass(const char* label) const;
};

class CParamBlockBehavior_Base : public CParamBlockBehavior
{
public:
    QORV_PLACEABLE_CLASS(CParamBlockBehavior_Base)
    ~CParamBlockBehavior_Base() override;
};
