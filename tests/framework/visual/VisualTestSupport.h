#pragma once
// Small models for the visual tests: render objects with a skeleton, a mesh
// archetype over them, and a fixture that keeps a render world current.
#include "tests/framework/object/ObjectTestSupport.h"

#include "engine/core/math/Vector3.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/gfx/shader/ShaderData.h"

namespace Qorv {
class Animation;
class Raster;
class RenderObject;
class TransformHierarchy;
} // namespace Qorv

class CMeshArchetype;
class CRenderWorld;

class CAnimObjectArchetype;
class CLocatable;

namespace QorvTest {

// Where a locatable stands (its provided position).
Qorv::Vector3 ProvidedPos(const CLocatable* locatable);

// A model asset: bones 10, 11 and 12, one rigid instance on bone 11 and one
// skinned instance bound to bones 10 and 12; bounding radius 1.
class TestModel
{
public:
    TestModel();
    ~TestModel();
    Qorv::RenderObject* Get() const { return mpObject; }

private:
    Qorv::RenderObject* mpObject;
};

// A material whose texture selections are textures over the given rasters,
// one reference each; selection 0 is the base texture.
class VariantShaderData : public Qorv::ShaderData
{
public:
    explicit VariantShaderData(const std::vector<Qorv::Raster*>& rasters);
    ~VariantShaderData() override;
    uint32_t GetId() const override { return 99; }
    Qorv::PropertyList* GetPropertyList() const override { return nullptr; }
    bool IsTransparent() const override { return false; }
    void CopyParamsFromSrc(Qorv::ShaderData*) override {}
    uint16_t GetNumTextureSelections() const override { return static_cast<uint16_t>(mTextures.size()); }
    Qorv::Texture* GetTextureForSelection(unsigned short index) override
    {
        return index < mTextures.size() ? mTextures[index] : nullptr;
    }
    Qorv::Texture* GetBaseTexture() override { return mTextures.empty() ? nullptr : mTextures[0]; }
    void SetBaseTexture(Qorv::Texture*) override {}

private:
    std::vector<Qorv::Texture*> mTextures;
};

// A hierarchy of count unlinked transforms, tag i mapping boneIds[i] to
// transform i; one reference.
Qorv::TransformHierarchy* MakeTestSkeleton(const int* boneIds, unsigned int count);

// An animation of one two-key track that lasts the given seconds.
std::unique_ptr<Qorv::Animation> MakeTestAnimation(float seconds);

// An animated archetype over the model whose named entries each play a
// one-second test animation, kept alive in anims.
std::unique_ptr<CAnimObjectArchetype> MakeTestAnimArchetype(Qorv::RenderObject* model,
                                                            std::vector<std::unique_ptr<Qorv::Animation>>& anims,
                                                            std::initializer_list<const char*> names);

class VisualTest : public ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An archetype (not placed) whose LOD assets are the given models.
    CMeshArchetype* MakeMeshArchetype(std::vector<const TestModel*> lods);

    TestModel mModels[3];
    CRenderWorld* mpWorld = nullptr;
    CRenderWorld* mpSavedWorld = nullptr; // the game's, while the test uses its own
};

} // namespace QorvTest
