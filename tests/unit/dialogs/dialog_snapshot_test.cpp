// A dialog from a template holding one control of every kind, drawn on the
// screen: every item paints inside its rectangle, and the picture is kept.
#include "dlgtest.hpp"
#include "snapshot.hpp"

namespace {

// Loads one dialog with many kinds of control from a resource, fills some of its items by message,
// shows it and reads the screen back. Each item's rectangle must hold more than 20 pixels that
// differ from the dialog background. The check walks this same table, so an item added here is
// tested too, and its id must be unique within the dialog.
const DLGTITEM aEveryKind[] = {
    {WC_STATIC, "Program ~title:", 901, 8, 150, 70, 8, SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC | WS_VISIBLE},
    {WC_ENTRYFIELD, "Editor", 902, 82, 150, 110, 8, ES_MARGIN | ES_LEFT | WS_TABSTOP | WS_VISIBLE},
    {WC_STATIC, "Window", 903, 8, 86, 100, 56, SS_GROUPBOX | WS_VISIBLE},
    {WC_BUTTON, "~Restored", 904, 14, 116, 80, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "Ma~ximized", 905, 14, 104, 80, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
    {WC_BUTTON, "~Autostart", 906, 14, 90, 80, 10, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_LISTBOX, "", 907, 116, 86, 76, 56, LS_NOADJUSTPOS | WS_TABSTOP | WS_VISIBLE},
    {WC_COMBOBOX, "Tiled", 908, 8, 40, 90, 40, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE},
    {WC_SPINBUTTON, "", 909, 116, 68, 40, 12, SPBS_NUMERICONLY | SPBS_MASTER | WS_TABSTOP | WS_VISIBLE},
    {WC_SCROLLBAR, "", 910, 8, 28, 184, 8, SBS_HORZ | WS_VISIBLE},
    {WC_MLE, "SET A=1\nSET B=2", 911, 116, 40, 76, 24, MLS_BORDER | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~OK", DID_OK, 8, 6, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "Cancel", DID_CANCEL, 52, 6, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "Help", 912, 96, 6, 40, 14, BS_PUSHBUTTON | BS_HELP | WS_TABSTOP | WS_VISIBLE},
};
// Sizes are dialog units: the topmost items end at 150 + 8 = 158, inside the height of 166.
const DLGTEMPLATE dlgEveryKind = DLG_TEMPLATE(9700, "Every Control", 40, 40, 200, 166,
    FS_DLGBORDER | WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU, aEveryKind);

OS2_RESOURCES_BEGIN(everykind)
    OS2_RESOURCE(RT_DIALOG, 9700, &dlgEveryKind)
OS2_RESOURCES_END(everykind)

TEST_F(DlgTest, EveryControlKindPaintsInADialog)
{
    HWND dlg = WinLoadDlg(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9700, NULL);
    ASSERT_NE(dlg, NULLHANDLE);
    for (const char *t : {"Editor", "Calculator", "Shell"})
        WinSendDlgItemMsg(dlg, 907, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    // List indexes start at 0, so this selects "Calculator".
    WinSendDlgItemMsg(dlg, 907, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
    // The upper limit goes first: the range is 0 to 100.
    WinSendDlgItemMsg(dlg, 909, SPBM_SETLIMITS, MPFROMLONG(100), MPFROMLONG(0));
    WinSendDlgItemMsg(dlg, 909, SPBM_SETCURRENTVALUE, MPFROMLONG(3), MPVOID);
    WinSendDlgItemMsg(dlg, 904, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
    WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    // Pending paint messages must be handled before pixels are read.
    os2test::pumpMessages();

    ULONG bg = 0;
    {
        RECTL rc;
        WinQueryWindowRect(dlg, &rc);
        POINTL pt = {rc.xLeft + 4, rc.yBottom + 4};   // inside the border, outside every item
        WinMapWindowPoints(dlg, HWND_DESKTOP, &pt, 1);
        // The sample ends up 4 + 2 = 6 pels in from the dialog's lower left corner.
        bg = os2test::screenPixel(pt.x + 2, pt.y + 2);
    }
    for (const DLGTITEM &item : aEveryKind) {
        HWND h = WinWindowFromID(dlg, item.id);
        ASSERT_NE(h, NULLHANDLE) << item.id;
        EXPECT_TRUE(WinIsWindowShowing(h)) << item.id;
        RECTL rc;
        WinQueryWindowRect(h, &rc);
        // A RECTL is four LONGs, laid out like two points, so one call maps both corners to the
        // screen.
        WinMapWindowPoints(h, HWND_DESKTOP, (PPOINTL)&rc, 2);
        LONG inked = 0;
        // The top and right edges are exclusive, as in PM rectangles.
        for (LONG y = rc.yBottom; y < rc.yTop; y++)
            for (LONG x = rc.xLeft; x < rc.xRight; x++)
                inked += os2test::screenPixel(x, y) != bg;
        EXPECT_GT(inked, 20) << "item " << item.id << " paints nothing";
    }
    EXPECT_FALSE(os2test::snapshotWindow(dlg, "dialog_every_control").empty());
    WinDestroyWindow(dlg);
}

} // namespace
