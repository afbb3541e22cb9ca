#pragma once
// Reads a spline file ("SPLN": the common graphics header, then the spline's
// body) from a level stream.

namespace Qorv {

class Spline;
class SerialData;
class Status;

class SplineFile
{
public:
    // The new spline with one reference, or null with status code 0 when the
    // header is not a spline file's or the body cannot be read.
    static Spline* Read(SerialData& data, Status* status);
};

} // namespace Qorv
