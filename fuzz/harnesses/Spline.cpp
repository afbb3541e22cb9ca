// Reads arbitrary spline files; each accepted one is evaluated along its whole
// length (points and tangents), then released.
#include "engine/gfx/anim/Spline.h"
#include "engine/core/io/MemSerialData.h"
#include "engine/core/math/Vector3.h"
#include "engine/gfx/anim/SplineFile.h"
#include "fuzz/Harnesses.h"
#include "tools/lib/gfx/SplineWriter.h"

namespace QorvFuzz {

bool Spline(const uint8_t* data, size_t size)
{
    Qorv::MemSerialData stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<unsigned int>(size), nullptr);
    // The order must be set before Read, which takes its numbers from the stream.
    stream.SetDataByteOrder(Qorv::SerialData::kBigEndian);
    Qorv::Spline* spline = Qorv::SplineFile::Read(stream, nullptr);
    if (!spline)
        return false;
    Qorv::Vector3 point, tangent;
    // The parameter runs from -1/16 to 17/16, that is -0.0625 to 1.0625, so the spline is also
    // asked for points before its start and past its end.
    for (int i = -1; i <= 17; ++i)
    {
        spline->Evaluate(static_cast<float>(i) / 16.0f, point);
        spline->Evaluate(static_cast<float>(i) / 16.0f, point, tangent);
    }
    spline->RemoveRef();
    return true;
}

std::vector<SSeed> SplineSeeds()
{
    using Qorv::Tools::SplineWriter;
    using Qorv::Tools::SSplineSource;
    SSplineSource cubic;
    cubic.points = {{0, 0, 0}, {1, 2, 0}, {2, 3, 1, 2}, {4, 3, 2}, {5, 1, 2}, {6, 0, 0}};
    SSplineSource line;
    line.degree = 1;
    line.points = {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}};
    // Three points of degree 1 need 3 + 1 + 1 = 5 knots. They end at 2 and not 1, and the first
    // two points coincide, which leaves a piece without length.
    line.knots = {0, 0, 0.5f, 2, 2};
    SSplineSource point;
    point.degree = 0;
    point.points = {{1, 1, 1}};
    return {{"cubic", SplineWriter::Bytes(cubic)},
            {"line", SplineWriter::Bytes(line)},
            {"point", SplineWriter::Bytes(point)}};
}

} // namespace QorvFuzz
