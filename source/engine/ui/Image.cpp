#include <wx/wx.h>

#include "ui/Image.h"

#include "Language.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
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

const unsigned char kPngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

// The whole file, or nothing when it cannot be read.
std::vector<unsigned char> ReadFile(const wxString& path)
{
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.utf8_str(), "rb");
    if (file == nullptr)
        return bytes;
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
    return bytes;
}

// A picture stored as the main menu's are (8-bit RGBA, not interlaced, every row unfiltered, zlib's
// stored blocks) is copied straight into the image, which is what decoding it amounts to. False
// for anything else, and for a picture with no partial transparency, which the toolkit turns into
// a mask or drops the alpha of: those are left to the toolkit. Every chunk's checksum is checked.
bool DecodeStoredPng(const std::vector<unsigned char>& bytes, wxImage& image)
{
    if (bytes.size() < 8 + 25 || std::memcmp(bytes.data(), kPngSignature, 8) != 0)
        return false;
    uint32_t width = 0, height = 0;
    std::vector<unsigned char> stream;
    size_t at = 8;
    bool ended = false;
    while (!ended && bytes.size() - at >= 12)
    {
        const uint32_t length = ReadBigEndian(&bytes[at]);
        if (length > bytes.size() - at - 12)
            return false;
        const unsigned char* type = &bytes[at + 4];
        const unsigned char* data = type + 4;
        if (ChunkCrc(type, length + 4) != ReadBigEndian(data + length))
            return false;
        if (at == 8)
        {
            // 8-bit RGBA, compression and filter method 0, not interlaced.
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13 || data[8] != 8 || data[9] != 6
                || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            width = ReadBigEndian(data);
            height = ReadBigEndian(data + 4);
            if (width == 0 || height == 0 || width > 16384 || height > 16384)
                return false;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0)
            stream.insert(stream.end(), data, data + length);
        else if (std::memcmp(type, "IEND", 4) == 0)
            ended = true;
        else if (std::memcmp(type, "bKGD", 4) != 0)
            return false;
        at += 12 + size_t(length);
    }
    if (!ended || stream.size() < 2)
        return false;
    // The zlib header: deflate, no preset dictionary.
    if ((stream[0] & 0x0F) != 8 || ((stream[0] << 8) | stream[1]) % 31 != 0 || (stream[1] & 0x20) != 0)
        return false;
    const size_t rowBytes = 1 + size_t(width) * 4;
    std::vector<unsigned char> rows;
    rows.reserve(rowBytes * height);
    size_t pos = 2;
    for (bool last = false; !last;)
    {
        // Stored blocks only: each starts on a byte, with its length and the length's complement.
        if (stream.size() - pos < 5 || ((stream[pos] >> 1) & 3) != 0)
            return false;
        last = (stream[pos] & 1) != 0;
        const size_t length = size_t(stream[pos + 1]) | (size_t(stream[pos + 2]) << 8);
        const size_t check = size_t(stream[pos + 3]) | (size_t(stream[pos + 4]) << 8);
        if ((length ^ 0xFFFF) != check || stream.size() - pos - 5 < length || rows.size() + length > rowBytes * height)
            return false;
        rows.insert(rows.end(), stream.begin() + long(pos + 5), stream.begin() + long(pos + 5 + length));
        pos += 5 + length;
    }
    if (rows.size() != rowBytes * height)
        return false;
    wxImage result(int(width), int(height), false);
    result.SetAlpha();
    unsigned char* rgb = result.GetData();
    unsigned char* alpha = result.GetAlpha();
    bool partial = false;
    for (uint32_t y = 0; y < height; ++y)
    {
        const unsigned char* row = &rows[y * rowBytes];
        if (row[0] != 0)
            return false;
        ++row;
        for (uint32_t x = 0; x < width; ++x, row += 4)
        {
            rgb[0] = row[0];
            rgb[1] = row[1];
            rgb[2] = row[2];
            rgb += 3;
            *alpha++ = row[3];
            partial |= row[3] != 0 && row[3] != 255;
        }
    }
    if (!partial)
        return false;
    image = result;
    return true;
}

wxImage DecodePng(const wxString& path)
{
    const std::vector<unsigned char> bytes = ReadFile(path);
    if (bytes.empty())
        return wxImage();
    wxImage image;
    if (DecodeStoredPng(bytes, image))
        return image;
    // A missing or damaged picture loads as nothing, silently.
    wxLogNull noLog;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    image.LoadFile(in, wxBITMAP_TYPE_PNG, 0);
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

bool CheckPngImage(const char* name)
{
    // Every chunk is read and its checksum compared, which finds a cut or damaged file as surely as
    // decoding it would, at a small part of the cost: the pictures are decoded where they are shown.
    const std::vector<unsigned char> bytes = ReadFile(GetPngResourcePath(name));
    if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0)
        return false;
    size_t at = sizeof kPngSignature;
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
        // The weights of an output element total at most 256, so a sum fits 16 bits (255 * 256), which
        // lets the loops below work on twice as many bytes at once.
        const size_t rowBytes = size_t(lines) * channels;
        std::vector<uint16_t> sums(rowBytes);
        for (int j = 0; j < m; ++j)
        {
            uint16_t* __restrict sum = sums.data();
            std::fill(sum, sum + rowBytes, uint16_t(0));
            for (int t = first[j]; t < first[j + 1]; ++t)
            {
                const uint8_t* __restrict row = src.data + taps[t].offset;
                const uint16_t weight = uint16_t(taps[t].weight);
                for (size_t i = 0; i < rowBytes; ++i)
                    sum[i] = uint16_t(sum[i] + row[i] * weight);
            }
            // Sums are never negative, so the shift is the division the weights call for.
            uint8_t* __restrict out = dst.data + j * dst.elementStride;
            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = uint8_t(sum[i] >> shift);
        }
    }
    else
    {
        // Along a line, with the colour planes' three channels and the alpha plane's one spelt out.
        const Tap* const tap = taps.data();
        for (int line = 0; line < lines; ++line)
        {
            const uint8_t* s = src.data + line * src.lineStride;
            uint8_t* d = dst.data + line * dst.lineStride;
            if (channels == 3)
            {
                for (int j = 0; j < m; ++j)
                {
                    unsigned r = 0, g = 0, b = 0;
                    for (int t = first[j]; t < first[j + 1]; ++t)
                    {
                        const uint8_t* a = s + tap[t].offset;
                        const unsigned weight = unsigned(tap[t].weight);
                        r += a[0] * weight;
                        g += a[1] * weight;
                        b += a[2] * weight;
                    }
                    uint8_t* out = d + j * dst.elementStride;
                    out[0] = uint8_t(r >> shift);
                    out[1] = uint8_t(g >> shift);
                    out[2] = uint8_t(b >> shift);
                }
            }
            else if (channels == 1)
            {
                for (int j = 0; j < m; ++j)
                {
                    unsigned v = 0;
                    for (int t = first[j]; t < first[j + 1]; ++t)
                        v += s[tap[t].offset] * unsigned(tap[t].weight);
                    d[j * dst.elementStride] = uint8_t(v >> shift);
                }
            }
            else
            {
                for (int j = 0; j < m; ++j)
                {
                    int sum[4] = { 0, 0, 0, 0 };
                    for (int t = first[j]; t < first[j + 1]; ++t)
                    {
                        const uint8_t* a = s + tap[t].offset;
                        for (int c = 0; c < channels; ++c)
                            sum[c] += a[c] * tap[t].weight;
                    }
                    uint8_t* out = d + j * dst.elementStride;
                    for (int c = 0; c < channels; ++c)
                        out[c] = uint8_t(sum[c] >> shift);
                }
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
