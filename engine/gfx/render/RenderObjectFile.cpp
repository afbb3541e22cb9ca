/*
 * Turns a stream into one render object: the loading lists are created, the header and the word
 * after it are read and checked, then the record, and the lists are destroyed on every path. The
 * steps share a local status, and the caller's is written once at the end. A failed record leaves
 * the result null.
 */
#include "engine/gfx/render/RenderObjectFile.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/system/Status.h"
#include "engine/gfx/device/GfxFileUtil.h"
#include "engine/gfx/render/RenderObject.h"
#include "platform/Log.h"

namespace Qorv {

void ReadHeader(SerialData* data, FileData* file, Status* status)
{
    char type[4] = {};
    uint32_t version1 = 0, version2 = 0;
    bool magic = false;
    const bool read = GfxFileUtil::ReadHeader(*data, type, version1, version2, magic);
    if (!read || !magic || GfxFileUtil::FourCC(type) != GfxFileUtil::FourCC(RenderObjectFile::kType) ||
        version1 != RenderObjectFile::kVersion1 || version2 != RenderObjectFile::kVersion2)
    {
        // The precision of .4 matters because type holds four characters with no terminator.
        Log::Error("RenderObject", "not a render-object file of version %u.%u (%.4s %u.%u)",
                   RenderObjectFile::kVersion1, RenderObjectFile::kVersion2, type, version1, version2);
        status->Set(Status::kFailure, status->Detail());
    }
    if (!data->ReadU32(file->muValue))
        status->Set(Status::kFailure, status->Detail());
}

void ReadData(SerialData* data, FileData* file, Status* status)
{
    RenderObject* object = new RenderObject();
    if (!object)
    {
        status->SetFailure(0);
        return;
    }
    if (!object->Read(data, status))
    {
        status->Set(Status::kFailure, status->Detail());
        // No reference has been handed to the caller yet, so the partly read object is deleted
        // directly.
        delete object;
        object = nullptr;
    }
    file->mpObject = object;
}

RenderObject* RenderObjectFile::Read(SerialData& data, Status* status)
{
    Status working(Status::kSuccess, 0);
    FileData file;
    if (!GfxFileUtil::CreateLoadingManagers())
        working.SetFailure(0);
    else
    {
        ReadHeader(&data, &file, &working);
        if (working.Succeeded())
            ReadData(&data, &file, &working);
    }
    // The record looks its references up in these lists, so they go only after ReadData has
    // returned.
    GfxFileUtil::DestroyLoadingManagers();
    working.CopyTo(status);
    return file.mpObject;
}

} // namespace Qorv
