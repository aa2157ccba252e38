// One window holding every kind of control, painted and written as PNG.
#include "ctltest.hpp"

#include "os2test_driver.h"
#include "snapshot.hpp"


using namespace ctltest;

namespace {

class SnapshotTest : public Controls {};

TEST_F(SnapshotTest, EveryControlKindPaints)
{
    // Owner at (20, 20) on the screen, 460 x 360.
    make(WC_STATIC, "Session", SS_GROUPBOX, 5, 200, 210, 150, 1);
    make(WC_BUTTON, "~Separate Session", BS_AUTOCHECKBOX, 15, 300, 190, 20, 2);
    HWND r1 = make(WC_BUTTON, "~Restored", BS_AUTORADIOBUTTON | WS_GROUP, 15, 275, 190, 20, 3);
    make(WC_BUTTON, "Ma~ximized", BS_AUTORADIOBUTTON, 15, 250, 190, 20, 4);
    make(WC_BUTTON, "Disabled", BS_AUTOCHECKBOX | WS_DISABLED, 15, 225, 190, 20, 5);
    WinSendMsg(r1, BM_SETCHECK, MPFROMLONG(1), 0);
    make(WC_STATIC, "Program Title:", SS_TEXT | DT_LEFT | DT_VCENTER, 230, 320, 220, 16, 6);
    HWND ef = make(WC_ENTRYFIELD, "Zeq launcher", ES_MARGIN, 230, 295, 220, 22, 7);
    HWND lb = make(WC_LISTBOX, "", 0, 230, 170, 220, 115, 8);
    for (PCSZ t : {"Config Menu >>", "OS/2 Window", "Editor", "--- Separator ---", "Shutdown",
                   "Spooler", "Window List", "Help"})
        WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG((USHORT)LIT_END), MPFROMP(t));
    WinSendMsg(lb, LM_SELECTITEM, MPFROMLONG(1), MPFROMLONG(TRUE));
    HWND sb = make(WC_SCROLLBAR, "", SBS_HORZ, 5, 170, 210, 18, 9);
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(10), MPFROM2SHORT(0, 31));
    WinSendMsg(sb, SBM_SETTHUMBSIZE, MPFROM2SHORT(1, 31), 0);
    HWND sp = make(WC_SPINBUTTON, "", SPBS_MASTER | SPBS_NUMERICONLY, 5, 140, 60, 22, 10);
    WinSendMsg(sp, SPBM_SETLIMITS, MPFROMLONG(9), MPFROMLONG(1));
    WinSendMsg(sp, SPBM_SETCURRENTVALUE, MPFROMLONG(3), 0);
    HWND tb = make(WC_TITLEBAR, "Zeq - Title bar", 0, 80, 140, 135, 20, 11);
    WinSendMsg(tb, TBM_SETHILITE, MPFROMLONG(TRUE), 0);
    HWND mle = make(WC_MLE, "", MLS_BORDER | MLS_VSCROLL, 5, 50, 210, 80, 12);
    WinSetWindowText(mle, "IDLE_SECONDS=5\nIDLE_SENSITIVITY=100\n");
    HWND cb = make(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 230, 40, 220, 120, 13);
    for (PCSZ t : {"Normal", "Scaled", "Tiled"})
        WinSendMsg(cb, LM_INSERTITEM, MPFROMLONG((USHORT)LIT_END), MPFROMP(t));
    WinSendMsg(cb, LM_SELECTITEM, MPFROMLONG(2), MPFROMLONG(TRUE));
    make(WC_BUTTON, "~Save", BS_PUSHBUTTON | BS_DEFAULT, 230, 8, 70, 26, 14);
    make(WC_BUTTON, "~Cancel", BS_PUSHBUTTON, 305, 8, 70, 26, 15);
    make(WC_BUTTON, "Help", BS_PUSHBUTTON | BS_HELP, 380, 8, 70, 26, 16);
    make(WC_STATIC, "", SS_HALFTONEFRAME, 5, 8, 210, 30, 17);
    WinSetFocus(HWND_DESKTOP, ef);
    pump();

    std::string path = os2test::snapshotWindow(owner, "controls_all");
    EXPECT_FALSE(path.empty());

    // Each control drew something of its own on the dialog background.
    ULONG bg = WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0) & 0xffffff;
    struct { PCSZ what; RECTL rc; } areas[] = {
        {"check box", {35, 320, 225, 340}},
        {"entry field", {250, 315, 470, 337}},
        {"list box", {250, 190, 470, 305}},
        {"scroll bar", {25, 190, 235, 208}},
        {"push button", {250, 28, 320, 54}},
        {"mle", {25, 70, 235, 150}},
    };
    Screen screen;
    for (auto &a : areas)
        EXPECT_GT(screen.ink(a.rc, bg), 50) << a.what;
    // The selected list item is drawn in the highlight colour.
    ULONG hilite = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0) & 0xffffff;
    int hil = 0;
    for (LONG y = 190; y < 305; ++y)
        hil += screen.pixel(300, y) == hilite;
    EXPECT_GT(hil, 5);
}

} // namespace

namespace {

TEST_F(SnapshotTest, DroppedComboBoxShowsItsListBelowTheField)
{
    HWND dd = make(WC_COMBOBOX, "", CBS_DROPDOWN, 10, 150, 200, 180, 1);
    HWND simple = make(WC_COMBOBOX, "", CBS_SIMPLE, 240, 150, 200, 180, 2);
    for (HWND c : {dd, simple})
        for (PCSZ t : {"OS/2 Window", "OS/2 Full Screen", "DOS Window", "DOS Full Screen", "WIN-OS2"})
            WinSendMsg(c, LM_INSERTITEM, MPFROMLONG((USHORT)LIT_END), MPFROMP(t));
    WinSendMsg(dd, LM_SELECTITEM, MPFROMLONG(2), MPFROMLONG(TRUE));
    WinSendMsg(simple, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
    WinSendMsg(dd, CBM_SHOWLIST, MPFROMLONG(TRUE), 0);
    pump();
    EXPECT_FALSE(os2test::snapshotWindow(owner, "controls_combo").empty());
    ULONG hilite = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0) & 0xffffff;
    Screen screen;
    // Owner at (20, 20): both lists show their selected line.
    EXPECT_GT(screen.count(RECTL{30, 170, 230, 330}, hilite), 100);
    EXPECT_GT(screen.count(RECTL{260, 170, 460, 330}, hilite), 100);
    WinSendMsg(dd, CBM_SHOWLIST, MPFROMLONG(FALSE), 0);
    pump();
    Screen closed;
    EXPECT_LT(closed.count(RECTL{30, 170, 230, 320}, hilite), 10) << "the hidden list leaves no trace";
}

} // namespace
