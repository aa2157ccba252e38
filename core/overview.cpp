/* overview.cpp - what the main window does for the overview frame.
 *
 * The working thread draws the overview into this window through a
 * presentation space of its own; the main window only keeps the frame on
 * the screen, passes paints and font changes on, shows or hides the title
 * bar and smarticon bar, and turns a button-2 click on a window's picture
 * into an action on that window, chosen by the smarticon bar's click mode.
 * It also keeps the frame above other programs' windows when asked to,
 * and lowers a frame of the program on a button-2 click on its title bar.
 */
#include "zeqmain.h"
#include "mainwnd.h"
#include "profile.h"
#include "reporters.h"

#include <stdlib.h>
#include <string.h>

#define ZEQ_UNIT "Zeq - Overview " ZEQ_VERSION

USHORT   usClickMode = ID_ICONMOVE;
HPOINTER hptrMove;
HPOINTER hptrMode;

static BOOL Tracing(void)
{
    return HookParameters.ulDebug >= 3;
}

/* "Keep Zeq on Z-order top": the display keeps the overview above other
 * programs' windows (their raises included); cleared, it is stacked as
 * any other window again. */
void OverviewKeepOnTop(void)
{
    WinSetTopmost(HookParameters.hwndFrame, (HookParameters.ulStatusFlag & DS_KEEPONTOP) != 0);
}

/* "Button 2 titlebar click lowers Z-order": a button-2 click on the title
 * bar of one of the program's frames (they all belong to the main thread's
 * queue, which this hook watches) puts that frame at the bottom. The
 * title bars of other programs' windows belong to the display's window
 * manager. An overview kept on top stays there. */
BOOL EXPENTRY TitleBarInputHook(HAB hab, PQMSG pqmsg, ULONG fs)
{
    CHAR szClass[8];
    HWND hwndFrame;

    if (pqmsg == NULL || pqmsg->msg != WM_BUTTON2CLICK || !(HookParameters.ulStatusFlag & DS_BUTTON2ZORDER))
        return FALSE;
    if (WinQueryClassName(pqmsg->hwnd, sizeof(szClass), szClass) == 0 || strcmp(szClass, "#9") != 0)
        return FALSE;
    hwndFrame = WinQueryWindow(pqmsg->hwnd, QW_PARENT);
    if (hwndFrame == NULLHANDLE || WinQueryWindow(hwndFrame, QW_PARENT) != WinQueryDesktopWindow(hab, NULLHANDLE))
        return FALSE;
    if (hwndFrame == HookParameters.hwndFrame && (HookParameters.ulStatusFlag & DS_KEEPONTOP))
        return FALSE;
    WinSetWindowPos(hwndFrame, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    return TRUE;
}

void OverviewStartup(void)
{
    hptrMove = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_POINTERMOVE);
    hptrMode = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, ID_POINTERMODE);
    usClickMode = ID_ICONMOVE;
}

void OverviewSelectMode(USHORT usMode)
{
    if (usMode == usClickMode)
        return;
    WinSendMsg(HookParameters.hwndSmarticonBar, MM_SETITEMATTR, MPFROM2SHORT(usClickMode, TRUE),
               MPFROM2SHORT(MIA_FRAMED | MIA_HILITED, 0));
    WinSendMsg(HookParameters.hwndSmarticonBar, MM_SETITEMATTR, MPFROM2SHORT(usMode, TRUE),
               MPFROM2SHORT(MIA_FRAMED | MIA_HILITED, MIA_FRAMED | MIA_HILITED));
    usClickMode = usMode;
}

void OverviewPlaceFrame(HWND hwnd, BOOL fSized)
{
    SWP  swp;
    SWP *pswpStored = &HookParameters.swpOverview;
    LONG lBx, lBy, lCx, lCy, lX, lY;
    LONG lDesktopCx = HookParameters.lDesktopCx;
    LONG lDesktopCy = HookParameters.lDesktopCy;

    /* Sizes arrive while the frame is created, before the screen's
     * metrics are known: nothing to correct against yet. */
    if (HookParameters.hwndFrame == NULLHANDLE || lDesktopCx <= 0 || lDesktopCy <= 0)
        return;
    if (!WinQueryWindowPos(HookParameters.hwndFrame, &swp))
        return;
    lBx = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    lBy = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    lCx = (swp.cx > lDesktopCx || pswpStored->cx <= 0) ? lDesktopCx / 3 : swp.cx;
    lCy = (swp.cy > lDesktopCy || pswpStored->cy <= 0) ? lDesktopCy / 4 : swp.cy;
    lX = (swp.x < -lBx || swp.x + lCx > lDesktopCx + lBx) ? 0 : swp.x;
    lY = (swp.y < -lBy || swp.y + lCy > lDesktopCy + lBy) ? 0 : swp.y;
    pswpStored->fl = SWP_SIZE | SWP_MOVE;
    pswpStored->cx = lCx;
    pswpStored->cy = lCy;
    pswpStored->x = lX;
    pswpStored->y = lY;
    pswpStored->hwndInsertBehind = NULLHANDLE;
    pswpStored->hwnd = HookParameters.hwndFrame;
    /* A corrected place comes back here once and is then left alone. */
    if (lCx != swp.cx || lCy != swp.cy || lX != swp.x || lY != swp.y)
        WinSetWindowPos(HookParameters.hwndFrame, NULLHANDLE, lX, lY, lCx, lCy, SWP_SIZE | SWP_MOVE);
    WinQueryWindowPos(hwnd, &HookParameters.swpOverviewClient);
    if (fSized && HookParameters.hwndThread != NULLHANDLE)
        WinPostMsg(HookParameters.hwndThread, WM_PAINT, MPVOID, MPVOID);
}

static void Paint(HWND hwnd)
{
    RECTL rcl;
    HPS   hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);

    /* Until the thread is there nobody draws the picture. */
    if (HookParameters.hwndThread != NULLHANDLE)
        WinPostMsg(HookParameters.hwndThread, WM_PAINT, MPVOID, MPVOID);
    else if (hps != NULLHANDLE)
        WinFillRect(hps, &rcl, CLR_WHITE);
    if (hps != NULLHANDLE)
        WinEndPaint(hps);
}

/* The window's font becomes the thread's drawing font. */
static void FontChanged(HWND hwnd)
{
    ULONG       ulFound = 0;
    ULONG       cb;
    PFATTRS     pfat;
    FONTMETRICS fm;
    HPS         hps;

    cb = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &ulFound, sizeof(HookParameters.ucWindowFont),
                           HookParameters.ucWindowFont, 0);
    if (cb == 0)
        return;
    HookParameters.ucWindowFont[sizeof(HookParameters.ucWindowFont) - 1] = '\0';
    memset(&fm, 0, sizeof(fm));
    hps = WinGetPS(hwnd);
    if (hps == NULLHANDLE)
        return;
    GpiQueryFontMetrics(hps, sizeof(fm), &fm);
    WinReleasePS(hps);
    pfat = (PFATTRS)calloc(1, sizeof(FATTRS));
    if (pfat == NULL)
        return;
    pfat->usRecordLength = sizeof(FATTRS);
    pfat->fsSelection = 0;
    pfat->lMatch = 0;
    CopyText(pfat->szFacename, fm.szFacename, sizeof(pfat->szFacename));
    pfat->idRegistry = fm.idRegistry;
    pfat->usCodePage = fm.usCodePage;
    pfat->lMaxBaselineExt = fm.lMaxBaselineExt;
    pfat->fsType = 0;
    if (fm.fsDefn & FM_DEFN_OUTLINE) {
        pfat->lAveCharWidth = 0;
        pfat->fsFontUse = FATTR_FONTUSE_OUTLINE | FATTR_FONTUSE_TRANSFORMABLE;
    } else {
        pfat->lAveCharWidth = fm.lAveCharWidth;
        pfat->fsFontUse = FATTR_FONTUSE_NOMIX;
    }
    /* The thread owns the block once it is posted. */
    if (HookParameters.hwndThread == NULLHANDLE ||
        !WinPostMsg(HookParameters.hwndThread, WM_PRESPARAMCHANGED, MPFROMLONG(PP_FONTNAMESIZE),
                    MPFROMP(pfat)))
        free(pfat);
}

static void FrameControls(ULONG flControls)
{
    HWND  hwndFrame = HookParameters.hwndFrame;
    ULONG flHave = HookParameters.ulOverviewFCF;

    if (flControls & (FCF_TITLEBAR | FCF_HIDEBUTTON)) {
        if (flHave & (FCF_TITLEBAR | FCF_HIDEBUTTON)) {
            FRAMECDATA fcd;
            if (Tracing())
                DebugPrintf("ZEQ: WM_OVERVIEWFCF creating titlebar\n");
            memset(&fcd, 0, sizeof(fcd));
            fcd.cb = sizeof(fcd);
            fcd.flCreateFlags = FCF_TITLEBAR | FCF_HIDEBUTTON;
            fcd.hmodResources = NULLHANDLE;
            fcd.idResources = ZEQ_FRAME_ID;
            WinCreateFrameControls(hwndFrame, &fcd, NULL);
        } else {
            if (Tracing())
                DebugPrintf("ZEQ: WM_OVERVIEWFCF destroying titlebar\n");
            WinDestroyWindow(WinWindowFromID(hwndFrame, FID_TITLEBAR));
            WinDestroyWindow(WinWindowFromID(hwndFrame, FID_MINMAX));
        }
    }
    if (flControls & FCF_MENU) {
        if (flHave & FCF_MENU) {
            if (Tracing())
                DebugPrintf("ZEQ: WM_OVERVIEWFCF creating smarticonbar\n");
            HookParameters.hwndSmarticonBar = WinLoadMenu(hwndFrame, NULLHANDLE, ZEQ_FRAME_ID);
            /* The new bar frames the move item; the mode stays as it was. */
            if (usClickMode != ID_ICONMOVE) {
                USHORT usMode = usClickMode;
                usClickMode = ID_ICONMOVE;
                OverviewSelectMode(usMode);
            }
        } else {
            if (Tracing())
                DebugPrintf("ZEQ: WM_OVERVIEWFCF destroying smarticonbar\n");
            WinDestroyWindow(WinWindowFromID(hwndFrame, FID_MENU));
            HookParameters.hwndSmarticonBar = NULLHANDLE;
        }
    }
    if (flControls != 0) {
        WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPFROMLONG(flControls), MPVOID);
        WinSetWindowText(hwndFrame, OVERVIEW_TITLE);
    }
}

static void SmarticonCommand(HWND hwnd, USHORT usId)
{
    switch (usId) {
    case ID_ICONEXIT:
        OverviewSelectMode(ID_ICONMOVE);
        WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(ID_EXIT, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        break;
    case ID_ICONSHUTDOWN:
        OverviewSelectMode(ID_ICONMOVE);
        AccessProfile((PCSZ)HookParameters.ucIniPath, PROFILE_SAVE);
        WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(ID_SHUTDOWN, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        break;
    case ID_ICONHELP:
        OverviewSelectMode(ID_ICONMOVE);
        WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(ID_HELP, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        break;
    default:
        if (usId >= ID_ICONMOVE && usId <= ID_ICONRESTORE)
            OverviewSelectMode(usId);
        break;
    }
}

/* The topmost window (lowest index) drawn at a desktop point. */
static LONG WindowAtPoint(LONG lX, LONG lY)
{
    LONG lIndex;

    for (lIndex = 0; lIndex <= HookParameters.lLastWindow && lIndex < ZEQ_MAXWINDOWS; lIndex++) {
        PWINDOWDATA pwd = &HookParameters.wdWindow[lIndex];
        if (!(pwd->ulWindowStatus & WD_OVERVIEW))
            continue;
        if (pwd->swpWindow.x <= lX && lX <= pwd->swpWindow.x + pwd->swpWindow.cx &&
            pwd->swpWindow.y <= lY && lY <= pwd->swpWindow.y + pwd->swpWindow.cy)
            return lIndex;
    }
    return -1;
}

static void ApplySwp(HWND hwndWindow, ULONG fl, LONG lX, LONG lY, HWND hwndBehind)
{
    SWP swp;

    memset(&swp, 0, sizeof(swp));
    swp.fl = fl;
    swp.x = lX;
    swp.y = lY;
    swp.hwndInsertBehind = hwndBehind;
    swp.hwnd = hwndWindow;
    WinSetMultWindowPos(HookParameters.hab, &swp, 1);
}

static void TrackMove(HWND hwnd, const SWP *pswp)
{
    TRACKINFO ti;
    RECTL     rclClient;
    float     fScaleX = HookParameters.fScaleX;
    float     fScaleY = HookParameters.fScaleY;

    WinQueryWindowRect(hwnd, &rclClient);
    memset(&ti, 0, sizeof(ti));
    ti.cxBorder = ti.cyBorder = 1;
    ti.cxGrid = ti.cyGrid = 1;
    ti.cxKeyboard = ti.cyKeyboard = 1;
    ti.rclTrack.xLeft = (LONG)(HookParameters.lDisplayX + pswp->x * fScaleX);
    ti.rclTrack.yBottom = (LONG)(HookParameters.lDisplayY + pswp->y * fScaleY);
    ti.rclTrack.xRight = (LONG)(pswp->cx * fScaleX + ti.rclTrack.xLeft);
    ti.rclTrack.yTop = (LONG)(pswp->cy * fScaleY + ti.rclTrack.yBottom);
    ti.rclBoundary.xLeft = 0;
    ti.rclBoundary.yBottom = 0;
    ti.rclBoundary.xRight = rclClient.xRight - rclClient.xLeft;
    ti.rclBoundary.yTop = rclClient.yTop - rclClient.yBottom;
    ti.ptlMinTrackSize.x = 2;
    ti.ptlMinTrackSize.y = 2;
    ti.ptlMaxTrackSize.x = ti.rclBoundary.xRight;
    ti.ptlMaxTrackSize.y = ti.rclBoundary.yTop;
    ti.fs = TF_MOVE | TF_SETPOINTERPOS | TF_ALLINBOUNDARY;
    if (!WinTrackRect(hwnd, NULLHANDLE, &ti))
        return;
    ApplySwp(pswp->hwnd, SWP_MOVE | SWP_NOADJUST,
             (LONG)((ti.rclTrack.xLeft - HookParameters.lDisplayX) / fScaleX),
             (LONG)((ti.rclTrack.yBottom - HookParameters.lDisplayY) / fScaleY), NULLHANDLE);
    WinPostMsg(hwnd, WM_SETUPSIZEPOSITION, MPFROMLONG(6), MPVOID);
}

static void WindowAction(HWND hwnd, MPARAM mp1)
{
    float fScaleX = HookParameters.fScaleX;
    float fScaleY = HookParameters.fScaleY;
    LONG  lX, lY, lIndex;
    SWP   swp;

    /* Nothing is drawn before the thread has computed the scales. */
    if (fScaleX <= 0.0f || fScaleY <= 0.0f)
        return;
    lX = (LONG)((SHORT1FROMMP(mp1) - HookParameters.lDisplayX) / fScaleX);
    lY = (LONG)((SHORT2FROMMP(mp1) - HookParameters.lDisplayY) / fScaleY);
    lIndex = WindowAtPoint(lX, lY);
    if (lIndex < 0)
        return;
    swp = HookParameters.wdWindow[lIndex].swpWindow;
    switch (usClickMode) {
    case ID_ICONMOVE:
        TrackMove(hwnd, &swp);
        break;
    case ID_ICONHIDE:
        ApplySwp(swp.hwnd, SWP_HIDE, 0, 0, NULLHANDLE);
        WinPostMsg(hwnd, WM_SETUPSIZEPOSITION, MPFROMLONG(6), MPVOID);
        break;
    case ID_ICONTOP:
        ApplySwp(swp.hwnd, SWP_ZORDER, 0, 0, HWND_TOP);
        break;
    case ID_ICONBOTTOM:
        ApplySwp(swp.hwnd, SWP_ZORDER, 0, 0, HWND_BOTTOM);
        break;
    case ID_ICONCLOSE:
        WinPostMsg(swp.hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        break;
    case ID_ICONMAXIMIZE:
        ApplySwp(swp.hwnd, SWP_MAXIMIZE, 0, 0, NULLHANDLE);
        break;
    case ID_ICONMINIMIZE:
        ApplySwp(swp.hwnd, SWP_MINIMIZE, 0, 0, NULLHANDLE);
        break;
    case ID_ICONRESTORE:
        ApplySwp(swp.hwnd, SWP_RESTORE, 0, 0, NULLHANDLE);
        break;
    }
}

MRESULT OverviewMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_MOVE:
        OverviewPlaceFrame(hwnd, FALSE);
        return (MRESULT)0;
    case WM_SIZE:
        OverviewPlaceFrame(hwnd, TRUE);
        return (MRESULT)0;
    case WM_PAINT:
        Paint(hwnd);
        return (MRESULT)0;
    case WM_PRESPARAMCHANGED:
        if (LONGFROMMP(mp1) == PP_FONTNAMESIZE)
            FontChanged(hwnd);
        return (MRESULT)0;
    case WM_OVERVIEWFCF:
        FrameControls(LONGFROMMP(mp1));
        return (MRESULT)0;
    case WM_MOUSEMOVE:
        WinSetPointer(HWND_DESKTOP, usClickMode == ID_ICONMOVE ? hptrMove : hptrMode);
        return (MRESULT)0;
    case WM_BUTTON1DOWN:
        /* A click does not activate the overview. */
        return (MRESULT)1;
    case WM_BUTTON2DOWN:
        WindowAction(hwnd, mp1);
        return (MRESULT)0;
    case WM_COMMAND:
        SmarticonCommand(hwnd, SHORT1FROMMP(mp1));
        return (MRESULT)0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
