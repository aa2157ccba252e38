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

namespace {

// Text shown by every control that draws it, at the sizes dialogs give
// them: the parts below the baseline (descenders, underscores) must show.
// Each kind is made four times side by side with the same geometry: no
// text, "acemn " (nothing below the baseline), "gjpqy " and "gjpqy_"; the
// rows where two of them differ tell where the glyphs are.
using Fill = void (*)(HWND, PCSZ);

void fillText(HWND hwnd, PCSZ text) { WinSetWindowText(hwnd, text); }
void fillList(HWND hwnd, PCSZ text)
{
    if (*text)
        WinSendMsg(hwnd, LM_INSERTITEM, MPFROMLONG((USHORT)LIT_END), MPFROMP(text));
}
void fillCombo(HWND hwnd, PCSZ text)
{
    fillList(hwnd, text);
    if (*text)
        WinSendMsg(hwnd, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
}
void fillSpin(HWND hwnd, PCSZ text)
{
    static PSZ items[4];
    static int n;
    items[n % 4] = (PSZ)text;
    WinSendMsg(hwnd, SPBM_SETARRAY, MPFROMP(&items[n % 4]), MPFROMLONG(1));
    n++;
}
void fillMenu(HWND hwnd, PCSZ text)
{
    MENUITEM mi = {MIT_END, MIS_TEXT, 0, 1, NULLHANDLE, 0};
    WinSendMsg(hwnd, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}

struct TextKind {
    const char *what;
    PCSZ cls;
    ULONG style;
    LONG cy;            // character heights (dialog units / 8) when < 10, else pixels;
                        // negative: the system value -cy, as a frame gives it
    Fill fill;
};

// The lowest screen row (PM y) in which the two areas differ; -1 when none.
LONG lowestDifference(const Screen &s, LONG xa, LONG xb, LONG y0, LONG cx, LONG cy)
{
    for (LONG y = y0; y < y0 + cy; ++y)
        for (LONG x = 0; x < cx; ++x)
            if (s.pixel(xa + x, y) != s.pixel(xb + x, y))
                return y;
    return -1;
}

TEST_F(SnapshotTest, TextKeepsItsDescenders)
{
    const TextKind kinds[] = {
        {"entry field", WC_ENTRYFIELD, ES_MARGIN | ES_AUTOSCROLL, 1, fillText},
        {"entry field, no margin", WC_ENTRYFIELD, 0, 1, fillText},
        {"static", WC_STATIC, SS_TEXT | DT_LEFT | DT_VCENTER, 1, fillText},
        {"group box", WC_STATIC, SS_GROUPBOX, 24, fillText},
        {"push button", WC_BUTTON, BS_PUSHBUTTON, 2, fillText},
        {"check box", WC_BUTTON, BS_AUTOCHECKBOX, 1, fillText},
        {"radio button", WC_BUTTON, BS_AUTORADIOBUTTON, 1, fillText},
        {"list box", WC_LISTBOX, 0, 24, fillList},
        {"spin button", WC_SPINBUTTON, SPBS_MASTER | SPBS_READONLY, 1, fillSpin},
        {"mle", WC_MLE, MLS_BORDER, 24, fillText},
        {"title bar", WC_TITLEBAR, 0, -SV_CYTITLEBAR, fillText},
        {"action bar", WC_MENU, MS_ACTIONBAR, -SV_CYMENU, fillMenu},
        {"combo box", WC_COMBOBOX, CBS_DROPDOWNLIST, 1, fillCombo},
    };
    const PCSZ texts[] = {"", "acemn ", "gjpqy ", "gjpqy_"};
    // A dialog's character height: its dialog units of 8.
    POINTL du{0, 8};
    WinMapDlgPoints(owner, &du, 1, TRUE);
    LONG cyChar = du.y > 0 ? du.y : 14;
    // One row a kind, top down; a combo box's window holds its list below
    // the field, so it comes last.
    struct Row { const TextKind *kind; LONG y, cy; };
    std::vector<Row> rows;
    LONG y = 560;
    WinSetWindowPos(owner, HWND_TOP, 0, 0, 460, y, SWP_SIZE);
    for (const TextKind &k : kinds) {
        LONG cy = k.cy < 0 ? WinQuerySysValue(HWND_DESKTOP, -k.cy) : k.cy < 10 ? k.cy * cyChar : k.cy;
        LONG cyWindow = k.cls == WC_COMBOBOX ? cy + 80 : cy;
        y -= cyWindow + 8;
        for (int i = 0; i < 4; i++) {
            HWND h = make(k.cls, "", k.style, 5 + i * 112, y, 105, cyWindow, (ULONG)(100 + rows.size() * 4 + i));
            k.fill(h, texts[i]);
        }
        rows.push_back({&k, y, cyWindow});
    }
    pump();
    EXPECT_FALSE(os2test::snapshotWindow(owner, "controls_descenders").empty());

    Screen s;
    SWP swp;
    WinQueryWindowPos(owner, &swp);
    for (const Row &r : rows) {
        const TextKind *k = r.kind;
        // An action bar's bottom line shows beside its items only: the
        // text is looked for above it.
        LONG skip = k->cls == WC_MENU ? 1 : 0;
        LONG y0 = swp.y + r.y + skip, x0 = swp.x + 5, cy = r.cy - skip;
        // Baseline: the lowest row of "acemn "; descenders: of "gjpqy ".
        LONG base = lowestDifference(s, x0 + 112, x0, y0, 105, cy);
        LONG desc = lowestDifference(s, x0 + 224, x0, y0, 105, cy);
        LONG under = lowestDifference(s, x0 + 336, x0 + 224, y0, 105, cy);
        ASSERT_GE(base, 0) << k->what << ": no text drawn";
        EXPECT_GE(base - desc, 2) << k->what << ": descenders cut";
        EXPECT_GE(under, 0) << k->what << ": the underscore is not drawn";
        EXPECT_LT(under, base) << k->what << ": the underscore is cut";
    }
}

} // namespace
