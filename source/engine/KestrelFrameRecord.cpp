#include "KestrelFrameRecord.h"

#include <cstring>

void CFrameRecord::Add(Op op, double a, double b, double c, double d, double e, double f, double g, double h)
{
    Command command {};
    command.op = op;
    const double values[8] = { a, b, c, d, e, f, g, h };
    std::memcpy(command.values, values, sizeof values);
    mCommands.push_back(command);
}

void CFrameRecord::AddQuad(uint32_t texture, bool alpha, double x1, double y1, double x2, double y2,
    double uSize, double vSize, double uStart, double vStart)
{
    Add(Op::kQuad, x1, y1, x2, y2, uSize, vSize, uStart, vStart);
    mCommands.back().texture = texture;
    mCommands.back().alpha = alpha;
}

bool CFrameRecord::SameAs(const CFrameRecord& other) const
{
    // A value compares by its bits: that tells 0 from -0, which the drawing would not need, but never
    // calls a changed picture the same.
    return mCommands.size() == other.mCommands.size()
        && (mCommands.empty()
            || std::memcmp(mCommands.data(), other.mCommands.data(), mCommands.size() * sizeof(Command))
                == 0);
}
