#pragma once
// The save flows: new game, load, save, autosave and delete. Each flow starts
// one storage operation (Qorv::SaveDataManager), waits for its finish hook and
// then goes on; a flow starts only while the storage is idle. The game
// supplies exactly one concrete subclass that encodes and decodes its save
// record; it becomes the current instance when constructed.
//
// The buffer of a flow comes from the default memory token and is released by
// the flow's completion, also when the storage refuses the operation at once.
// Messages to the player go through Qorv::MessageDialog; a flow that waits on
// a message goes on when the message is dismissed.

class CSaveData
{
public:
    static constexpr unsigned int kTextSize = 128; // title, description and stream name buffers
    static constexpr int kNoSlot = -1;
    enum EQueuedAction : int
    {
        kQueuedNone = 0,
        kQueuedDisableAutosave = 1,
        kQueuedAskEnableAutosave = 2
    };

    CSaveData();
    virtual ~CSaveData();
    CSaveData(const CSaveData&) = delete;
    CSaveData& operator=(const CSaveData&) = delete;

    virtual void OnAutosaveStart() {}
    virtual void OnAutosaveComplete() {} // saved or not
    virtual void OnAutosaveSettingChanged() {}
    virtual void OnNew() {}
    virtual void HandleNANDError(int) {} // a storage error code to present
    virtual unsigned int GetSizeOfSaveBuffer() = 0;
    // Encodes the game state for a slot; may lower size. False refuses the save.
    virtual bool SaveAsBinary(unsigned int slot, unsigned char* buffer, unsigned int& size) = 0;
    // Validates and decodes a record of GetSizeOfSaveBuffer() bytes; the game
    // state must stay untouched when it returns false.
    virtual bool LoadAsBinary(const unsigned char* buffer) = 0;
    virtual bool SaveAsText(const char* path) = 0;
    virtual bool LoadAsText(const char* path) = 0;
    virtual void ResetGameData() = 0;
    virtual void GetSaveTitle(char* text) = 0;       // kTextSize bytes
    virtual void GetSaveDescription(char* text) = 0; // kTextSize bytes
    virtual void GetCurrentStream(char* name) = 0;   // kTextSize bytes
    virtual unsigned int GetNumFileSystemBlocksNeeded() = 0;
    virtual unsigned int GetNumUserBlocksNeeded() = 0;
    virtual unsigned int GetNumINodesNeeded() = 0;
    virtual unsigned int GetMinSlotNumber() = 0;
    virtual unsigned int GetMaxSlotNumber() = 0;
    // After every slot write of a flow, before the flow goes on: the place to
    // update what describes the slots, once the slot itself is safely written,
    // and to tell a failed one (IsAutosaving() still says whether the flow
    // was an autosave, which tells its failure itself).
    virtual void OnSaveFinished(unsigned int, bool) {}

    static void Init();
    static void Update();
    // Drops the flows' state and buffer (host shutdown and tests).
    static void Shutdown();
    static CSaveData* GetCurrent() { return spCurrent; }
    static bool IsAutosaving() { return sbAutosaving; }
    static bool IsAutosaveEnabled() { return sbAutosaveEnabled; }
    static int GetAutosaveSlot() { return siAutosaveSlot; }
    static void SetAutoLoadStream(bool load) { sbAutoLoadStream = load; }
    static int GetQueuedAction() { return siQueuedAction; }
    static bool IsBufferHeld() { return spBuffer != nullptr; }

    // Slot -1 is none. Turning on with saveFirst saves the slot first and turns
    // on when that save succeeds; with no slot it saves to the autosave slot
    // kept so far, else to the first usable slot.
    void EnableAutosave(bool on, unsigned int slot, bool saveFirst);

    // The flows. New, Load, Save and AutoSave return the storage state (0 or
    // 2) when the storage is not idle; otherwise 1 when the flow went on and 0
    // when it was refused.
    static int New();
    static int Load(unsigned int slot);
    static int Save(unsigned int slot);
    static int AutoSave();
    static void Delete();
    static void InitialAutosaveFlow();
    static void InternalDisableAutosave();

    // Display text of a string-table tag (UCS-2); null: use the tag itself.
    static void SetTextSource(const char16_t* (*lookup)(const char* tag)) { spTextSource = lookup; }

    static bool sbAutosaving; // an autosave-slot write is in flight

private:
    static bool _isGameBusy();
    static bool _allocateBuffer(unsigned int size);
    static void _releaseBuffer();
    static bool _encodeAndSave(unsigned int slot);
    static void _afterRefusal(void (*finish)(bool));
    static void _startNewGame();
    static void _finishNewGame(bool succeeded);
    static void _finishLoad(bool succeeded);
    static void _finishSave(bool succeeded);
    static void _finishAutoSave(bool succeeded);
    static void _showAutosaveFailed();
    static void _askEnableAutosave();
    static void _onEnableQuestionAnswered();

    static CSaveData* spCurrent;
    static bool sbAutosaveEnabled;
    static int siAutosaveSlot;
    static bool sbAutoLoadStream;
    static bool sbEnableAutosaveOnSuccessfulSave;
    static bool sbShowAutosaveDisabledWarning;
    static int siQueuedAction;
    static unsigned char* spBuffer;
    static unsigned int suBufferSize;
    static unsigned int suFlowSlot;
    static const char16_t* (*spTextSource)(const char*);
};
