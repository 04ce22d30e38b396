// The resampler against the straightforward form it replaced, on every picture the game ships: the
// scaled pictures must stay the same to the byte.
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const char* const kDir = ORBVAULT_RESOURCE_DIR;

// The reference: every output element takes its 16 samples (reducing) or its two neighbours
// (enlarging) straight from the source, one line after another.
void ReferenceDirection(const uint8_t* src, long srcLine, long srcElement, uint8_t* dst, long dstLine,
    long dstElement, int channels, int lines, int n, int m)
{
    for (int line = 0; line < lines; ++line)
    {
        const uint8_t* s = src + line * srcLine;
        uint8_t* d = dst + line * dstLine;
        for (int j = 0; j < m; ++j)
        {
            uint8_t* out = d + j * dstElement;
            if (m == n)
            {
                std::memcpy(out, s + j * srcElement, channels);
            }
            else if (m > n)
            {
                const int64_t p = int64_t(n - 1) * j * 256 / (m - 1);
                const int r0 = int(p / 256);
                const int f = int(p % 256);
                const int r1 = r0 + 1 < n ? r0 + 1 : r0;
                for (int c = 0; c < channels; ++c)
                    out[c] = uint8_t((s[r0 * srcElement + c] * (256 - f) + s[r1 * srcElement + c] * f) / 256);
            }
            else
            {
                int sums[4] = { 0, 0, 0, 0 };
                for (int k = 0; k < 16; ++k)
                {
                    const int r = int((int64_t(16) * j + k) * n / m / 16);
                    for (int c = 0; c < channels; ++c)
                        sums[c] += s[r * srcElement + c];
                }
                for (int c = 0; c < channels; ++c)
                    out[c] = uint8_t(sums[c] / 16);
            }
        }
    }
}

// Vertical pass into w x newHeight, then the horizontal one; RGB and alpha alike.
wxImage ReferenceScale(const wxImage& source, int newWidth, int newHeight)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    const bool alpha = source.HasAlpha();
    std::vector<uint8_t> midRgb(size_t(w) * newHeight * 3), midAlpha(alpha ? size_t(w) * newHeight : 0);
    ReferenceDirection(source.GetData(), 3, 3L * w, midRgb.data(), 3, 3L * w, 3, w, h, newHeight);
    if (alpha)
        ReferenceDirection(source.GetAlpha(), 1, w, midAlpha.data(), 1, w, 1, w, h, newHeight);
    wxImage result(newWidth, newHeight, true);
    ReferenceDirection(
        midRgb.data(), 3L * w, 3, result.GetData(), 3L * newWidth, 3, 3, newHeight, w, newWidth);
    if (alpha)
    {
        result.SetAlpha();
        ReferenceDirection(midAlpha.data(), w, 1, result.GetAlpha(), newWidth, 1, 1, newHeight, w, newWidth);
    }
    return result;
}

bool SameBytes(const wxImage& a, const wxImage& b)
{
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
        return false;
    const size_t pixels = size_t(a.GetWidth()) * a.GetHeight();
    if (std::memcmp(a.GetData(), b.GetData(), pixels * 3) != 0)
        return false;
    return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}

TEST(UtilityScaleImage, EveryShippedPictureScalesAsTheReferenceDoes)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxArrayString files;
    wxDir::GetAllFiles(kDir, &files, "*.png", wxDIR_FILES);
    ASSERT_GT(files.size(), 10u) << "no pictures under " << kDir;
    // Reductions by whole and odd ratios (the menu's buttons, the carousels' cells on small screens),
    // enlargements (a large screen), one side kept, and the extremes of one pixel.
    struct Scale
    {
        double x, y;
    };
    const Scale scales[] = { { 0.5, 0.5 }, { 0.37, 0.61 }, { 1.0 / 3, 1.0 / 7 }, { 1, 0.25 }, { 0.25, 1 },
        { 1.7, 2.3 }, { 1.4, 0.6 }, { 0.01, 0.01 } };
    for (const wxString& file : files)
    {
        wxImage source(file, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(source.IsOk()) << file;
        for (const Scale& s : scales)
        {
            const int w = std::max(1, int(source.GetWidth() * s.x));
            const int h = std::max(1, int(source.GetHeight() * s.y));
            EXPECT_TRUE(SameBytes(UtilityScaleImage(source, w, h), ReferenceScale(source, w, h)))
                << file << " to " << w << " x " << h;
        }
    }
}

} // namespace
