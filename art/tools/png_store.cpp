// Rewrites a PNG with its pixels stored rather than compressed: rows unfiltered, zlib's level 0.
// The pictures the main menu shows are read before anything else of the game can be seen, and
// inflating and unfiltering them took much of that time; stored, they decode at the speed of a copy
// for a few megabytes on disk. The pixels, their format and the background colour stay as they are.
//   ov_png_store IN OUT
#include <png.h>

#include <cstdio>
#include <vector>

namespace
{
bool Store(const char* in, const char* out)
{
    FILE* source = std::fopen(in, "rb");
    if (source == nullptr)
        return false;
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop readInfo = png_create_info_struct(reader);
    png_structp writer = nullptr;
    png_infop writeInfo = nullptr;
    FILE* target = nullptr;
    bool ok = false;
    if (setjmp(png_jmpbuf(reader)) == 0)
    {
        png_init_io(reader, source);
        png_read_info(reader, readInfo);
        png_uint_32 width = 0, height = 0;
        int depth = 0, colour = 0, interlace = 0, compression = 0, filter = 0;
        png_get_IHDR(reader, readInfo, &width, &height, &depth, &colour, &interlace, &compression, &filter);
        // Interlaced pictures would need their passes read whole; the game's pictures are not.
        if (interlace != PNG_INTERLACE_NONE)
        {
            png_destroy_read_struct(&reader, &readInfo, nullptr);
            std::fclose(source);
            return false;
        }
        std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(png_get_rowbytes(reader, readInfo)));
        std::vector<png_bytep> pointers;
        for (auto& row : rows)
            pointers.push_back(row.data());
        png_read_image(reader, pointers.data());
        png_read_end(reader, nullptr);

        target = std::fopen(out, "wb");
        writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        writeInfo = png_create_info_struct(writer);
        if (target != nullptr && setjmp(png_jmpbuf(writer)) == 0)
        {
            png_init_io(writer, target);
            png_set_IHDR(writer, writeInfo, width, height, depth, colour, interlace, compression, filter);
            png_colorp palette = nullptr;
            int entries = 0;
            if (png_get_PLTE(reader, readInfo, &palette, &entries) != 0)
                png_set_PLTE(writer, writeInfo, palette, entries);
            png_color_16p background = nullptr;
            if (png_get_bKGD(reader, readInfo, &background) != 0)
                png_set_bKGD(writer, writeInfo, background);
            png_set_filter(writer, 0, PNG_FILTER_NONE);
            png_set_compression_level(writer, 0);
            png_write_info(writer, writeInfo);
            png_write_image(writer, pointers.data());
            png_write_end(writer, writeInfo);
            ok = true;
        }
    }
    png_destroy_read_struct(&reader, &readInfo, nullptr);
    if (writer != nullptr)
        png_destroy_write_struct(&writer, &writeInfo);
    std::fclose(source);
    if (target != nullptr && std::fclose(target) != 0)
        ok = false;
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: ov_png_store IN OUT\n");
        return 2;
    }
    if (!Store(argv[1], argv[2]))
    {
        std::fprintf(stderr, "ov_png_store: cannot rewrite %s as %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
