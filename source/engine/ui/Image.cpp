#include <wx/wx.h>

#include "ui/Image.h"

#include "Language.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

wxString GetPngResourcePath(const char* name)
{
    // A picture of a word has a version in every language; English is the one in the folder itself.
    const wxString folder = wxStandardPaths::Get().GetResourcesDir();
    if (Language_Current()[0] != '\0')
    {
        const wxString translated = wxString::Format(
            "%s/%s/%s.png", folder, wxString::FromUTF8(Language_Current()), wxString::FromUTF8(name));
        if (wxFileName::FileExists(translated))
            return translated;
    }
    return wxString::Format("%s/%s.png", folder, wxString::FromUTF8(name));
}

namespace
{
wxImage DecodePng(const wxString& path)
{
    // A missing or damaged picture loads as nothing, silently.
    wxLogNull noLog;
    wxImage image;
    if (wxFileName::FileExists(path))
        image.LoadFile(path, wxBITMAP_TYPE_PNG, 0);
    if (!image.IsOk())
        return wxImage();
    return image;
}

void EnsurePngHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

// Pictures decoded ahead of their screens, by file. The worker thread only decodes and hands each
// picture over under the lock, its own reference dropped there too, so that the pictures' reference
// counts are only ever changed under the lock or, once handed over, on the main thread. Never
// destroyed: a picture left over at exit must not be freed after the toolkit has ended.
struct KeptImages
{
    std::mutex lock;
    std::condition_variable ready;
    std::map<std::string, wxImage> images;
    std::set<std::string> pending;
    std::thread worker;
};

KeptImages& Kept()
{
    static KeptImages* sKept = new KeptImages();
    return *sKept;
}
} // namespace

wxImage LoadPngImage(const char* name)
{
    EnsurePngHandler();
    const wxString path = GetPngResourcePath(name);
    {
        KeptImages& kept = Kept();
        const std::string file(path.utf8_str());
        std::unique_lock<std::mutex> hold(kept.lock);
        kept.ready.wait(hold, [&] { return kept.pending.count(file) == 0; });
        const auto found = kept.images.find(file);
        if (found != kept.images.end())
            return found->second;
    }
    return DecodePng(path);
}

void KeepPngImages(const std::vector<std::string>& names)
{
    EnsurePngHandler();
    KeptImages& kept = Kept();
    if (kept.worker.joinable())
        kept.worker.join();
    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        for (const std::string& name : names)
        {
            // The language in force picks the file now, as a load would.
            const std::string file(GetPngResourcePath(name.c_str()).utf8_str());
            if (kept.images.count(file) == 0 && kept.pending.insert(file).second)
                files.push_back(file);
        }
    }
    if (files.empty())
        return;
    kept.worker = std::thread(
        [files, &kept]
        {
            for (const std::string& file : files)
            {
                wxImage image = DecodePng(wxString::FromUTF8(file.c_str()));
                {
                    std::lock_guard<std::mutex> hold(kept.lock);
                    kept.images[file] = image;
                    image = wxImage();
                    kept.pending.erase(file);
                }
                kept.ready.notify_all();
            }
        });
}

void ReleasePngImages()
{
    KeptImages& kept = Kept();
    if (kept.worker.joinable())
        kept.worker.join();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.images.clear();
}

namespace
{
uint32_t ReadBigEndian(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The CRC-32 that PNG chunks carry.
uint32_t ChunkCrc(const unsigned char* data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0)
    {
        const uInt part = uInt(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, data, part);
        data += part;
        size -= part;
    }
    return uint32_t(crc);
}
} // namespace

bool CheckPngImage(const char* name)
{
    // Every chunk is read and its checksum compared, which finds a cut or damaged file as surely as
    // decoding it would, at a small part of the cost: the pictures are decoded where they are shown.
    const wxString path = GetPngResourcePath(name);
    FILE* file = std::fopen(path.utf8_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<unsigned char> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(file);
        if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0)
        {
            bytes.resize(size_t(size));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
    }
    std::fclose(file);

    static const unsigned char kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return false;
    size_t at = sizeof kSignature;
    bool header = false;
    bool pixels = false;
    while (bytes.size() - at >= 12)
    {
        const uint32_t length = ReadBigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12)
            return false;
        const unsigned char* type = &bytes[at + 4];
        if (ChunkCrc(type, length + 4) != ReadBigEndian(type + 4 + length))
            return false;
        if (!header)
        {
            // The header comes first and gives a picture of some size.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13 || ReadBigEndian(type + 4) == 0
                || ReadBigEndian(type + 8) == 0)
                return false;
            header = true;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0)
            pixels = true;
        else if (std::memcmp(type, "IEND", 4) == 0)
            return pixels;
        at += 12 + size_t(length);
    }
    return false;
}

wxBitmap LoadPngBitmap(const char* name)
{
    wxImage image = LoadPngImage(name);
    if (!image.IsOk())
        return wxBitmap();
    return wxBitmap(image);
}

wxBitmap LoadScaledPngBitmap(const char* name, int width, int height)
{
    wxImage image = LoadPngImage(name);
    if (!image.IsOk())
        return wxBitmap();
    wxImage scaled = UtilityScaleImage(image, width, height);
    if (!scaled.IsOk())
        return wxBitmap();
    return wxBitmap(scaled, wxBITMAP_SCREEN_DEPTH);
}

wxBitmap LoadFitPngBitmap(const char* name, int maxWidth, int maxHeight)
{
    wxImage image = LoadPngImage(name);
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return wxBitmap();
    int w = maxWidth;
    int h = maxWidth * image.GetHeight() / image.GetWidth();
    if (h > maxHeight)
    {
        w = image.GetWidth() * maxHeight / image.GetHeight();
        h = maxHeight;
    }
    wxImage scaled = UtilityScaleImage(image, w, h);
    if (!scaled.IsOk())
        return wxBitmap();
    return wxBitmap(scaled, wxBITMAP_SCREEN_DEPTH);
}

namespace
{

// One byte plane: count lines of elements, each element channels bytes wide.
struct Plane
{
    uint8_t* data;
    int channels;
    long lineStride; // bytes between lines
    long elementStride; // bytes between elements along the resampled direction
};

// Resamples n source elements into m along one direction, for every line. The source elements
// each output element reads, and their weights, depend only on its index, so they are worked out
// once per output element; the passes then run along whichever direction is contiguous in memory.
void ResampleDirection(const Plane& src, const Plane& dst, int lines, int n, int m)
{
    if (n <= 0 || m <= 0 || lines <= 0)
        return;
    const int channels = src.channels;

    // Output element j = sum of weight * source element, over its taps, divided by the total weight
    // (256 when enlarging, 16 when reducing: 16 samples, repeated ones merged into one weight).
    struct Tap
    {
        long offset;
        int weight;
    };
    std::vector<int> first(size_t(m) + 1, 0);
    std::vector<Tap> taps;
    taps.reserve(size_t(m) * (m > n ? 2 : 4));
    for (int j = 0; j < m; ++j)
    {
        first[j] = int(taps.size());
        if (m == n)
        {
            taps.push_back({ j * src.elementStride, 1 });
        }
        else if (m > n)
        {
            const int64_t p = int64_t(n - 1) * j * 256 / (m - 1);
            const int r0 = int(p / 256);
            const int f = int(p % 256);
            const int r1 = r0 + 1 < n ? r0 + 1 : r0;
            taps.push_back({ r0 * src.elementStride, 256 - f });
            taps.push_back({ r1 * src.elementStride, f });
        }
        else
        {
            for (int k = 0; k < 16; ++k)
            {
                const int r = int((int64_t(16) * j + k) * n / m / 16);
                const long offset = r * src.elementStride;
                if (k > 0 && taps.back().offset == offset)
                    ++taps.back().weight;
                else
                    taps.push_back({ offset, 1 });
            }
        }
    }
    first[m] = int(taps.size());
    const int shift = m == n ? 0 : m > n ? 8 : 4;

    if (src.lineStride == channels && dst.lineStride == channels)
    {
        // Lines lie side by side (a vertical pass): a whole output row is the weighted sum of whole
        // source rows, which is one contiguous loop per tap.
        const size_t rowBytes = size_t(lines) * channels;
        std::vector<int> sums(rowBytes);
        for (int j = 0; j < m; ++j)
        {
            std::fill(sums.begin(), sums.end(), 0);
            for (int t = first[j]; t < first[j + 1]; ++t)
            {
                const uint8_t* row = src.data + taps[t].offset;
                const int weight = taps[t].weight;
                for (size_t i = 0; i < rowBytes; ++i)
                    sums[i] += row[i] * weight;
            }
            // Sums are never negative, so the shift is the division the weights call for.
            uint8_t* out = dst.data + j * dst.elementStride;
            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = uint8_t(sums[i] >> shift);
        }
    }
    else
    {
        for (int line = 0; line < lines; ++line)
        {
            const uint8_t* s = src.data + line * src.lineStride;
            uint8_t* d = dst.data + line * dst.lineStride;
            for (int j = 0; j < m; ++j)
            {
                int sums[4] = { 0, 0, 0, 0 };
                for (int t = first[j]; t < first[j + 1]; ++t)
                {
                    const uint8_t* a = s + taps[t].offset;
                    for (int c = 0; c < channels; ++c)
                        sums[c] += a[c] * taps[t].weight;
                }
                uint8_t* out = d + j * dst.elementStride;
                for (int c = 0; c < channels; ++c)
                    out[c] = uint8_t(sums[c] >> shift);
            }
        }
    }
}

} // namespace

wxImage UtilityScaleImage(const wxImage& source, int newWidth, int newHeight)
{
    const bool ok = source.IsOk();
    const int w = ok ? source.GetWidth() : 0;
    const int h = ok ? source.GetHeight() : 0;
    const bool alpha = ok && source.HasAlpha();
    if (newWidth < 0)
        newWidth = h > 0 ? newHeight * w / h : 0;
    if (newHeight < 0)
        newHeight = w > 0 ? h * newWidth / w : 0;
    if (newWidth <= 0 || newHeight <= 0)
        return wxImage();

    // Vertical pass into w x newHeight.
    std::vector<uint8_t> midRgb(size_t(w) * newHeight * 3, 0);
    std::vector<uint8_t> midAlpha(alpha ? size_t(w) * newHeight : 0, 0);
    if (w > 0 && h > 0)
    {
        // Each column is a line; rows are the elements.
        uint8_t* srcRgb = const_cast<wxImage&>(source).GetData();
        ResampleDirection(
            Plane { srcRgb, 3, 3, 3L * w }, Plane { midRgb.data(), 3, 3, 3L * w }, w, h, newHeight);
        if (alpha)
        {
            uint8_t* srcAlpha = const_cast<wxImage&>(source).GetAlpha();
            ResampleDirection(
                Plane { srcAlpha, 1, 1, long(w) }, Plane { midAlpha.data(), 1, 1, long(w) }, w, h, newHeight);
        }
    }

    // Horizontal pass: columns are the elements, one line per row.
    wxImage result(newWidth, newHeight, true);
    if (alpha)
    {
        result.SetAlpha();
        std::memset(result.GetAlpha(), 0, size_t(newWidth) * newHeight);
    }
    if (w > 0)
    {
        ResampleDirection(Plane { midRgb.data(), 3, 3L * w, 3 },
            Plane { result.GetData(), 3, 3L * newWidth, 3 }, newHeight, w, newWidth);
        if (alpha)
            ResampleDirection(Plane { midAlpha.data(), 1, long(w), 1 },
                Plane { result.GetAlpha(), 1, long(newWidth), 1 }, newHeight, w, newWidth);
    }
    return result;
}
