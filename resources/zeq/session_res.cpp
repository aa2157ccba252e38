// session_res.cpp - the startup parameters dialog (950), the ShutDown
// dialog (900), the About dialog (550) and their help subtables.
#include "zeq.h"
#include "smalldlg.h"

namespace {

// Holds the layouts of three small dialogs, with help subtables that lead their controls to a help
// panel. Each item array feeds a template, and the block at the end registers templates and
// subtables by id. Texts left empty here have an id of their own, so they can be set while the
// dialog is open; the fixed captions share 0xffff.
#define TEXT_LEFT   (SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE)
// Expands to the same styles as TEXT_LEFT; the second name lets the value column be changed apart
// from the captions.
#define TEXT_VALUE  (SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE)

// Captions end at x 116 and values run from 118 to 294 of 300. The entry field is inset by two
// units at each side, from 120 to 292.
const DLGTITEM aStartupParameters[] = {
    {WC_STATIC, "Application to be started:", 0xffff, 6, 86, 110, 8, TEXT_LEFT},
    {WC_STATIC, "", IDST_SPTITLE, 118, 86, 176, 8, TEXT_VALUE},
    {WC_STATIC, "Parameter Information:", 0xffff, 6, 74, 110, 8, TEXT_LEFT},
    {WC_STATIC, "", IDST_SPPROMPT, 118, 74, 176, 8, TEXT_VALUE},
    {WC_STATIC, "Current startup parameters:", 0xffff, 6, 62, 110, 8, TEXT_LEFT},
    {WC_STATIC, "", IDST_SPCURRENT, 118, 62, 176, 8, TEXT_VALUE},
    {WC_STATIC, "User added parameters:", 0xffff, 6, 46, 110, 8, TEXT_LEFT},
    {WC_ENTRYFIELD, "", IDEF_SPUSER, 120, 46, 172, 8,
     ES_MARGIN | ES_AUTOSCROLL | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Accept", IDPB_SPACCEPT, 6, 6, 50, 14,
     BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Ignore", IDPB_SPIGNORE, 62, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Help", IDPB_SPHELP, 118, 6, 50, 14,
     BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | WS_TABSTOP | WS_VISIBLE},
};
const DLGTEMPLATE dlgStartupParameters =
    DLG_TEMPLATE(IDD_STARTUPPARAMETERS, "Zeq - Vantrel (Startup Parameters)", 40, 120, 300, 100,
                 FS_DLGBORDER | WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU, aStartupParameters);

// The one text leaves a border of 8 units on each side.
const DLGTITEM aShutdown[] = {
    {WC_STATIC, "", IDST_SDTEXT, 8, 8, 224, 40, SS_TEXT | DT_CENTER | DT_VCENTER | DT_WORDBREAK | WS_VISIBLE},
};
// There is no button and no system menu, so the dialog offers the user no control to close it.
const DLGTEMPLATE dlgShutdown =
    DLG_TEMPLATE(IDD_SHUTDOWN, "Zeq - Vantrel (ShutDown OS/2)", 0, 0, 240, 56,
                 FS_DLGBORDER | WS_VISIBLE, FCF_TITLEBAR, aShutdown);

// "#256" with SS_ICON loads the icon by its resource id, the one program.cpp registers. The text
// starts at y 26, clear of the buttons that end at 20.
const DLGTITEM aAbout[] = {
    {WC_STATIC, "#256", IDST_ABOUTICON, 8, 64, 20, 16, SS_ICON | WS_VISIBLE},
    {WC_STATIC,
     "Zeq - Vantrel V1.90\n"
     "for OS/2 2.x and 3.x Presentation Manager\n\n"
     "A program launcher and desktop manager: a popup menu of programs on the "
     "desktop, a virtual desktop with an overview window, hotkeys and a "
     "spooler control window.",
     IDST_ABOUTTEXT, 36, 26, 180, 58, SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK | WS_VISIBLE},
    {WC_BUTTON, "~Ok", IDPB_ABOUTOK, 8, 6, 50, 14,
     BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Help", IDPB_ABOUTHELP, 64, 6, 50, 14,
     BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | WS_TABSTOP | WS_VISIBLE},
};
const DLGTEMPLATE dlgAbout =
    DLG_TEMPLATE(IDD_ABOUT, "Zeq - Vantrel (About)", 0, 0, 224, 90,
                 FS_DLGBORDER | WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU, aAbout);

// Help subtables of the three dialogs; the program's help table 3001
// (program.cpp) names them for the dialog ids 950, 900 and 550.
const USHORT aSub3950[] = {2, IDEF_SPUSER, HELP_STARTUPPARAMETERS, IDPB_SPACCEPT, HELP_STARTUPPARAMETERS,
                           IDPB_SPIGNORE, HELP_STARTUPPARAMETERS, IDPB_SPHELP, HELP_STARTUPPARAMETERS, 0};
const USHORT aSub3900[] = {2, IDST_SDTEXT, HELP_SHUTDOWN, 0};
// Pairs of control and panel after the entry size 2; both buttons lead to the same panel.
const USHORT aSub3550[] = {2, IDPB_ABOUTOK, HELP_ABOUT, IDPB_ABOUTHELP, HELP_ABOUT, 0};

} // namespace

// The subtable ids must equal those the help table 3001 names.
OS2_RESOURCES_BEGIN(session)
    OS2_RESOURCE(RT_DIALOG, IDD_STARTUPPARAMETERS, &dlgStartupParameters)
    OS2_RESOURCE(RT_DIALOG, IDD_SHUTDOWN, &dlgShutdown)
    OS2_RESOURCE(RT_DIALOG, IDD_ABOUT, &dlgAbout)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3950, aSub3950)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3900, aSub3900)
    OS2_RESOURCE(RT_HELPSUBTABLE, 3550, aSub3550)
OS2_RESOURCES_END(session)
