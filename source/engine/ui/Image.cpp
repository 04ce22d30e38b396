#include <wx/wx.h>

#include "ui/Image.h"

#include "Language.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>

#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A file mapped into memory, read only; empty when it cannot be read. The pictures are read where
// they lie in the page cache, with no copy and no fresh memory to fault in.
class CMappedFile
{
public:
    explicit CMappedFile(const wxString& path)
    {
        const int fd = open(path.utf8_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        {
            void* mapped = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED)
            {
                mData = static_cast<const unsigned char*>(mapped);
                mSize = size_t(info.st_size);
            }
        }
        close(fd);
    }
    ~CMappedFile()
    {
        if (mData != nullptr)
            munmap(const_cast<unsigned char*>(mData), mSize);
    }
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;
    const unsigned char* Data() const { return mData; }
    size_t Size() const { return mSize; }

private:
    const unsigned char* mData = nullptr;
    size_t mSize = 0;
};

// The rows of a stored picture as they arrive, split into the image's colour and alpha planes.
struct StoredRows
{
    uint32_t height;
    size_t rowBytes; // the filter byte, then four bytes a pixel
    unsigned char* rgb;
    unsigned char* alpha;
    uint32_t row = 0;
    size_t inRow = 0;
    unsigned char carry[4] = {};
    int carried = 0;
    bool partial = false;
    bool ok = true;

    void Emit(const unsigned char* pixel)
    {
        rgb[0] = pixel[0];
        rgb[1] = pixel[1];
        rgb[2] = pixel[2];
        rgb += 3;
        *alpha++ = pixel[3];
        partial |= pixel[3] != 0 && pixel[3] != 255;
    }

    void Feed(const unsigned char* p, size_t n)
    {
        while (n > 0 && ok)
        {
            if (row >= height)
            {
                ok = false;
                return;
            }
            if (inRow == 0)
            {
                // Only unfiltered rows are copied.
                ok = *p == 0;
                ++p;
                --n;
                inRow = 1;
                continue;
            }
            const size_t take = std::min(rowBytes - inRow, n);
            size_t i = 0;
            while (carried > 0 && carried < 4 && i < take)
            {
                carry[carried++] = p[i++];
                if (carried == 4)
                {
                    Emit(carry);
                    carried = 0;
                }
            }
            const size_t whole = (take - i) / 4 * 4;
            for (const size_t stop = i + whole; i < stop; i += 4)
                Emit(p + i);
            while (i < take && carried < 4)
                carry[carried++] = p[i++];
            p += take;
            n -= take;
            inRow += take;
            if (inRow == rowBytes)
            {
                inRow = 0;
                ++row;
            }
        }
    }
};

// A zlib stream of stored blocks as it arrives, chunk by chunk; anything compressed stops it.
struct StoredStream
{
    StoredRows& rows;
    unsigned char header[5] = {};
    int headerBytes = 0;
    bool zlibHeader = false;
    size_t payload = 0;
    bool last = false;
    bool done = false;
    bool ok = true;

    void Feed(const unsigned char* p, size_t n)
    {
        while (n > 0 && ok && !done)
        {
            if (!zlibHeader)
            {
                header[headerBytes++] = *p++;
                --n;
                if (headerBytes == 2)
                {
                    // Deflate, no preset dictionary.
                    ok = (header[0] & 0x0F) == 8 && ((header[0] << 8) | header[1]) % 31 == 0
                        && (header[1] & 0x20) == 0;
                    zlibHeader = true;
                    headerBytes = 0;
                }
                continue;
            }
            if (payload == 0)
            {
                header[headerBytes++] = *p++;
                --n;
                if (headerBytes == 5)
                {
                    // A stored block: its length and the length's complement.
                    headerBytes = 0;
                    last = (header[0] & 1) != 0;
                    const size_t length = size_t(header[1]) | (size_t(header[2]) << 8);
                    const size_t check = size_t(header[3]) | (size_t(header[4]) << 8);
                    ok = ((header[0] >> 1) & 3) == 0 && (length ^ 0xFFFF) == check;
                    payload = length;
                    done = ok && last && length == 0;
                }
                continue;
            }
            const size_t take = std::min(payload, n);
            rows.Feed(p, take);
            ok = rows.ok;
            p += take;
            n -= take;
            payload -= take;
            done = ok && last && payload == 0;
        }
    }
};

// A picture stored as the main menu's are (8-bit RGBA, not interlaced, every row unfiltered, zlib's
// stored blocks) is copied straight into the image, which is what decoding it amounts to. False
// for anything else, and for a picture with no partial transparency, which the toolkit turns into
// a mask or drops the alpha of: those are left to the toolkit. Every chunk's checksum is checked.
bool DecodeStoredPng(const unsigned char* bytes, size_t size, wxImage& image)
{
    if (size < 8 + 25 || std::memcmp(bytes, kPngSignature, 8) != 0)
        return false;
    const unsigned char* header = bytes + 16;
    if (ReadBigEndian(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0 || header[8] != 8
        || header[9] != 6 || header[10] != 0 || header[11] != 0 || header[12] != 0)
        return false;
    const uint32_t width = ReadBigEndian(header);
    const uint32_t height = ReadBigEndian(header + 4);
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return false;
    wxImage result(int(width), int(height), false);
    result.SetAlpha();
    StoredRows rows { height, 1 + size_t(width) * 4, result.GetData(), result.GetAlpha() };
    StoredStream stream { rows };
    size_t at = 8;
    bool ended = false;
    while (!ended && size - at >= 12)
    {
        const uint32_t length = ReadBigEndian(bytes + at);
        if (length > size - at - 12)
            return false;
        const unsigned char* type = bytes + at + 4;
        const unsigned char* data = type + 4;
        if (ChunkCrc(type, length + 4) != ReadBigEndian(data + length))
            return false;
        if (std::memcmp(type, "IDAT", 4) == 0)
        {
            stream.Feed(data, length);
            if (!stream.ok)
                return false;
        }
        else if (std::memcmp(type, "IEND", 4) == 0)
            ended = true;
        else if (at != 8 && std::memcmp(type, "bKGD", 4) != 0)
            return false;
        at += 12 + size_t(length);
    }
    if (!ended || !stream.done || rows.row != height || !rows.partial)
        return false;
    image = result;
    return true;
}

wxImage DecodePng(const wxString& path)
{
    const CMappedFile file(path);
    if (file.Size() == 0)
        return wxImage();
    wxImage image;
    if (DecodeStoredPng(file.Data(), file.Size(), image))
        return image;
    // A missing or damaged picture loads as nothing, silently.
    wxLogNull noLog;
    wxMemoryInputStream in(file.Data(), file.Size());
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
    const CMappedFile file(GetPngResourcePath(name));
    const unsigned char* bytes = file.Data();
    const size_t size = file.Size();
    if (size < sizeof kPngSignature || std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0)
        return false;
    size_t at = sizeof kPngSignature;
    bool header = false;
    bool pixels = false;
    while (size - at >= 12)
    {
        const uint32_t length = ReadBigEndian(bytes + at);
        if (length > size - at - 12)
            return false;
        const unsigned char* type = bytes + at + 4;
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
