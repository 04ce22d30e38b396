// Integer screen geometry in pixels for menus, buttons and text.
#pragma once

// A pixel position.
struct CScreenPoint
{
    // Makes the point (0, 0).
    CScreenPoint()
        : x(0)
        , y(0)
    {
    }
    // Makes the point (x, y).
    CScreenPoint(int x_, int y_)
        : x(x_)
        , y(y_)
    {
    }

    int x;
    int y;
};

// A size in pixels.
struct CScreenSize
{
    // Makes the size 0 x 0.
    CScreenSize()
        : width(0)
        , height(0)
    {
    }
    // Makes the size width x height.
    CScreenSize(int width_, int height_)
        : width(width_)
        , height(height_)
    {
    }

    int width;
    int height;
};

// A half-open pixel rectangle: right and bottom are the first column and row outside it.
struct CScreenRect
{
    // Makes the empty rectangle at (0, 0).
    CScreenRect()
        : left(0)
        , top(0)
        , right(0)
        , bottom(0)
    {
    }
    // Makes the rectangle of the given size whose top left corner is (x, y).
    CScreenRect(int x, int y, int width, int height)
        : left(x)
        , top(y)
        , right(x + width)
        , bottom(y + height)
    {
    }

    // Returns true when the point lies inside the rectangle.
    bool Contains(const CScreenPoint& p) const
    {
        return top <= p.y && left <= p.x && p.y < bottom && p.x < right;
    }

    int left;
    int top;
    int right;
    int bottom;
};
