#pragma once
// A game object with a name of at most 31 characters, registered in the
// object registry under that name while it is placed.
#include "framework/object/CGameObject.h"
#include "framework/object/PlaceableClass.h"

class CNamedObject : public CGameObject
{
public:
    static constexpr unsigned int kNameLength = 31;

    CNamedObject();

    QORV_RUNTIME_CLASS(CNamedObject)
    ~CNamedObject() override;
    const char* GetDebugName() const override { return macName; }
    // Copies at most 31 characters; null gives the empty name.
    virtual void SetName(const char* name);

    const char* GetName() const { return macName; }
    // SetName("@" + base + "_" + n in hex), the base part cut so the whole fits 31 characters.
    void GenerateName(const char* base, unsigned int n);

    // Fills the "CNamedObject" property list: "Start Enabled" into sbStartEnabled.
    static void InitPropertyList();

    // The "Start Enabled" value of the object being loaded (one byte shared by all).
    static bool sbStartEnabled;

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onInit() override;

private:
    char macName[kNameLength + 1];
};
