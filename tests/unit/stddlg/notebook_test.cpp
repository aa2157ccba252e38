// The notebook as the configuration dialogs use it: a frame dialog whose
// WM_INITDLG loads six page dialogs and hands them to the notebook, sizes
// the notebook by its page rectangle, then the user turns pages by tab,
// page button and keyboard, and Escape and Enter in a page reach the frame.
#include "stddlgtest.hpp"
#include "snapshot.hpp"

#include <cstring>

namespace {

constexpr USHORT kBook = 601;

const DLGTITEM aFrameItems[] = {
    {WC_NOTEBOOK, "", kBook, 4, 24, 240, 170, BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Save", DID_OK, 4, 4, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE | WS_GROUP},
    {WC_BUTTON, "~Cancel", DID_CANCEL, 48, 4, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
};
const DLGTEMPLATE dlgFrame = DLG_TEMPLATE(9600, "Book", 10, 10, 300, 200, FS_DLGBORDER,
                                          FCF_TITLEBAR | FCF_SYSMENU, aFrameItems);

// One page template per page: a title, an entry field and a check box with
// a mnemonic that no tab uses.
const DLGTITEM aPageItems[] = {
    {WC_STATIC, "Value:", 10, 4, 60, 40, 8, SS_TEXT | DT_LEFT | WS_VISIBLE},
    {WC_ENTRYFIELD, "", 11, 48, 60, 100, 8, ES_MARGIN | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Now", 12, 4, 40, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
};
const DLGTEMPLATE dlgPage = DLG_TEMPLATE(9610, "", 0, 0, 200, 150, FS_NOBYTEALIGN | WS_CLIPSIBLINGS,
                                         0, aPageItems);

OS2_RESOURCES_BEGIN(notebook)
    OS2_RESOURCE(RT_DIALOG, 9600, &dlgFrame)
    OS2_RESOURCE(RT_DIALOG, 9610, &dlgPage)
OS2_RESOURCES_END(notebook)

struct PageRow {
    PCSZ tab, status;
    HWND hwnd;
    ULONG id;
};
PageRow gRows[] = {
    {"~Application", "Application Settings", 0, 0}, {"~Session", "Session Settings", 0, 0},
    {"S~tyle", "Style Settings", 0, 0},             {"Hot~key", "Hotkey Settings", 0, 0},
    {"~Priority", "Priority Settings", 0, 0},       {"~Environment", "Environment Settings", 0, 0},
};

struct BookLog {
    std::vector<std::pair<USHORT, PAGESELECTNOTIFY>> selects;   // code, record
    std::vector<USHORT> frameCommands;
    std::vector<HWND> helpPages;
    ULONG refuse = 0;          // page id whose selection is refused
} gLog;

// Pages forward Escape to the frame as the configuration notebooks do:
// page -> page area -> notebook -> frame.
MRESULT EXPENTRY pageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_CANCEL) {
        HWND frame = WinQueryWindow(WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_PARENT), QW_PARENT);
        WinPostMsg(frame, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROMSHORT(3));
        return MRFROMLONG(TRUE);
    }
    if (msg == WM_COMMAND)
        return 0;
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        MRESULT r = WinDefDlgProc(hwnd, msg, mp1, mp2);
        HWND book = WinWindowFromID(hwnd, kBook);
        WinSetWindowULong(book, QWL_STYLE, WinQueryWindowULong(book, QWL_STYLE) | BKS_SPIRALBIND);
        for (PageRow &row : gRows) {
            row.hwnd = WinLoadDlg(hwnd, hwnd, pageProc, NULLHANDLE, 9610, NULL);
            row.id = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPVOID,
                                           MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
            WinSendMsg(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(row.id), MPFROMP(row.status));
            WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(row.id), MPFROMP(row.tab));
            WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(row.id), MPFROMHWND(row.hwnd));
        }
        WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_FIELDBACKGROUND),
                   MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
        WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(90, 20), MPFROMSHORT(BKA_MAJORTAB));
        // Page area 200 x 150 dialog units.
        POINTL want = {200, 150};
        WinMapDlgPoints(hwnd, &want, 1, TRUE);
        SWP swp;
        WinQueryWindowPos(book, &swp);
        RECTL rc = {0, 0, swp.cx, swp.cy};
        WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&rc), MPFROMLONG(TRUE));
        WinSetWindowPos(book, NULLHANDLE, 0, 0, swp.cx + want.x - (rc.xRight - rc.xLeft),
                        swp.cy + want.y - (rc.yTop - rc.yBottom), SWP_SIZE);
        return r;
    }
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kBook &&
            (SHORT2FROMMP(mp1) == BKN_PAGESELECTED || SHORT2FROMMP(mp1) == BKN_PAGESELECTEDPENDING)) {
            PPAGESELECTNOTIFY p = (PPAGESELECTNOTIFY)PVOIDFROMMP(mp2);
            if (SHORT2FROMMP(mp1) == BKN_PAGESELECTEDPENDING && p->ulPageIdNew == gLog.refuse)
                p->ulPageIdNew = 0;
            gLog.selects.push_back({SHORT2FROMMP(mp1), *p});
        }
        return 0;
    case WM_COMMAND:
        gLog.frameCommands.push_back(SHORT1FROMMP(mp1));
        return 0;
    case WM_HELP: {
        // The help panel is the top page's (its dialog id).
        HWND book = WinWindowFromID(hwnd, kBook);
        ULONG top = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, BKA_MAJOR)));
        HWND page = HWNDFROMMP(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(top), MPVOID));
        gLog.helpPages.push_back(page);
        return 0;
    }
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class NotebookTest : public StdDlgTest {
protected:
    HWND dlg = NULLHANDLE, book = NULLHANDLE;
    void SetUp() override
    {
        StdDlgTest::SetUp();
        gLog = BookLog();
        dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, frameProc, NULLHANDLE, 9600, NULL);
        ASSERT_NE(dlg, NULLHANDLE);
        book = WinWindowFromID(dlg, kBook);
        WinSetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        os2test::pumpMessages();
        gLog.selects.clear();
    }
    void TearDown() override
    {
        WinDestroyWindow(dlg);
        StdDlgTest::TearDown();
    }
    ULONG top() { return LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0))); }
    // Screen point of a tab: the tabs sit right of the page area, top down.
    POINTL tabPoint(int k)
    {
        RECTL rc;
        WinQueryWindowRect(book, &rc);
        POINTL pt = {rc.xRight - 20, rc.yTop - 6 - 4 - 10 - k * 22};
        WinMapWindowPoints(book, HWND_DESKTOP, &pt, 1);
        return pt;
    }
    HWND focusPage()
    {
        HWND f = WinQueryFocus(HWND_DESKTOP);
        for (const PageRow &row : gRows)
            if (f && (f == row.hwnd || WinIsChild(f, row.hwnd)))
                return row.hwnd;
        return NULLHANDLE;
    }
};

TEST_F(NotebookTest, PagesInsertedByTheDialogAreOrderedParentedAndSized)
{
    // Order and queries.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, MPVOID, MPFROMSHORT(BKA_END))), 6);
    ULONG id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
    for (const PageRow &row : gRows) {
        EXPECT_EQ(id, row.id);
        EXPECT_EQ(HWNDFROMMP(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID)), row.hwnd);
        char buf[40];
        BOOKTEXT bt = {buf, sizeof buf};
        WinSendMsg(book, BKM_QUERYTABTEXT, MPFROMLONG(id), MPFROMP(&bt));
        EXPECT_STREQ(buf, row.tab);
        // The frame is reached as the third ancestor; the page is the notebook's.
        HWND third = WinQueryWindow(WinQueryWindow(WinQueryWindow(row.hwnd, QW_PARENT), QW_PARENT), QW_PARENT);
        EXPECT_EQ(third, dlg);
        EXPECT_EQ(WinQueryWindow(row.hwnd, QW_OWNER), book);
        EXPECT_EQ(WinIsWindowVisible(row.hwnd), row.id == gRows[0].id) << row.tab;
        id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR)));
    }
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(top(), gRows[0].id);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(0x7777), MPFROM2SHORT(BKA_NEXT, 0))),
              BOOKERR_INVALID_PARAMETERS);

    // The sizing sequence gave a page area of 200 x 150 dialog units, and
    // the automatic page fills it.
    POINTL want = {200, 150};
    WinMapDlgPoints(dlg, &want, 1, TRUE);
    SWP swp;
    WinQueryWindowPos(book, &swp);
    RECTL rc = {0, 0, swp.cx, swp.cy};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&rc), MPFROMLONG(TRUE))));
    EXPECT_EQ(rc.xRight - rc.xLeft, want.x);
    EXPECT_EQ(rc.yTop - rc.yBottom, want.y);
    WinQueryWindowPos(gRows[0].hwnd, &swp);
    EXPECT_EQ(swp.cx, want.x);
    EXPECT_EQ(swp.cy, want.y);
    // And back: the notebook around that page rectangle is the notebook.
    RECTL back = rc;
    WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&back), MPFROMLONG(FALSE));
    WinQueryWindowPos(book, &swp);
    EXPECT_EQ(back.xRight - back.xLeft, swp.cx);
    EXPECT_EQ(back.yTop - back.yBottom, swp.cy);

    EXPECT_FALSE(os2test::snapshotWindow(dlg, "notebook_six_tabs").empty());
}

TEST_F(NotebookTest, TabClickPageButtonsAndPendingRefusal)
{
    POINTL pt = tabPoint(2);
    os2test::click(1, pt.x, pt.y);
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[2].id);
    EXPECT_TRUE(WinIsWindowVisible(gRows[2].hwnd));
    EXPECT_FALSE(WinIsWindowVisible(gRows[0].hwnd));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), book);
    ASSERT_EQ(gLog.selects.size(), 2u);
    EXPECT_EQ(gLog.selects[0].first, BKN_PAGESELECTEDPENDING);
    EXPECT_EQ(gLog.selects[1].first, BKN_PAGESELECTED);
    EXPECT_EQ(gLog.selects[1].second.ulPageIdCur, gRows[0].id);
    EXPECT_EQ(gLog.selects[1].second.ulPageIdNew, gRows[2].id);
    EXPECT_EQ(gLog.selects[1].second.hwndBook, book);

    // The page buttons sit at the right end of the status line.
    RECTL rcPage = {0, 0, 0, 0};
    {
        SWP swp;
        WinQueryWindowPos(book, &swp);
        rcPage = {0, 0, swp.cx, swp.cy};
        WinSendMsg(book, BKM_CALCPAGERECT, MPFROMP(&rcPage), MPFROMLONG(TRUE));
    }
    POINTL next = {rcPage.xRight - 10, rcPage.yBottom - 14};
    WinMapWindowPoints(book, HWND_DESKTOP, &next, 1);
    os2test::click(1, next.x, next.y);
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[3].id);
    POINTL prev = {next.x - 23, next.y};
    os2test::click(1, prev.x, prev.y);
    os2test::click(1, prev.x, prev.y);
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[1].id);

    // The owner refuses a page while it is pending: nothing turns.
    gLog.refuse = gRows[4].id;
    gLog.selects.clear();
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(gRows[4].id), MPVOID)));
    EXPECT_EQ(top(), gRows[1].id);
    ASSERT_EQ(gLog.selects.size(), 1u);
    EXPECT_EQ(gLog.selects[0].first, BKN_PAGESELECTEDPENDING);
    EXPECT_TRUE(WinIsWindowVisible(gRows[1].hwnd));
    EXPECT_FALSE(WinIsWindowVisible(gRows[4].hwnd));
}

TEST_F(NotebookTest, KeyboardTurnsPagesAndMovesIntoThePage)
{
    // Focus in the first page's entry field; Alt+mnemonic of the fourth tab.
    HWND ef = WinWindowFromID(gRows[0].hwnd, 11);
    WinSetFocus(HWND_DESKTOP, ef);
    os2test::key(0, 'k', KC_ALT);
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[3].id);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(gRows[3].hwnd, 11));
    char buf[16] = "";
    WinQueryWindowText(ef, sizeof buf, buf);
    EXPECT_STREQ(buf, "");              // the key did not reach the entry field

    // Alt+mnemonic of the page's own check box stays in the page.
    os2test::key(0, 'n', KC_ALT);
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[3].id);
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(gRows[3].hwnd, 12, BM_QUERYCHECK, MPVOID, MPVOID)), 1);

    // Alt+PgDn from inside a page; PgUp and arrows on the tabs.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(gRows[3].hwnd, 11));
    os2test::key(VK_PAGEDOWN, 0, KC_ALT);
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[4].id);
    EXPECT_EQ(focusPage(), gRows[4].hwnd);
    WinSetFocus(HWND_DESKTOP, book);
    os2test::key(VK_PAGEUP, 0);
    os2test::key(VK_UP, 0);
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[2].id);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), book);
    os2test::key(VK_END, 0);
    os2test::key(VK_DOWN, 0);          // the last page: stays
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[5].id);
    // A plain mnemonic on the tabs, then Tab goes into the page.
    os2test::key(0, 's');
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[1].id);
    WinSetFocus(HWND_DESKTOP, book);
    os2test::key(VK_TAB, 0);
    os2test::pumpMessages();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(gRows[1].hwnd, 11));

    // From the Save button, Alt+mnemonic of a tab turns the notebook too.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_OK));
    os2test::key(0, 'e', KC_ALT);
    os2test::pumpMessages();
    EXPECT_EQ(top(), gRows[5].id);
    EXPECT_TRUE(gLog.frameCommands.empty());
}

TEST_F(NotebookTest, EscapeEnterAndHelpInAPageReachTheFrame)
{
    HWND ef = WinWindowFromID(gRows[0].hwnd, 11);
    WinSetFocus(HWND_DESKTOP, ef);
    os2test::key(VK_ESC, 0);
    os2test::pumpMessages();
    ASSERT_EQ(gLog.frameCommands.size(), 1u);
    EXPECT_EQ(gLog.frameCommands[0], DID_CANCEL);
    EXPECT_TRUE(WinIsWindowVisible(gRows[0].hwnd));   // the page itself stays

    WinSetFocus(HWND_DESKTOP, ef);
    os2test::key(VK_NEWLINE, 0);
    os2test::pumpMessages();
    ASSERT_EQ(gLog.frameCommands.size(), 2u);
    EXPECT_EQ(gLog.frameCommands[1], DID_OK);         // the frame's default button
    EXPECT_TRUE(WinIsWindowVisible(gRows[0].hwnd));

    // F1 in a page reaches the frame's help, which shows the top page's.
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(gRows[4].id), MPVOID);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(gRows[4].hwnd, 11));
    os2test::key(VK_F1, 0);
    os2test::pumpMessages();
    ASSERT_EQ(gLog.helpPages.size(), 1u);
    EXPECT_EQ(gLog.helpPages[0], gRows[4].hwnd);
    EXPECT_EQ(gLog.frameCommands.size(), 2u);
}

TEST_F(NotebookTest, DeletingPagesAndStaleIds)
{
    ULONG gone = gRows[0].id;
    std::vector<ULONG> deleted;
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(book, BKM_DELETEPAGE, MPFROMLONG(gone), MPFROMSHORT(BKA_SINGLE))));
    EXPECT_EQ(top(), gRows[1].id);                    // the next page comes up
    EXPECT_TRUE(WinIsWindowVisible(gRows[1].hwnd));
    EXPECT_FALSE(WinIsWindowVisible(gRows[0].hwnd));
    EXPECT_TRUE(WinIsWindow(hab, gRows[0].hwnd));     // the window stays the caller's
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(gone), MPVOID)),
              BOOKERR_INVALID_PARAMETERS);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(gone), MPFROMP("x"))));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(gone), MPVOID)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(gRows[1].id),
                                       MPFROMHWND(0x12345678))));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, MPVOID, MPFROMSHORT(BKA_END))), 5);

    // Minor pages after a major one: counted with it and deleted with its tab.
    ULONG minor = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPFROMLONG(gRows[2].id),
                                        MPFROM2SHORT(BKA_MINOR | BKA_STATUSTEXTON, BKA_NEXT)));
    ASSERT_NE(minor, 0u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, MPFROMLONG(gRows[2].id), MPFROMSHORT(BKA_MAJOR))), 2);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(gRows[2].id), MPFROM2SHORT(BKA_NEXT, 0))),
              (LONG)minor);
    WinSendMsg(book, BKM_DELETEPAGE, MPFROMLONG(gRows[2].id), MPFROMSHORT(BKA_TAB));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGESTYLE, MPFROMLONG(minor), MPVOID)),
              BOOKERR_INVALID_PARAMETERS);
    WinSendMsg(book, BKM_DELETEPAGE, MPVOID, MPFROMSHORT(BKA_ALL));
    EXPECT_EQ(top(), 0u);
    os2test::pumpMessages();   // an empty notebook still paints
}

} // namespace
