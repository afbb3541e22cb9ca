#pragma once
// Least body of a texture: its name, owned by the dictionary that holds it.

namespace Qorv {

class Raster
{
public:
    explicit Raster(const char* name) : mpName(name) {}
    const char* GetName() const { return mpName; }

private:
    const char* mpName;
};

} // namespace Qorv
