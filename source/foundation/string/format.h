// Positional string formatting: "%1" to "%9" name the arguments, so a format string carries no
// type letters and may use an argument any number of times, in any order.
#pragma once

#include <ostream>
#include <string>

#include <wx/string.h>

// A displayable argument of the formatter.
class FormatObject
{
public:
    // Writes the argument's text into the stream.
    virtual void Display(std::ostream& out) const = 0;

protected:
    // Display objects are stack temporaries and are never deleted through the base.
    ~FormatObject() { }
};

// Displays a reference to the caller's value with the stream's default formatting.
template <typename T> class TFormatObject : public FormatObject
{
public:
    // Refers to the value without copying it; the value must outlive this object.
    explicit TFormatObject(const T& value)
        : mValue(value)
    {
    }
    // Writes the value with the stream's default formatting.
    void Display(std::ostream& out) const override { out << mValue; }

private:
    const T& mValue;
};

// Displays a toolkit string as its UTF-8 bytes.
template <> class TFormatObject<wxString> : public FormatObject
{
public:
    // Refers to the string without copying it; the string must outlive this object.
    explicit TFormatObject(const wxString& value)
        : mValue(value)
    {
    }
    // Writes the string's characters as UTF-8.
    void Display(std::ostream& out) const override { out << mValue.utf8_string(); }

private:
    const wxString& mValue;
};

// Writes the format to out with "%1".."%9" replaced by the parameters (null where absent);
// "%%" is a percent sign and errors become "<NULL FORMAT>", "<MISSING PARAM>" or "<INVALID PARAM>".
void base_format(std::ostream& out, const char* format, FormatObject* p1, FormatObject* p2, FormatObject* p3,
    FormatObject* p4, FormatObject* p5, FormatObject* p6, FormatObject* p7, FormatObject* p8,
    FormatObject* p9);
// Returns the format with its parameters filled in, as the stream form writes it.
std::string base_format(const char* format, FormatObject* p1, FormatObject* p2, FormatObject* p3,
    FormatObject* p4, FormatObject* p5, FormatObject* p6, FormatObject* p7, FormatObject* p8,
    FormatObject* p9);

namespace format_detail
{
// Passes the wrapped arguments as parameters 1..n of base_format, the rest absent.
template <typename... Objects> std::string Apply(const char* format, Objects&&... objects)
{
    FormatObject* p[9] = { static_cast<FormatObject*>(&objects)... };
    return base_format(format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
}
} // namespace format_detail

// Returns the format with "%1".."%n" replaced by the arguments (1 to 9 of them).
template <typename... Args> std::string Format(const char* format, const Args&... args)
{
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 9, "Format takes 1 to 9 arguments");
    return format_detail::Apply(format, TFormatObject<Args>(args)...);
}
