// The working thread: start-up and close, the window table, placement,
// hotkeys, autostart and the drive scan.
#include "desktopfixture.hpp"

using namespace desktoptest;

TEST_F(DesktopTest, StartUpAnswersLastAndCloseEndsTheThread)
{
    startThread();
    HWND hwndThread = HookParameters.hwndThread;
    ASSERT_NE(hwndThread, NULLHANDLE);
    char cls[32] = "";
    WinQueryClassName(hwndThread, sizeof(cls), cls);
    EXPECT_STREQ(cls, ZEQ_THREAD_CLASS);
    EXPECT_EQ(WinQueryWindowUShort(hwndThread, QWS_ID), ZEQ_THREAD_ID);
    EXPECT_EQ(WinQueryWindow(hwndThread, QW_PARENT), WinQueryObjectWindow(HWND_DESKTOP));

    // The thread's own start-up posts end with the startup-ready message;
    // the closing move of its first table rebuild answers with 1.
    ASSERT_GE(received().size(), 3u);
    EXPECT_EQ(received()[0].msg, (ULONG)WM_THREADSTARTUPREADY);
    EXPECT_EQ(received()[1].msg, (ULONG)WM_THREADREADY);
    EXPECT_EQ(received()[1].mp1, 1u);
    EXPECT_EQ(countOf(WM_THREADREADY), 1u);
    EXPECT_EQ(countOf(WM_COMMAND), 0u);
    // Start-up also handles WM_BACKGROUNDBITMAP, which here leaves the root window without a
    // background.
    EXPECT_EQ(os2test::memoryDriver().rootBackground().mode, os2::BG_NONE);

    // Close as the main window does: shrink the shell desktop, then quit.
    WinSendMsg(hwndThread, WM_EXPANDWPS, MPFROMLONG(0), MPVOID);
    stopThread();
    EXPECT_FALSE(WinIsWindow(hab, hwndThread));
    EXPECT_EQ(ThreadData.hpsClient, NULLHANDLE);
}

TEST_F(DesktopTest, RebuildClassifiesEveryWindow)
{
    // WD_OVERVIEW means drawn in the overview, WD_MOVE moved with the desktop. A hidden window is
    // not drawn but still moves. Class and title can each take bits away: #4 and #7 lose both,
    // #32765 only the drawing, and the window list and the shell desktop only the moving, the
    // latter because DS_MOVEWPS is not set here.
    struct Case {
        const char *title;
        const char *cls;
        bool visible;
        ULONG status;
    } cases[] = {
        {"Editor - notes.txt", "XTerm", true, WD_OVERVIEW | WD_MOVE},
        {"Hidden helper", "XTerm", false, WD_MOVE},
        {"Frame 32765", "#32765", true, WD_MOVE},
        {"A menu", "#4", true, 0},
        {"A list", "#7", true, 0},
        {"Seamless Windows", "XTerm", true, 0},
        {"Window List", "XTerm", true, WD_OVERVIEW},
        {"Desktop - Icon View", "XTerm", true, WD_OVERVIEW},
        {"Zeq Setup", "XTerm", true, WD_MOVE},
        {"#40", "#4X", true, WD_OVERVIEW | WD_MOVE},           // class compared exactly
    };
    std::vector<HWND> hwnds;
    for (const auto &c : cases)
        hwnds.push_back(foreign(c.title, 10, 20, 300, 200, c.cls, c.visible));
    startThread();

    for (size_t k = 0; k < hwnds.size(); k++) {
        PWINDOWDATA pWD = entryOf(hwnds[k]);
        ASSERT_NE(pWD, nullptr) << cases[k].title;
        EXPECT_EQ(pWD->ulWindowStatus, cases[k].status) << cases[k].title;
        EXPECT_STREQ((PCSZ)pWD->ucWindowTitle, cases[k].title);
        EXPECT_EQ(pWD->swpWindow.x, 10);
        EXPECT_EQ(pWD->swpWindow.cx, 300);
    }
    // Index 0 is the top of the z-order: the window made last.
    EXPECT_EQ(HookParameters.wdWindow[0].swpWindow.hwnd, hwnds.back());
    // The indexes 6 and 7 are the rows "Window List" and "Desktop - Icon View" above, so a row
    // added before them shifts these checks.
    EXPECT_EQ(HookParameters.hwndWindowList, hwnds[6]);
    EXPECT_EQ(HookParameters.wdWindow[HookParameters.lWindowListIndex].swpWindow.hwnd, hwnds[6]);
    EXPECT_EQ(HookParameters.wdWindow[HookParameters.lDesktopIndex].swpWindow.hwnd, hwnds[7]);
    // Our own client: in the table, neither drawn nor moved.
    PWINDOWDATA pOwn = entryOf(hwndClient);
    ASSERT_NE(pOwn, nullptr);
    // The client carries WD_MOVE, yet MoveTakesOnlyWindowsThatMove expects it to stay at 0: the
    // bit alone does not decide whether a window is moved.
    EXPECT_EQ(pOwn->ulWindowStatus, (ULONG)WD_MOVE);
    // lLastWindow is the index of the last entry, not a count: ten foreign windows and the client
    // make eleven entries, so it is 10.
    EXPECT_EQ(HookParameters.lLastWindow, (LONG)hwnds.size());   // the foreign windows and ours
}

TEST_F(DesktopTest, RebuildTextsAreBoundedAndBothNamesGiveBothIndexes)
{
    std::string longTitle(90, 'T');
    HWND hwndLong = foreign(longTitle.c_str(), 0, 0, 100, 100, "VeryLongClassName");
    HWND hwndBoth = foreign("Window List of the Desktop", 0, 0, 100, 100);
    HookParameters.ulStatusFlag |= DS_MOVEWPS;
    startThread();

    PWINDOWDATA pLong = entryOf(hwndLong);
    ASSERT_NE(pLong, nullptr);
    // Texts are cut, not refused: 60 of the 90 title characters stay, and 6 of the class name.
    EXPECT_EQ(strlen((PCSZ)pLong->ucWindowTitle), 60u);
    EXPECT_STREQ((PCSZ)pLong->ucClassName, "VeryLo");
    EXPECT_EQ(strlen((PCSZ)pLong->ucSwitchTitle), 60u);
    EXPECT_NE(pLong->hswitchWindow, 0u);

    PWINDOWDATA pBoth = entryOf(hwndBoth);
    ASSERT_NE(pBoth, nullptr);
    // Both names are looked for in the whole title, so one window can fill both indexes.
    // DS_MOVEWPS would let the shell desktop move, but the window list rule goes first and WD_MOVE
    // stays off.
    LONG iBoth = (LONG)(pBoth - HookParameters.wdWindow);
    EXPECT_EQ(HookParameters.lWindowListIndex, iBoth);
    EXPECT_EQ(HookParameters.lDesktopIndex, iBoth);
    EXPECT_EQ(pBoth->ulWindowStatus, (ULONG)WD_OVERVIEW);   // the window list never moves
}

// The table stops at 128 windows; the windows beyond it are not drawn,
// but move with the desktop all the same, there and back.
TEST_F(DesktopTest, TableStopsAt128WindowsAndTheRestMoveToo)
{
    // These 145 windows, the window list and the client make 147, which is 19 more than the table
    // holds.
    std::vector<HWND> all;
    for (int k = 0; k < 145; k++)
        all.push_back(foreign(("W" + std::to_string(k)).c_str(), k, 0, 50, 50));
    HWND hwndList = foreign("Window List", 400, 300, 200, 300);
    // Made last, the list would be on top at index 0; at the bottom of the z-order it falls
    // outside the table.
    WinSetWindowPos(hwndList, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);   // beyond the table
    startThread();
    EXPECT_EQ(HookParameters.lLastWindow, ZEQ_MAXWINDOWS - 1);
    EXPECT_STREQ((PCSZ)HookParameters.wdWindow[0].ucWindowTitle, "W144");
    EXPECT_EQ(HookParameters.lWindowListIndex, -1) << "only a table entry has an index";
    EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(1023, 300), MOVE_RIGHT),
              std::vector<ULONG>{2});
    EXPECT_EQ(HookParameters.lVirtualDesktopPosX, 1024);
    for (int k = 0; k < 145; k++)
        EXPECT_EQ(rectOf(all[k]).xLeft, k - 1024) << "W" << k;
    EXPECT_EQ(rectOf(hwndList).xLeft, 400) << "the rules hold beyond the table";
    EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(0, 300), MOVE_LEFT), std::vector<ULONG>{2});
    for (int k = 0; k < 145; k++)
        EXPECT_EQ(rectOf(all[k]).xLeft, k) << "W" << k;
}

TEST_F(DesktopTest, WindowMatchingTwoEntriesTakesTheFirstInMenuOrder)
{
    // The walk goes into a submenu before it goes on to the next entry. Back of a submenu's first
    // entry points to the entry that opens it, and otherwise to the entry before. The title
    // "Editor - notes.txt" fits both first and second, and the hotkey and window control of first
    // end up in the table.
    Entry sub(1500, "Tools", "");
    Entry first(1501, "Edit", "Editor");
    Entry second(1502, "Notes", "notes");
    sub.md.Item = ENTRY_SUBMENU;
    sub.md.Submenu = &first.md;
    first.md.Back = &sub.md;
    first.md.Next = &second.md;
    second.md.Back = &first.md;
    first.md.KeyControl = KC_CTRL;
    first.md.KeyData = 'e';
    first.md.KeyReserved[3] = 0x5a;
    first.md.WindowControl = SWP_MAXIMIZE;
    second.md.KeyControl = KC_ALT;
    second.md.KeyData = 'n';
    HookParameters.pMenuRoot = &sub.md;

    HWND hwndBoth = foreign("Editor - notes.txt", 0, 0, 100, 100);
    HWND hwndNone = foreign("Calculator", 0, 0, 100, 100);
    startThread();

    PWINDOWDATA p = entryOf(hwndBoth);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->usKeyControl, (USHORT)KC_CTRL);
    EXPECT_EQ(p->usKeyData, (USHORT)'e');
    EXPECT_EQ(p->ucHotkeyRest[3], 0x5a);
    EXPECT_EQ(p->ulWindowControl, (ULONG)SWP_MAXIMIZE);
    PWINDOWDATA q = entryOf(hwndNone);
    ASSERT_NE(q, nullptr);
    // Without a matching entry the hotkey and control fields are zero.
    EXPECT_EQ(q->usKeyControl, 0);
    EXPECT_EQ(q->ulWindowControl, 0u);
}

TEST_F(DesktopTest, StartedProgramIsPlacedOnce)
{
    Entry e(1500, "Editor", "Editor");
    // InitXPos counts on the virtual desktop, not on the screen: with the view at 1024 the window
    // is placed at 1100 - 1024 = 76.
    e.md.InitXPos = 1100;
    e.md.InitYPos = 50;
    e.md.WindowControl = WC_MOVEPENDING | WC_SHOWPENDING | SWP_RESTORE;
    HookParameters.pMenuRoot = &e.md;
    HookParameters.lVirtualDesktopPosX = 1024;    // on the right-hand screen
    HWND hwnd = foreign("Editor", 400, 400, 200, 150, "XTerm", false);
    startThread();

    RECTL rc = rectOf(hwnd);
    EXPECT_EQ(rc.xLeft, 1100 - 1024);
    EXPECT_EQ(rc.yBottom, 50);
    EXPECT_EQ(rc.xRight - rc.xLeft, 200);           // size kept
    EXPECT_TRUE(WinIsWindowVisible(hwnd));
    // Placing clears the two pending bits in the menu entry, and this is what makes it happen
    // once. The table entry below still has them, as it holds the control value from before the
    // placement.
    EXPECT_EQ(e.md.WindowControl, (ULONG)SWP_RESTORE);
    EXPECT_EQ(entryOf(hwnd)->ulWindowControl, WC_MOVEPENDING | WC_SHOWPENDING | SWP_RESTORE);
    // The table holds the placed position, shown: a desktop move starts from it.
    EXPECT_EQ(entryOf(hwnd)->swpWindow.x, 1100 - 1024);
    EXPECT_EQ(entryOf(hwnd)->ulWindowStatus, WD_OVERVIEW | WD_MOVE);
    EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(0, 300), MOVE_LEFT), std::vector<ULONG>{2});
    EXPECT_EQ(rectOf(hwnd).xLeft, 1100 - 1024 + 1024);
    EXPECT_EQ(rebuild(), std::vector<ULONG>{1});

    // The user moves it; later rebuilds leave it where it is.
    WinSetWindowPos(hwnd, HWND_TOP, 10, 10, 0, 0, SWP_MOVE);
    // Were the move still pending, this rebuild would put the window back at 1100, as the view is
    // at 0 by now.
    EXPECT_EQ(rebuild(), std::vector<ULONG>{1});
    EXPECT_EQ(rectOf(hwnd).xLeft, 10);
    EXPECT_EQ(entryOf(hwnd)->swpWindow.x, 10);
}

TEST_F(DesktopTest, HotkeyOfARunningProgramMovesTheDesktopThenActivates)
{
    Entry e(1500, "Editor", "Editor");
    e.md.KeyControl = KC_CTRL;
    e.md.KeyData = 'e';
    e.md.WindowControl = SWP_MAXIMIZE;     // the hotkey definition's "maximize"
    HookParameters.pMenuRoot = &e.md;
    keys[4].pMenuData = &e.md;
    ULONG id = 0;
    HWND hwndOther = foreign("Other", 10, 10, 100, 100);
    // The right-hand screen covers 1024 to 2047, so the window at 1500 is out of view. The hotkey
    // first moves the desktop to 1024, which brings the window to 476, and that move gives the
    // answer 2.
    HWND hwnd = foreign("Editor", 1500, 300, 200, 100, "XTerm", true, &id);   // right screen
    startThread();
    // Another window is made active first, so the later check shows that the hotkey changed the
    // active window.
    WinSetWindowPos(hwndOther, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);

    // The first parameter packs the modifier in the low word and the key in the high word; the
    // second is the index into keys, whose pMenuData leads to the menu entry.
    EXPECT_EQ(request(WM_HOTKEY, MAKELONG(KC_CTRL, 'e'), 4), std::vector<ULONG>{2});
    EXPECT_EQ(HookParameters.lVirtualDesktopPosX, 1024);
    // Moved into view with the desktop (the table too), then activated
    // through its switch entry and maximized.
    EXPECT_EQ(entryOf(hwnd)->swpWindow.x, 1500 - 1024);
    EXPECT_EQ(rectOf(hwndOther).xLeft, 10 - 1024);
    EXPECT_EQ(os2test::activeForeign(), id);
    os2::ForeignInfo info;
    ASSERT_TRUE(os2test::queryForeign(id, &info));
    EXPECT_TRUE(info.maximized);
    EXPECT_EQ(countOf(WM_COMMAND), 0u);
}

TEST_F(DesktopTest, HotkeyOfAProgramNotRunningStartsItThroughTheMenu)
{
    Entry e(1507, "Editor", "Editor");
    Entry noTitle(1508, "Shell", "");
    noTitle.md.KeyControl = KC_ALT;
    noTitle.md.KeyData = 's';
    e.md.Next = &noTitle.md;
    noTitle.md.Back = &e.md;
    HookParameters.pMenuRoot = &e.md;
    keys[2].pMenuData = &e.md;
    keys[3].pMenuData = &noTitle.md;
    foreign("Shell", 0, 0, 100, 100);    // running, but matched by no entry
    startThread();

    // Neither hotkey finds a running window, so each comes back to the client as WM_COMMAND with
    // the entry's id, as if chosen from the menu. Both are posted before the one sync(), so the
    // order is checked too.
    WinPostMsg(HookParameters.hwndThread, WM_HOTKEY, MPFROMLONG(MAKELONG(KC_CTRL, 'e')), MPFROMLONG(2));
    WinPostMsg(HookParameters.hwndThread, WM_HOTKEY, MPFROMLONG(MAKELONG(KC_ALT, 's')), MPFROMLONG(3));
    sync();
    std::vector<std::pair<ULONG, ULONG>> cmds;
    for (const auto &p : received())
        if (p.msg == WM_COMMAND) {
            cmds.push_back({p.mp1, p.mp2});
        }
    std::vector<std::pair<ULONG, ULONG>> want{{MAKELONG(1507, CMDSRC_MENU), 0},
                                             {MAKELONG(1508, CMDSRC_MENU), 0}};
    EXPECT_EQ(cmds, want);
    EXPECT_EQ(countOf(WM_THREADREADY), readyCount);
}

// The entries are walked depth first, so 1501 inside the submenu comes before 1503 behind it. The
// entry 1502 has no SSF_CONTROL_AUTOSTART and is passed over.
TEST_F(DesktopTest, AutostartSendsTheEntriesInMenuOrder)
{
    Entry sub(1500, "Group", "");
    Entry inner(1501, "Inner", "");
    Entry plain(1502, "Plain", "");
    Entry after(1503, "After", "");
    sub.md.Item = ENTRY_SUBMENU;
    sub.md.Submenu = &inner.md;
    inner.md.Back = &sub.md;
    sub.md.Next = &plain.md;
    plain.md.Back = &sub.md;
    plain.md.Next = &after.md;
    after.md.Back = &plain.md;
    inner.md.PgmControl = SSF_CONTROL_AUTOSTART;
    after.md.PgmControl = SSF_CONTROL_AUTOSTART;
    HookParameters.pMenuRoot = &sub.md;
    startThread();

    WinPostMsg(HookParameters.hwndThread, WM_AUTOSTART, MPVOID, MPVOID);
    sync();
    std::vector<ULONG> ids;
    for (const auto &p : received())
        if (p.msg == WM_COMMAND)
            ids.push_back(p.mp1 & 0xffff);
    EXPECT_EQ(ids, (std::vector<ULONG>{1501, 1503}));
}

TEST_F(DesktopTest, DriveScanFillsTheDriveMap)
{
    startThread();
    ULONG ulDrive = 0, ulMap = 0;
    DosQueryCurrentDisk(&ulDrive, &ulMap);
    // An empty map would equal the cleared field below, and the second comparison would then pass
    // without a scan.
    ASSERT_NE(ulMap, 0u);
    EXPECT_EQ(HookParameters.ulLogicalDrives, ulMap);   // the scan at start
    // Cleared so that the value can only come from the scan asked for next, not from the one at
    // start-up.
    HookParameters.ulLogicalDrives = 0;
    WinPostMsg(HookParameters.hwndThread, WM_SCANDRIVES, MPVOID, MPVOID);
    sync();
    EXPECT_EQ(HookParameters.ulLogicalDrives, ulMap);
}
