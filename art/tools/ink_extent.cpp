// Prints the columns a picture's ink spans, "first last width" (columns whose alpha passes a faint
// threshold), so that the build can shrink a translated word that would run off its picture.
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: ink_extent picture.png\n");
        return 2;
    }
    wxInitializer init;
    wxLogNull noLog;
    wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(argv[1]), wxBITMAP_TYPE_PNG) || !image.HasAlpha())
    {
        std::fprintf(stderr, "ink_extent: cannot read %s\n", argv[1]);
        return 1;
    }
    const int w = image.GetWidth(), h = image.GetHeight();
    int first = w, last = -1;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (image.GetAlpha(x, y) > 8)
            {
                if (x < first)
                    first = x;
                last = x;
                break;
            }
    std::printf("%d %d %d\n", first, last, w);
    return 0;
}
