#pragma once
// The material of a mesh instance: which shader draws it and its property
// animation, if any.
namespace Qorv {

class PropertyAnim;

class ShaderData
{
public:
    static constexpr unsigned int kIdUVAnimSingleTexture = 2;

    ShaderData(unsigned int id, PropertyAnim* anim) : muId(id), mpPropertyAnim(anim) {}

    unsigned int GetId() const { return muId; }
    PropertyAnim* GetPropertyAnim() const { return mpPropertyAnim; } // null when none; not owned

    // Advances every animated material by dt; none is kept on an update list yet.
    static void UpdateAll(float dt) { (void)dt; }

private:
    unsigned int muId;
    PropertyAnim* mpPropertyAnim;
};

} // namespace Qorv
