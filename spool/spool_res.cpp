// spool_res.cpp - resources of ZEQSPOOL: the frame icon (258) and the
// context menu of the list (270).
#include "spooler.h"
#include "artwork.hpp"

namespace {

// Draws the window's icon from text and lays out the context menu, then publishes both in the
// library's resource table. Each character of the picture is looked up as an ink in this list, and
// iconFile turns the rows into the bytes of an icon. The table refers to the finished bytes and to
// the menu template, so both must last as long as the library is loaded.
const zeqart::Ink kInks[] = {
    {'.', 0xc0c0c0, false, false}, {'#', 0x000000, false, false}, {'w', 0xffffff, false, false},
    {'g', 0x808080, false, false}, {'b', 0x000080, false, false}, {'r', 0xc00000, false, false},
    {' ', 0x000000, true, false},
};

// A printer with a sheet coming out.
const char *const artPrinter[] = {
    "                                ", "                                ",
    "          ############          ", "          #wwwwwwwwww#          ",
    "          #w########w#          ", "          #wwwwwwwwww#          ",
    "          #w######ww#           ", "          #wwwwwwwwww#          ",
    "    ########################    ", "   #gggggggggggggggggggggggg#   ",
    "  #gwwwwwwwwwwwwwwwwwwwwwwwwg#  ", "  #gwggggggggggggggggggggggwg#  ",
    "  #gwgggggggggggggggggggrrgwg#  ", "  #gwgggggggggggggggggggrrgwg#  ",
    "  #gwggggggggggggggggggggggwg#  ", "  #gwggggggggggggggggggggggwg#  ",
    "  #ggggg################ggggg#  ", "  #gggg#wwwwwwwwwwwwwwww#gggg#  ",
    "  #gggg#w##############w#gggg#  ", "  #gggg#wwwwwwwwwwwwwwww#gggg#  ",
    "  #gggg#w#########wwwww#gggg#   ", "  ######wwwwwwwwwwwwwwww######  ",
    "       #w##############w#       ", "       #wwwwwwwwwwwwwwww#       ",
    "       #w######wwwwwwww#        ", "       #wwwwwwwwwwwwwwww#       ",
    "       ##################       ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ", nullptr};

// Must stay defined above the resource table, which takes its data() and size(): objects of one
// file are initialized in the order of their definition. Being const, the vector never moves its
// bytes afterwards.
const std::vector<BYTE> icoSpooler = zeqart::iconFile(artPrinter, kInks, sizeof kInks / sizeof kInks[0]);

// A separator gives only its style, and the remaining members become zero. The tilde marks the
// letter that selects an item. The ids are those SpoolerCommand switches on.
const MTI aContext[] = {
    {MIS_TEXT, 0, ID_SPOOLERREFRESH, "~Refresh"},
    {MIS_SEPARATOR},
    {MIS_TEXT, 0, ID_SPOOLERHOLDJOB, "~Hold job"},
    {MIS_TEXT, 0, ID_SPOOLERRELEASEJOB, "~Release job"},
    {MIS_TEXT, 0, ID_SPOOLERDELETEJOB, "~Delete job"},
    {MIS_SEPARATOR},
    {MIS_TEXT, 0, ID_SPOOLERHOLDQUEUE, "Hol~d queue"},
    {MIS_TEXT, 0, ID_SPOOLERRELEASEQUEUE, "Re~lease queue"},
    {MIS_SEPARATOR},
    {MIS_TEXT, 0, ID_SPOOLERHELP, "~Help"},
};
const MENUTEMPLATE mtContext = MENU_TEMPLATE(ID_SPOOLERMENU, 0, aContext);

} // namespace

// The ids must agree with SpoolerInitialize, which passes ID_SPOOLERWINDOW to WinCreateStdWindow
// and ID_SPOOLERMENU to WinLoadMenu.
OS2_RESOURCES_BEGIN(zeqspool)
    OS2_RESOURCE(RT_MENU, ID_SPOOLERMENU, &mtContext)
    OS2_RESOURCE_BYTES(RT_POINTER, ID_SPOOLERWINDOW, icoSpooler.data(), icoSpooler.size())
OS2_RESOURCES_END(zeqspool)
