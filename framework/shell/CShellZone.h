#pragma once
// A rectangle of a shell page that the pointer of its controller can enter,
// leave and press. Sized like its first frame's first image and centred on
// its position; it takes part in a frame only while its page is shown.
#include "engine/shell/Objects.h"

#include <cstdint>

class CShellZone : public Qorv::Shell::Sequence
{
public:
    ~CShellZone() override;
    // 0 when object 0 of frame 1 is not an image: the zone would have no size.
    int Init() override;
    void Update(float dt) override;
    // Nothing is drawn: the rectangle follows the composed draw info.
    void Render(const Qorv::Shell::DrawInfo& parent) override;
    int ExecuteCommand(const char* name, int argc, const char* const* argv) override;
    void SetGroupID(int id) override;
    void SetPriorityLevel(uint16_t level) override;
    void OnDisable() override;

    // Screen pixels, through the render system's logical pixel scale.
    bool IsInside(int x, int y) const;
    bool IsActiveZone() const;
    Qorv::Shell::Chunk* GetChunk() const { return mpChunk; }
    void GetRect(int& x, int& y, int& width, int& height) const
    {
        x = miX;
        y = miY;
        width = miWidth;
        height = miHeight;
    }
    void SetRect(int16_t x, int16_t y, int16_t width, int16_t height)
    {
        miX = x;
        miY = y;
        miWidth = width;
        miHeight = height;
    }

protected:
    Object* _newForClone() const override { return new CShellZone; }

private:
    void _fit(const Qorv::Shell::DrawInfo& di);
    void _unregister();

    int16_t miX = 0;
    int16_t miY = 0;
    int16_t miWidth = 0;
    int16_t miHeight = 0;
    uint16_t muGroupId = 0;
    uint16_t muPriorityLevel = 0;
    Qorv::Shell::Chunk* mpChunk = nullptr;
    Qorv::Shell::Page* mpRegistrationPage = nullptr;
    Qorv::Shell::Image* mpSizingImage = nullptr;
};

Qorv::Shell::Sequence* CreateShellZone(const char* name, unsigned typeId);
