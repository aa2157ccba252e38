// resources.cpp - the extractor's resources: the popup menu, the icon, the
// status bitmaps, the help tables, and the window layout in dialog units.
#include "wps2zeq.h"
#include "os2module.h"
#include "../resources/zeq/artwork.hpp"

#include <string>
#include <vector>

namespace {

// Each character the pictures are drawn with needs its entry here.
const zeqart::Ink kInks[] = {
    {'.', 0xc0c0c0, false, false}, {'#', 0x000000, false, false}, {'w', 0xffffff, false, false},
    {'b', 0x000080, false, false}, {'g', 0x008000, false, false}, {'y', 0xe0c000, false, false},
    {'r', 0xc00000, false, false}, {' ', 0x000000, true, false},
};
constexpr size_t kInkCount = sizeof(kInks) / sizeof(kInks[0]);

// A 32 x 32 picture: a folder-coloured box, open (empty) or holding three
// coloured program cards, with an arrow out to the right when it is to be
// dragged away.
struct Picture {
    // ptrs points into the strings of rows, so rows must not change once it is filled, and a
    // copied Picture would still point into the original.
    std::vector<std::string> rows;
    std::vector<const char *> ptrs;
    Picture(bool full, bool arrow, char background)
    {
        rows.assign(32, std::string(32, background));
        // The box covers columns 2 to 23 and rows 10 to 27, with a black edge one pixel wide.
        for (int y = 10; y < 28; y++)
            for (int x = 2; x < 24; x++)
                rows[y][x] = (y == 10 || y == 27 || x == 2 || x == 23) ? '#' : 'y';
        // Each card is 6 wide and 12 high, 5 to the right of and 2 below the one before: columns 5
        // to 10, 10 to 15 and 15 to 20. They are drawn after the box and so cover its top edge,
        // and each covers one column of its predecessor.
        if (full)
            for (int c = 0; c < 3; c++)
                for (int y = 4 + c * 2; y < 16 + c * 2; y++)
                    for (int x = 5 + c * 5; x < 11 + c * 5; x++)
                        rows[y][x] = (y == 4 + c * 2 || x == 5 + c * 5 || x == 10 + c * 5) ? '#'
                                                                                          : "wgb"[c];
        if (arrow)
            for (int i = 0; i < 6; i++) {
                // The shaft runs along row 18 from column 24 to 29. The head spreads back from its
                // tip: i = 4 sets rows 16 and 20 at column 27.
                rows[18][24 + i] = 'r';
                rows[18 - i / 2][29 - i / 2] = 'r';
                rows[18 + i / 2][29 - i / 2] = 'r';
            }
        for (const std::string &r : rows)
            ptrs.push_back(r.c_str());
        // The rows are passed on without a count, so a null ends them.
        ptrs.push_back(nullptr);
    }
};

const Picture picIcon(true, false, ' ');
// The status pictures stand on the window's white.
const Picture picEmpty(false, false, 'w');
const Picture picExtracted(true, true, 'w');
const Picture picUnused(false, true, 'w');
// These read the pictures while they are initialised, so they must stay below them in this file.
const std::vector<BYTE> icoExtractor = zeqart::iconFile(picIcon.ptrs.data(), kInks, kInkCount);
const std::vector<BYTE> bmpEmpty = zeqart::bitmapFile(picEmpty.ptrs.data(), kInks, kInkCount);
const std::vector<BYTE> bmpExtracted = zeqart::bitmapFile(picExtracted.ptrs.data(), kInks, kInkCount);
const std::vector<BYTE> bmpUnused = zeqart::bitmapFile(picUnused.ptrs.data(), kInks, kInkCount);

const MTI aPopup[] = {
    {MIS_TEXT, 0, ID_WPS2ZEQITEM, "~WPS 2 Zeq", 0, NULL},
};
const MENUTEMPLATE mtPopup = MENU_TEMPLATE(ID_WPS2ZEQVIEW, 0, aPopup);

// The leading 2 is the length of an entry in USHORTs: a window id and its help panel. The 0 ends
// the table.
const USHORT aSub3002[] = {2, ID_WPS2ZEQICON, ID_WPS2ZEQICON, ID_WPS2ZEQHELP, ID_WPS2ZEQHELP, 0};
const HELPTABLE aHelpTable[] = {
    {ID_WPS2ZEQICON, (PHELPSUBTABLE)(0xffff0000UL | 3002), ID_WPS2ZEQHELP},
    {0, NULL, 0},
};

} // namespace

#define BYTES(type, id, v) OS2_RESOURCE_BYTES(type, id, (v).data(), (v).size())
OS2_RESOURCES_BEGIN(wps2zeq)
    OS2_RESOURCE(RT_MENU, ID_WPS2ZEQVIEW, &mtPopup)
    BYTES(RT_POINTER, ID_WPS2ZEQICON, icoExtractor)
    BYTES(RT_BITMAP, ID_BMPUNUSED, bmpUnused)
    BYTES(RT_BITMAP, ID_BMPEMPTY, bmpEmpty)
    BYTES(RT_BITMAP, ID_BMPEXTRACTED, bmpExtracted)
    OS2_RESOURCE(RT_HELPTABLE, 3001, aHelpTable)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3002, aSub3002)
OS2_RESOURCES_END(wps2zeq)

// The extractor window in dialog units; the client is 255 x 128.
VOID ExtractDefaultLayout(VOID)
{
    // Positions count from the lower left corner, so the label at y 115 stands above the list,
    // which ends at 5 + 106 = 111. ExtractCatchDrops finds the controls by the ids copied from
    // here, so the layout must be set before it runs.
    static const EXTRACTCTL aCtl[EXTRACT_CONTROLS] = {
        {ID_TEXTEXTRACTED, WC_STATIC, "WPS Objects extracted:", WS_VISIBLE | SS_TEXT | DT_LEFT, 5, 115, 175, 8},
        {ID_TEXTSTATUS, WC_STATIC, "Status:", WS_VISIBLE | SS_TEXT | DT_LEFT, 200, 115, 50, 8},
        {ID_LISTEXTRACTED, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL | LS_NOADJUSTPOS, 5, 5, 175, 106},
        {ID_BUTTONCLEAR, WC_BUTTON, "~Clear", WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT, 207, 25, 40, 14},
        {ID_BUTTONHELP, WC_BUTTON, "~Help", WS_VISIBLE | BS_PUSHBUTTON, 207, 5, 40, 14},
    };
    memcpy(Extract.aCtl, aCtl, sizeof(aCtl));
    Extract.xStatus = 200;
    Extract.yStatus = 70;
    Extract.cxFrame = 255;
    Extract.cyFrame = 128;
}
