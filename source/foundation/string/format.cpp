/*
 * Expands the format in one left-to-right pass, copying plain characters and replacing each
 * two-character % sequence with what the chosen argument's Display writes. The string overload
 * runs the stream overload on a stream of its own. Bad input leaves a marker in the text and the
 * pass goes on, except that a null format ends it at once.
 */
#include "string/format.h"

#include <locale>
#include <sstream>

void base_format(std::ostream& out, const char* format, FormatObject* p1, FormatObject* p2, FormatObject* p3,
    FormatObject* p4, FormatObject* p5, FormatObject* p6, FormatObject* p7, FormatObject* p8,
    FormatObject* p9)
{
    if (format == nullptr)
    {
        out << "<NULL FORMAT>";
        return;
    }
    // Slot 0 stays null so the digit can index directly; "%0" therefore gives <MISSING PARAM>.
    FormatObject* const params[10] = { nullptr, p1, p2, p3, p4, p5, p6, p7, p8, p9 };
    const char* c = format;
    while (*c != '\0')
    {
        // A lone % at the very end is copied as it stands; reading it as a sequence would carry c
        // past the terminator.
        if (*c != '%' || c[1] == '\0')
        {
            out << *c;
            ++c;
            continue;
        }
        // One digit is read, so "%12" is argument 1 followed by a literal 2.
        const char next = c[1];
        if (next >= '0' && next <= '9')
        {
            FormatObject* param = params[next - '0'];
            if (param != nullptr)
                param->Display(out);
            else
                out << "<MISSING PARAM>";
        }
        else if (next == '%')
        {
            out << '%';
        }
        else
        {
            out << "<INVALID PARAM>";
        }
        c += 2;
    }
}

std::string base_format(const char* format, FormatObject* p1, FormatObject* p2, FormatObject* p3,
    FormatObject* p4, FormatObject* p5, FormatObject* p6, FormatObject* p7, FormatObject* p8,
    FormatObject* p9)
{
    std::ostringstream out;
    // Keys and file paths must not pick up a locale's digit grouping.
    out.imbue(std::locale::classic());
    base_format(out, format, p1, p2, p3, p4, p5, p6, p7, p8, p9);
    return out.str();
}
