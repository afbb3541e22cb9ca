/*
 * Reads and writes animation files. Read checks the header first, then lets the type byte choose
 * the kind of animation, which reads its own body from the rest of the stream. Write puts out the
 * same parts in the same order, so a change to one side needs the matching change in the other.
 */
#include "engine/gfx/anim/AnimFile.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/anim/Animation.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

namespace {

bool ReadHeader(SerialData& data, Status& status)
{
    char type[4];
    uint32_t version1 = 0;
    uint32_t version2 = 0;
    bool magic = false;
    if (!GfxFileUtil::ReadHeader(data, type, version1, version2, magic))
    {
        status.Set(0, status.Detail());
        return false;
    }
    // All four header fields must match, so a file of another kind or version is refused before
    // its body is touched.
    if (!magic || std::memcmp(type, AnimFile::kType, 4) != 0 || version1 != 1 || version2 != 0)
    {
        status.Set(0, status.Detail());
        return false;
    }
    return true;
}

Animation* ReadAnimation(SerialData& data, Status& status)
{
    uint8_t type = 0;
    if (!data.ReadU8(type))
    {
        status.Set(0, status.Detail());
        return nullptr;
    }
    Animation* animation = Animation::Create(type);
    if (!animation)
    {
        // No body can be read through a kind that does not exist.
        Log::Warning("AnimFile", "unknown animation type %u", type);
        status.Set(0, status.Detail());
        return nullptr;
    }
    if (!animation->Read(&data))
    {
        Log::Warning("AnimFile", "the body of a type-%u animation is damaged", type);
        // Gives up the reference held since Create, so a half-read animation does not reach the
        // caller.
        animation->RemoveRef();
        status.Set(0, status.Detail());
        return nullptr;
    }
    return animation;
}

bool PutU32(SerialData& data, uint32_t value)
{
    return data._write(&value, 4, 1, nullptr) == 1;
}

} // namespace

Animation* AnimFile::Read(SerialData& data, Status* status)
{
    // The steps report to a local status, so they need no checks for a caller who passed null.
    Status local(Status::kSuccess, 0);
    Animation* animation = nullptr;
    if (ReadHeader(data, local))
        animation = ReadAnimation(data, local);
    if (status && status != &local)
        local.CopyTo(status);
    return animation;
}

bool AnimFile::Write(SerialData& data, const Animation& animation)
{
    // The type takes one byte in the file, so type numbers must stay below 256.
    const uint8_t type = static_cast<uint8_t>(animation.GetAnimType());
    // The chain stops at the first failed write, and what was written before it stays in the
    // stream.
    return PutU32(data, GfxFileUtil::FourCC(GfxFileUtil::kMagic)) && PutU32(data, GfxFileUtil::FourCC(kType)) &&
           PutU32(data, 1) && PutU32(data, 0) && data._write(&type, 1, 1, nullptr) == 1 && animation.Write(&data);
}

} // namespace Qorv
