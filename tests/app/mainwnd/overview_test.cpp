// The overview frame as the main window keeps it: placement corrections,
// paint and font forwarding, frame controls, smarticon modes, the pointer
// and the button-2 actions on other programs' windows.
#include "mainwndfixture.hpp"
#include "msgtrace.hpp"
#include "os2test_gpi.h"

#include <cstdlib>

using namespace mainwndtest;

namespace {

class Overview : public MainWindow {
protected:
    SWP FramePos()
    {
        SWP swp;
        WinQueryWindowPos(hwndFrame, &swp);
        return swp;
    }
};

// ---- placement -----------------------------------------------------------

struct PlaceCase {
    const char *what;
    // A stored -1 means that no size is known yet; the size the frame is given is then replaced as
    // well.
    LONG storedCx, storedCy;     // swpOverview before
    LONG x, y, cx, cy;           // where the frame is put
    LONG wantX, wantY, wantCx, wantCy;
};

TEST_F(Overview, FrameIsKeptOnTheScreen)
{
    const LONG bx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    const LONG by = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    ASSERT_GT(bx, 0);
    // The screen is 1024 by 768, so the substitute size is 1024 / 3 = 341 by 768 / 4 = 192. In the
    // first case 900 + 341 = 1241 passes the right edge and the frame goes to 0; in the second 30
    // + 341 = 371 fits and it stays. At the right-hand limit the frame's edge lies at 1024 + bx,
    // and one pel more sends it back to 0.
    const PlaceCase cases[] = {
        {"missing size: a third by a quarter, at 0 when it does not fit", -1, -1, 900, 700, 300, 200,
         0, 0, 341, 192},
        {"missing size, fits where it is", -1, -1, 30, 40, 300, 200, 30, 40, 341, 192},
        {"fits", 300, 200, 10, 20, 300, 200, 10, 20, 300, 200},
        {"wider and taller than the screen", 300, 200, 0, 0, 2000, 1000, 0, 0, 341, 192},
        {"a border's width off to the left and bottom stays", 300, 200, -bx, -by, 300, 200, -bx, -by,
         300, 200},
        {"more than a border off jumps to 0", 300, 200, -bx - 1, -by - 1, 300, 200, 0, 0, 300, 200},
        {"right edge a border past the screen stays", 300, 200, 1024 + bx - 300, 768 + by - 200, 300,
         200, 1024 + bx - 300, 768 + by - 200, 300, 200},
        {"one more jumps to 0", 300, 200, 1024 + bx - 299, 768 + by - 199, 300, 200, 0, 0, 300, 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HookParameters.swpOverview.cx = c.storedCx;
        HookParameters.swpOverview.cy = c.storedCy;
        WinSetWindowPos(hwndFrame, NULLHANDLE, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE);
        // Sent outright because neighbouring cases can ask for the same size, as the two that hang
        // off the left do, and a move alone need not bring a WM_SIZE.
        WinSendMsg(hwndClient, WM_SIZE, MPVOID, MPVOID);
        Pump();
        SWP swp = FramePos();
        EXPECT_EQ(swp.x, c.wantX);
        EXPECT_EQ(swp.y, c.wantY);
        EXPECT_EQ(swp.cx, c.wantCx);
        EXPECT_EQ(swp.cy, c.wantCy);
        const SWP &st = HookParameters.swpOverview;
        EXPECT_EQ(st.x, c.wantX);
        EXPECT_EQ(st.y, c.wantY);
        EXPECT_EQ(st.cx, c.wantCx);
        EXPECT_EQ(st.cy, c.wantCy);
        EXPECT_EQ(st.fl, (ULONG)(SWP_SIZE | SWP_MOVE));
        EXPECT_EQ(st.hwnd, hwndFrame);
        EXPECT_EQ(st.hwndInsertBehind, NULLHANDLE);
        SWP client;
        WinQueryWindowPos(hwndClient, &client);
        EXPECT_EQ(HookParameters.swpOverviewClient.cx, client.cx);
        EXPECT_EQ(HookParameters.swpOverviewClient.cy, client.cy);
        EXPECT_EQ(HookParameters.swpOverviewClient.hwnd, hwndClient);
    }
}

TEST_F(Overview, SizeRepaintsThroughTheThreadAndMoveDoesNot)
{
    // A known size keeps the 300 by 200 below from being replaced by the default 341 by 192.
    HookParameters.swpOverview.cx = 300;
    HookParameters.swpOverview.cy = 200;
    WinSetWindowPos(hwndFrame, NULLHANDLE, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE);
    Pump();
    threadLog().clear();
    WinSetWindowPos(hwndFrame, NULLHANDLE, 50, 60, 0, 0, SWP_MOVE);
    // The client's CS_MOVENOTIFY: what the frame's move sends it.
    WinSendMsg(hwndClient, WM_MOVE, MPVOID, MPVOID);
    Pump();
    EXPECT_EQ(HookParameters.swpOverview.x, 50);
    EXPECT_EQ(HookParameters.swpOverview.y, 60);
    EXPECT_EQ(Count(threadLog(), WM_PAINT), 0u);
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 320, 210, SWP_SIZE);
    Pump();
    EXPECT_EQ(HookParameters.swpOverview.cx, 320);
    EXPECT_GE(Count(threadLog(), WM_PAINT), 1u);
}

// ---- paint ---------------------------------------------------------------

TEST_F(Overview, PaintGoesToTheThreadOrIsWhiteWithoutOne)
{
    // SetUp leaves the frame hidden, and a hidden window gets no WM_PAINT.
    WinSetWindowPos(hwndFrame, NULLHANDLE, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    Pump();
    threadLog().clear();
    os2test::gpiJournalStart();
    os2test::gpiJournalClear();
    WinInvalidateRect(hwndClient, nullptr, FALSE);
    Pump();
    EXPECT_EQ(Count(threadLog(), WM_PAINT), 1u);
    EXPECT_TRUE(os2test::gpiJournalCalls("WinFillRect", hwndClient).empty());

    HookParameters.hwndThread = NULLHANDLE;
    WinInvalidateRect(hwndClient, nullptr, FALSE);
    Pump();
    auto fills = os2test::gpiJournalCalls("WinFillRect", hwndClient);
    os2test::gpiJournalStop();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].hwnd, hwndClient);
    EXPECT_EQ(fills[0].args.back(), 0xffffffL);
    // Still the one from the first half, as the log was not cleared in between.
    EXPECT_EQ(Count(threadLog(), WM_PAINT), 1u);
}

// ---- font ----------------------------------------------------------------

TEST_F(Overview, DroppedFontBecomesTheThreadsFattrs)
{
    static const char font[] = "12.Helv";
    WinSetPresParam(hwndClient, PP_FONTNAMESIZE, sizeof font, (PVOID)font);
    Pump();
    EXPECT_STREQ((char *)HookParameters.ucWindowFont, font);
    ASSERT_EQ(Count(threadLog(), WM_PRESPARAMCHANGED), 1u);
    const Seen &s = threadLog().back();
    EXPECT_EQ(s.mp1, MPFROMLONG(PP_FONTNAMESIZE));
    PFATTRS pfat = (PFATTRS)PVOIDFROMMP(s.mp2);
    ASSERT_NE(pfat, nullptr);

    FONTMETRICS fm{};
    HPS hps = WinGetPS(hwndClient);
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    WinReleasePS(hps);
    EXPECT_EQ(pfat->usRecordLength, 56);
    EXPECT_EQ(pfat->fsSelection, 0);
    EXPECT_EQ(pfat->lMatch, 0);
    EXPECT_STREQ(pfat->szFacename, fm.szFacename);
    EXPECT_EQ(pfat->idRegistry, fm.idRegistry);
    EXPECT_EQ(pfat->usCodePage, fm.usCodePage);
    EXPECT_EQ(pfat->lMaxBaselineExt, fm.lMaxBaselineExt);
    EXPECT_EQ(pfat->fsType, 0);
    // Which kind of font the name resolves to depends on the system, so both are accepted. An
    // outline font can be scaled and is asked for with width 0; a bitmap font has to name its
    // exact width.
    if (fm.fsDefn & FM_DEFN_OUTLINE) {
        EXPECT_EQ(pfat->lAveCharWidth, 0);
        EXPECT_EQ(pfat->fsFontUse, FATTR_FONTUSE_OUTLINE | FATTR_FONTUSE_TRANSFORMABLE);
    } else {
        EXPECT_EQ(pfat->lAveCharWidth, fm.lAveCharWidth);
        EXPECT_EQ(pfat->fsFontUse, FATTR_FONTUSE_NOMIX);
    }
    std::free(pfat);

    // Other presentation parameters are not the thread's business.
    threadLog().clear();
    ULONG rgb = 0x123456;
    WinSetPresParam(hwndClient, PP_FOREGROUNDCOLOR, sizeof rgb, &rgb);
    Pump();
    EXPECT_EQ(Count(threadLog(), WM_PRESPARAMCHANGED), 0u);
}

// ---- title bar and smarticon bar ------------------------------------------

TEST_F(Overview, TitleBarAndSmarticonBarOffAndOn)
{
    DebugLines dbg;
    ASSERT_TRUE(dbg.ok);
    HookParameters.ulDebug = 3;
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 400, 300, SWP_MOVE | SWP_SIZE);
    // The record says which controls are wanted, mp1 which of them to bring into line. All three
    // are off here, yet the first message names only the title bar and the hide button, so the
    // menu survives until the second.
    HookParameters.ulOverviewFCF = ZEQ_OVERVIEW_FCF & ~(FCF_TITLEBAR | FCF_HIDEBUTTON | FCF_MENU);
    WinSendMsg(hwndClient, WM_OVERVIEWFCF, MPFROMLONG(FCF_TITLEBAR | FCF_HIDEBUTTON), MPVOID);
    EXPECT_EQ(WinWindowFromID(hwndFrame, FID_TITLEBAR), NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(hwndFrame, FID_MINMAX), NULLHANDLE);
    EXPECT_NE(WinWindowFromID(hwndFrame, FID_MENU), NULLHANDLE) << "only what mp1 names";
    WinSendMsg(hwndClient, WM_OVERVIEWFCF, MPFROMLONG(FCF_MENU), MPVOID);
    EXPECT_EQ(WinWindowFromID(hwndFrame, FID_MENU), NULLHANDLE);

    HookParameters.ulOverviewFCF = ZEQ_OVERVIEW_FCF;
    WinSendMsg(hwndClient, WM_OVERVIEWFCF, MPFROMLONG(FCF_TITLEBAR | FCF_HIDEBUTTON | FCF_MENU), MPVOID);
    EXPECT_NE(WinWindowFromID(hwndFrame, FID_TITLEBAR), NULLHANDLE);
    EXPECT_NE(WinWindowFromID(hwndFrame, FID_MINMAX), NULLHANDLE);
    HWND hwndBar = WinWindowFromID(hwndFrame, FID_MENU);
    ASSERT_NE(hwndBar, NULLHANDLE);
    // The bar made here is a new window, so the handle kept from before would be stale.
    EXPECT_EQ(HookParameters.hwndSmarticonBar, hwndBar);
    EXPECT_EQ(Attr(hwndBar, ID_ICONMOVE, MIA_FRAMED), MIA_FRAMED);
    CHAR szTitle[40] = "";
    WinQueryWindowText(hwndFrame, sizeof szTitle, szTitle);
    EXPECT_STREQ(szTitle, "Zeq Overview");
    // The new bar is in the frame's layout: the client sits below it.
    SWP swpBar, swpClient;
    WinQueryWindowPos(hwndBar, &swpBar);
    WinQueryWindowPos(hwndClient, &swpClient);
    // PM counts y upwards: the client's top edge is y + cy and must not pass the bar's bottom
    // edge.
    EXPECT_LE(swpClient.y + swpClient.cy, swpBar.y);
    EXPECT_EQ(dbg.all(), "ZEQ: WM_OVERVIEWFCF destroying titlebar\n"
                         "ZEQ: WM_OVERVIEWFCF destroying smarticonbar\n"
                         "ZEQ: WM_OVERVIEWFCF creating titlebar\n"
                         "ZEQ: WM_OVERVIEWFCF creating smarticonbar\n");
}

// ---- smarticon modes and the pointer --------------------------------------

TEST_F(Overview, ChoosingAModeMovesTheFrameAndHighlight)
{
    HWND hwndBar = HookParameters.hwndSmarticonBar;
    const USHORT both = MIA_FRAMED | MIA_HILITED;
    Command(ID_ICONTOP);
    EXPECT_EQ(usClickMode, ID_ICONTOP);
    EXPECT_EQ(Attr(hwndBar, ID_ICONMOVE, both), 0);
    EXPECT_EQ(Attr(hwndBar, ID_ICONTOP, both), both);

    // The mode already chosen changes no attribute.
    os2test::MsgTrace tr;
    // The attributes would look the same afterwards if they were cleared and set again; watching
    // for MM_SETITEMATTR shows that none was touched.
    tr.watch(hwndBar);
    tr.only({MM_SETITEMATTR});
    Command(ID_ICONTOP);
    EXPECT_TRUE(tr.entries().empty()) << os2test::MsgTrace::dump(tr.entries());

    // The three commands go back to the move mode and post their command.
    struct Case {
        USHORT icon, command;
    } cases[] = {{ID_ICONEXIT, ID_EXIT}, {ID_ICONSHUTDOWN, ID_SHUTDOWN}, {ID_ICONHELP, ID_HELP}};
    for (const auto &c : cases) {
        // Leaves the move mode first, so that the return to it can be seen.
        Command(ID_ICONRESTORE);
        Command(c.icon);
        EXPECT_EQ(usClickMode, ID_ICONMOVE) << c.icon;
        EXPECT_EQ(Attr(hwndBar, ID_ICONRESTORE, both), 0);
        EXPECT_EQ(Attr(hwndBar, ID_ICONMOVE, both), both);
        QMSG q;
        // Taken out of the queue and not dispatched, so that no exit, shutdown or help really
        // runs.
        ASSERT_TRUE(WinPeekMsg(hab, &q, hwndClient, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << c.icon;
        EXPECT_EQ(SHORT1FROMMP(q.mp1), c.command);
        EXPECT_EQ(SHORT1FROMMP(q.mp2), CMDSRC_MENU);
    }
    // The shutdown icon saves the profile first.
    HINI hini = PrfOpenProfile(hab, szIni);
    ULONG ul = 0, cb = sizeof ul;
    EXPECT_TRUE(PrfQueryProfileData(hini, PRF_APP_DESKTOP, "Debug Flag", &ul, &cb));
    PrfCloseProfile(hini);
}

TEST_F(Overview, PointerFollowsTheModeAndButton1IsSwallowed)
{
    WinSendMsg(hwndClient, WM_STARTUP, MPVOID, MPVOID);
    // Only the handlers of interest: the posted start steps are dropped.
    QMSG q;
    while (WinPeekMsg(hab, &q, hwndClient, 0, 0, PM_REMOVE)) {
    }
    WinSendMsg(hwndClient, WM_MOUSEMOVE, MPFROM2SHORT(5, 5), MPVOID);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), hptrMove);
    Command(ID_ICONHIDE);
    WinSendMsg(hwndClient, WM_MOUSEMOVE, MPFROM2SHORT(5, 5), MPVOID);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), hptrMode);
    EXPECT_EQ(WinSendMsg(hwndClient, WM_BUTTON1DOWN, MPFROM2SHORT(5, 5), MPVOID), (MRESULT)1);
}

// ---- button-2 actions ----------------------------------------------------

class Button2 : public Overview {
protected:
    void SetUp() override
    {
        Overview::SetUp();
        os2test::resetDriver();
        // Windows are created on top: B last, so B is the topmost.
        idA = os2test::createForeign("XTerm", "window A", RECTL{96, 96, 496, 400}, 4001);
        idB = os2test::createForeign("XTerm", "window B", RECTL{296, 296, 600, 600}, 4002);
        hwndA = os2test::foreignHwnd(idA);
        hwndB = os2test::foreignHwnd(idB);
        ASSERT_NE(hwndA, NULLHANDLE);
        ASSERT_NE(hwndB, NULLHANDLE);
        // One overview pel is eight desktop pels, exactly.
        HookParameters.fScaleX = 0.125f;
        HookParameters.fScaleY = 0.125f;
        // Where the desktop's (0, 0) falls in the overview: x shows at 100 + x / 8 and y at 10 + y
        // / 8.
        HookParameters.lDisplayX = 100;
        HookParameters.lDisplayY = 10;
        Table({hwndB, hwndA});
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 400, 200, SWP_MOVE | SWP_SIZE);
        Pump();
        threadLog().clear();
    }
    void TearDown() override
    {
        os2test::resetDriver();
        Overview::TearDown();
    }
    // The window table as the thread leaves it, topmost first.
    void Table(std::initializer_list<HWND> windows)
    {
        LONG i = 0;
        for (HWND hwnd : windows) {
            PWINDOWDATA pwd = &HookParameters.wdWindow[i++];
            std::memset(pwd, 0, sizeof *pwd);
            WinQueryWindowPos(hwnd, &pwd->swpWindow);
            pwd->ulWindowStatus = WD_OVERVIEW | WD_MOVE;
        }
        HookParameters.lLastWindow = i - 1;
    }
    // The overview point that shows the desktop point (x, y).
    void Click(LONG x, LONG y)
    {
        // For example, (400, 352) becomes (150, 54). The division truncates, so a point that is no
        // multiple of 8 lands a little low: 900 is sent as 212, which stands for 896.
        WinSendMsg(hwndClient, WM_BUTTON2DOWN, MPFROM2SHORT(100 + x / 8, 10 + y / 8), MPVOID);
        Pump();
    }
    os2::ForeignInfo Info(ULONG id)
    {
        os2::ForeignInfo fi;
        os2test::queryForeign(id, &fi);
        return fi;
    }
    std::vector<ULONG> ForeignStack()
    {
        std::vector<ULONG> v;
        for (const auto &e : os2test::memoryDriver().stacking())
            if (e.isForeign)
                v.push_back(e.idOrHwnd);
        return v;
    }
    ULONG idA = 0, idB = 0;
    HWND hwndA = NULLHANDLE, hwndB = NULLHANDLE;
};

TEST_F(Button2, EachModeActsOnTheTopmostWindowAtThePoint)
{
    // (400, 352) lies in both; A alone at (152, 152); B's corner (600, 600).
    Command(ID_ICONBOTTOM);
    // B is first in the table, so it takes the hit although A lies there too.
    Click(400, 352);
    EXPECT_EQ(ForeignStack(), (std::vector<ULONG>{idA, idB})) << "B went to the bottom";

    Table({hwndA, hwndB});
    Command(ID_ICONTOP);
    Click(600, 600);
    EXPECT_EQ(ForeignStack(), (std::vector<ULONG>{idB, idA})) << "the corner counts";

    Command(ID_ICONMAXIMIZE);
    // The table keeps A's old rectangle, so the same point goes on hitting it while the window
    // itself is maximized or minimized.
    Click(152, 152);
    EXPECT_TRUE(Info(idA).maximized);
    Command(ID_ICONRESTORE);
    Click(152, 152);
    EXPECT_FALSE(Info(idA).maximized);
    EXPECT_FALSE(Info(idA).minimized);
    Command(ID_ICONMINIMIZE);
    Click(152, 152);
    EXPECT_TRUE(Info(idA).minimized);
    Command(ID_ICONRESTORE);
    Click(152, 152);
    EXPECT_FALSE(Info(idA).minimized);

    // A closes only after asking its user: the request is what counts.
    os2test::memoryDriver().setForeignIgnoresClose(idA, true);
    Command(ID_ICONCLOSE);
    Click(152, 152);
    EXPECT_EQ(os2test::memoryDriver().closeRequests(idA), 1u);
    EXPECT_EQ(os2test::memoryDriver().closeRequests(idB), 0u);
    // None of the modes so far may post this to the thread; hiding, next, is the first that does.
    EXPECT_EQ(Count(threadLog(), WM_SETUPSIZEPOSITION), 0u);

    Command(ID_ICONHIDE);
    Click(152, 152);
    EXPECT_FALSE(Info(idA).visible);
    ASSERT_EQ(Count(threadLog(), WM_SETUPSIZEPOSITION), 1u);
    EXPECT_EQ(threadLog().back().mp1, MPFROMLONG(6));
}

TEST_F(Button2, EmptySpaceAndUndrawnWindowsAreNotHit)
{
    Command(ID_ICONHIDE);
    Click(900, 700);
    EXPECT_TRUE(Info(idA).visible);
    EXPECT_TRUE(Info(idB).visible);
    // B is not drawn: the click at the overlap reaches A below it.
    HookParameters.wdWindow[0].ulWindowStatus = WD_MOVE;
    Click(400, 352);
    EXPECT_TRUE(Info(idB).visible);
    EXPECT_FALSE(Info(idA).visible);
    // An empty table.
    WinShowWindow(hwndA, TRUE);
    // A's entry is still there at index 1; only lLastWindow keeps the search from reaching it.
    HookParameters.lLastWindow = -1;
    Click(152, 152);
    EXPECT_TRUE(Info(idA).visible);
    // The one request comes from hiding A; the clicks that hit nothing add none.
    EXPECT_EQ(Count(threadLog(), WM_SETUPSIZEPOSITION), 1u);
}

TEST_F(Button2, MoveTracksThePictureAndEscapeCancels)
{
    Table({hwndA});
    // The keys are posted ahead because Click sends the button message, and the move reads its
    // keys from the queue before that call returns. KC_VIRTUALKEY without KC_KEYUP is a press,
    // here with a repeat count of 1.
    auto key = [&](USHORT vk) {
        WinPostMsg(hwndClient, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0), MPFROM2SHORT(0, vk));
    };
    // Cancelled: nothing moves, nothing is posted.
    key(VK_RIGHT);
    key(VK_ESC);
    Click(152, 152);
    EXPECT_EQ(Info(idA).rc.xLeft, 96);
    EXPECT_EQ(Info(idA).rc.yBottom, 96);
    EXPECT_EQ(Count(threadLog(), WM_SETUPSIZEPOSITION), 0u);
    // The pointer was kept on the picture's middle: (113 + 163) / 2, (22 + 60) / 2.
    POINTL ptl;
    // A's picture starts out at x 112 to 162 and y 22 to 60; the one step right makes that 113 to
    // 163. The pointer is read in desktop coordinates, so it is mapped to the client before
    // comparing.
    WinQueryPointerPos(HWND_DESKTOP, &ptl);
    WinMapWindowPoints(HWND_DESKTOP, hwndClient, &ptl, 1);
    EXPECT_EQ(ptl.x, 138);
    EXPECT_EQ(ptl.y, 41);

    // Three steps right and two up.
    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_UP);
    key(VK_UP);
    key(VK_ENTER);
    Click(152, 152);
    // A step is one overview pel, thus eight desktop pels: 3 * 8 = 24 to the right and 2 * 8 = 16
    // up.
    EXPECT_EQ(Info(idA).rc.xLeft, 96 + 24);
    EXPECT_EQ(Info(idA).rc.yBottom, 96 + 16);
    EXPECT_EQ(Info(idA).rc.xRight - Info(idA).rc.xLeft, 400) << "the size stays";
    ASSERT_EQ(Count(threadLog(), WM_SETUPSIZEPOSITION), 1u);
    EXPECT_EQ(threadLog().back().mp1, MPFROMLONG(6));

    // The picture cannot leave the client: far left stops at its edge.
    threadLog().clear();
    // A now starts at x 120, so its entry has to be read again.
    Table({hwndA});
    // The picture's left edge is at 100 + 120 / 8 = 115, so 115 steps reach the client's edge and
    // the other 15 must have no effect.
    for (int i = 0; i < 130; i++)
        key(VK_LEFT);
    key(VK_ENTER);
    Click(152, 152);
    // Client x 0 stands for (0 - 100) * 8 = -800 on the desktop.
    EXPECT_EQ(Info(idA).rc.xLeft, -800) << "the client's left edge is desktop x -800";
}

} // namespace
