/* windowtable.cpp - the table of all top-level windows, the placement of
 * freshly started programs, hotkeys and the Workplace Shell handles.
 *
 * The table lies in the hook library's shared record: the hook reads it
 * from other processes, so every text is bounded and terminated, and the
 * table never holds more than its 128 entries.
 */
#include "desktop.h"
#include "zeqmain.h"
#include "menutree.h"

#include <stdlib.h>

/* Does pszText hold pszPart? An empty part never matches: an unset name
 * must not claim every window. */
static BOOL TextHolds(PCSZ pszText, PCSZ pszPart)
{
    // The empty part has to be tested first, since strstr finds an empty string at the start of
    // any text. The comparison is case sensitive and accepts the part anywhere in the title.
    return pszPart[0] != '\0' && strstr(pszText, pszPart) != NULL;
}

// Moves a started program's window to the position of its menu entry, once, because the pending
// bits are cleared as they are read. FillWindowData calls this with the menu tree already locked,
// so MenuTreeLock has to nest on one thread.
void PlaceStartedProgram(PMENUDATA pMenuData, HWND hwnd)
{
    SWP   swp;
    ULONG ulControl;

    MenuTreeLock();
    // Copied before the bits are cleared, because the show bit is still needed after the unlock.
    ulControl = pMenuData->WindowControl;
    pMenuData->WindowControl &= ~(WC_MOVEPENDING | WC_SHOWPENDING);
    memset(&swp, 0, sizeof(swp));
    // InitXPos counts on the virtual desktop, while a window position counts from the visible
    // part. With an InitXPos of 1500 and the view at 1024, the window goes to x 476.
    swp.x = pMenuData->InitXPos - HookParameters.lVirtualDesktopPosX;
    swp.y = pMenuData->InitYPos - HookParameters.lVirtualDesktopPosY;
    MenuTreeUnlock();
    swp.hwnd = hwnd;
    swp.hwndInsertBehind = HWND_TOP;
    // Without SWP_SIZE and SWP_ZORDER the zeroed size and hwndInsertBehind are ignored, so the
    // window keeps its size and its place in the stack.
    swp.fl = SWP_MOVE | SWP_NOADJUST;
    if (ulControl & WC_SHOWPENDING)
        swp.fl |= SWP_SHOW;
    WinSetMultWindowPos(HookParameters.hab, &swp, 1);
}

/* Rules of one window: which bits it keeps, the special indexes (only
 * for an entry of the table, lIndex >= 0). */
static void ClassifyWindow(PWINDOWDATA pWD, HWND hwnd, LONG lIndex)
{
    PCSZ pszTitle = (PCSZ)pWD->ucWindowTitle;

    // Starts with both bits, and the rules below only take bits away, so their order does not
    // change the resulting status.
    pWD->ulWindowStatus = WD_OVERVIEW | WD_MOVE;
    if (pWD->swpWindow.fl & SWP_HIDE)
        pWD->ulWindowStatus &= ~WD_OVERVIEW;
    if (!strcmp((PCSZ)pWD->ucClassName, "#32765"))
        pWD->ulWindowStatus &= ~WD_OVERVIEW;
    // These are the PM classes of menus and list boxes, which pop up briefly as children of the
    // desktop and are neither drawn nor moved.
    if (!strcmp((PCSZ)pWD->ucClassName, "#4") || !strcmp((PCSZ)pWD->ucClassName, "#7"))
        pWD->ulWindowStatus &= ~(WD_OVERVIEW | WD_MOVE);
    if (TextHolds(pszTitle, (PCSZ)HookParameters.ucWindowListName)) {
        // Overflow entries come with -1 and must not set an index, as it would not name a table
        // slot. If several titles match, the last one enumerated wins.
        if (lIndex >= 0) {
            HookParameters.hwndWindowList = hwnd;
            HookParameters.lWindowListIndex = lIndex;
        }
        pWD->ulWindowStatus &= ~WD_MOVE;
    }
    if (TextHolds(pszTitle, (PCSZ)HookParameters.ucDesktopName)) {
        if (lIndex >= 0)
            HookParameters.lDesktopIndex = lIndex;
        // The desktop's own window keeps its move bit only when one of the two options asks for
        // it.
        if (!(HookParameters.ulStatusFlag & (DS_MOVEWPS | DS_EXPANDWPS)))
            pWD->ulWindowStatus &= ~WD_MOVE;
    }
    if (strstr(pszTitle, "Seamless"))
        pWD->ulWindowStatus &= ~(WD_OVERVIEW | WD_MOVE);
    if (hwnd == HookParameters.hwndFrame)
        pWD->ulWindowStatus &= ~WD_OVERVIEW;
    if (strstr(pszTitle, "Zeq"))
        pWD->ulWindowStatus &= ~WD_OVERVIEW;
}

/* One window's entry: position, class, texts, switch entry, menu entry
 * (a pending placement is made here), rules. */
static void FillWindowData(PWINDOWDATA pWD, HWND hwnd, PSWBLOCK pSwb, ULONG ulSwitch, LONG lIndex)
{
    PMENUDATA   pMD;
    ULONG       fFound = FALSE, s;

    // Table slots are reused on a rebuild. Zeroing first keeps a failed query from leaving the
    // position of the slot's former window.
    memset(&pWD->swpWindow, 0, sizeof(pWD->swpWindow));
    WinQueryWindowPos(hwnd, &pWD->swpWindow);
    memset(pWD->ucClassName, 0, sizeof(pWD->ucClassName));
    // A length of 7 leaves six characters and the terminator, just enough for "#32765", the
    // longest name ClassifyWindow compares.
    WinQueryClassName(hwnd, 7, (PCH)pWD->ucClassName);
    pWD->ucClassName[sizeof(pWD->ucClassName) - 1] = '\0';
    pWD->ucWindowTitle[0] = '\0';
    WinQueryWindowText(hwnd, ZEQ_TITLELEN, (PCH)pWD->ucWindowTitle);
    pWD->ucWindowTitle[ZEQ_TITLELEN - 1] = '\0';

    pWD->ucSwitchTitle[0] = '\0';
    pWD->hswitchWindow = 0;
    // A window without a switch entry keeps the empty switch title and handle 0, which
    // HotkeySwitch tests later. With ulSwitch 0 the loop never touches pSwb, which may then be
    // NULL.
    for (s = 0; s < ulSwitch; s++)
        if (pSwb->aswentry[s].swctl.hwnd == hwnd) {
            CopyText((PCHAR)pWD->ucSwitchTitle, pSwb->aswentry[s].swctl.szSwtitle,
                     sizeof(pWD->ucSwitchTitle));
            pWD->hswitchWindow = pSwb->aswentry[s].hswitch;
            break;
        }

    // Held from the search to the last use of pMD, so the found node cannot be changed or freed by
    // another holder of the lock in between.
    MenuTreeLock();
    pMD = SearchWindowTitle(HookParameters.pMenuRoot, (PCSZ)pWD->ucWindowTitle,
                            (PCSZ)pWD->ucSwitchTitle, &fFound);
    if (pMD) {
        // This copy still holds the pending bits after PlaceStartedProgram clears them in the
        // node. HotkeySwitch masks them off.
        pWD->ulWindowControl = pMD->WindowControl;
        pWD->usKeyControl = pMD->KeyControl;
        pWD->usKeyData = pMD->KeyData;
        memcpy(pWD->ucHotkeyRest, pMD->KeyReserved, sizeof(pWD->ucHotkeyRest));
    } else {
        // Cleared explicitly, or a reused slot would answer to the hotkey of its former window.
        pWD->ulWindowControl = 0;
        pWD->usKeyControl = 0;
        pWD->usKeyData = 0;
        memset(pWD->ucHotkeyRest, 0, sizeof(pWD->ucHotkeyRest));
    }
    /* Placed while the node is held (the menu may be edited meanwhile);
     * then queried again: later moves shift the table's position, so it
     * must be the one the window now has. */
    if (pMD && (pWD->ulWindowControl & WC_MOVEPENDING)) {
        PlaceStartedProgram(pMD, hwnd);
        WinQueryWindowPos(hwnd, &pWD->swpWindow);
    }
    MenuTreeUnlock();
    ClassifyWindow(pWD, hwnd, lIndex);
}

// Walks the children of the desktop in z order: the first 128 fill the shared table, the rest go
// to the thread's own growing array. A zero move is posted at the end, to run as a request of its
// own.
void RebuildWindowTable(void)
{
    PSWBLOCK pSwb = NULL;
    ULONG    ulEntries, ulSwitch = 0;
    HENUM    henum;
    HWND     hwnd;
    LONG     i = -1;

    ThreadTrace("Thread: WM_SETUPSIZEPOSITION\n");

    ulEntries = WinQuerySwitchList(HookParameters.hab, NULL, 0);
    if (ulEntries) {
        ULONG cb = ulEntries * sizeof(SWENTRY) + sizeof(ULONG);
        pSwb = (PSWBLOCK)malloc(cb);
        // If the allocation fails, ulSwitch stays 0 and the windows are still entered, without
        // switch titles and handles.
        if (pSwb) {
            ulSwitch = WinQuerySwitchList(HookParameters.hab, pSwb, cb);
            /* the list may have shrunk between the two calls, never past the buffer */
            if (ulSwitch > ulEntries)
                ulSwitch = ulEntries;
            if (ulSwitch > pSwb->cswentry)
                ulSwitch = pSwb->cswentry;
        }
    }

    // -1 stands for not found. ClassifyWindow writes these only on a match, so old indexes would
    // otherwise survive the rebuild.
    HookParameters.lDesktopIndex = -1;
    HookParameters.lWindowListIndex = -1;
    ThreadData.ulOverflow = 0;
    henum = WinBeginEnumWindows(HWND_DESKTOP);
    while ((hwnd = WinGetNextWindow(henum)) != NULLHANDLE) {
        if (i + 1 < ZEQ_MAXWINDOWS) {
            i++;
            FillWindowData(&HookParameters.wdWindow[i], hwnd, pSwb, ulSwitch, i);
            continue;
        }
        /* Beyond the table: kept by the thread only, to move with the desktop. */
        if (ThreadData.ulOverflow == ThreadData.ulOverflowAlloc) {
            // The capacity grows 32, 64, 128 and so on. It is kept between rebuilds, where only
            // the count returns to 0.
            ULONG       ulAlloc = ThreadData.ulOverflowAlloc ? ThreadData.ulOverflowAlloc * 2 : 32;
            PWINDOWDATA pwd = (PWINDOWDATA)realloc(ThreadData.pwdOverflow, ulAlloc * sizeof(WINDOWDATA));

            // The old block stays valid and owned by ThreadData when realloc fails. The walk ends
            // early with the windows gathered so far.
            if (pwd == NULL)
                break;
            ThreadData.pwdOverflow = pwd;
            ThreadData.ulOverflowAlloc = ulAlloc;
        }
        FillWindowData(&ThreadData.pwdOverflow[ThreadData.ulOverflow++], hwnd, pSwb, ulSwitch, -1);
    }
    WinEndEnumWindows(henum);
    // The index of the last entry, not a count: -1 for no windows, 127 for a full table.
    HookParameters.lLastWindow = i;
    free(pSwb);

    WinPostMsg(ThreadData.hwndThread, WM_DESKTOPMOVE, MPFROMLONG(0), MPFROMLONG(0));
}


// Looks for an open window with this key first and brings it into view. Without one, the menu
// entry bound to the key is started through its menu command.
void HotkeySwitch(ULONG ulKeyControl, ULONG ulCharacter, ULONG ulKeyIndex)
{
    PWINDOWDATA pWD = NULL;
    LONG        i, lDx, lDy, lCx, lCy;
    ULONG       fl;

    ThreadTrace("Thread: WM_HOTKEY\n");
    for (i = 0; i <= HookParameters.lLastWindow && i < ZEQ_MAXWINDOWS; i++)
        if (HookParameters.wdWindow[i].usKeyControl == ulKeyControl &&
            HookParameters.wdWindow[i].usKeyData == ulCharacter) {
            pWD = &HookParameters.wdWindow[i];
            break;
        }

    if (!pWD) {
        PMENUDATA pMD = NULL;

        // The index arrives in a message, so it is checked against the table size before use.
        if (HookParameters.pKeyData && ulKeyIndex < ZEQ_KEYCOUNT)
            pMD = HookParameters.pKeyData[ulKeyIndex].pMenuData;
        if (pMD)
            WinPostMsg(HookParameters.hwndClient, WM_COMMAND,
                       MPFROM2SHORT((USHORT)pMD->id, CMDSRC_MENU), MPVOID);
        return;
    }

    // The window's centre on the virtual desktop: x 1200, width 400 and view position 1024 give
    // 1200 + 200 + 1024 = 2424.
    lCx = pWD->swpWindow.x + (pWD->swpWindow.cx >> 1) + HookParameters.lVirtualDesktopPosX;
    lCy = pWD->swpWindow.y + (pWD->swpWindow.cy >> 1) + HookParameters.lVirtualDesktopPosY;
    lDx = PointIntoView(lCx, HookParameters.lVirtualDesktopPosX, HookParameters.lHorizontalScroll,
                        HookParameters.lDesktopCx, HookParameters.lVirtualDesktopLeft,
                        HookParameters.lVirtualDesktopRight);
    lDy = PointIntoView(lCy, HookParameters.lVirtualDesktopPosY, HookParameters.lVerticalScroll,
                        HookParameters.lDesktopCy, HookParameters.lVirtualDesktopBottom,
                        HookParameters.lVirtualDesktopTop);
    // Sent, not posted, so the desktop has moved before the window is shown and activated below.
    if (lDx || lDy)
        WinSendMsg(ThreadData.hwndThread, WM_DESKTOPMOVE, MPFROMLONG(lDx), MPFROMLONG(lDy));

    // Keeps the SWP flags of the low half and drops run-time bits such as WC_MOVEPENDING, so
    // 0x80000000 becomes plain SWP_SHOW.
    fl = (pWD->ulWindowControl | SWP_SHOW) & 0xffff;
    // Without a switch entry the window must be raised and activated here; otherwise
    // WinSwitchToProgram does it at the end.
    if (pWD->hswitchWindow == 0)
        fl |= SWP_ZORDER | SWP_ACTIVATE;
    pWD->swpWindow.fl = fl;
    pWD->swpWindow.hwndInsertBehind = HWND_TOP;
    WinSetMultWindowPos(HookParameters.hab, &pWD->swpWindow, 1);
    if (pWD->hswitchWindow != 0)
        WinSwitchToProgram(pWD->hswitchWindow);
}

// Takes the bottommost top-level window as the shell's desktop and looks among its children for a
// container, class "#37". If there is none, the stored handle becomes NULLHANDLE rather than
// staying stale.
void RefreshWorkplaceHandles(void)
{
    HWND  hwndBottom, hwndChild, hwndContainer = NULLHANDLE, hwndDesktop;
    HENUM henum;
    CHAR  szClass[8];

    hwndBottom = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM);
    if (hwndBottom != NULLHANDLE) {
        henum = WinBeginEnumWindows(hwndBottom);
        while ((hwndChild = WinGetNextWindow(henum)) != NULLHANDLE) {
            // Emptied for each child, so a failed query cannot match on the class of the child
            // before.
            szClass[0] = '\0';
            WinQueryClassName(hwndChild, sizeof(szClass), szClass);
            szClass[sizeof(szClass) - 1] = '\0';
            if (!strcmp(szClass, "#37")) {
                hwndContainer = hwndChild;
                break;
            }
        }
        WinEndEnumWindows(henum);
    }
    if (HookParameters.hwndWPSContainer != hwndContainer)
        HookParameters.hwndWPSContainer = hwndContainer;
    hwndDesktop = WinQueryDesktopWindow(HookParameters.hab, NULLHANDLE);
    if (HookParameters.hwndDesktop != hwndDesktop)
        HookParameters.hwndDesktop = hwndDesktop;
}
