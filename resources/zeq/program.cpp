// program.cpp - resources of the overview frame and the popup menu: the
// smarticon bar (menu 256) with its eleven bitmaps, the accelerators, the
// icon, the two overview pointers, the empty popup menu (259) and the help
// table of the program.
#include "zeq.h"
#include "artwork.hpp"

namespace {

// Draws the program's bitmaps, icon and pointers as text and holds its menu, accelerator and help
// tables. At start-up the builders of artwork.hpp turn the pictures into file images kept in
// constant vectors, and the block at the end registers those bytes and the tables by type and id.
// Objects of one source file are initialised in the order they are defined, so the palettes and
// pictures stand above the vectors, and the vectors above the block. Colours are written 0xRRGGBB;
// the builders store the low byte first, so 'b' (0x000080) becomes the bytes 80 00 00, a dark
// blue.
const zeqart::Ink kIconInks[] = {
    {'.', 0xc0c0c0, false, false}, {'#', 0x000000, false, false}, {'w', 0xffffff, false, false},
    {'b', 0x000080, false, false}, {'r', 0xc00000, false, false}, {'g', 0x008000, false, false},
    {'y', 0xe0c000, false, false}, {' ', 0x000000, true, false},
};
// Taken from the array, so an added ink is counted by itself; here it gives 8.
constexpr size_t kInkCount = sizeof(kIconInks) / sizeof(kIconInks[0]);

// 16 x 16 pictures of the smarticon commands and click modes.
const char *const artExit[] = {
    "................", ".#########......", ".#wwwwwww#......", ".#wwwwwww#......",
    ".#wwwwwww#...r..", ".#wwwwwww#...rr.", ".#wwwww#w#rrrrrr", ".#wwwwwww#rrrrrr",
    ".#wwwwwww#...rr.", ".#wwwwwww#...r..", ".#wwwwwww#......", ".#wwwwwww#......",
    ".#########......", "................", "................", "................", nullptr};
// The closing nullptr is what ends the row count, and the width is taken from the first row. Every
// row must therefore be at least as long as that one, or the builder reads past the end of a
// string. The cross is centred on column 7, row 7, which leaves the last column and row grey.
const char *const artMove[] = {
    ".......#........", "......###.......", ".....#####......", ".......#........",
    ".......#........", "..#....#....#...", ".##....#....##..", "###############.",
    ".##....#....##..", "..#....#....#...", ".......#........", ".......#........",
    ".....#####......", "......###.......", ".......#........", "................", nullptr};
// A dashed outline with nothing inside, in contrast to the solid frames of the other window
// pictures.
const char *const artHide[] = {
    "................", ".###.###.###.##.", ".#............#.", "................",
    ".#............#.", ".#............#.", "................", ".#............#.",
    ".#............#.", "................", ".#............#.", ".#............#.",
    "................", ".##.###.###.###.", "................", "................", nullptr};
// The arrow points up and the window with the blue title bar covers part of the plain frame behind
// it.
const char *const artTop[] = {
    "................", "......#.........", ".....###........", "....#####.......",
    "...#######......", "......#.........", ".##########.....", ".#bbbbbbbb#.....",
    ".#wwwwwwww#.....", ".#wwwwwwww######", ".#wwwwwwww#....#", ".#wwwwwwww#....#",
    ".##########....#", "......#.........", "......#######...", "................", nullptr};
// The counterpart of artTop: the arrow head is below the window and the second frame shows at the
// upper right.
const char *const artBottom[] = {
    "................", "......#######...", "......#.....#...", ".##########.#...",
    ".#bbbbbbbb#..#..", ".#wwwwwwww#..#..", ".#wwwwwwww#####.", ".#wwwwwwww#.....",
    ".##########.....", "......#.........", "...#######......", "....#####.......",
    ".....###........", "......#.........", "................", "................", nullptr};
// Rows 0 to 15 read the same from below, so this picture cannot show whether the rows are stored
// the right way up; artTop or artHelp can.
const char *const artClose[] = {
    "................", ".##..........##.", ".###........###.", "..###......###..",
    "...###....###...", "....###..###....", ".....######.....", "......####......",
    "......####......", ".....######.....", "....###..###....", "...###....###...",
    "..###......###..", ".###........###.", ".##..........##.", "................", nullptr};
// The frame spans 14 of the 16 columns, with two rows of title bar.
const char *const artMaximize[] = {
    "................", ".##############.", ".#bbbbbbbbbbbb#.", ".#bbbbbbbbbbbb#.",
    ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.",
    ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.", ".#wwwwwwwwwwww#.",
    ".#wwwwwwwwwwww#.", ".##############.", "................", "................", nullptr};
// Just a title bar, three rows high. The blank rows above it are part of the picture: they place
// the bar near the lower edge.
const char *const artMinimize[] = {
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "...##########...", "...#bbbbbbbb#...",
    "...##########...", "................", "................", "................", nullptr};
// The front window is at the lower left. The four blank rows at the end keep the height at 16;
// without them the bitmap would be 16 x 12.
const char *const artRestore[] = {
    "................", ".....#########..", ".....#bbbbbbb#..", ".....#wwwwwww#..",
    "..#########www#.", "..#bbbbbbb#www#.", "..#wwwwwww#www#.", "..#wwwwwww#####.",
    "..#wwwwwww#.....", "..#wwwwwww#.....", "..#wwwwwww#.....", "..#########.....",
    "................", "................", "................", "................", nullptr};
// An open ring with a bar, drawn in two inks.
const char *const artShutdown[] = {
    "................", ".......##.......", "...##..##..##...", "..##...##...##..",
    ".##....##....##.", ".##....##....##.", ".##....##....##.", ".##..........##.",
    ".##..........##.", "..##........##..", "...###....###...", ".....######.....",
    "................", "................", "................", "................", nullptr};
// The background is the grey ink '.', not a space. A 24-bit bitmap has no transparency and
// bitmapFile ignores that flag, so a space would come out black.
const char *const artHelp[] = {
    "................", ".....######.....", "....##....##....", "...##......##...",
    "...........##...", "..........##....", ".........##.....", "........##......",
    ".......##.......", ".......##.......", "................", ".......##.......",
    ".......##.......", "................", "................", "................", nullptr};

// The program's icon: a small overview of three desktops.
const char *const artIcon[] = {
    "                                ", "  ############################  ",
    "  #bbbbbbbbbbbbbbbbbbbbbbbbbb#  ", "  #bbbbbbbbbbbbbbbbbbbbbbbbbb#  ",
    "  ############################  ", "  #wwwwwwww#wwwwwwww#wwwwwwww#  ",
    "  #wwwwwwww#wwwwwwww#wwwwwwww#  ", "  #w####www#ww#####w#wwwwwwww#  ",
    "  #w#gg#www#ww#yyy#w#ww###www#  ", "  #w####www#ww#yyy#w#ww#r#www#  ",
    "  #wwwwwwww#ww#####w#ww###www#  ", "  #wwwwwwww#wwwwwwww#wwwwwwww#  ",
    "  #wwww####w####wwww#wwwwwwww#  ", "  #wwww#gg#w#gg#wwww#wwwwwwww#  ",
    "  #wwww####w####wwww#wwwwwwww#  ", "  #wwwwwwww#wwwwwwww#wwwwwwww#  ",
    "  ############################  ", "                                ",
    "                                ", "           ##########           ",
    "          #wwwwwwwwww#          ", "         #wwwwwwwwwwww#         ",
    "        ################        ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ", nullptr};

// Pointers are monochrome, so each ink becomes a pair of mask bits. A space gives AND 1, XOR 0 and
// leaves the screen as it is; '#' gives 0, 0 for black; 'w' gives 0, 1 for white. A colour other
// than black would also turn white.
const zeqart::Ink kPointerInks[] = {
    {' ', 0x000000, true, false}, {'#', 0x000000, false, false}, {'w', 0xffffff, false, false},
};
// This palette has 3 inks. Passing kInkCount (8) with it would make findInk read beyond the array
// for an unknown character.
constexpr size_t kPointerInkCount = sizeof(kPointerInks) / sizeof(kPointerInks[0]);

// 330: the move pointer (four arrows), 331: the mode pointer (an arrow
// with a small frame). 32 x 32, hot spots in PM coordinates.
const char *const artMovePointer[] = {
    "               #                ", "              #w#               ",
    "             #www#              ", "            #wwwww#             ",
    "           ###www###            ", "             #www#              ",
    "             #www#              ", "       #     #www#     #        ",
    "      ##     #www#     ##       ", "     #w#######www#######w#      ",
    "    #wwwwwwwwwwwwwwwwwwwww#     ", "     #w#######www#######w#      ",
    "      ##     #www#     ##       ", "       #     #www#     #        ",
    "             #www#              ", "           ###www###            ",
    "            #wwwww#             ", "             #www#              ",
    "              #w#               ", "               #                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ", nullptr};
// The tip of the arrow is at column 0 of the top row. If the drawing moves, the hot spot given to
// ptrMode must move with it.
const char *const artModePointer[] = {
    "#                               ", "##                              ",
    "#w#                             ", "#ww#                            ",
    "#www#                           ", "#wwww#                          ",
    "#wwwww#                         ", "#wwwwww#                        ",
    "#wwwwwww#                       ", "#wwwwwwww#                      ",
    "#wwwww#####                     ", "#ww#ww#                         ",
    "#w# #ww#   ##########           ", "##  #ww#   #wwwwwwww#           ",
    "#    #ww#  #w######w#           ", "     #ww#  #w#    #w#           ",
    "      ##   #w######w#           ", "           #wwwwwwww#           ",
    "           ##########           ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ", nullptr};

// 16 pels of 3 bytes give rows of 48 bytes, already a multiple of four, so no padding is added.
// With 16 rows and 54 bytes of headers the file is 822 bytes long. The same holds for the other
// ten smarticon bitmaps.
const std::vector<BYTE> bmpExit = zeqart::bitmapFile(artExit, kIconInks, kInkCount);
// Rows are stored from the bottom up, so the arrow tip at row 0, column 7 is in the last stored
// row, at offset 54 + 15 * 48 + 7 * 3 = 795.
const std::vector<BYTE> bmpMove = zeqart::bitmapFile(artMove, kIconInks, kInkCount);
const std::vector<BYTE> bmpHide = zeqart::bitmapFile(artHide, kIconInks, kInkCount);
const std::vector<BYTE> bmpTop = zeqart::bitmapFile(artTop, kIconInks, kInkCount);
const std::vector<BYTE> bmpBottom = zeqart::bitmapFile(artBottom, kIconInks, kInkCount);
const std::vector<BYTE> bmpClose = zeqart::bitmapFile(artClose, kIconInks, kInkCount);
const std::vector<BYTE> bmpMaximize = zeqart::bitmapFile(artMaximize, kIconInks, kInkCount);
const std::vector<BYTE> bmpMinimize = zeqart::bitmapFile(artMinimize, kIconInks, kInkCount);
const std::vector<BYTE> bmpRestore = zeqart::bitmapFile(artRestore, kIconInks, kInkCount);
const std::vector<BYTE> bmpShutdown = zeqart::bitmapFile(artShutdown, kIconInks, kInkCount);
const std::vector<BYTE> bmpHelp = zeqart::bitmapFile(artHelp, kIconInks, kInkCount);
// The icon is 32 x 32: 4096 bytes of colour, 128 bytes of mask and a header of 40 make an image of
// 4264 bytes, and 22 bytes of directory bring the file to 4286. Spaces get alpha 0 and a set mask
// bit, so the area around the drawing stays transparent.
const std::vector<BYTE> icoProgram = zeqart::iconFile(artIcon, kIconInks, kInkCount);
// Hot spots: the move pointer's centre, the arrow's tip (PM: from below).
const std::vector<BYTE> ptrMove = zeqart::pointerFile(artMovePointer, kPointerInks, kPointerInkCount, 15, 32 - 1 - 10);
// PM counts y from the bottom, so the top row of 32 is y = 31. The file has 32 bytes of headers
// and colours and two masks of 128 bytes, 288 in total.
const std::vector<BYTE> ptrMode = zeqart::pointerFile(artModePointer, kPointerInks, kPointerInkCount, 0, 31);

// The order here is the order on the bar. The last field repeats the item's id, and each bitmap is
// registered under that same id. A new smarticon therefore needs a picture, a vector, an item here
// and a BYTES entry below. The move item starts out framed.
const MTI aSmarticons[] = {
    {MIS_BITMAP, 0, ID_ICONEXIT, NULL, ID_ICONEXIT},
    {MIS_BITMAP, MIA_FRAMED, ID_ICONMOVE, NULL, ID_ICONMOVE},
    {MIS_BITMAP, 0, ID_ICONHIDE, NULL, ID_ICONHIDE},
    {MIS_BITMAP, 0, ID_ICONTOP, NULL, ID_ICONTOP},
    {MIS_BITMAP, 0, ID_ICONBOTTOM, NULL, ID_ICONBOTTOM},
    {MIS_BITMAP, 0, ID_ICONCLOSE, NULL, ID_ICONCLOSE},
    {MIS_BITMAP, 0, ID_ICONMAXIMIZE, NULL, ID_ICONMAXIMIZE},
    {MIS_BITMAP, 0, ID_ICONMINIMIZE, NULL, ID_ICONMINIMIZE},
    {MIS_BITMAP, 0, ID_ICONRESTORE, NULL, ID_ICONRESTORE},
    {MIS_BITMAP, 0, ID_ICONSHUTDOWN, NULL, ID_ICONSHUTDOWN},
    {MIS_BITMAP, 0, ID_ICONHELP, NULL, ID_ICONHELP},
};
// A PM frame loads its menu, accelerators and icon by one common id, which is why 256 appears
// below under three resource types.
const MENUTEMPLATE mtSmarticons = MENU_TEMPLATE(256, MS_ACTIONBAR, aSmarticons);
// The popup menu starts empty: the configuration fills it.
const MENUTEMPLATE mtPopup = {259, 0, 0, NULL};

// The modifier flags must match the keys held, so plain F3 sends ID_EXIT while Ctrl+Alt+F3 sends
// ID_EXITNOW.
const ACCEL aAccel[] = {
    {AF_VIRTUALKEY, VK_F3, ID_EXIT},
    {AF_VIRTUALKEY | AF_CONTROL | AF_ALT, VK_F3, ID_EXITNOW},
    /* the same where the display keeps Ctrl+Alt+F3 for itself (X servers
     * switch consoles with it) */
    {AF_VIRTUALKEY | AF_CONTROL | AF_ALT | AF_SHIFT, VK_F3, ID_EXITNOW},
    {AF_VIRTUALKEY | AF_ALT, VK_SYSRQ, ID_DEBUG},
};

// The overview frame (window id 256) has subtable 3002 and extended help
// 306; each message box 3101..3113 has a subtable 3201..3213 mapping its
// help and OK buttons to the panel of its id, extended help 3007.
const USHORT aSub3002[] = {2, 306, 306, 302, 302, 301, 301, 620, 620, 650, 650, 800, 800,
                           400, 400, 402, 402, 420, 420, 460, 460, 480, 480, 500, 500,
                           510, 510, 850, 850,
                           /* the popup menu's other commands */
                           303, 303, 304, 304, 305, 305, 307, 307, 308, 308, 309, 309, 0};
/* The small dialogs: their help buttons and the dialogs themselves. */
const USHORT aSub3550[] = {2, 551, 302, 550, 302, 0};
// The leading 2 is the number of values in an entry: a window id, then its help panel. A single 0
// ends the list, so no window id may be 0.
const USHORT aSub3900[] = {2, 900, 900, 0};
// Read in pairs: window 955 shows panel 950, and so does 950 itself.
const USHORT aSub3950[] = {2, 955, 950, 950, 950, 0};
// Builds the name and the contents from one number: 3101 gives aSub3101 with {2, MBID_HELP, 3101,
// MBID_OK, 3101, 0}. The semicolon is part of the macro, so its uses need none.
#define BOX_SUBTABLE(id) const USHORT aSub##id[] = {2, MBID_HELP, id, MBID_OK, id, 0};
// The arrays carry the number of the message box, but the help table refers to that number plus
// 100: box 3101 points to 0xffff0c81, which holds 3201 in its low word. The registrations below
// use the same offset, so aSub3101 goes in as 3201.
BOX_SUBTABLE(3101) BOX_SUBTABLE(3102) BOX_SUBTABLE(3103) BOX_SUBTABLE(3104) BOX_SUBTABLE(3105)
BOX_SUBTABLE(3106) BOX_SUBTABLE(3107) BOX_SUBTABLE(3108) BOX_SUBTABLE(3109) BOX_SUBTABLE(3110)
BOX_SUBTABLE(3111) BOX_SUBTABLE(3112) BOX_SUBTABLE(3113)
#undef BOX_SUBTABLE
#define BOX_HELP(id) {id, (PHELPSUBTABLE)(0xffff0000UL | (id + 100)), 3007},
const HELPTABLE aHelpTable[] = {
    {256, (PHELPSUBTABLE)(0xffff0000UL | 3002), 306},
    {950, (PHELPSUBTABLE)(0xffff0000UL | 3950), 950},
    {900, (PHELPSUBTABLE)(0xffff0000UL | 3900), 900},
    {550, (PHELPSUBTABLE)(0xffff0000UL | 3550), 302},
    BOX_HELP(3101) BOX_HELP(3102) BOX_HELP(3103) BOX_HELP(3104) BOX_HELP(3105)
    BOX_HELP(3106) BOX_HELP(3107) BOX_HELP(3108) BOX_HELP(3109) BOX_HELP(3110)
    BOX_HELP(3111) BOX_HELP(3112) BOX_HELP(3113)
    {0, NULL, 0},
};
#undef BOX_HELP

} // namespace

// The pointer from data() holds just as long as the vector lives unchanged. The vectors are
// constant and defined at namespace level, which meets this while the program runs. The argument
// is evaluated twice, so it should be a plain name.
#define BYTES(type, id, v) OS2_RESOURCE_BYTES(type, id, (v).data(), (v).size())
// An id has to be unique within its type, not across types. The icon is registered as RT_POINTER
// because PM keeps icons and pointers under that one type. Another message box needs three
// additions that agree: a BOX_SUBTABLE, a BOX_HELP line and an entry here with the id plus 100.
OS2_RESOURCES_BEGIN(program)
    OS2_RESOURCE(RT_MENU, 256, &mtSmarticons)
    OS2_RESOURCE(RT_MENU, 259, &mtPopup)
    OS2_RESOURCE_ARRAY(RT_ACCELTABLE, 256, aAccel)
    BYTES(RT_POINTER, 256, icoProgram)
    BYTES(RT_POINTER, 330, ptrMove)
    BYTES(RT_POINTER, 331, ptrMode)
    BYTES(RT_BITMAP, ID_ICONEXIT, bmpExit)
    BYTES(RT_BITMAP, ID_ICONMOVE, bmpMove)
    BYTES(RT_BITMAP, ID_ICONHIDE, bmpHide)
    BYTES(RT_BITMAP, ID_ICONTOP, bmpTop)
    BYTES(RT_BITMAP, ID_ICONBOTTOM, bmpBottom)
    BYTES(RT_BITMAP, ID_ICONCLOSE, bmpClose)
    BYTES(RT_BITMAP, ID_ICONMAXIMIZE, bmpMaximize)
    BYTES(RT_BITMAP, ID_ICONMINIMIZE, bmpMinimize)
    BYTES(RT_BITMAP, ID_ICONRESTORE, bmpRestore)
    BYTES(RT_BITMAP, ID_ICONSHUTDOWN, bmpShutdown)
    BYTES(RT_BITMAP, ID_ICONHELP, bmpHelp)
    OS2_RESOURCE(RT_HELPTABLE, 3001, aHelpTable)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3002, aSub3002)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3550, aSub3550)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3900, aSub3900)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3950, aSub3950)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3201, aSub3101)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3202, aSub3102)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3203, aSub3103)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3204, aSub3104)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3205, aSub3105)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3206, aSub3106)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3207, aSub3107)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3208, aSub3108)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3209, aSub3109)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3210, aSub3110)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3211, aSub3111)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3212, aSub3112)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3213, aSub3113)
OS2_RESOURCES_END(program)
#undef BYTES
