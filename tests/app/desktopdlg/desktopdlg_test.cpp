// The desktop configuration notebook run from the program's resources by
// the responder: the record it fills and stores, the profile it writes
// (read back from the INI file), and what it posts to the main window and
// the working thread.
#include "desktopdlg.h"
#include "desktop.h"
#include "profile.h"
#include "zeqmain.h"
#include "os2test_driver.h"
#include "responder.hpp"
#include "snapshot.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs the real DesktopDialogProcedure under WinDlgBox and checks what it leaves behind. The
// fixture creates plain windows in place of the main window, the working thread, the overview
// frame and the help instance, and puts their handles into HookParameters. A test sets the record,
// then calls run(), whose callback works the controls and normally queues OK or Cancel. After the
// dialog returns, the test compares the record, the INI file and the collected messages. The two
// vectors below are globals because window procedures have no access to the fixture, so SetUp
// empties them for each test.
struct Posted { HWND hwnd; ULONG msg; ULONG mp1; };
std::vector<Posted> posted;

// Keeps messages from WM_USER upwards, plus WM_PAINT, with the receiving window, since several
// windows share this class. Recorded messages end here with 0; the rest get default handling, so
// creation and showing work as usual. Posted messages appear in the vector only once the queue is
// pumped.
MRESULT EXPENTRY RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg >= WM_USER || msg == WM_PAINT) {
        posted.push_back({hwnd, msg, (ULONG)LONGFROMMP(mp1)});
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<ULONG> helpPanels;

// Stores the low word of mp1, the panel id, so a test can compare the sequence of help requests
// with the pages it turned to.
MRESULT EXPENTRY HelpProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == HM_DISPLAY_HELP) {
        helpPanels.push_back(SHORT1FROMMP(mp1));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// SetUp and TearDown surround every test with a fresh queue, record and temporary directory. The
// helpers that reach into pages work only after run() has filled the page list.
class DesktopDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        os2test::resetDriver();
        posted.clear();
        helpPanels.clear();
        // Clears the settings left by the previous test, so it must come before the handles and
        // defaults are written.
        memset(pHookParameters, 0, sizeof(HOOKPARAMETERS));
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        WinRegisterClass(hab, "DcRecorder", RecorderProc, 0, 0);
        WinRegisterClass(hab, "DcHelp", HelpProc, 0, 0);
        // Object windows are never shown but still have a queue, this thread's own. Posts meant
        // for the main window and the working thread therefore wait here until pumped.
        hwndClient = WinCreateWindow(HWND_OBJECT, "DcRecorder", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 1,
                                     nullptr, nullptr);
        hwndThread = WinCreateWindow(HWND_OBJECT, "DcRecorder", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 2,
                                     nullptr, nullptr);
        // Created with style 0, so it starts hidden. If it is visible after a save, the dialog has
        // shown it.
        hwndFrame = WinCreateWindow(HWND_DESKTOP, "DcRecorder", "Zeq Overview", 0, 10, 10, 200, 100,
                                    NULLHANDLE, HWND_TOP, 3, nullptr, nullptr);
        hwndHelp = WinCreateWindow(HWND_OBJECT, "DcHelp", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 4,
                                   nullptr, nullptr);
        // mkdtemp replaces the X characters in place, so the template must be a writable array.
        // The INI file itself is not created, which lets the Cancel test take its absence as proof
        // that nothing was written.
        char tmpl[] = "/tmp/zeqdcXXXXXX";
        dir = mkdtemp(tmpl);
        ini = dir + "/ZEQ.INI";

        HookParameters.hab = hab;
        HookParameters.hmq = hmq;
        HookParameters.hwndClient = hwndClient;
        HookParameters.hwndThread = hwndThread;
        HookParameters.hwndFrame = hwndFrame;
        HookParameters.hwndHelp = hwndHelp;
        CopyText((PCHAR)HookParameters.ucIniPath, ini.c_str(), sizeof(HookParameters.ucIniPath));
        ProfileDefaults();
        // A fixed 1024 x 768 screen makes the expected numbers independent of the real display.
        // The sizes must be set before ComputeDesktopLimits, and after ProfileDefaults so that the
        // defaults cannot replace them.
        HookParameters.lScreenCx = HookParameters.lDesktopCx = 1024;
        HookParameters.lScreenCy = HookParameters.lDesktopCy = 768;
        ComputeDesktopLimits();
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir + "'";
        // The status is read but ignored: a directory that cannot be removed does not fail the
        // test.
        if (system(cmd.c_str()) != 0) {
        }
        // Windows go before the queue that serves them, and the queue before the anchor block.
        for (HWND h : {hwndClient, hwndThread, hwndFrame, hwndHelp})
            WinDestroyWindow(h);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    // Runs the dialog: fn sees it once the pages are filled and may end it
    // (or leave that to the input it queued). Returns WinDlgBox's result.
    ULONG run(const std::function<void(HWND)> &fn)
    {
        // Registered before WinDlgBox is called, because that call returns only after the dialog
        // is dismissed. The lambda refers to fn by reference, which stays valid for that same
        // reason.
        r.onDialog(IDD_DESKTOPCONFIG, [&](HWND dlg) {
            os2test::pumpMessages();
            this->dlg = dlg;
            book = WinWindowFromID(dlg, IDNB_DESKTOP);
            pages.clear();
            ULONG id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, 0)));
            // Walks the notebook from the first page by asking for the next id each time. Zero
            // means there is no further page; the error value is negative, hence the cast of the
            // unsigned id before comparing.
            while (id != 0 && (LONG)id != BOOKERR_INVALID_PARAMETERS) {
                pageIds.push_back(id);
                pages.push_back((HWND)LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID)));
                id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, 0)));
            }
            fn(dlg);
        });
        return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, DesktopDialogProcedure, NULLHANDLE, IDD_DESKTOPCONFIG,
                         nullptr);
    }
    // Maps a page's dialog id to its place in the notebook: virtual 0, physical 1, any other id 2.
    // at() throws if the notebook had fewer pages, instead of reading past the end.
    HWND page(ULONG idDialog) const { return pages.at(idDialog == IDD_DCVIRTUAL ? 0 : idDialog == IDD_DCPHYSICAL ? 1 : 2); }
    HWND item(ULONG idDialog, ULONG id) const { return WinWindowFromID(page(idDialog), id); }
    bool checked(ULONG idDialog, ULONG id) const
    {
        return SHORT1FROMMR(WinSendMsg(item(idDialog, id), BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
    }
    bool enabled(ULONG idDialog, ULONG id) const { return WinIsWindowEnabled(item(idDialog, id)); }
    // BM_CLICK acts like a user's click and notifies the owner, which setting the check state
    // directly would not do. It is sent, so the resulting enable changes can be tested on the next
    // line.
    void click(ULONG idDialog, ULONG id) { WinSendMsg(item(idDialog, id), BM_CLICK, MPFROMSHORT(FALSE), MPVOID); }
    void spin(ULONG idDialog, ULONG id, LONG v)
    {
        WinSendMsg(item(idDialog, id), SPBM_SETCURRENTVALUE, MPFROMLONG(v), MPVOID);
    }
    std::string text(ULONG idDialog, ULONG id) const
    {
        CHAR sz[100] = "";
        WinQueryWindowText(item(idDialog, id), sizeof(sz), sz);
        return sz;
    }
    // Sends the page the message a scroll bar would send. The position counts only for the slider
    // commands; line and page commands leave it 0.
    void scroll(USHORT cmd, SHORT pos = 0)
    {
        WinSendMsg(page(IDD_DCVIRTUAL), WM_HSCROLL, MPFROMSHORT(IDSC_SCROLLPERCENTAGE), MPFROM2SHORT(pos, cmd));
    }
    // Posted rather than sent, so the callback finishes before the dialog handles OK and closes.
    void save() { WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); }
    ULONG profileLong(PCSZ key)
    {
        // The odd start value shows up in the comparison if the key is missing. cb goes in as the
        // buffer size. The profile is opened anew, so the value comes from the file and not from
        // the record.
        ULONG v = 0xdeadbeef, cb = sizeof(v);
        HINI hini = PrfOpenProfile(hab, ini.c_str());
        EXPECT_NE(hini, NULLHANDLE);
        EXPECT_TRUE(PrfQueryProfileData(hini, PRF_APP_DESKTOP, key, &v, &cb)) << key;
        PrfCloseProfile(hini);
        return v;
    }
    // Pumps first, since posts made while the dialog closed may still be queued. It returns copies
    // and leaves the list as it is, so a test that runs the dialog twice must clear it in between.
    std::vector<Posted> postedTo(HWND h, ULONG msg)
    {
        os2test::pumpMessages();
        std::vector<Posted> v;
        for (const auto &p : posted)
            if (p.hwnd == h && p.msg == msg)
                v.push_back(p);
        return v;
    }

    os2test::Responder r;
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND hwndClient = NULLHANDLE, hwndThread = NULLHANDLE, hwndFrame = NULLHANDLE, hwndHelp = NULLHANDLE;
    HWND dlg = NULLHANDLE, book = NULLHANDLE;
    std::vector<HWND> pages;
    std::vector<ULONG> pageIds;
    std::string dir, ini;
};

TEST_F(DesktopDialog, BuildsThreeCentredPagesFilledFromTheRecord)
{
    HookParameters.ulStatusFlag = DS_VIRTUALDESKTOP | DS_OVERVIEW | DS_SLIDINGFOCUS | DS_BACKGROUND | DS_NOHOTKEYS;
    HookParameters.ulScrollPercentage = 35;
    HookParameters.ulClickFlag = WM_BUTTON1CLICK;
    // The low part of this flag carries the tile count, here 4, next to the bit for the display
    // style.
    HookParameters.ulBackgroundBitmapFlag = BB_SCALED | 4;
    CopyText((PCHAR)HookParameters.ucBackgroundBitmap, "C:\\PICS\\SEA.PNG", 61);
    ULONG result = run([&](HWND d) {
        ASSERT_EQ(pages.size(), 3u);
        for (HWND p : pages)
            ASSERT_NE(p, NULLHANDLE);
        CHAR title[80];
        WinQueryWindowText(d, sizeof(title), title);
        EXPECT_STREQ(title, "Zeq - Vantrel (Desktop Configuration)");
        SWP swp;
        WinQueryWindowPos(d, &swp);
        EXPECT_EQ(swp.x, (1024 - swp.cx) >> 1);
        EXPECT_EQ(swp.y, (768 - swp.cy) >> 1);
        // The page area is 200 x 150 dialog units.
        POINTL ptl = {200, 150};
        // TRUE converts dialog units to window coordinates in place, so ptl then holds the page
        // size in pixels.
        WinMapDlgPoints(d, &ptl, 1, TRUE);
        SWP swpPage;
        WinQueryWindowPos(page(IDD_DCVIRTUAL), &swpPage);
        EXPECT_EQ(swpPage.cx, ptl.x);
        EXPECT_EQ(swpPage.cy, ptl.y);
        EXPECT_NE(WinQueryWindowULong(book, QWL_STYLE) & BKS_SPIRALBIND, 0u);

        EXPECT_TRUE(checked(IDD_DCVIRTUAL, IDCB_VIRTUALDESKTOP));
        EXPECT_FALSE(checked(IDD_DCVIRTUAL, IDCB_CLICKTOMOVE));
        EXPECT_TRUE(checked(IDD_DCVIRTUAL, IDCB_OVERVIEW));
        EXPECT_TRUE(checked(IDD_DCVIRTUAL, IDRB_SINGLECLICK));
        EXPECT_FALSE(checked(IDD_DCVIRTUAL, IDRB_DOUBLECLICK));
        EXPECT_EQ(text(IDD_DCVIRTUAL, IDEF_SCROLLPERCENTAGE), "35");
        // The slider counts in steps of five percent: 35 / 5 = 7.
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(item(IDD_DCVIRTUAL, IDSC_SCROLLPERCENTAGE), SBM_QUERYPOS, 0, 0)), 7);
        EXPECT_EQ(text(IDD_DCVIRTUAL, IDSB_HORIZONTALCOUNT), "3");
        EXPECT_EQ(text(IDD_DCPHYSICAL, IDEF_BACKGROUNDBITMAP), "C:\\PICS\\SEA.PNG");
        EXPECT_TRUE(checked(IDD_DCPHYSICAL, IDRB_BITMAPSCALED));
        EXPECT_EQ(text(IDD_DCPHYSICAL, IDSB_TILECOUNT), "4");
        EXPECT_TRUE(checked(IDD_DCGENERAL, IDCB_NOHOTKEYS));
        // the rules once: Move WPS clear, sliding focus on, bitmap on, not tiled
        EXPECT_TRUE(enabled(IDD_DCVIRTUAL, IDCB_EXPANDWPS));
        EXPECT_TRUE(enabled(IDD_DCVIRTUAL, IDCB_PRESERVEZORDER));
        EXPECT_TRUE(enabled(IDD_DCPHYSICAL, IDEF_BACKGROUNDBITMAP));
        // The count still shows 4 but is disabled, because the bitmap is scaled and not tiled.
        EXPECT_FALSE(enabled(IDD_DCPHYSICAL, IDSB_TILECOUNT));

        for (ULONG i = 0; i < 3; i++) {
            WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(pageIds[i]), MPVOID);
            os2test::pumpMessages();
            // The number in each snapshot name is also the help panel expected for that page.
            static const char *names[] = {"desktopdlg_620", "desktopdlg_650", "desktopdlg_680"};
            os2test::snapshotWindow(d, names[i]);
            // help follows the top page
            WinSendMsg(d, WM_HELP, MPFROMSHORT(IDPB_DCHELP), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        }
        WinPostMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    EXPECT_EQ(result, (ULONG)DID_CANCEL);
    EXPECT_EQ(helpPanels, (std::vector<ULONG>{620, 650, 680}));
    EXPECT_TRUE(postedTo(hwndThread, WM_BACKGROUNDBITMAP).empty());
}

TEST_F(DesktopDialog, FiveByThreeOnXgaRecomputesTheLimitsKeepsThePositionAndIsSaved)
{
    // One screen to the right of the origin. This lies inside the new limits, so changing the
    // counts must not move it.
    HookParameters.lVirtualDesktopPosX = 1024;
    HookParameters.lVirtualDesktopPosY = 0;
    ULONG result = run([&](HWND) {
        spin(IDD_DCVIRTUAL, IDSB_HORIZONTALCOUNT, 5);
        spin(IDD_DCVIRTUAL, IDSB_VERTICALCOUNT, 3);
        scroll(SB_PAGELEFT);        // 100 -> 75
        save();
    });
    EXPECT_EQ(result, (ULONG)DID_OK);
    // With five columns two lie left of the origin: -2 * 1024 = -2048, and 3 * 1024 = 3072 on the
    // right. With three rows one lies below: -768, and 2 * 768 = 1536 above.
    EXPECT_EQ(HookParameters.lVirtualDesktopLeft, -2048);
    EXPECT_EQ(HookParameters.lVirtualDesktopRight, 3072);
    EXPECT_EQ(HookParameters.lVirtualDesktopBottom, -768);
    EXPECT_EQ(HookParameters.lVirtualDesktopTop, 1536);
    EXPECT_EQ(HookParameters.lVirtualDesktopPosX, 1024);
    EXPECT_EQ(HookParameters.lVirtualDesktopPosY, 0);
    EXPECT_EQ(HookParameters.ulScrollPercentage, 75u);
    // The steps are 75 percent of the screen: 1024 * 75 / 100 = 768 and 768 * 75 / 100 = 576.
    EXPECT_EQ(HookParameters.lHorizontalScroll, 768);
    EXPECT_EQ(HookParameters.lVerticalScroll, 576);
    EXPECT_EQ(profileLong("X Desktop Count"), 5u);
    EXPECT_EQ(profileLong("Y Desktop Count"), 3u);
    EXPECT_EQ(profileLong("Scroll Percentage"), 75u);
    EXPECT_EQ(profileLong("Desktop Status"), (ULONG)DS_DEFAULT);
    EXPECT_EQ(postedTo(hwndThread, WM_BACKGROUNDBITMAP).size(), 1u);
    // Expand WPS was off before and after, so there is nothing to tell the shell. The message is
    // expected when the setting is on or has just been turned off.
    EXPECT_TRUE(postedTo(hwndThread, WM_EXPANDWPS).empty());
    // the overview frame is shown as DS_OVERVIEW says
    EXPECT_TRUE(WinIsWindowVisible(hwndFrame));
}

TEST_F(DesktopDialog, ScrollPercentageSticksAtItsLimitsAndSurvivesCancel)
{
    // The steps build on each other. A line is 5, a page 25, and a slider position counts five
    // times its value. From 20 a page left stops at 0 instead of going to -5, position 7 gives 35,
    // and 15 plus a page gives 40.
    struct Step { USHORT cmd; SHORT pos; ULONG expect; } steps[] = {
        {SB_LINERIGHT, 0, 100}, {SB_PAGELEFT, 0, 75}, {SB_LINELEFT, 0, 70}, {SB_PAGELEFT, 0, 45},
        {SB_PAGELEFT, 0, 20}, {SB_PAGELEFT, 0, 0}, {SB_LINELEFT, 0, 0}, {SB_SLIDERTRACK, 7, 35},
        {SB_SLIDERPOSITION, 3, 15}, {SB_PAGERIGHT, 0, 40},
    };
    LONG stepBefore = HookParameters.lHorizontalScroll;
    ULONG result = run([&](HWND d) {
        for (const auto &s : steps) {
            scroll(s.cmd, s.pos);
            EXPECT_EQ(HookParameters.ulScrollPercentage, s.expect) << "command " << s.cmd;
            EXPECT_EQ(text(IDD_DCVIRTUAL, IDEF_SCROLLPERCENTAGE), std::to_string(s.expect));
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(item(IDD_DCVIRTUAL, IDSC_SCROLLPERCENTAGE), SBM_QUERYPOS, 0, 0)),
                      s.expect / 5);
        }
        WinPostMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    EXPECT_EQ(result, (ULONG)DID_CANCEL);
    // The percentage goes into the record with each scroll, so Cancel leaves the last value, 40.
    // The scroll distance is worked out only on saving and keeps its old value.
    EXPECT_EQ(HookParameters.ulScrollPercentage, 40u);
    EXPECT_EQ(HookParameters.lHorizontalScroll, stepBefore);
    EXPECT_EQ(access(ini.c_str(), F_OK), -1) << "Cancel wrote the profile";
}

TEST_F(DesktopDialog, EnableRulesFollowTheUser)
{
    HookParameters.ulStatusFlag = DS_VIRTUALDESKTOP | DS_MOVEWPS | DS_CLICKTOMOVE | DS_OVERVIEW | DS_EXPANDWPS |
                                  DS_SLIDINGFOCUS | DS_PRESERVEZORDER;
    run([&](HWND) {
        // at open: Move WPS set disables Expand WPS (still checked)
        EXPECT_FALSE(enabled(IDD_DCVIRTUAL, IDCB_EXPANDWPS));
        EXPECT_TRUE(checked(IDD_DCVIRTUAL, IDCB_EXPANDWPS));
        EXPECT_FALSE(enabled(IDD_DCPHYSICAL, IDEF_BACKGROUNDBITMAP));

        // Clears and disables the three dependent boxes and disables the fields. Expand WPS keeps
        // its check, and the scroll bar stays enabled although its entry field does not.
        click(IDD_DCVIRTUAL, IDCB_VIRTUALDESKTOP);     // off
        for (ULONG id : {IDCB_MOVEWPS, IDCB_CLICKTOMOVE, IDCB_OVERVIEW}) {
            EXPECT_FALSE(checked(IDD_DCVIRTUAL, id)) << id;
            EXPECT_FALSE(enabled(IDD_DCVIRTUAL, id)) << id;
        }
        EXPECT_TRUE(checked(IDD_DCVIRTUAL, IDCB_EXPANDWPS));
        for (ULONG id : {IDEF_SCROLLPERCENTAGE, IDSB_HORIZONTALCOUNT, IDSB_VERTICALCOUNT})
            EXPECT_FALSE(enabled(IDD_DCVIRTUAL, id)) << id;
        EXPECT_TRUE(enabled(IDD_DCVIRTUAL, IDSC_SCROLLPERCENTAGE));

        // Switching back on only enables the boxes. Their earlier checks are not restored, which
        // is why these bits are missing from the saved status.
        click(IDD_DCVIRTUAL, IDCB_VIRTUALDESKTOP);     // on again
        for (ULONG id : {IDCB_MOVEWPS, IDCB_CLICKTOMOVE, IDCB_OVERVIEW}) {
            EXPECT_FALSE(checked(IDD_DCVIRTUAL, id)) << id;
            EXPECT_TRUE(enabled(IDD_DCVIRTUAL, id)) << id;
        }
        click(IDD_DCVIRTUAL, IDCB_MOVEWPS);            // on: Expand WPS off and disabled
        EXPECT_FALSE(checked(IDD_DCVIRTUAL, IDCB_EXPANDWPS));
        EXPECT_FALSE(enabled(IDD_DCVIRTUAL, IDCB_EXPANDWPS));
        click(IDD_DCVIRTUAL, IDCB_MOVEWPS);            // off: enabled, not re-checked
        EXPECT_TRUE(enabled(IDD_DCVIRTUAL, IDCB_EXPANDWPS));
        EXPECT_FALSE(checked(IDD_DCVIRTUAL, IDCB_EXPANDWPS));

        click(IDD_DCVIRTUAL, IDCB_SLIDINGFOCUS);       // off
        EXPECT_FALSE(checked(IDD_DCVIRTUAL, IDCB_PRESERVEZORDER));
        EXPECT_FALSE(enabled(IDD_DCVIRTUAL, IDCB_PRESERVEZORDER));
        click(IDD_DCVIRTUAL, IDCB_SLIDINGFOCUS);       // on
        EXPECT_TRUE(enabled(IDD_DCVIRTUAL, IDCB_PRESERVEZORDER));

        click(IDD_DCPHYSICAL, IDCB_BACKGROUND);        // on, Normal: no tile count
        EXPECT_TRUE(enabled(IDD_DCPHYSICAL, IDEF_BACKGROUNDBITMAP));
        EXPECT_FALSE(enabled(IDD_DCPHYSICAL, IDSB_TILECOUNT));
        click(IDD_DCPHYSICAL, IDRB_BITMAPTILED);
        EXPECT_TRUE(enabled(IDD_DCPHYSICAL, IDSB_TILECOUNT));
        spin(IDD_DCPHYSICAL, IDSB_TILECOUNT, 7);
        save();
    });
    // Three bits remain. Move WPS, Click to Move and Overview went when the virtual desktop was
    // switched off, Expand WPS when Move WPS was clicked, and Preserve Z-Order with sliding focus;
    // none of them was checked again at the end.
    ULONG want = DS_VIRTUALDESKTOP | DS_SLIDINGFOCUS | DS_BACKGROUND;
    EXPECT_EQ(HookParameters.ulStatusFlag, want);
    // The low word is the tile count 7 set above; the upper bit stands for the tiled style.
    EXPECT_EQ(HookParameters.ulBackgroundBitmapFlag, 0x00040007u);
    EXPECT_EQ(profileLong("Background Bitmap Flag"), 0x00040007u);
    EXPECT_EQ(profileLong("Desktop Status"), want);
    // Expand WPS was on and is now off: the shell's desktop goes back.
    auto expand = postedTo(hwndThread, WM_EXPANDWPS);
    ASSERT_EQ(expand.size(), 1u);
    EXPECT_EQ(expand[0].mp1, 0u);
    EXPECT_FALSE(WinIsWindowVisible(hwndFrame)) << "Overview Window is off";
}

TEST_F(DesktopDialog, HidingTheTitleBarIsPostedOnceAndExpandPostedWhileOn)
{
    HookParameters.ulStatusFlag |= DS_EXPANDWPS;
    // Makes sure both bits of 0x01000001 are set at the start, otherwise hiding the title bar
    // would change nothing.
    ASSERT_EQ(HookParameters.ulOverviewFCF, 0x4100d80du);
    run([&](HWND) {
        click(IDD_DCVIRTUAL, IDCB_HIDETITLEBAR);
        save();
    });
    auto fcf = postedTo(hwndClient, WM_OVERVIEWFCF);
    ASSERT_EQ(fcf.size(), 1u);
    // mp1 carries the bits that changed, not the new flags. Without them 0x4100d80d becomes
    // 0x4000d80c.
    EXPECT_EQ(fcf[0].mp1, 0x01000001u);
    EXPECT_EQ(HookParameters.ulOverviewFCF, 0x4100d80du & ~0x01000001u);
    EXPECT_EQ(profileLong("Overview FCF"), 0x4100d80du & ~0x01000001u);
    auto expand = postedTo(hwndThread, WM_EXPANDWPS);
    ASSERT_EQ(expand.size(), 1u);
    EXPECT_EQ(expand[0].mp1, 1u);

    posted.clear();
    run([&](HWND) {
        EXPECT_TRUE(checked(IDD_DCVIRTUAL, IDCB_HIDETITLEBAR));
        save();
    });
    // The second save changes no frame flag, so nothing goes to the main window. Expand WPS is
    // posted again because it is still on.
    EXPECT_TRUE(postedTo(hwndClient, WM_OVERVIEWFCF).empty());
    EXPECT_EQ(postedTo(hwndThread, WM_EXPANDWPS).size(), 1u);
}

TEST_F(DesktopDialog, EscapeInsideAPageCancelsTheWholeDialog)
{
    ULONG before = HookParameters.ulStatusFlag;
    ULONG result = run([&](HWND) {
        click(IDD_DCVIRTUAL, IDCB_VIRTUALDESKTOP);
        WinSetFocus(HWND_DESKTOP, item(IDD_DCVIRTUAL, IDCB_CLICKTOMOVE));
        // the key as the focused check box gets it
        WinPostMsg(WinQueryFocus(HWND_DESKTOP), WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0),
                   MPFROM2SHORT(0, VK_ESC));
    });
    EXPECT_EQ(result, (ULONG)DID_CANCEL);
    // The click changed only the check box. Status bits reach the record on OK, so Cancel has
    // nothing to undo.
    EXPECT_EQ(HookParameters.ulStatusFlag, before);
    EXPECT_TRUE(postedTo(hwndThread, WM_BACKGROUNDBITMAP).empty());
}

TEST_F(DesktopDialog, TextsAreBoundedAndAFailedProfileWriteIsReported)
{
    // The profile's directory is a file: the write cannot succeed.
    CopyText((PCHAR)HookParameters.ucIniPath, (dir + "/ZEQ.INI/ZEQ.INI").c_str(), sizeof(HookParameters.ucIniPath));
    FILE *f = fopen(ini.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    os2test::Responder &boxes = r;
    // The answer must be in place before OK, since the message box appears while the dialog is
    // saving.
    boxes.answerBox(IDMB_PROFILE, MBID_OK);
    std::string longName(80, 'x');
    run([&](HWND) {
        WinSetWindowText(item(IDD_DCPHYSICAL, IDEF_WINDOWLISTNAME), longName.c_str());
        save();
    });
    // 80 characters are cut to 60, leaving room for the terminating zero.
    EXPECT_EQ(strlen((PCSZ)HookParameters.ucWindowListName), 60u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().back().id, (ULONG)IDMB_PROFILE);
    EXPECT_NE(boxes.boxes().back().text.find("Can't save configuration data into ZEQ.INI - continuing... "),
              std::string::npos);
    EXPECT_EQ(postedTo(hwndThread, WM_BACKGROUNDBITMAP).size(), 1u) << "the settings stay in force";
}

} // namespace
