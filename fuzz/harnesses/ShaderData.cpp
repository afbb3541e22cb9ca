// Reads one shader-data record (its shader id first) from a graphics file
// that has read one texture and one property animation so far; an accepted
// record is cloned, then everything is released with the loading lists.
#include "engine/gfx/shader/ShaderData.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/anim/AnimFactory.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/render/PropertyAnim.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/shader/Shaders.h"
#include "engine/gfx/texture/Texture.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/gfx/ShaderDataRecordWriter.h"

#include <cstdlib>

namespace QorvFuzz {

// Returns whether ReadRecord made an object. After the release the pointer is only compared with
// null, so the test in the return must not become a dereference.
bool ShaderData(const uint8_t* data, size_t size)
{
    InitModelFactories();
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    Qorv::GfxFileUtil::CreateLoadingManagers();
    Qorv::Texture* texture = Qorv::Texture::Create();
    Qorv::PropertyAnim* anim = Qorv::PropertyAnim::Create();
    if (!texture || !anim)
        std::abort();
    // The lists hold one entry each while the record is read, so the seeds can name texture 1 and
    // animation 1. Both must be in place before ReadRecord, which is given no list of its own.
    Qorv::Texture::LoadingManager.PushBack(texture);
    Qorv::PropertyAnim::LoadingManager.PushBack(anim);
    Qorv::ShaderData* read = Qorv::ShaderData::ReadRecord(&stream, nullptr);
    if (read)
    {
        Qorv::ShaderData* clone = Qorv::ShaderData::Clone(read);
        if (!clone)
            std::abort();
        // The copy goes first and the original second, one reference each. The loading lists must
        // outlive both releases.
        clone->RemoveRef();
        read->RemoveRef();
    }
    Qorv::GfxFileUtil::DestroyLoadingManagers();
    // An entry still listed here would outlive this input and be met by the next one in the same
    // process.
    if (!Qorv::ShaderData::smUpdateList.IsEmpty())
        std::abort();
    return read != nullptr;
}

std::vector<SSeed> ShaderDataSeeds()
{
    using namespace Qorv::Tools;
    SLambertParams params;
    params.mauTextures[0] = 1;
    params.mbAlphaTest = true;
    params.mfAlphaTestRef = 0.5f;
    SShaderDataSource lambert;
    // The count of 1 matches the one texture that ShaderData creates, and muPropertyAnim 1 the one
    // animation; the second source sets neither.
    lambert.muTextureCount = 1;
    lambert.mProperties = LambertProperties(params);
    lambert.muPropertyAnim = 1;
    SShaderDataSource simple;
    simple.muShaderId = 6;
    simple.mProperties = SimpleLambertProperties(params);
    std::vector<SSeed> seeds;
    for (const auto& [name, source] : {std::pair<const char*, const SShaderDataSource*>{"lambert", &lambert},
                                       std::pair<const char*, const SShaderDataSource*>{"simple-lambert", &simple}})
    {
        BigEndianWriter out;
        WriteShaderDataRecord(out, *source);
        seeds.push_back({name, out.Data()});
    }
    return seeds;
}

} // namespace QorvFuzz
