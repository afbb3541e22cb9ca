/*
 * Loads, owns, copies and drives the contents of a shell menu: frames of objects and commands, the
 * arrays and banks that file them by id, and the named pages that each show one frame. Reading
 * goes top down, and a failed read returns 0 with the partial result still held by its owner,
 * which frees it. Frame arrays must be in the chunk before its pages are read or cloned, because a
 * page looks up its frame in array 0. Update, render and setting calls pass from page to frame to
 * objects. ShellState carries the current and previous frame to objects while they are being read
 * or initialised.
 */
#include "engine/core/io/SerialData.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/Objects.h"
#include "engine/shell/ShellState.h"

#include <cstdio>
#include <cstring>

namespace Qorv {
namespace Shell {

namespace {

// Grows a pointer array by doubling; false when out of memory.
template <class T>
bool growArray(T*& items, unsigned count, unsigned& capacity)
{
    // Capacity goes 0, 4, 8, 16, so adding a fifth item grows the block from 4 to 8. The caller's
    // pointer and capacity change only once the new block exists, so a failed growth leaves the
    // array usable.
    if (count < capacity)
        return true;
    const unsigned wanted = capacity ? capacity * 2 : 4;
    auto* grown = static_cast<T*>(Memory::Realloc(items, wanted * sizeof(T), ShellToken(), alignof(T)));
    if (!grown)
        return false;
    items = grown;
    capacity = wanted;
    return true;
}

} // namespace

// ---- Frame

void Frame::Clear()
{
    delete mpDictionary;
    mpDictionary = nullptr;
    for (unsigned i = 0; i < muObjectCount; ++i)
        delete mpObjects[i];
    if (mpObjects)
        Memory::Free(mpObjects);
    mpObjects = nullptr;
    muObjectCount = muObjectCapacity = 0;
    FreeCommandList(mpCommands);
}

// Takes ownership in both outcomes: an object that can't be stored is deleted here, so a caller
// must not touch or delete it after false.
bool Frame::AddObject(Object* object)
{
    if (!growArray(mpObjects, muObjectCount, muObjectCapacity))
    {
        delete object;
        return false;
    }
    mpObjects[muObjectCount++] = object;
    return true;
}

// Walks to the end so that commands keep the order in which they were added. Working on the
// address of the link means an empty list needs no special case.
void Frame::AddCommand(Command* command)
{
    Command** tail = &mpCommands;
    while (*tail)
        tail = &(*tail)->mpNext;
    *tail = command;
}

int Frame::Read(SerialData& data)
{
    Clear();
    // Objects being read can ask ShellState which frame they belong to. The body is a lambda so
    // that each early return still passes through the line that clears the current frame again.
    ShellState::SetCurrentFrame(this);
    const int result = [&]() -> int {
        uint8_t hasVariables = 0;
        if (!data.ReadU8(hasVariables))
            return 0;
        if (hasVariables)
        {
            mpDictionary = new VariableDictionary;
            if (!mpDictionary || !mpDictionary->Read(data))
                return 0;
        }
        int32_t objects = 0;
        if (!data.ReadS32(objects))
            return 0;
        // A negative count reads no objects, since the index is signed too.
        for (int32_t i = 0; i < objects; ++i)
        {
            Object* object = ObjectFactory::Read(data);
            if (!object || !AddObject(object))
                return 0;
        }
        uint32_t commands = 0;
        if (!data.ReadU32(commands))
            return 0;
        // Read keeps its own tail instead of calling AddCommand, which would walk the whole list
        // for each command.
        Command** tail = &mpCommands;
        for (uint32_t i = 0; i < commands; ++i)
        {
            auto* command = new Command;
            if (!command)
                return 0;
            *tail = command;
            // The command is linked before it is read, so one that fails halfway already belongs
            // to the frame and goes with its list.
            tail = &command->mpNext;
            if (!command->Read(data))
                return 0;
        }
        return 1;
    }();
    ShellState::SetCurrentFrame(nullptr);
    return result;
}

void Frame::Update(float dt)
{
    ShellState::SetCurrentFrame(this);
    for (unsigned i = 0; i < muObjectCount; ++i)
        mpObjects[i]->Update(dt);
    ShellState::SetCurrentFrame(nullptr);
}

void Frame::Render(const DrawInfo& parent)
{
    ShellState::SetCurrentFrame(this);
    for (unsigned i = 0; i < muObjectCount; ++i)
        mpObjects[i]->Render(parent);
    ShellState::SetCurrentFrame(nullptr);
}

// The fallback covers a frame read without variables as well as being handed on to the dictionary
// lookup.
const char* Frame::GetVariable(const char* key, const char* fallback) const
{
    return mpDictionary ? mpDictionary->GetString(key, fallback) : fallback;
}

Object* Frame::FindObject(uint32_t id) const
{
    for (unsigned i = 0; i < muObjectCount; ++i)
        if (mpObjects[i]->muObjectId == id)
            return mpObjects[i];
    return nullptr;
}

Image* Frame::FindFirstImage() const
{
    for (unsigned i = 0; i < muObjectCount; ++i)
        if (mpObjects[i]->GetObjectType() == Object::kTypeImage)
            return static_cast<Image*>(mpObjects[i]);
    return nullptr;
}

// Matches a sequence by its name or a text by its tag, whichever comes first in object order, so
// the caller must check the type before casting. Other kinds can't be found by name, and a null
// name finds nothing.
Object* Frame::FindObject(const char* name) const
{
    for (unsigned i = 0; name && i < muObjectCount; ++i)
    {
        Object* object = mpObjects[i];
        if (object->GetObjectType() == Object::kTypeSequence &&
            SameName(static_cast<Sequence*>(object)->GetName(), name))
            return object;
        if (object->GetObjectType() == Object::kTypeText && SameName(static_cast<Text*>(object)->GetTag(), name))
            return object;
    }
    return nullptr;
}

Sequence* Frame::FindSequence(const char* name) const
{
    for (unsigned i = 0; name && i < muObjectCount; ++i)
        if (mpObjects[i]->GetObjectType() == Object::kTypeSequence &&
            SameName(static_cast<Sequence*>(mpObjects[i])->GetName(), name))
            return static_cast<Sequence*>(mpObjects[i]);
    return nullptr;
}

void Frame::Reset()
{
    for (unsigned i = 0; i < muObjectCount; ++i)
        mpObjects[i]->Reset();
}

void Frame::SetAnimationLoopingDefault(bool loop)
{
    for (unsigned i = 0; i < muObjectCount; ++i)
        mpObjects[i]->SetAnimationLoopingDefault(loop);
}

void Frame::SetPriorityLevel(uint16_t level)
{
    for (unsigned i = 0; i < muObjectCount; ++i)
        mpObjects[i]->SetPriorityLevel(level);
}

// Runs one call on each sequence of the frame and skips the other object kinds. The macro brings
// its own loop and semicolon, so it is used as a whole function body, without one after it.
#define QORV_FOR_SEQUENCES(call)                                                                                       \
    for (unsigned i = 0; i < muObjectCount; ++i)                                                                       \
        if (mpObjects[i]->GetObjectType() == Object::kTypeSequence)                                                    \
            static_cast<Sequence*>(mpObjects[i])->call;

void Frame::SetGroupID(int id)
{
    QORV_FOR_SEQUENCES(SetGroupID(id))
}

void Frame::SetLocalContextID(int id)
{
    QORV_FOR_SEQUENCES(SetLocalContextID(id))
}

void Frame::OnEnable()
{
    QORV_FOR_SEQUENCES(OnEnable())
}

void Frame::OnDisable()
{
    QORV_FOR_SEQUENCES(OnDisable())
}

#undef QORV_FOR_SEQUENCES

// Appends copies of the objects and commands in their original order. The objects are not
// initialised yet; FrameArray::Clone does that through InitObjectsForCloning. On false the copy
// keeps what it got so far, and its owner has to delete it.
bool Frame::CloneFrameTo(Frame& copy) const
{
    for (unsigned i = 0; i < muObjectCount; ++i)
    {
        Object* object = mpObjects[i]->Clone();
        if (!object || !copy.AddObject(object))
            return false;
    }
    for (const Command* command = mpCommands; command; command = command->mpNext)
    {
        Command* duplicate = command->Duplicate();
        if (!duplicate)
            return false;
        copy.AddCommand(duplicate);
    }
    return true;
}

// Carries on past a failure, so each object gets its Init call, and reports 0 if one or more of
// them failed.
int Frame::InitObjectsForCloning()
{
    int result = 1;
    for (unsigned i = 0; i < muObjectCount; ++i)
        if (!mpObjects[i]->Init())
            result = 0;
    return result;
}

// ---- FrameArray

FrameArray::~FrameArray()
{
    for (unsigned i = 0; i < muCount; ++i)
        delete mpFrames[i];
    if (mpFrames)
        Memory::Free(mpFrames);
}

// Owns the frame from here on, as Frame::AddObject does with objects: when the array can't grow,
// the frame is deleted.
bool FrameArray::AddFrame(Frame* frame)
{
    if (!growArray(mpFrames, muCount, muCapacity))
    {
        delete frame;
        return false;
    }
    mpFrames[muCount++] = frame;
    return true;
}

int FrameArray::Read(SerialData& data)
{
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return 0;
    int result = 1;
    ShellState::SetPreviousFrame(nullptr);
    for (uint32_t i = 0; i < count && result; ++i)
    {
        // Set before the new frame is added, while the last entry is still the preceding frame;
        // done later, the frame would be its own predecessor. The first frame gets null.
        ShellState::SetPreviousFrame(muCount ? mpFrames[muCount - 1] : nullptr);
        auto* frame = new Frame;
        // Added before it is read, so a frame that fails partway is freed with the array.
        if (!frame || !AddFrame(frame) || !frame->Read(data))
            result = 0;
    }
    ShellState::SetPreviousFrame(nullptr);
    return result;
}

// Depth is 1 for an array that plays no other, otherwise one more than the deepest array played by
// its sequences: nested depths 1 and 2 give 3. It looks only one level down, so the nested arrays
// must have their own depth already, which the read order of FrameArrayBank provides.
void FrameArray::UpdateDepth()
{
    unsigned depth = 1;
    for (unsigned i = 0; i < muCount; ++i)
        for (unsigned j = 0; j < mpFrames[i]->GetObjectCount(); ++j)
        {
            const Object* object = mpFrames[i]->GetObjectByIndex(j);
            const FrameArray* nested = object->GetObjectType() == Object::kTypeSequence
                                           ? static_cast<const Sequence*>(object)->GetFrameArray()
                                           : nullptr;
            if (nested && nested->muDepth + 1 > depth)
                depth = nested->muDepth + 1;
        }
    muDepth = depth;
}

void FrameArray::Reset()
{
    for (unsigned i = 0; i < muCount; ++i)
        mpFrames[i]->Reset();
}

void FrameArray::SetGroupID(int id)
{
    for (unsigned i = 0; i < muCount; ++i)
        mpFrames[i]->SetGroupID(id);
}

void FrameArray::SetPriorityLevel(uint16_t level)
{
    for (unsigned i = 0; i < muCount; ++i)
        mpFrames[i]->SetPriorityLevel(level);
}

void FrameArray::SetLocalContextID(int id)
{
    for (unsigned i = 0; i < muCount; ++i)
        mpFrames[i]->SetLocalContextID(id);
}

void FrameArray::SetAnimationLoopingDefault(bool loop)
{
    for (unsigned i = 0; i < muCount; ++i)
        mpFrames[i]->SetAnimationLoopingDefault(loop);
}

FrameArray* FrameArray::Clone() const
{
    auto* copy = new FrameArray;
    if (!copy)
        return nullptr;
    copy->muDepth = muDepth;
    for (unsigned i = 0; i < muCount; ++i)
    {
        auto* frame = new Frame;
        // AddFrame comes before the copying, so that deleting the copy also frees a half-filled
        // frame.
        if (!frame || !copy->AddFrame(frame) || !mpFrames[i]->CloneFrameTo(*frame))
        {
            delete copy;
            return nullptr;
        }
    }
    // Initialising is a second pass, after all frames have been copied, and it repeats the
    // previous-frame setting of Read so that an object's Init finds the same neighbour as when
    // loading. A failure doesn't leave the loop, so the previous frame is cleared in each case
    // before the copy is dropped.
    int result = 1;
    for (unsigned i = 0; i < copy->muCount; ++i)
    {
        ShellState::SetPreviousFrame(i ? copy->mpFrames[i - 1] : nullptr);
        if (!copy->mpFrames[i]->InitObjectsForCloning())
            result = 0;
    }
    ShellState::SetPreviousFrame(nullptr);
    if (!result)
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

// ---- FrameArrayBank

void FrameArrayBank::Clear()
{
    for (unsigned i = 0; i < muCount; ++i)
        delete maEntries[i].mpArray;
    if (maEntries)
        Memory::Free(maEntries);
    maEntries = nullptr;
    muCount = muCapacity = 0;
}

// The bank owns the array whatever the result; on failure it is already deleted.
bool FrameArrayBank::Add(uint16_t id, FrameArray* array)
{
    if (!growArray(maEntries, muCount, muCapacity))
    {
        delete array;
        return false;
    }
    maEntries[muCount++] = {id, array};
    return true;
}

// Searches from the newest entry, so with a repeated id the last one added wins, unlike ImageBank,
// where the first does. The test decrements after comparing, which keeps the unsigned index right
// for an empty bank.
FrameArray* FrameArrayBank::Find(uint16_t id) const
{
    for (unsigned i = muCount; i-- > 0;)
        if (maEntries[i].muId == id)
            return maEntries[i].mpArray;
    return nullptr;
}

int FrameArrayBank::Read(SerialData& data)
{
    uint16_t count = 0;
    if (!data.ReadU16(count))
        return 0;
    for (unsigned i = 0; i < count; ++i)
    {
        uint16_t id = 0;
        if (!data.ReadU16(id))
            return 0;
        auto* array = new FrameArray;
        if (!array)
            return 0;
        // Filed only after its read, so a sequence can play only an earlier
        // frame array (no cycles); filed also on failure, so the bank frees it.
        const bool read = array->Read(data) != 0;
        // Needs the nested arrays to be complete, which they are, since they were filed earlier.
        if (read)
            array->UpdateDepth();
        // Add has to be the first operand: testing the read result first would skip it on failure
        // and leak the array.
        if (!Add(id, array) || !read)
            return 0;
    }
    return 1;
}

// ---- ImageBank

void ImageBank::Clear()
{
    for (unsigned i = 0; i < muCount; ++i)
        if (maEntries[i].mpTexture)
            maEntries[i].mpTexture->RemoveRef();
    if (maEntries)
        Memory::Free(maEntries);
    maEntries = nullptr;
    muCount = 0;
    macName[0] = '\0';
}

ImageBankEntry* ImageBank::Find(uint16_t id) const
{
    for (unsigned i = 0; i < muCount; ++i)
        if (maEntries[i].muId == id)
            return &maEntries[i];
    return nullptr;
}

int ImageBank::Read(SerialData& data)
{
    Clear();
    uint8_t length = 0;
    // The length is checked before the bytes are read into the fixed buffer, and a zero length
    // skips the read and leaves an empty name.
    if (!data.ReadU8(length) || length > kMaxBankName || (length && !data.ReadBytes(macName, length)))
        return 0;
    macName[length] = '\0';
    uint16_t count = 0;
    if (!data.ReadU16(count))
        return 0;
    if (count)
    {
        // Sized for the full count, although repeated ids may leave the tail unused: 5 entries
        // with one repeat end with muCount at 4. The memory is raw, and muCount covers just the
        // entries written, so Clear can run after a failure at any point.
        maEntries = static_cast<ImageBankEntry*>(
            Memory::Malloc(count * sizeof(ImageBankEntry), ShellToken(), alignof(ImageBankEntry)));
        if (!maEntries)
            return 0;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        ImageBankEntry entry;
        if (!data.ReadU16(entry.muId) || !data.ReadU32(entry.muWidth) || !data.ReadU32(entry.muHeight))
            return 0;
        if (Find(entry.muId))
            continue; // the first entry of an id wins
        char name[96];
        // The raster name is built from bank name and id, so bank MENU with image 12 looks for
        // SHELL_MENU_12. An image without a raster is still filed, which keeps its id and size
        // available.
        std::snprintf(name, sizeof name, "SHELL_%s_%d", macName, entry.muId);
        if (Raster* raster = RasterManager::GetInstance()->FindRaster(name, nullptr))
            if ((entry.mpTexture = Texture::Create()) != nullptr)
                entry.mpTexture->SetRaster(raster);
        maEntries[muCount++] = entry;
    }
    return 1;
}

// Shares the textures and adds a reference for each, to match the release in Clear. The other bank
// must be a different one, as this one is emptied first. The count is set last, after the
// references are taken.
bool ImageBank::CopyFrom(const ImageBank& other)
{
    Clear();
    std::memcpy(macName, other.macName, sizeof macName);
    if (!other.muCount)
        return true;
    maEntries = static_cast<ImageBankEntry*>(
        Memory::Malloc(other.muCount * sizeof(ImageBankEntry), ShellToken(), alignof(ImageBankEntry)));
    if (!maEntries)
        return false;
    for (unsigned i = 0; i < other.muCount; ++i)
    {
        maEntries[i] = other.maEntries[i];
        if (maEntries[i].mpTexture)
            maEntries[i].mpTexture->AddRef();
    }
    muCount = other.muCount;
    return true;
}

// ---- Page

Page::~Page() = default;

// Frame array 0 is the menu's main one, and the frame number indexes into it. The number is stored
// so that CloneFor can bind the copy to the same frame of another chunk. Both transitions get the
// array too, which is why Read binds before reading them.
bool Page::Bind(uint16_t frameNumber)
{
    FrameArray* main = mpChunk ? mpChunk->GetFrameArrayBank().Find(0) : nullptr;
    muFrameNumber = frameNumber;
    mpFrame = main ? main->GetFrame(frameNumber) : nullptr;
    mEnter.SetFrameArray(main);
    mExit.SetFrameArray(main);
    return mpFrame != nullptr;
}

// A name that is too long is refused, not cut, and the old name stays.
bool Page::SetName(const char* name)
{
    if (!name || std::strlen(name) > kMaxPageName)
        return false;
    std::strcpy(macName, name);
    return true;
}

int Page::Read(SerialData& data)
{
    uint16_t frame = 0;
    uint32_t length = 0;
    if (!data.ReadU16(frame) || !Bind(frame) || !data.ReadU32(length) || length > kMaxPageName ||
        (length && !data.ReadBytes(macName, length)))
        return 0;
    macName[length] = '\0';
    return mCommands.Read(data) && mEnter.Read(data) && mExit.Read(data);
}

// Null stands for the commands of the shown frame; an event name selects from the page's own
// commands instead.
int Page::ExecuteCommands(const char* event)
{
    if (!event)
        return mpFrame ? mpFrame->ExecuteCommands() : 0;
    return mCommands.Execute(event);
}

void Page::Update(float dt)
{
    if (mpFrame)
        mpFrame->Update(dt);
}

void Page::Render(float x, float y, float scaleX, float scaleY)
{
    if (!mpFrame)
        return;
    // Starts from the default draw state, so the position is added to it and the scale multiplied
    // into it.
    DrawInfo di;
    di.mfX += x;
    di.mfY += y;
    di.mfScaleX *= scaleX;
    di.mfScaleY *= scaleY;
    mpFrame->Render(di);
}

void Page::Reset()
{
    if (mpFrame)
        mpFrame->Reset();
}

void Page::SetGroupID(int id)
{
    if (mpFrame)
        mpFrame->SetGroupID(id);
}

void Page::SetLocalContextID(int id)
{
    if (mpFrame)
        mpFrame->SetLocalContextID(id);
}

void Page::SetPriorityLevel(uint16_t level)
{
    if (mpFrame)
        mpFrame->SetPriorityLevel(level);
}

void Page::SetAnimationLoopingDefault(bool loop)
{
    if (mpFrame)
        mpFrame->SetAnimationLoopingDefault(loop);
}

void Page::OnEnable()
{
    if (mpFrame)
        mpFrame->OnEnable();
}

void Page::OnDisable()
{
    if (mpFrame)
        mpFrame->OnDisable();
}

// Binds to the given chunk's frame arrays, not to those of the original, so that chunk must have
// its arrays first. The copy isn't in a bank yet; the caller has to add or delete it.
Page* Page::CloneFor(Chunk* chunk) const
{
    auto* copy = new Page(chunk);
    if (!copy)
        return nullptr;
    std::memcpy(copy->macName, macName, sizeof macName);
    if (!copy->Bind(muFrameNumber) || !mCommands.CopyInto(copy->mCommands))
    {
        delete copy;
        return nullptr;
    }
    mEnter.CloneTo(copy->mEnter);
    mExit.CloneTo(copy->mExit);
    return copy;
}

// ---- PageBank

void PageBank::Clear()
{
    while (mpHead)
    {
        Page* next = mpHead->mpNext;
        delete mpHead;
        mpHead = next;
    }
    mpTail = nullptr;
    muCount = 0;
}

// Appends, so pages keep their order in the data, and the bank owns the page from then on. Names
// aren't checked for repeats; Find returns the earliest match and compares case-sensitively.
void PageBank::Add(Page* page)
{
    page->mpNext = nullptr;
    if (mpTail)
        mpTail->mpNext = page;
    else
        mpHead = page;
    mpTail = page;
    ++muCount;
}

Page* PageBank::Find(const char* name) const
{
    for (Page* page = mpHead; name && page; page = page->mpNext)
        if (std::strcmp(page->GetName(), name) == 0)
            return page;
    return nullptr;
}

int PageBank::Read(SerialData& data, Chunk* owner)
{
    Clear();
    uint32_t count = 0;
    if (!data.ReadU32(count))
        return 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* page = new Page(owner);
        if (!page)
            return 0;
        if (!page->Read(data))
        {
            // Not linked yet, so the bank wouldn't free it. Pages read before it stay in the bank.
            delete page;
            return 0;
        }
        Add(page);
    }
    return 1;
}

} // namespace Shell
} // namespace Qorv
