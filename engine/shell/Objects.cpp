/*
 * Builds shell objects from serialized records, advances their animations and turns them into
 * draws. ObjectFactory::Read makes a text, an image or a sequence, whose class is looked up in the
 * registry by a variable of its first frame. Update and Render then go from a sequence into the
 * frame it shows, with the DrawInfo composed on the way down, until Image and Text pass their
 * draws to Manager. Frame arrays belong to the chunk and are shared by sequences of the same id,
 * while names, command banks and strings are each object's own. Reading, image Init and sequence
 * cloning look things up in the current chunk, so it must be set first.
 */
#include "engine/shell/Objects.h"

#include "engine/2d/SpriteRenderer.h"
#include "engine/2d/Text.h"
#include "engine/core/io/SerialData.h"
#include "engine/core/text/StringTableManager.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/Texture.h"
#include "engine/shell/Chunk.h"
#include "engine/shell/Interactive.h"
#include "engine/shell/Manager.h"
#include "engine/shell/ShellState.h"

#include <cstring>

namespace Qorv {
namespace Shell {

// ---- AnimationState

void AnimationState::RemoveRef()
{
    // Animations of the same id in successive frames share one state; the last one to let go
    // deletes it, so the caller must drop its pointer after this.
    if (--muRefCount == 0)
        delete this;
}

int AnimationState::Read(SerialData& data)
{
    int32_t start = 0, end = 0;
    if (!data.ReadS32(start) || !data.ReadS32(end))
        return 0;
    // Frame numbers are 1-based (0: no transition); others fail the read.
    if (start < 0 || end < 0 || start > kMaxFrameNumber || end > kMaxFrameNumber)
        return 0;
    // Both numbers were checked before either is stored, so a failed read leaves the state as it
    // was.
    SetStartFrame(start);
    SetEndFrame(end);
    return 1;
}

// The last frame is put one before the start, so the first Update sees the start frame as newly
// entered and runs its commands. With both equal it would return early and skip them.
void AnimationState::SetStartFrame(int n)
{
    miStart = n;
    miCurrent = n;
    miLast = n - 1;
}

void AnimationState::Reset()
{
    // The last frame lies one step outside the range on the side playback comes from: for frames 1
    // to 5 in reverse, current is 5 and last is 6. The loop and reverse flags are kept.
    if (muReverse)
    {
        miCurrent = miEnd;
        miLast = miEnd + 1;
    }
    else
    {
        miCurrent = miStart;
        miLast = miStart - 1;
    }
    muDone = 0;
    mfTime = 0.0f;
}

Frame* AnimationState::GetCurrentFrame() const
{
    return mpFrameArray ? mpFrameArray->GetFrame(miCurrent) : nullptr;
}

// Runs the commands of both end frames and all between them, downwards when from is larger than
// to. In an array of 3 frames, 0 to 5 runs 1, 2, 3 and 5 to 2 runs 3, 2.
void AnimationState::_runCommands(int from, int to) const
{
    if (!mpFrameArray)
        return;
    // Only frames that exist have commands: walk the part of the range inside the array.
    const int count = static_cast<int>(mpFrameArray->GetFrameCount());
    const int step = from <= to ? 1 : -1;
    const int first = step > 0 ? (from < 1 ? 1 : from) : (from > count ? count : from);
    const int last = step > 0 ? (to > count ? count : to) : (to < 1 ? 1 : to);
    // Clipping can leave nothing: 5 to 7 in an array of 3 frames becomes first 5 and last 3. An
    // empty array ends here too; without the test the loop would step away from last and not meet
    // it.
    if ((last - first) * step < 0)
        return;
    for (int n = first;; n += step)
    {
        if (const Frame* frame = mpFrameArray->GetFrame(n))
            frame->ExecuteCommands();
        if (n == last)
            break;
    }
}

void AnimationState::Update(float dt)
{
    mfTime += dt;
    if (miStart == miEnd)
    {
        if (muLooping)
            miCurrent = miStart;
        else if (mfTime > kFrameTime)
            muDone = 1;
    }
    else
    {
        // Time is turned into whole frames from the start. For frames 1 to 5 and 1.4 frame times,
        // current is 1 + 1 = 2, or 5 - (2 - 1) = 4 in reverse.
        const int count = miEnd - miStart + 1;
        const float total = kFrameTime * static_cast<float>(count);
        const float elapsed = mfTime / kFrameTime;
        int current = miStart;
        // Compared as floats before the cast, because a float too large for an int has no defined
        // result. A long step lands past the end and is clamped below.
        if (elapsed >= static_cast<float>(count))
            current += count;
        else if (elapsed > 0.0f)
            current += static_cast<int>(elapsed);
        if (current > miEnd)
            current = miEnd;
        if (muReverse)
            current = miEnd - (current - miStart);
        miCurrent = current;
        // The tolerance accepts a sum of steps that rounding left just short of the total. The
        // final frame is then set outright, since the division above may still have given the one
        // before it.
        if (!muLooping && mfTime + kDoneTolerance > total)
        {
            miCurrent = muReverse ? miStart : miEnd;
            muDone = 1;
        }
        // Subtracting keeps the remainder, so the loop does not drift. The frame was already
        // chosen above, so a step across the end still shows the end frame and the wrap appears on
        // the next update. An empty array has the range 1 to 0 and a total of 0, for which the
        // inner loop would not end without the test.
        if (muLooping && total > 0.0f)
            while (mfTime >= total)
                mfTime -= total;
    }
    // Commands run on entering a frame, not on each update spent in it.
    if (miCurrent == miLast)
        return;
    if (!muReverse)
    {
        // Frames jumped over by a long step get their commands too: from last 2 to current 4,
        // frames 3 and 4 run. After a wrap from 4 to 2 in a range of 1 to 5, frame 5 runs first,
        // then 1 and 2.
        if (miLast < miCurrent)
            _runCommands(miLast + 1, miCurrent);
        else
        {
            // With the end frame already run, 6 to 5 would be taken as a downward walk and run
            // frame 5 a second time. The reverse branch has the same test at the start frame.
            if (miLast + 1 <= miEnd)
                _runCommands(miLast + 1, miEnd);
            _runCommands(miStart, miCurrent);
        }
    }
    else
    {
        if (miLast > miCurrent)
            _runCommands(miLast - 1, miCurrent);
        else
        {
            if (miLast - 1 >= miStart)
                _runCommands(miLast - 1, miStart);
            _runCommands(miEnd, miCurrent);
        }
    }
    miLast = miCurrent;
}

// Only the range is copied; time, flags and frame array are not, so the copy stands at its start
// frame.
void AnimationState::CloneTo(AnimationState& copy) const
{
    copy.SetStartFrame(miStart);
    copy.SetEndFrame(miEnd);
}

// ---- Object

Object* Object::Clone() const
{
    // _newForClone picks the class and _cloneObjectData lets each class add its own fields after
    // its base's. Init is not called here, and neither an image's bank entry nor an animation's
    // state is copied, so they have to come from Init on the copy.
    Object* copy = _newForClone();
    if (copy && !_cloneObjectData(copy))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool Object::_cloneObjectData(Object* copy) const
{
    copy->muFrameArrayId = muFrameArrayId;
    copy->muObjectId = muObjectId;
    copy->mDrawInfo = mDrawInfo;
    return true;
}

namespace {

// The parent composed with a child; a mirrored parent (one negative scale)
// turns the child the other way.
DrawInfo composeMirrored(const DrawInfo& parent, const DrawInfo& own)
{
    DrawInfo di = parent;
    // Taken before Apply, which changes the scales. Two negative scales amount to a half turn and
    // do not count as mirrored. Where Apply adds rotations, negating before and after subtracts
    // the child's: parent 30 and child 10 give -30 + 10 = -20, then 20.
    const bool mirrored = (di.mfScaleX < 0.0f) != (di.mfScaleY < 0.0f);
    if (mirrored)
        di.mfRotation = -di.mfRotation;
    di.Apply(own);
    if (mirrored)
        di.mfRotation = -di.mfRotation;
    return di;
}

} // namespace

// ---- Image

int Image::Init()
{
    Chunk* chunk = ShellState::GetCurrentChunk();
    mpEntry = chunk ? chunk->GetImageBank().Find(muImageId) : nullptr;
    // An unknown id fails, and ObjectFactory::Read then drops the image. An entry whose texture is
    // missing passes and simply draws nothing.
    return mpEntry != nullptr;
}

void Image::Render(const DrawInfo& parent)
{
    if (!mpEntry || !mpEntry->mpTexture)
        return; // a missing raster draws nothing
    DrawInfo di = composeMirrored(parent, mDrawInfo);
    // The level goes into the bits from 1024 up, above the composed priority: level 2 with
    // priority 5 gives 2053. The priority has to be below 1024 to keep its order within a level.
    if (muPriorityLevel)
        di.muPriority = static_cast<uint16_t>(di.muPriority | (muPriorityLevel * 1024u));
    Manager::QueueSprite(di, mpEntry->mpTexture, mpEntry->muWidth, mpEntry->muHeight, muFlags);
}

// Changes the bank entry, not this image alone, so other images using the entry show the new
// texture too. The new reference is taken before the old one is released, so passing the texture
// already in place does not free it. Null leaves the entry without a texture.
void Image::OverrideTexture(Texture* texture)
{
    if (!mpEntry)
        return;
    if (texture)
        texture->AddRef();
    if (mpEntry->mpTexture)
        mpEntry->mpTexture->RemoveRef();
    mpEntry->mpTexture = texture;
}

bool Image::_cloneObjectData(Object* copy) const
{
    Object::_cloneObjectData(copy);
    auto* image = static_cast<Image*>(copy);
    image->muImageId = mpEntry ? mpEntry->muId : muImageId;
    image->muPriorityLevel = muPriorityLevel;
    return true;
}

// ---- Text

Text::~Text()
{
    FreeText(mpTag);
    _freeString();
    delete mpOwnText;
}

// A null tag clears the old one and counts as success; false means that the copy failed.
bool Text::SetTag(const char* tag)
{
    FreeText(mpTag);
    mpTag = CopyText(tag);
    return !tag || mpTag;
}

void Text::_freeString()
{
    if (mpString)
        Memory::Free(mpString);
    mpString = nullptr;
}

// Capacity counts 16-bit units with the ending zero, so 16 leaves room for 15. The current string
// is dropped, and 0 leaves the text without a buffer.
bool Text::SetBufferCapacity(uint16_t capacity)
{
    _freeString();
    muCapacity = capacity;
    if (!capacity)
        return true;
    mpString = static_cast<unsigned short*>(Memory::Malloc(capacity * 2ul, ShellToken(), 2));
    if (mpString)
        mpString[0] = 0;
    return mpString != nullptr;
}

// Writes into the fixed buffer when there is one and reallocate is false; otherwise it makes a
// copy of exact size and gives the capacity up. Null empties a fixed buffer, but without one it
// leaves no string, which makes Render look the tag up again.
void Text::SetText(const unsigned short* text, bool reallocate)
{
    if (muCapacity && !reallocate && mpString)
    {
        unsigned n = 0;
        // Text that is too long is cut: a capacity of 4 keeps three characters and the zero.
        for (; text && text[n] && n + 1 < muCapacity; ++n)
            mpString[n] = text[n];
        mpString[n] = 0;
        if (mpOwnText)
            Manager::SetupTextObject(mpOwnText, mpString, meAlignment, muLineHeight, muWrapWidth);
        return;
    }
    _freeString();
    muCapacity = 0;
    if (!text)
        return;
    const unsigned length = TextLength(text);
    mpString = static_cast<unsigned short*>(Memory::Malloc((length + 1ul) * 2, ShellToken(), 2));
    if (!mpString)
        return;
    std::memcpy(mpString, text, (length + 1ul) * 2);
    // Short strings go through Manager's pool and are set up at each draw. Long ones keep an
    // object of their own, set up only when the string changes.
    if (length < kOwnTextLength)
    {
        delete mpOwnText; // leaves its renderer
        mpOwnText = nullptr;
        return;
    }
    if (!mpOwnText)
        mpOwnText = new Qorv::Text;
    if (mpOwnText)
        Manager::SetupTextObject(mpOwnText, mpString, meAlignment, muLineHeight, muWrapWidth);
}

void Text::Render(const DrawInfo& parent)
{
    DrawInfo di = composeMirrored(parent, mDrawInfo);
    // The lookup waits until drawing, so a text can be built before the string table exists. The
    // result is kept, so a later change of the table shows only after SetText(nullptr, true).
    if (!mpString && mpTag && StringTableManager::IsInitialised())
        SetText(StringTableManager::Instance()->Lookup(mpTag), true);
    if (!mpString)
        return;
    if (muPriorityLevel)
        di.muPriority = static_cast<uint16_t>(di.muPriority | (muPriorityLevel * 1024u));
    Manager::QueueText(di, mpString, meAlignment, muLineHeight, muWrapWidth, mpOwnText);
}

bool Text::_cloneObjectData(Object* copy) const
{
    Object::_cloneObjectData(copy);
    auto* text = static_cast<Text*>(copy);
    if (!text->SetTag(mpTag))
        return false;
    text->muLineHeight = muLineHeight;
    text->muPriorityLevel = muPriorityLevel;
    text->meAlignment = meAlignment;
    text->muWrapWidth = muWrapWidth; // copies keep the wrap width
    if (muCapacity && !text->SetBufferCapacity(muCapacity))
        return false;
    text->SetText(mpString, true);
    return true;
}

// ---- Sequence

Sequence::~Sequence()
{
    // The frame array is not deleted, because it belongs to the chunk's bank and other sequences
    // may use it.
    delete mpCommandBank;
    FreeText(mpName);
}

DrawInfo Sequence::_compose(const DrawInfo& parent) const
{
    DrawInfo di = parent;
    di.Apply(mDrawInfo);
    return di;
}

void Sequence::Reset()
{
    if (mpFrameArray)
        mpFrameArray->Reset();
}

void Sequence::Update(float dt)
{
    if (Frame* frame = mpFrameArray ? mpFrameArray->GetFrame(1) : nullptr)
        frame->Update(dt);
}

void Sequence::Render(const DrawInfo& parent)
{
    if (Frame* frame = mpFrameArray ? mpFrameArray->GetFrame(1) : nullptr)
        frame->Render(_compose(parent));
}

void Sequence::SetAnimationLoopingDefault(bool loop)
{
    if (mpFrameArray)
        mpFrameArray->SetAnimationLoopingDefault(loop);
}

void Sequence::SetPriorityLevel(uint16_t level)
{
    if (mpFrameArray)
        mpFrameArray->SetPriorityLevel(level);
}

void Sequence::SetGroupID(int id)
{
    if (mpFrameArray)
        mpFrameArray->SetGroupID(id);
}

void Sequence::SetLocalContextID(int id)
{
    if (mpFrameArray)
        mpFrameArray->SetLocalContextID(id);
}

int Sequence::ExecuteCommand(const char* name, int, const char* const*)
{
    return mpCommandBank ? mpCommandBank->Execute(name) : 0;
}

bool Sequence::SetName(const char* name)
{
    FreeText(mpName);
    mpName = CopyText(name);
    return !name || mpName;
}

// Takes ownership of the bank, so the caller must give up its pointer, as buildSequence does.
void Sequence::SetCommandBank(CommandBank* bank)
{
    delete mpCommandBank;
    mpCommandBank = bank;
}

int Sequence::GetCurrentLocalContextID()
{
    const Chunk* chunk = ShellState::GetCurrentChunk();
    return chunk ? chunk->GetLocalContextID() : -1;
}

bool Sequence::_cloneObjectData(Object* copy) const
{
    Object::_cloneObjectData(copy);
    auto* sequence = static_cast<Sequence*>(copy);
    Chunk* chunk = ShellState::GetCurrentChunk();
    // Looked up again by id instead of copying the pointer, so cloning fails when the current
    // chunk does not hold that array.
    sequence->mpFrameArray = chunk ? chunk->GetFrameArrayBank().Find(muFrameArrayId) : nullptr;
    if (!sequence->mpFrameArray || !sequence->SetName(mpName))
        return false;
    if (mpCommandBank)
    {
        // Each sequence deletes its bank, so the clone needs one of its own.
        sequence->mpCommandBank = new CommandBank;
        if (!sequence->mpCommandBank || !mpCommandBank->CopyInto(*sequence->mpCommandBank))
            return false;
    }
    return true;
}

// ---- Animation

Animation::~Animation()
{
    if (mpState)
        mpState->RemoveRef();
}

int Animation::Init()
{
    if (mpState)
        mpState->RemoveRef();
    mpState = nullptr;
    // Only an animation of the same id is shared; anything else is not.
    if (const Frame* previous = ShellState::GetPreviousFrame())
        if (Object* same = previous->FindObject(muObjectId))
            if (same->GetObjectType() == kTypeSequence)
                if (auto* animation = dynamic_cast<Animation*>(same))
                    if (animation->mpState)
                    {
                        // The animation carries on where it stands instead of restarting. Range,
                        // flags and frame array come with the shared state, so this object's own
                        // loop setting is not applied to it.
                        mpState = animation->mpState;
                        mpState->AddRef();
                        return 1;
                    }
    mpState = new AnimationState;
    if (!mpState)
        return 0;
    mpState->SetFrameArray(mpFrameArray);
    mpState->SetStartFrame(1);
    mpState->SetEndFrame(mpFrameArray ? static_cast<int>(mpFrameArray->GetFrameCount()) : 0);
    mpState->SetLooping(muLoop != 0);
    return 1;
}

// Has to run before Init, which passes muLoop on to a new state. Without a "loop" variable the
// setting stays open to SetAnimationLoopingDefault.
void Animation::SetSequenceVariables(VariableDictionary& dict)
{
    if (dict.HasKey("loop"))
    {
        muLoop = dict.GetS32("loop", 0) != 0;
        muLoopFollowsDefault = 0;
    }
    else
        muLoopFollowsDefault = 1;
}

void Animation::SetAnimationLoopingDefault(bool loop)
{
    Sequence::SetAnimationLoopingDefault(loop);
    if (!muLoopFollowsDefault)
        return;
    muLoop = loop;
    if (mpState)
        mpState->SetLooping(loop);
}

void Animation::Reset()
{
    Sequence::Reset();
    if (mpState)
        mpState->Reset();
}

void Animation::Update(float dt)
{
    if (!mpState)
        return;
    // The shown frame gets this time step before the state moves on; a frame reached now gets its
    // first update next time.
    if (Frame* frame = mpState->GetCurrentFrame())
        frame->Update(dt);
    mpState->Update(dt);
}

void Animation::Render(const DrawInfo& parent)
{
    if (Frame* frame = mpState ? mpState->GetCurrentFrame() : nullptr)
        frame->Render(_compose(parent));
}

bool Animation::_cloneObjectData(Object* copy) const
{
    if (!Sequence::_cloneObjectData(copy))
        return false;
    auto* animation = static_cast<Animation*>(copy);
    animation->muLoop = muLoop;
    animation->muLoopFollowsDefault = muLoopFollowsDefault;
    return true;
}

void OneShotAnimation::Play()
{
    muPlaying = 1;
    if (!mpState)
        return;
    // The state may be looping or reversed from earlier use. Both flags are set before Reset,
    // which reads the direction to choose the first frame.
    mpState->SetLooping(false);
    mpState->SetReverse(false);
    mpState->Reset();
}

void OneShotAnimation::Update(float dt)
{
    if (!muPlaying)
        return;
    Animation::Update(dt);
    // Playing ends in the same update that finishes the state, so the last frame is not held on
    // screen. Without a state a started play ends here at once.
    if (!mpState || mpState->IsDone())
        muPlaying = 0;
}

void OneShotAnimation::Render(const DrawInfo& parent)
{
    if (muPlaying)
        Animation::Render(parent);
}

// ---- FlipBook

void FlipBook::Update(float dt)
{
    if (Frame* frame = mpFrameArray ? mpFrameArray->GetFrame(miShown) : nullptr)
        frame->Update(dt);
}

void FlipBook::Render(const DrawInfo& parent)
{
    if (Frame* frame = mpFrameArray ? mpFrameArray->GetFrame(miShown) : nullptr)
        frame->Render(_compose(parent));
}

void FlipBook::SetFrame(int n)
{
    const int count = mpFrameArray ? static_cast<int>(mpFrameArray->GetFrameCount()) : 1;
    // Clamped to 1..count. In an empty array a request for 3 becomes 0 here, and the test below
    // lifts it back to 1.
    miShown = n < 1 ? 1 : (n > count ? count : n);
    if (miShown < 1)
        miShown = 1;
}

int FlipBook::ExecuteCommand(const char* name, int argc, const char* const* argv)
{
    return Sequence::ExecuteCommand(name, argc, argv) != 0;
}

// ---- LocalizedImage

void LocalizedImage::SetSequenceVariables(VariableDictionary& dict)
{
    if (!dict.HasKey("texture") || !mpFrameArray)
        return;
    Frame* first = mpFrameArray->GetFrame(1);
    Image* image = first ? first->FindFirstImage() : nullptr;
    if (!image)
        return;
    image->SetFlags(static_cast<uint16_t>(image->GetFlags() | ImageData::kFlagAlphaBlend));
    Raster* raster = RasterManager::GetInstance()->FindRaster(dict.GetString("texture", ""), nullptr);
    if (!raster)
        return;
    if (Texture* texture = Texture::Create())
    {
        texture->SetRaster(raster);
        image->OverrideTexture(texture);
        // OverrideTexture took its own reference, so the one from Create is released here.
        texture->RemoveRef();
    }
}

// ---- creators and the registry

Sequence* CreateSequence(const char*, unsigned)
{
    return new Sequence;
}

Sequence* CreateAnimation(const char*, unsigned)
{
    return new Animation;
}

Sequence* CreateOneShotAnimation(const char*, unsigned)
{
    return new OneShotAnimation;
}

Sequence* CreateFlipBook(const char*, unsigned)
{
    return new FlipBook;
}

Sequence* CreateLocalizedImage(const char*, unsigned)
{
    return new LocalizedImage;
}

namespace {

struct SKind
{
    char macName[ObjectFactory::kNameSize];
    unsigned muTypeId;
    SequenceCreator mpfCreate;
};

SKind saKinds[ObjectFactory::kMaxKinds];
unsigned suKindCount = 0;
VariableDictionary* spEmptyDictionary = nullptr;

} // namespace

int ObjectFactory::Init()
{
    suKindCount = 0;
    if (!spEmptyDictionary)
        spEmptyDictionary = new VariableDictionary;
    return 1;
}

void ObjectFactory::Shutdown()
{
    suKindCount = 0;
    delete spEmptyDictionary;
    spEmptyDictionary = nullptr;
}

// Names are copied and cut to kNameSize - 1 characters, and a longer name is then not found under
// its full spelling. Duplicates are accepted, but FindCreator returns the first.
bool ObjectFactory::RegisterSequenceType(const char* name, unsigned typeId, SequenceCreator creator)
{
    if (!name || !creator || suKindCount == kMaxKinds)
        return false;
    SKind& kind = saKinds[suKindCount++];
    std::strncpy(kind.macName, name, kNameSize - 1);
    kind.macName[kNameSize - 1] = '\0';
    kind.muTypeId = typeId;
    kind.mpfCreate = creator;
    return true;
}

SequenceCreator ObjectFactory::FindCreator(const char* name, unsigned& typeId)
{
    for (unsigned i = 0; name && i < suKindCount; ++i)
        if (std::strcmp(saKinds[i].macName, name) == 0)
        {
            typeId = saKinds[i].muTypeId;
            return saKinds[i].mpfCreate;
        }
    return nullptr;
}

unsigned ObjectFactory::GetKindCount()
{
    return suKindCount;
}

namespace {

Object* buildText(ObjectData& data)
{
    auto& type = static_cast<TextData&>(*data.mpTypeData);
    if (!type.mpTag)
        return nullptr;
    auto* text = new Text;
    if (!text || !text->SetTag(type.mpTag))
    {
        delete text;
        return nullptr;
    }
    // Leaves no string, so the first Render looks up the tag. The layout set below is in place by
    // then, and SetText needs it when it sets up an own text.
    text->SetText(nullptr, true);
    text->SetAlignment(static_cast<Text::Alignment>(type.muAlignment));
    text->SetFontHeight(type.muLineHeight);
    text->SetWrapWidth(type.muWrapWidth);
    return text;
}

Object* buildSequence(ObjectData& data)
{
    Chunk* chunk = ShellState::GetCurrentChunk();
    FrameArray* array = chunk ? chunk->GetFrameArrayBank().Find(data.muFrameArrayId) : nullptr;
    Frame* first = array ? array->GetFrame(1) : nullptr;
    if (!first || array->GetDepth() >= FrameArray::kMaxDepth)
        return nullptr; // unknown, not yet read, without frames or nested too deep
    const char* kindName = first->GetVariable("movietype", "animation");
    unsigned typeId = 0;
    SequenceCreator create = ObjectFactory::FindCreator(kindName, typeId);
    Sequence* sequence = create ? create(kindName, typeId) : nullptr;
    if (!sequence)
        return nullptr;
    auto& type = static_cast<SequenceData&>(*data.mpTypeData);
    // The array comes before the variables because LocalizedImage reaches its image through it.
    // Instance variables follow the first frame's, so one use of a sequence can override what the
    // shared frame says.
    sequence->SetFrameArray(array);
    sequence->muFrameArrayId = data.muFrameArrayId;
    sequence->muObjectId = data.muObjectId;
    sequence->mDrawInfo = data.mDrawInfo;
    VariableDictionary empty;
    sequence->SetSequenceVariables(first->GetDictionary() ? *first->GetDictionary() : empty);
    sequence->SetInstanceVariables(type.mInstanceVariables);
    if (!sequence->SetName(type.mpName))
    {
        delete sequence;
        return nullptr;
    }
    sequence->SetCommandBank(type.mpCommandBank);
    // The bank now belongs to the sequence, so the record must not keep it. This comes after the
    // last failure exit, up to which the record still holds it.
    type.mpCommandBank = nullptr;
    return sequence;
}

} // namespace

Object* ObjectFactory::Read(SerialData& data)
{
    ObjectData record;
    if (!record.Read(data))
        return nullptr;
    Object* object = nullptr;
    switch (record.muType)
    {
        case ObjectData::kTypeText:
            object = buildText(record);
            break;
        case ObjectData::kTypeImage:
        {
            const auto& type = static_cast<const ImageData&>(*record.mpTypeData);
            object = new Image(type.muImageId, type.muFlags);
            break;
        }
        case ObjectData::kTypeSequence:
            object = buildSequence(record);
            break;
        default:
            return nullptr;
    }
    if (!object)
        return nullptr;
    if (record.muType != ObjectData::kTypeSequence)
    {
        object->muFrameArrayId = record.muFrameArrayId;
        object->muObjectId = record.muObjectId;
        object->mDrawInfo = record.mDrawInfo;
    }
    // Init comes last because it relies on the fields set before it; Animation, for one, searches
    // the previous frame by object id. On success the caller owns the object.
    if (!object->Init())
    {
        delete object;
        return nullptr;
    }
    return object;
}

// Must run after Manager::Init, which empties the registry, and before any sequence is read. The
// names are the values matched against "movietype"; "animation" is also the default for frames
// without that variable.
void CoreObjects::RegisterAll()
{
    ObjectFactory::RegisterSequenceType("sequence", 3, CreateSequence);
    ObjectFactory::RegisterSequenceType("animation", 4, CreateAnimation);
    ObjectFactory::RegisterSequenceType("oneshot", 8, CreateOneShotAnimation);
    ObjectFactory::RegisterSequenceType("button", 5, CreateButton);
    ObjectFactory::RegisterSequenceType("slider", 6, CreateSlider);
    ObjectFactory::RegisterSequenceType("flipbook", 7, CreateFlipBook);
    ObjectFactory::RegisterSequenceType("variabledisplay", 9, CreateVariableDisplay);
    ObjectFactory::RegisterSequenceType("radiobutton", 10, CreateRadioButton);
    ObjectFactory::RegisterSequenceType("multistatebutton", 11, CreateMultiStateButton);
    ObjectFactory::RegisterSequenceType("localizedimage", 12, CreateLocalizedImage);
}

} // namespace Shell
} // namespace Qorv
