#pragma once
// What a shell chunk is made of: frames of images, texts and sequences, the
// frame arrays (timelines) they sit in, the banks of images, frame arrays and
// pages, the frame-range player and the registry of sequence kinds through
// which the reader makes sequences by name. Frames nest: a sequence plays a
// frame array of its own, whose frames are shared by every sequence playing it.
#include "engine/shell/ShellData.h"

#include <cstdint>

namespace Qorv {

class SerialData;
class Texture;
class Text;

namespace Shell {

// Characters before the terminator of a shell text; 0 for none.
inline unsigned TextLength(const unsigned short* text)
{
    unsigned n = 0;
    while (text && text[n])
        ++n;
    return n;
}

class Chunk;
class Frame;
class FrameArray;
class Sequence;

// Plays a range of 1-based frames of a frame array at the game frame rate.
class AnimationState
{
public:
    QORV_TOKEN_NEW(ShellToken())
    static constexpr float kFrameTime = 0.0333667f;
    static constexpr float kDoneTolerance = 0.0006f;
    static constexpr int kMaxFrameNumber = 1 << 24;

    void AddRef() { ++muRefCount; }
    void RemoveRef();

    int Read(SerialData& data);
    void SetFrameArray(FrameArray* array) { mpFrameArray = array; }
    FrameArray* GetFrameArray() const { return mpFrameArray; }
    void SetStartFrame(int n);
    void SetEndFrame(int n) { miEnd = n; }
    int GetStartFrame() const { return miStart; }
    int GetEndFrame() const { return miEnd; }
    void SetLooping(bool on) { muLooping = on; }
    void SetReverse(bool on) { muReverse = on; }
    bool IsLooping() const { return muLooping != 0; }
    void Reset();
    // Advances and runs the commands of every frame passed, in playing order.
    void Update(float dt);
    bool IsDone() const { return muDone && !muLooping; }
    bool IsPlayable() const { return mpFrameArray && miStart && miEnd && miCurrent; }
    int GetCurrentFrameNumber() const { return miCurrent; }
    // The current frame, or null when out of the frame array's range.
    Frame* GetCurrentFrame() const;
    void CloneTo(AnimationState& copy) const;

private:
    void _runCommands(int from, int to) const; // inclusive, either direction

    uint32_t muRefCount = 1;
    float mfTime = 0.0f;
    FrameArray* mpFrameArray = nullptr;
    int miStart = 0;
    int miEnd = 0;
    int miCurrent = 1;
    int miLast = -1;
    uint8_t muLooping = 1;
    uint8_t muDone = 0;
    uint8_t muReverse = 0;
};

class Object
{
public:
    QORV_TOKEN_NEW(ShellToken())
    enum EType : int
    {
        kTypeNone = 0,
        kTypeImage = 1,
        kTypeText = 2,
        kTypeSequence = 3
    };

    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual int GetObjectType() const { return kTypeNone; }
    virtual int Init() { return 1; }
    virtual void Reset() {}
    virtual void Update(float) {}
    virtual void Render(const DrawInfo&) {}
    virtual void Debug() {}
    virtual void SetAnimationLoopingDefault(bool) {}
    virtual void SetPriorityLevel(uint16_t) {}
    // A copy filled from this object (null when out of memory); not yet initialised.
    Object* Clone() const;

    uint16_t muFrameArrayId = 0;
    uint32_t muObjectId = 0;
    DrawInfo mDrawInfo;

protected:
    virtual Object* _newForClone() const = 0;
    virtual bool _cloneObjectData(Object* copy) const;
};

struct ImageBankEntry
{
    uint16_t muId = 0;
    uint32_t muWidth = 0;
    uint32_t muHeight = 0;
    Texture* mpTexture = nullptr; // referenced; null when the raster is missing
};

class Image : public Object
{
public:
    Image(uint16_t imageId, uint16_t flags) : muFlags(flags), muImageId(imageId) {}
    int GetObjectType() const override { return kTypeImage; }
    // 0 when the image id is not in the current chunk's image bank.
    int Init() override;
    void Render(const DrawInfo& parent) override;
    void SetPriorityLevel(uint16_t level) override { muPriorityLevel = level; }
    // Changes every image of this id in the chunk.
    void OverrideTexture(Texture* texture);
    uint16_t GetFlags() const { return muFlags; }
    void SetFlags(uint16_t flags) { muFlags = flags; }
    uint16_t GetImageId() const { return muImageId; }
    ImageBankEntry* GetEntry() const { return mpEntry; }

protected:
    Object* _newForClone() const override { return new Image(muImageId, muFlags); }
    bool _cloneObjectData(Object* copy) const override;

private:
    ImageBankEntry* mpEntry = nullptr;
    uint16_t muFlags;
    uint16_t muImageId;
    uint16_t muPriorityLevel = 0;
};

class Text : public Object
{
public:
    // Strings this long or longer keep a text object of their own.
    static constexpr unsigned kOwnTextLength = 91;
    enum Alignment : int
    {
        kAlignLeft = 0,
        kAlignCentre = 1,
        kAlignRight = 2
    };

    Text() = default;
    ~Text() override;
    int GetObjectType() const override { return kTypeText; }
    void Render(const DrawInfo& parent) override;
    void SetPriorityLevel(uint16_t level) override { muPriorityLevel = level; }

    bool SetTag(const char* tag);
    const char* GetTag() const { return mpTag; }
    // A fixed buffer of capacity characters (0: allocated to size).
    bool SetBufferCapacity(uint16_t capacity);
    void SetText(const unsigned short* text, bool reallocate);
    const unsigned short* GetString() const { return mpString; }
    void SetAlignment(Alignment alignment) { meAlignment = alignment; }
    void SetFontHeight(uint16_t height) { muLineHeight = height; }
    void SetWrapWidth(uint16_t width) { muWrapWidth = width; }
    Alignment GetAlignment() const { return meAlignment; }
    uint16_t GetLineHeight() const { return muLineHeight; }
    uint16_t GetWrapWidth() const { return muWrapWidth; }
    Qorv::Text* GetOwnText() const { return mpOwnText; }

protected:
    Object* _newForClone() const override { return new Text; }
    bool _cloneObjectData(Object* copy) const override;

private:
    void _freeString();

    char* mpTag = nullptr;
    Qorv::Text* mpOwnText = nullptr;
    uint16_t muCapacity = 0;
    unsigned short* mpString = nullptr;
    uint16_t muLineHeight = 12;
    uint16_t muWrapWidth = 0;
    uint16_t muPriorityLevel = 0;
    Alignment meAlignment = kAlignLeft;
};

class Sequence : public Object
{
public:
    ~Sequence() override;
    int GetObjectType() const override { return kTypeSequence; }
    void Reset() override;
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    void SetAnimationLoopingDefault(bool loop) override;
    void SetPriorityLevel(uint16_t level) override;

    virtual void SetFrame(int) {}
    virtual void Play() {}
    virtual void SetSequenceVariables(VariableDictionary&) {}
    virtual void SetInstanceVariables(VariableDictionary&) {}
    virtual int ExecuteCommand(const char* name, int argc, const char* const* argv);
    virtual void SetGroupID(int id);
    virtual void SetLocalContextID(int id);
    virtual void OnEnable() {}
    virtual void OnDisable() {}

    void SetFrameArray(FrameArray* array) { mpFrameArray = array; }
    FrameArray* GetFrameArray() const { return mpFrameArray; }
    bool SetName(const char* name);
    const char* GetName() const { return mpName ? mpName : ""; }
    void SetCommandBank(CommandBank* bank); // takes it
    CommandBank* GetCommandBank() const { return mpCommandBank; }
    static int GetCurrentLocalContextID();

protected:
    Object* _newForClone() const override { return new Sequence; }
    bool _cloneObjectData(Object* copy) const override;
    // The parent's draw info composed with the own one.
    DrawInfo _compose(const DrawInfo& parent) const;

    CommandBank* mpCommandBank = nullptr;
    FrameArray* mpFrameArray = nullptr;
    char* mpName = nullptr;
};

class Animation : public Sequence
{
public:
    ~Animation() override;
    // Shares the state of a same-id animation in the previous frame, else makes its own.
    int Init() override;
    void Reset() override;
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    void SetAnimationLoopingDefault(bool loop) override;
    void SetSequenceVariables(VariableDictionary& dict) override;
    AnimationState* GetState() const { return mpState; }
    bool GetLoop() const { return muLoop != 0; }

protected:
    Object* _newForClone() const override { return new Animation; }
    bool _cloneObjectData(Object* copy) const override;

    AnimationState* mpState = nullptr;
    uint8_t muLoop = 1;
    uint8_t muLoopFollowsDefault = 1;
};

// Invisible until "play", hidden again after its last frame.
class OneShotAnimation : public Animation
{
public:
    void Play() override;
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    bool IsPlaying() const { return muPlaying != 0; }

private:
    uint8_t muPlaying = 0;
};

// Shows one chosen frame.
class FlipBook : public Sequence
{
public:
    void Update(float dt) override;
    void Render(const DrawInfo& parent) override;
    void SetFrame(int n) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    int GetShownFrame() const { return miShown; }

protected:
    Object* _newForClone() const override { return new FlipBook; }

private:
    int miShown = 1;
};

// An image whose texture the frame variable "texture" names.
class LocalizedImage : public Sequence
{
public:
    void SetSequenceVariables(VariableDictionary& dict) override;

protected:
    Object* _newForClone() const override { return new LocalizedImage; }
};

using SequenceCreator = Sequence* (*)(const char* name, unsigned typeId);

Sequence* CreateSequence(const char* name, unsigned typeId);
Sequence* CreateAnimation(const char* name, unsigned typeId);
Sequence* CreateOneShotAnimation(const char* name, unsigned typeId);
Sequence* CreateFlipBook(const char* name, unsigned typeId);
Sequence* CreateLocalizedImage(const char* name, unsigned typeId);

class ObjectFactory
{
public:
    static constexpr unsigned kMaxKinds = 64;
    static constexpr unsigned kNameSize = 32;

    static int Init();
    static void Shutdown();
    // Appends a kind (name cut to 31 characters); lookups find a name's first registration.
    static bool RegisterSequenceType(const char* name, unsigned typeId, SequenceCreator creator);
    static SequenceCreator FindCreator(const char* name, unsigned& typeId);
    static unsigned GetKindCount();
    // Reads one object and builds it (null on any failure).
    static Object* Read(SerialData& data);
};

class CoreObjects
{
public:
    // The engine's kinds, in registration order.
    static void RegisterAll();
};

class Frame
{
public:
    QORV_TOKEN_NEW(ShellToken())
    Frame() = default;
    ~Frame() { Clear(); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // On failure the frame keeps what it read so far.
    int Read(SerialData& data);
    void Clear();
    void Update(float dt);
    void Render(const DrawInfo& parent);
    int ExecuteCommands() const { return ExecuteCommandList(mpCommands); }
    const char* GetVariable(const char* key, const char* fallback) const;
    VariableDictionary* GetDictionary() const { return mpDictionary; }

    Object* FindObject(uint32_t id) const;
    Object* GetObjectByIndex(unsigned i) const { return i < muObjectCount ? mpObjects[i] : nullptr; }
    unsigned GetObjectCount() const { return muObjectCount; }
    Image* FindFirstImage() const;
    // A sequence by its name or a text by its tag, ignoring case; own objects only.
    Object* FindObject(const char* name) const;
    Sequence* FindSequence(const char* name) const;
    const Command* GetCommands() const { return mpCommands; }

    void Reset();
    void SetAnimationLoopingDefault(bool loop);
    void SetPriorityLevel(uint16_t level);
    void SetGroupID(int id);
    void SetLocalContextID(int id);
    void OnEnable();
    void OnDisable();

    bool AddObject(Object* object); // takes it, also on failure
    void AddCommand(Command* command);
    bool CloneFrameTo(Frame& copy) const;
    int InitObjectsForCloning();

private:
    VariableDictionary* mpDictionary = nullptr;
    Object** mpObjects = nullptr;
    unsigned muObjectCount = 0;
    unsigned muObjectCapacity = 0;
    Command* mpCommands = nullptr;
};

class FrameArray
{
public:
    QORV_TOKEN_NEW(ShellToken())
    FrameArray() = default;
    ~FrameArray();
    FrameArray(const FrameArray&) = delete;
    FrameArray& operator=(const FrameArray&) = delete;

    int Read(SerialData& data);
    // Frame number n, 1-based; null out of range.
    Frame* GetFrame(int n) const { return n >= 1 && static_cast<unsigned>(n) <= muCount ? mpFrames[n - 1] : nullptr; }
    unsigned GetFrameCount() const { return muCount; }
    bool AddFrame(Frame* frame); // takes it, also on failure
    void Reset();
    void SetGroupID(int id);
    void SetPriorityLevel(uint16_t level);
    void SetLocalContextID(int id);
    void SetAnimationLoopingDefault(bool loop);
    // A deep copy whose objects are initialised (null on failure).
    FrameArray* Clone() const;
    // Nesting: 1 for frames without sequences, else one more than the deepest nested frame array.
    void UpdateDepth();
    unsigned GetDepth() const { return muDepth; }
    static constexpr unsigned kMaxDepth = 32; // deeper nesting fails the read

private:
    unsigned muDepth = 1;
    Frame** mpFrames = nullptr;
    unsigned muCount = 0;
    unsigned muCapacity = 0;
};

// Frame arrays by id; a repeated id is found as its last entry.
class FrameArrayBank
{
public:
    FrameArrayBank() = default;
    ~FrameArrayBank() { Clear(); }
    FrameArrayBank(const FrameArrayBank&) = delete;
    FrameArrayBank& operator=(const FrameArrayBank&) = delete;

    int Read(SerialData& data);
    void Clear();
    FrameArray* Find(uint16_t id) const;
    bool Add(uint16_t id, FrameArray* array); // takes it, also on failure
    unsigned GetCount() const { return muCount; }
    uint16_t GetIdAt(unsigned i) const { return maEntries[i].muId; }
    FrameArray* GetAt(unsigned i) const { return maEntries[i].mpArray; }
    void SetOwner(Chunk* chunk) { mpOwner = chunk; }
    Chunk* GetOwner() const { return mpOwner; }

private:
    struct SEntry
    {
        uint16_t muId;
        FrameArray* mpArray;
    };
    SEntry* maEntries = nullptr;
    unsigned muCount = 0;
    unsigned muCapacity = 0;
    Chunk* mpOwner = nullptr;
};

// Images by id; the first entry of an id wins.
class ImageBank
{
public:
    ImageBank() = default;
    ~ImageBank() { Clear(); }
    ImageBank(const ImageBank&) = delete;
    ImageBank& operator=(const ImageBank&) = delete;

    int Read(SerialData& data);
    void Clear();
    ImageBankEntry* Find(uint16_t id) const;
    unsigned GetCount() const { return muCount; }
    const ImageBankEntry& GetAt(unsigned i) const { return maEntries[i]; }
    const char* GetName() const { return macName; }
    // Shares the textures (references added).
    bool CopyFrom(const ImageBank& other);

private:
    char macName[kMaxBankName + 1] = {};
    ImageBankEntry* maEntries = nullptr;
    unsigned muCount = 0;
};

class Page
{
public:
    QORV_TOKEN_NEW(ShellToken())
    // Transitions play once: a looping one would never let the page become interactive.
    explicit Page(Chunk* chunk) : mpChunk(chunk)
    {
        mEnter.SetLooping(false);
        mExit.SetLooping(false);
    }
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    int Read(SerialData& data);
    const char* GetName() const { return macName; }
    Frame* GetFrame() const { return mpFrame; }
    uint16_t GetFrameNumber() const { return muFrameNumber; }
    AnimationState& GetEnterAnimation() { return mEnter; }
    AnimationState& GetExitAnimation() { return mExit; }
    CommandBank& GetCommandBank() { return mCommands; }

    // A null event runs the commands of the page's frame.
    int ExecuteCommands(const char* event);
    Sequence* FindSequence(const char* name) const { return mpFrame ? mpFrame->FindSequence(name) : nullptr; }
    Object* FindObject(const char* name) const { return mpFrame ? mpFrame->FindObject(name) : nullptr; }
    void Update(float dt);
    void Render(float x, float y, float scaleX, float scaleY);
    void Reset();
    void SetGroupID(int id);
    void SetLocalContextID(int id);
    void SetPriorityLevel(uint16_t level);
    void SetAnimationLoopingDefault(bool loop);
    void OnEnable();
    void OnDisable();
    // Binds the page to frame n of frame array 0 of its chunk; false when absent.
    bool Bind(uint16_t frameNumber);
    bool SetName(const char* name);
    Page* CloneFor(Chunk* chunk) const;

    Page* mpNext = nullptr;

private:
    Chunk* mpChunk;
    char macName[kMaxPageName + 1] = {};
    uint16_t muFrameNumber = 0;
    Frame* mpFrame = nullptr;
    CommandBank mCommands;
    AnimationState mEnter;
    AnimationState mExit;
};

// Pages in load order; the first page of a name wins.
class PageBank
{
public:
    PageBank() = default;
    ~PageBank() { Clear(); }
    PageBank(const PageBank&) = delete;
    PageBank& operator=(const PageBank&) = delete;

    int Read(SerialData& data, Chunk* owner);
    void Clear();
    void Add(Page* page);
    Page* Find(const char* name) const;
    Page* GetHead() const { return mpHead; }
    unsigned GetCount() const { return muCount; }

private:
    Page* mpHead = nullptr;
    Page* mpTail = nullptr;
    unsigned muCount = 0;
};

} // namespace Shell
} // namespace Qorv
