/* pmdemo.cpp - a small Presentation Manager program on the platform.
 *
 * A standard window (title bar, system menu, min/max buttons, sizing
 * border, a menu bar from this program's resources) whose client paints a
 * few lines of text, and beside it a dialog holding the usual controls.
 * Once everything has painted, the screen goes to a PNG and the program
 * ends through WM_CLOSE, as a user closing it would.
 *
 *   pmdemo [snapshot.png] [--stay]
 *
 * --stay keeps it running until it is closed (useful on a real display).
 * The snapshot needs the memory display driver; on another driver it is
 * skipped with a message.
 */
#include "os2.h"
#include "os2test_driver.h"

#include <chrono>
#include <cstdio>
#include <cstring>

// Shows a frame window and a modeless dialog, built from menu and dialog templates compiled into
// the program, and writes the screen to an image once the message queue runs empty. The resource
// table ties the templates to ids, and main finds them by those ids when it creates the windows.
// The message loop then moves through three stages: dispatch until idle, take the snapshot, post a
// close and wait for WM_QUIT. With --stay, an ordinary blocking loop replaces the last stage.
#define ID_DEMO        100
#define ID_DEMODLG     200

#define IDM_FILE       110
#define IDM_NEW        111
#define IDM_OPEN       112
#define IDM_EXIT       113
#define IDM_VIEW       120
#define IDM_TOOLBAR    121
#define IDM_STATUS     122
#define IDM_HELP       130
#define IDM_ABOUT      131

#define IDC_NAMELABEL  201
#define IDC_NAME       202
#define IDC_AUTOSTART  203
#define IDC_GROUP      204
#define IDC_SMALL      205
#define IDC_LARGE      206
#define IDC_LIST       207
#define IDC_COUNT      208
#define IDC_COUNTLABEL 209

/* ---- resources ----------------------------------------------------------- */

static const MTI aFile[] = {
    { MIS_TEXT, 0, IDM_NEW, "~New\tCtrl+N", 0, NULL },
    { MIS_TEXT, 0, IDM_OPEN, "~Open...", 0, NULL },
    { MIS_SEPARATOR, 0, 0, NULL, 0, NULL },
    { MIS_TEXT, 0, IDM_EXIT, "E~xit\tF3", 0, NULL },
};
// The submenu templates come before the bar because its items hold their addresses.
static const MENUTEMPLATE mtFile = MENU_TEMPLATE(IDM_FILE, 0, aFile);
static const MTI aView[] = {
    { MIS_TEXT, MIA_CHECKED, IDM_TOOLBAR, "~Tool bar", 0, NULL },
    { MIS_TEXT, MIA_DISABLED, IDM_STATUS, "~Status line", 0, NULL },
};
static const MENUTEMPLATE mtView = MENU_TEMPLATE(IDM_VIEW, 0, aView);
static const MTI aHelp[] = {
    { MIS_TEXT, 0, IDM_ABOUT, "~About...", 0, NULL },
};
static const MENUTEMPLATE mtHelp = MENU_TEMPLATE(IDM_HELP, 0, aHelp);
static const MTI aBar[] = {
    { MIS_SUBMENU | MIS_TEXT, 0, IDM_FILE, "~File", 0, &mtFile },
    { MIS_SUBMENU | MIS_TEXT, 0, IDM_VIEW, "~View", 0, &mtView },
    { MIS_SUBMENU | MIS_TEXT, 0, IDM_HELP, "~Help", 0, &mtHelp },
};
// Carries the id passed to WinCreateStdWindow, which is how FCF_MENU finds it.
static const MENUTEMPLATE mtBar = MENU_TEMPLATE(ID_DEMO, MS_ACTIONBAR, aBar);

// Positions are in dialog units measured from the bottom left, so the name row at 104 is at the
// top and the buttons at 6 are at the bottom. The order of the items is also the tab order.
// WS_GROUP on "Small" but not on "Large" puts both radio buttons into one group, where choosing
// one clears the other.
static const DLGTITEM aDlgItems[] = {
    { WC_STATIC, "~Name:", IDC_NAMELABEL, 6, 104, 36, 8, SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC | WS_VISIBLE, NULL, NULL },
    { WC_ENTRYFIELD, "Workplace", IDC_NAME, 46, 104, 104, 8, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE, NULL, NULL },
    { WC_BUTTON, "~Start automatically", IDC_AUTOSTART, 6, 88, 120, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, NULL, NULL },
    { WC_STATIC, "Icons", IDC_GROUP, 6, 56, 70, 30, SS_GROUPBOX | WS_VISIBLE, NULL, NULL },
    { WC_BUTTON, "S~mall", IDC_SMALL, 10, 68, 60, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE, NULL, NULL },
    { WC_BUTTON, "~Large", IDC_LARGE, 10, 58, 60, 10, BS_AUTORADIOBUTTON | WS_VISIBLE, NULL, NULL },
    { WC_LISTBOX, NULL, IDC_LIST, 82, 26, 68, 60, WS_TABSTOP | WS_VISIBLE, NULL, NULL },
    { WC_STATIC, "~Copies:", IDC_COUNTLABEL, 6, 40, 36, 8, SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC | WS_VISIBLE, NULL, NULL },
    { WC_SPINBUTTON, NULL, IDC_COUNT, 46, 38, 30, 12, SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | WS_TABSTOP | WS_VISIBLE, NULL, NULL },
    { WC_BUTTON, "OK", DID_OK, 6, 6, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP | WS_VISIBLE, NULL, NULL },
    { WC_BUTTON, "Cancel", DID_CANCEL, 50, 6, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, NULL, NULL },
};
static const DLGTEMPLATE dlgDemo = DLG_TEMPLATE(ID_DEMODLG, "Settings", 0, 0, 160, 128,
                                                FS_DLGBORDER | WS_VISIBLE,
                                                FCF_TITLEBAR | FCF_SYSMENU, aDlgItems);

// WinCreateStdWindow and WinLoadDlg are given no module handle and so search the program's own
// resources. A new template has to be listed here to be found by its id.
OS2_RESOURCES_BEGIN(pmdemo)
    OS2_RESOURCE(RT_MENU, ID_DEMO, &mtBar)
    OS2_RESOURCE(RT_DIALOG, ID_DEMODLG, &dlgDemo)
OS2_RESOURCES_END(pmdemo)

/* ---- windows ------------------------------------------------------------- */

static const char *const apszLines[] = {
    "Presentation Manager on this platform.",
    "",
    "The frame has a title bar, a system menu, minimize and",
    "maximize buttons, a sizing border and a menu bar loaded",
    "from the program's own resources.",
    "",
    "The dialog beside it holds a static text, an entry field,",
    "a check box, radio buttons in a group box, a list box,",
    "a spin button and push buttons.",
};

static MRESULT EXPENTRY ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        RECTL rcl, rclLine;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        // Overwrites the update rectangle with the whole client area, so the text layout does not
        // depend on which part was uncovered.
        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, SYSCLR_WINDOW);
        rclLine = rcl;
        rclLine.xLeft += 8;
        rclLine.yTop -= 8;
        for (ULONG i = 0; i < sizeof(apszLines) / sizeof(apszLines[0]); i++) {
            // The origin is at the bottom left, so moving down the page means subtracting. With a
            // client 200 high, the first line runs from 192 down to 176 and the second from 176 to
            // 160.
            rclLine.yBottom = rclLine.yTop - 16;
            if (*apszLines[i])
                WinDrawText(hps, -1, apszLines[i], &rclLine, i == 0 ? CLR_DARKBLUE : SYSCLR_WINDOWTEXT,
                            SYSCLR_WINDOW, DT_LEFT | DT_VCENTER);
            // Outside the test for text, so that an empty string still leaves a blank line.
            rclLine.yTop = rclLine.yBottom;
        }
        WinEndPaint(hps);
        return 0;
    }
    case WM_COMMAND:
        // Exit takes the same route as closing the window from the title bar. The other menu items
        // end here without any effect.
        if (SHORT1FROMMP(mp1) == IDM_EXIT)
            WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

static MRESULT EXPENTRY DemoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        static const char *const apszItems[] = { "Desktop", "Programs", "Printers", "Tools", "Games" };
        // LIT_END appends, so the list keeps the order of the array, and index 1 selected
        // afterwards is "Programs".
        for (ULONG i = 0; i < sizeof(apszItems) / sizeof(apszItems[0]); i++)
            WinSendDlgItemMsg(hwnd, IDC_LIST, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(apszItems[i]));
        WinSendDlgItemMsg(hwnd, IDC_LIST, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(hwnd, IDC_AUTOSTART, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        WinSendDlgItemMsg(hwnd, IDC_SMALL, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        // The upper limit comes first, then the lower: 1 to 99. The limits are set before the
        // value so that 2 falls inside them.
        WinSendDlgItemMsg(hwnd, IDC_COUNT, SPBM_SETLIMITS, MPFROMLONG(99), MPFROMLONG(1));
        WinSendDlgItemMsg(hwnd, IDC_COUNT, SPBM_SETCURRENTVALUE, MPFROMLONG(2), MPVOID);
        // Zero says that the focus was not moved here, which leaves the choice to the dialog's
        // default handling.
        return 0;
    }
    case WM_COMMAND:
        /* Modeless: OK and Cancel only hide it. */
        WinShowWindow(hwnd, FALSE);
        // Returns without WinDefDlgProc, whose handling of WM_COMMAND would dismiss the dialog.
        // The window stays alive, hidden, until main destroys it.
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

/* ---- main ------------------------------------------------------------------ */

static bool SaveSnapshot(const char *pszPath)
{
    // Gives null unless the active display driver is the memory driver, the one whose screen can
    // be saved here.
    os2test::MemoryDriver *md = dynamic_cast<os2test::MemoryDriver *>(&os2::driver());
    if (!md) {
        std::fprintf(stderr, "pmdemo: no snapshot on the %s display driver\n", os2::driver().name());
        return false;
    }
    if (!md->saveScreenPng(pszPath)) {
        std::fprintf(stderr, "pmdemo: cannot write %s\n", pszPath);
        return false;
    }
    std::printf("pmdemo: screen written to %s\n", pszPath);
    return true;
}

int main(int argc, char **argv)
{
    const char *pszPng = "pmdemo.png";
    bool fStay = false;
    for (int i = 1; i < argc; i++) {
        // Any other argument is taken as the image path, and the last one given wins.
        if (std::strcmp(argv[i], "--stay") == 0)
            fStay = true;
        else
            pszPng = argv[i];
    }

    HAB hab = WinInitialize(0);
    // Windows belong to a message queue, so it must exist before the first one is created.
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    if (!hab || !hmq) {
        std::fprintf(stderr, "pmdemo: no message queue\n");
        return 1;
    }
    WinRegisterClass(hab, "PmDemoClient", ClientWndProc, CS_SIZEREDRAW, 0);

    ULONG flFrame = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU | FCF_TASKLIST;
    HWND hwndClient = NULLHANDLE;
    // Created without WS_VISIBLE, so the frame does not appear until WinSetWindowPos below has
    // given it its place and size.
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flFrame, "PmDemoClient", "Platform demo",
                                        0, NULLHANDLE, ID_DEMO, &hwndClient);
    if (!hwndFrame) {
        std::fprintf(stderr, "pmdemo: cannot create the main window (error 0x%lx)\n",
                     (unsigned long)WinGetLastError(hab));
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        return 1;
    }
    WinSetWindowPos(hwndFrame, HWND_TOP, 40, 300, 440, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);

    // Owned by the frame but a child of the desktop, so it can lie outside the frame: the frame
    // covers 40 to 480 across and the dialog starts at 520. The move that follows omits SWP_SIZE,
    // so its zero width and height are ignored and the template's size stays. A failure here is
    // reported, and the program goes on without the dialog.
    HWND hwndDlg = WinLoadDlg(HWND_DESKTOP, hwndFrame, DemoDlgProc, NULLHANDLE, ID_DEMODLG, NULL);
    if (hwndDlg)
        WinSetWindowPos(hwndDlg, HWND_TOP, 520, 300, 0, 0, SWP_MOVE | SWP_SHOW);
    else
        std::fprintf(stderr, "pmdemo: the dialog could not be loaded (error 0x%lx)\n",
                     (unsigned long)WinGetLastError(hab));

    /* Everything is painted once the queue has nothing left, WM_PAINT
     * included: then the snapshot, then close as a user would. A bound on
     * time keeps a window that never stops painting from hanging us. */
    int rc = 0;
    // Each goes from false to true once, so there is one snapshot and one posted close however
    // often the loop comes round.
    bool fSnapped = false, fClosing = false;
    auto tStart = std::chrono::steady_clock::now();
    QMSG qmsg;
    for (;;) {
        if (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
            // WinPeekMsg hands out WM_QUIT like any other message and returns true for it, unlike
            // WinGetMsg, so it has to be tested for here.
            if (qmsg.msg == WM_QUIT)
                break;
            WinDispatchMsg(hab, &qmsg);
            // Checked after a dispatched message, because with endless painting the queue never
            // runs empty and the code below is not reached. This way out takes no snapshot and
            // ends with 1.
            if (!fSnapped && std::chrono::steady_clock::now() - tStart > std::chrono::seconds(10)) {
                std::fprintf(stderr, "pmdemo: still painting after 10 s\n");
                rc = 1;
                break;
            }
            continue;
        }
        // Reached only when the queue was empty, so the paint messages have been handled.
        if (!fSnapped) {
            fSnapped = true;
            // A failed snapshot makes the exit code 1, except with --stay, where the picture is
            // not the purpose of the run.
            if (!SaveSnapshot(pszPng))
                rc = fStay ? 0 : 1;
            if (fStay) {
                // Ends when WinGetMsg returns false, which it does for WM_QUIT.
                while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
                    WinDispatchMsg(hab, &qmsg);
                break;
            }
        }
        if (!fClosing) {
            fClosing = true;
            // Posted, then back to the top, so the close is fetched and dispatched by the same
            // loop as any other message.
            WinPostMsg(hwndFrame, WM_CLOSE, MPVOID, MPVOID);
            continue;
        }
        /* Closed, but no WM_QUIT came back: stop anyway. */
        if (std::chrono::steady_clock::now() - tStart > std::chrono::seconds(12)) {
            std::fprintf(stderr, "pmdemo: no WM_QUIT after WM_CLOSE\n");
            break;
        }
        WinWaitMsg(hab, 0, 0);
    }

    // The dialog may already be gone, since destroying an owner also destroys the windows it owns;
    // hence the test of the handle, and the dialog before its owner.
    if (hwndDlg && WinIsWindow(hab, hwndDlg))
        WinDestroyWindow(hwndDlg);
    if (WinIsWindow(hab, hwndFrame))
        WinDestroyWindow(hwndFrame);
    // Undone in reverse order of creation: windows, queue, then the anchor block.
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return rc;
}
