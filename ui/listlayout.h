// Where the list screen puts its texts and the preview. The card checker
// measures a card against these same figures, so that what it says will
// not fit is what the screen cuts.
#ifndef GAMESIFTER_LISTLAYOUT_H
#define GAMESIFTER_LISTLAYOUT_H

#include "gfx/screen.h"

// The header, group and help lines, in the 7x13 face.
const int StatusGlyphWidth = 7;
const int StatusGlyphHeight = 13;
const int HeaderX = 5;
const int HeaderY = 1;
const int GroupLineX = 5;
const int GroupLineY = 225;
const int HelpLineX = 180;
// What comes before the filter's description and the group's name.
const char FilterHeaderLead[] = "Filter: ";
const char GroupLineLead[] = "Group: ";

// Characters of a description the header shows before the screen's edge.
const int HeaderDescriptionRoom = (ScreenWidth - HeaderX) / StatusGlyphWidth - (int)(sizeof FilterHeaderLead - 1);
// Characters of a group name that end before the help line begins.
const int GroupNameRoom = (HelpLineX - GroupLineX) / StatusGlyphWidth - (int)(sizeof GroupLineLead - 1);

// The game rows, in the 9x18 bold face.
const int RowGlyphWidth = 9;
const int RowGlyphHeight = 18;
const int RowCount = 11;
const int RowX = 40;
const int FirstRowY = 38;
const int RowStep = 15;
// The rows' text runs from the first row's top to the last row's bottom.
const int RowsBottom = FirstRowY + (RowCount - 1) * RowStep + RowGlyphHeight;
// Characters of a description a row shows whole before the screen's edge.
const int RowCharacters = (ScreenWidth - RowX) / RowGlyphWidth;

// The preview's bottom-right corner, and its frame on every side.
const int PreviewRight = 300;
const int PreviewBottom = 220;
const int PreviewFrame = 2;

// What a preview of a size covers: its frame grows up and left from the
// corner, over the header's text or the rows' first character.
const int HeaderBottom = HeaderY + StatusGlyphHeight;
const int RowsStart = RowX + RowGlyphWidth;
// The largest preview whose frame stays below the header and beside the
// rows, and the tallest that fits below the rows whatever its width.
const int PreviewFittingWidth = PreviewRight - PreviewFrame - RowsStart;
const int PreviewFittingHeight = PreviewBottom - PreviewFrame - HeaderBottom;
const int PreviewBelowRowsHeight = PreviewBottom - PreviewFrame - RowsBottom;

inline int PreviewCoversHeader(int height) { return PreviewBottom - height - PreviewFrame < HeaderBottom; }

inline int PreviewCoversRows(int width, int height)
{
    return PreviewRight - width - PreviewFrame < RowsStart && PreviewBottom - height - PreviewFrame < RowsBottom;
}

#endif
