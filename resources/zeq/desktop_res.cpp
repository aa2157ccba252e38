// desktop_res.cpp - the desktop configuration notebook (600) and its
// pages 620, 650 and 680. The pages are 200 x 150 dialog units, the page
// area the notebook is sized to. Entry fields are 10 units high: their
// margin and the dialog font's capitals need it.
#include "zeq.h"
#include "desktopdlg.h"

namespace {

// Lays out the desktop configuration dialog as constant tables: one item array for each page and
// one for the outer dialog, each wrapped in a template that gives its size and frame. The block at
// the end registers the four templates by dialog id, which is how they are found at run time. Item
// positions count from the lower left corner, so a larger y is higher on the page. The style
// macros come first because the item arrays are built from them.
#define CHECKBOX    (BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE)
// An auto radio button clears the others of its group when it is chosen. A group runs from an item
// with WS_GROUP to the next such item, so the first button of a set must add that style.
#define RADIO       (BS_AUTORADIOBUTTON | WS_TABSTOP | WS_VISIBLE)
#define TEXT        (SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE)
// ES_AUTOSCROLL lets a name or path longer than the field be typed.
#define ENTRY       (ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE)
// SPBS_MASTER gives the spin button its own entry field, and SPBS_NUMERICONLY keeps letters out of
// the counts.
#define SPIN        (SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | WS_TABSTOP | WS_VISIBLE)

// The percentage field is read-only and no tab stop, so it shows a value next to the scroll bar
// rather than taking one. That row fits the page closely: bar 68 to 156, field 160 to 184, percent
// sign 186 to 196 of 200.
const DLGTITEM aVirtual[] = {
    {WC_BUTTON, "Virtual Desktop", IDCB_VIRTUALDESKTOP, 6, 136, 100, 10, CHECKBOX | WS_GROUP},
    {WC_BUTTON, "Move WPS", IDCB_MOVEWPS, 16, 125, 100, 10, CHECKBOX},
    {WC_BUTTON, "Expand WPS to Virtual Desktop", IDCB_EXPANDWPS, 16, 114, 170, 10, CHECKBOX},
    {WC_BUTTON, "Click to Move", IDCB_CLICKTOMOVE, 16, 103, 100, 10, CHECKBOX},
    {WC_BUTTON, "Overview Window", IDCB_OVERVIEW, 16, 92, 100, 10, CHECKBOX},
    {WC_STATIC, "Scroll step:", 0xffff, 16, 80, 50, 8, TEXT},
    {WC_SCROLLBAR, "", IDSC_SCROLLPERCENTAGE, 68, 80, 88, 8, SBS_HORZ | WS_TABSTOP | WS_VISIBLE | WS_GROUP},
    {WC_ENTRYFIELD, "", IDEF_SCROLLPERCENTAGE, 160, 79, 24, 10, ES_MARGIN | ES_RIGHT | ES_READONLY | WS_VISIBLE},
    {WC_STATIC, "%", 0xffff, 186, 80, 10, 8, TEXT},
    {WC_STATIC, "Virtual Desktop count", 0xffff, 16, 67, 90, 8, TEXT},
    {WC_SPINBUTTON, "", IDSB_HORIZONTALCOUNT, 108, 65, 30, 12, SPIN | WS_GROUP},
    {WC_STATIC, "*", 0xffff, 142, 67, 8, 8, TEXT},
    {WC_SPINBUTTON, "", IDSB_VERTICALCOUNT, 152, 65, 30, 12, SPIN},
    {WC_BUTTON, "Single Click", IDRB_SINGLECLICK, 6, 50, 80, 10, RADIO | WS_GROUP},
    {WC_BUTTON, "Double Click", IDRB_DOUBLECLICK, 90, 50, 80, 10, RADIO},
    {WC_BUTTON, "Preselection", IDCB_PRESELECTION, 6, 39, 100, 10, CHECKBOX | WS_GROUP},
    {WC_BUTTON, "Sliding Focus", IDCB_SLIDINGFOCUS, 6, 25, 80, 10, CHECKBOX},
    {WC_BUTTON, "Preserve Z Order", IDCB_PRESERVEZORDER, 90, 25, 100, 10, CHECKBOX},
    {WC_BUTTON, "Hide Titlebar", IDCB_HIDETITLEBAR, 6, 8, 80, 10, CHECKBOX},
    {WC_BUTTON, "Hide Smarticons", IDCB_HIDESMARTICONS, 90, 8, 100, 10, CHECKBOX},
};
// Style and frame flags are both 0: the page has no border or title bar of its own inside the
// notebook.
const DLGTEMPLATE dlgVirtual =
    DLG_TEMPLATE(IDD_DCVIRTUAL, "", 0, 0, 200, 150, 0, 0, aVirtual);

// WS_GROUP on the "Tile count:" text ends the group of the three bitmap radio buttons before the
// spin button.
const DLGTITEM aPhysical[] = {
    {WC_BUTTON, "Button 2 titlebar click lowers Z-order", IDCB_BUTTON2ZORDER, 6, 136, 190, 10,
     CHECKBOX | WS_GROUP},
    {WC_BUTTON, "Keep Zeq on Z-order top", IDCB_KEEPONTOP, 6, 125, 190, 10, CHECKBOX},
    {WC_BUTTON, "Use Spooler Control Window", IDCB_SPOOLER, 6, 114, 190, 10, CHECKBOX},
    {WC_STATIC, "OS/2's Desktop Name:", 0xffff, 6, 102, 150, 8, TEXT},
    {WC_ENTRYFIELD, "", IDEF_DESKTOPNAME, 8, 91, 184, 10, ENTRY},
    {WC_STATIC, "Window List Name:", 0xffff, 6, 80, 150, 8, TEXT},
    {WC_ENTRYFIELD, "", IDEF_WINDOWLISTNAME, 8, 69, 184, 10, ENTRY},
    {WC_BUTTON, "Background Bitmap", IDCB_BACKGROUND, 6, 56, 120, 10, CHECKBOX | WS_GROUP},
    {WC_ENTRYFIELD, "", IDEF_BACKGROUNDBITMAP, 8, 43, 124, 10, ENTRY},
    {WC_BUTTON, "~Find Bitmap...", IDPB_FINDBITMAP, 138, 40, 58, 14,
     BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "Normal", IDRB_BITMAPNORMAL, 6, 29, 50, 10, RADIO | WS_GROUP},
    {WC_BUTTON, "Scaled", IDRB_BITMAPSCALED, 60, 29, 50, 10, RADIO},
    {WC_BUTTON, "Tiled", IDRB_BITMAPTILED, 114, 29, 50, 10, RADIO},
    {WC_STATIC, "Tile count:", 0xffff, 6, 18, 44, 8, TEXT | WS_GROUP},
    {WC_SPINBUTTON, "", IDSB_TILECOUNT, 50, 16, 30, 12, SPIN},
    {WC_STATIC, "Due to an OS/2 bug (PMR 4X472)", 0xffff, 6, 7, 190, 8, TEXT},
    {WC_STATIC, "don't use tiled style under WARP!", 0xffff, 6, 0, 190, 8, TEXT},
};
const DLGTEMPLATE dlgPhysical =
    DLG_TEMPLATE(IDD_DCPHYSICAL, "", 0, 0, 200, 150, 0, 0, aPhysical);

// The rows step down by 11 units from y 136, leaving a gap of one unit between boxes 10 units
// high.
const DLGTITEM aGeneral[] = {
    {WC_BUTTON, "Normal ShutDown (WPS method)", IDCB_NORMALSHUTDOWN, 6, 136, 190, 10, CHECKBOX | WS_GROUP},
    {WC_BUTTON, "Ignore Autostart", IDCB_IGNOREAUTOSTART, 6, 125, 190, 10, CHECKBOX},
    {WC_BUTTON, "No systemwide Hotkeys", IDCB_NOHOTKEYS, 6, 114, 190, 10, CHECKBOX},
};
const DLGTEMPLATE dlgGeneral =
    DLG_TEMPLATE(IDD_DCGENERAL, "", 0, 0, 200, 150, 0, 0, aGeneral);

// The notebook is sized to its pages when the dialog opens; the frame
// leaves room for the tabs on the right and the buttons below.
const DLGTITEM aDesktopConfig[] = {
    {WC_NOTEBOOK, "", IDNB_DESKTOP, 4, 24, 272, 176,
     BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | BKS_ROUNDEDTABS | BKS_STATUSTEXTLEFT | BKS_TABTEXTCENTER |
     WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Save", DID_OK, 6, 4, 50, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Cancel", DID_CANCEL, 62, 4, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Help", IDPB_DCHELP, 118, 4, 50, 14,
     BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | WS_TABSTOP | WS_VISIBLE},
};
// The buttons end at y 18 and the notebook starts at 24, reaching 200 of the 212 units.
const DLGTEMPLATE dlgDesktopConfig =
    DLG_TEMPLATE(IDD_DESKTOPCONFIG, "Zeq - Vantrel (Desktop Configuration)", 0, 0, 280, 212,
                 FS_DLGBORDER | WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU, aDesktopConfig);

} // namespace

// The templates are local to this file, so they have to be registered here. A new page needs an
// entry as well as its template.
OS2_RESOURCES_BEGIN(desktop)
    OS2_RESOURCE(RT_DIALOG, IDD_DESKTOPCONFIG, &dlgDesktopConfig)
    OS2_RESOURCE(RT_DIALOG, IDD_DCVIRTUAL, &dlgVirtual)
    OS2_RESOURCE(RT_DIALOG, IDD_DCPHYSICAL, &dlgPhysical)
    OS2_RESOURCE(RT_DIALOG, IDD_DCGENERAL, &dlgGeneral)
OS2_RESOURCES_END(desktop)
