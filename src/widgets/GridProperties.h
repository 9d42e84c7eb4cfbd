#pragma once

#include <QColor>
#include <QFlags>
#include <QFont>

#include <memory>
#include <vector>

enum class TAlignHoriz { a_left, a_center, a_right };
enum class TAlignVert { a_top, a_middle, a_bottom };

enum class TTextOption { EditControl = 0x1, EndEllipsis = 0x2, ExpandTabs = 0x4 };
Q_DECLARE_FLAGS(TTextOptions, TTextOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTextOptions)

// How locked cells look.
struct TLockedCell
{
    QColor BackColor {0, 128, 0};
    QFont LockedFont;
    QColor ForeColor {Qt::black};
    bool UseLockedFont = false;
};

// How fixed (header) cells look.
struct TFixedFont
{
    QFont FixedFont;
    bool UseFixedFont = false;
    // Setting an alignment of its own turns ParentAlign off.
    bool ParentAlign = true;
    TAlignHoriz AlignHoriz = TAlignHoriz::a_left;
    TAlignVert AlignVert = TAlignVert::a_top;

    void SetAlignHoriz(TAlignHoriz align)
    {
        AlignHoriz = align;
        ParentAlign = false;
    }
    void SetAlignVert(TAlignVert align)
    {
        AlignVert = align;
        ParentAlign = false;
    }
};

// The look shared by columns and cells; each Inherit flag means "use the
// value of the level above" (the grid's for a column, the column's for a cell).
struct TLookProperties
{
    QColor Color;
    QFont Font;
    QColor FontColor;
    TAlignHoriz AlignHoriz = TAlignHoriz::a_left;
    TAlignVert AlignVert = TAlignVert::a_top;
    bool InheritColor = true;
    bool InheritFont = true;
    bool InheritAlign = true;
    bool Locked = false;

    void SetColor(const QColor &color)
    {
        Color = color;
        InheritColor = false;
    }
    void SetAlign(TAlignHoriz horiz, TAlignVert vert)
    {
        AlignHoriz = horiz;
        AlignVert = vert;
        InheritAlign = false;
    }
};

// One cell's own look and the merged block it belongs to.
struct TCellProperties : TLookProperties
{
    // Merged block the cell belongs to, in grid coordinates.
    bool Merged = false;
    int MergeLeft = 0;
    int MergeTop = 0;
    int MergeRight = 0;
    int MergeBottom = 0;
};

// One column's look and the properties of its cells (index = row).
struct TColumnProperties : TLookProperties
{
    std::vector<std::unique_ptr<TCellProperties>> Cells;

    TColumnProperties() = default;
    TColumnProperties(TColumnProperties &&) noexcept = default;
    TColumnProperties &operator=(TColumnProperties &&) noexcept = default;
    TColumnProperties(const TColumnProperties &) = delete;
    TColumnProperties &operator=(const TColumnProperties &) = delete;

    void Reset(const QColor &windowColor)
    {
        Color = windowColor;
        Locked = false;
        InheritColor = InheritFont = InheritAlign = true;
        Cells.clear();
    }
};
