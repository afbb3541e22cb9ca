#pragma once
// Reads a Spline file from a level stream.

namespace Qorv {

class Spline;
class SerialData;
class Status;

class SplineFile
{
public:
    // The new object with one reference, or null on failure.
    static Spline* Read(SerialData& data, Status* status);
};

} // namespace Qorv
