// A frame's drawing kept as the list of drawing calls it made, so that a frame that would show the
// same picture as the one on screen need be neither drawn nor presented.
#pragma once

#include <cstdint>
#include <vector>

class CFrameRecord
{
public:
    // The drawing calls, one for each kgl_ function (the colour calls that set the same state share
    // one).
    enum class Op : uint8_t
    {
        kClear,
        kQuad,
        kLine,
        kColorWhite,
        kColor,
        kPush,
        kPop,
        kRotate,
        kTranslate,
        kScale,
        kProjectionPush,
        kProjectionPop,
        kProjectionRotate,
        kProjectionTranslate,
        kProjectionScale,
    };

    // One call with its arguments; a quad's texture by its OpenGL name and blending.
    struct Command
    {
        Op op;
        bool alpha;
        uint8_t spare[2]; // always zero: a command has no padding, so its bytes compare whole
        uint32_t texture;
        double values[8];
    };
    static_assert(sizeof(Command) == 8 + 8 * sizeof(double), "a command has no padding");

    // Forgets every call.
    void Clear() { mCommands.clear(); }
    // Adds a call with up to eight arguments (the rest are zero).
    void Add(Op op, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0, double f = 0,
        double g = 0, double h = 0);
    // Adds a quad of the texture with the given name and blending.
    void AddQuad(uint32_t texture, bool alpha, double x1, double y1, double x2, double y2, double uSize,
        double vSize, double uStart, double vStart);
    // The calls in the order they were made.
    const std::vector<Command>& Commands() const { return mCommands; }
    // True when both hold the same calls with bit-for-bit the same arguments.
    bool SameAs(const CFrameRecord& other) const;
    // Exchanges the calls of the two records.
    void Swap(CFrameRecord& other) { mCommands.swap(other.mCommands); }

private:
    std::vector<Command> mCommands;
};
