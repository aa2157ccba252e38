/* zeqhook.cpp - ZEQHOOK, the system hook library.
 *
 * Holds the one shared HookParameters record and the KeyData hotkey table,
 * and watches input and sent messages for the main program:
 *   - the configured desktop click pops up the menu (WM_POPUPMENU);
 *   - Ctrl or Alt with a digit or letter that the configuration bound is a
 *     hotkey (WM_HOTKEY), and the focused window does not see it;
 *   - a click of mouse button 3 on the desktop asks for the window list
 *     (WM_WINDOWLIST);
 *   - the pointer arriving at a screen edge asks to move the virtual
 *     desktop (WM_MOVEREQUEST); with "Click to Move" only a button 1 click
 *     at the edge does;
 *   - with sliding focus, the pointer entering another top-level window
 *     asks for the focus to follow (WM_FOCUSPOINT);
 *   - a top-level window created, destroyed, shown, hidden, moved or sized
 *     asks for the window table to be rebuilt (WM_SETUPSIZEPOSITION).
 * The procedures only post: they run on other threads' stacks.
 */
#include "zeq.h"
#include "os2module.h"

#include <ctype.h>
#include <string.h>

extern "C" {
__attribute__((visibility("default"))) HOOKPARAMETERS HookParameters;
__attribute__((visibility("default"))) KEYDATA KeyData[ZEQ_KEYCOUNT];
void EXPENTRY ZEQDLL_SetParameters(void);
BOOL EXPENTRY ZEQDLL_InputHook(HAB hab, PQMSG pqmsg, ULONG fs);
VOID EXPENTRY ZEQDLL_WinSendMsgHook(HAB hab, PSMHSTRUCT psmh, BOOL fInterTask);
}

/* Ctrl and Alt with the digits 0-9 and the letters A-Z: 2 x 36 entries. */
static const char szKeyCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

static ULONG ulLastEdges;           /* edges the pointer was at on the last move */
static HWND hwndLastFocusTop;       /* top-level window of the last focus request */

static void FillKeyData(void)
{
    ULONG ulIndex;

    for (ulIndex = 0; ulIndex < ZEQ_KEYCOUNT; ulIndex++) {
        ULONG ulChar = ulIndex % 36;
        KeyData[ulIndex].usFlags = (USHORT)(ulIndex < 36 ? KC_CTRL : KC_ALT);
        KeyData[ulIndex].usCharacter = (USHORT)(UCHAR)szKeyCharacters[ulChar];
        KeyData[ulIndex].ulHookReserved = 0;
    }
}

/* The table is complete from the moment the library is loaded. */
__attribute__((constructor)) static void InitKeyData(void)
{
    FillKeyData();
}

void EXPENTRY ZEQDLL_SetParameters(void)
{
    ulLastEdges = 0;
    hwndLastFocusTop = NULLHANDLE;
}

static BOOL IsDesktop(HAB hab, HWND hwnd)
{
    return hwnd == HWND_DESKTOP || hwnd == WinQueryDesktopWindow(hab, NULLHANDLE);
}

static ULONG EdgesOfPoint(POINTL ptl)
{
    ULONG ulEdges = 0;

    if (HookParameters.lScreenCx <= 0 || HookParameters.lScreenCy <= 0)
        return 0;
    if (ptl.x <= 0)
        ulEdges |= MOVE_LEFT;
    if (ptl.x >= HookParameters.lScreenCx - 1)
        ulEdges |= MOVE_RIGHT;
    if (ptl.y <= 0)
        ulEdges |= MOVE_BOTTOM;
    if (ptl.y >= HookParameters.lScreenCy - 1)
        ulEdges |= MOVE_TOP;
    return ulEdges;
}

static MPARAM PointerParam(POINTL ptl)
{
    return MPFROM2SHORT((SHORT)ptl.x, (SHORT)ptl.y);
}

/* The character of a Ctrl or Alt key, upper case; 0 for none we bind. */
static UCHAR HotkeyCharacter(MPARAM mp1, MPARAM mp2)
{
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT usChar = SHORT1FROMMP(mp2);

    if (!(fs & KC_CHAR) && usChar == 0)
        return 0;
    if (usChar >= 1 && usChar <= 26)          /* a control code: Ctrl+letter */
        usChar = (USHORT)('A' + usChar - 1);
    if (usChar > 0xff)
        return 0;
    return (UCHAR)toupper((UCHAR)usChar);
}

static BOOL CheckHotkey(PQMSG pqmsg)
{
    USHORT fs = SHORT1FROMMP(pqmsg->mp1);
    USHORT fsModifier = fs & (KC_CTRL | KC_ALT);
    UCHAR ucChar;
    ULONG ulIndex;

    if (HookParameters.ulStatusFlag & DS_NOHOTKEYS)
        return FALSE;
    if (fs & KC_KEYUP)
        return FALSE;
    if (fsModifier != KC_CTRL && fsModifier != KC_ALT)
        return FALSE;
    ucChar = HotkeyCharacter(pqmsg->mp1, pqmsg->mp2);
    if (ucChar == 0)
        return FALSE;
    for (ulIndex = 0; ulIndex < ZEQ_KEYCOUNT; ulIndex++) {
        if (KeyData[ulIndex].ulBound != 1)
            continue;
        if (KeyData[ulIndex].usFlags != fsModifier)
            continue;
        if ((UCHAR)toupper((UCHAR)KeyData[ulIndex].usCharacter) != ucChar)
            continue;
        WinPostMsg(HookParameters.hwndClient, WM_HOTKEY,
                   MPFROM2SHORT(KeyData[ulIndex].usFlags, KeyData[ulIndex].usCharacter),
                   MPFROMLONG(ulIndex));
        return TRUE;
    }
    return FALSE;
}

static void CheckEdges(PQMSG pqmsg, BOOL fClick)
{
    ULONG ulEdges;

    if (!(HookParameters.ulStatusFlag & DS_VIRTUALDESKTOP))
        return;
    ulEdges = EdgesOfPoint(pqmsg->ptl);
    if (HookParameters.ulStatusFlag & DS_CLICKTOMOVE) {
        if (fClick && ulEdges)
            WinPostMsg(HookParameters.hwndClient, WM_MOVEREQUEST,
                       PointerParam(pqmsg->ptl), MPFROMLONG(ulEdges));
        return;
    }
    if (fClick)
        return;
    /* Only an arrival at an edge asks; resting there does not repeat. */
    if (ulEdges && ulEdges != ulLastEdges)
        WinPostMsg(HookParameters.hwndClient, WM_MOVEREQUEST,
                   PointerParam(pqmsg->ptl), MPFROMLONG(ulEdges));
    ulLastEdges = ulEdges;
}

static HWND TopLevelOf(HAB hab, HWND hwnd)
{
    HWND hwndParent;
    HWND hwndDesktop = WinQueryDesktopWindow(hab, NULLHANDLE);
    int iDepth = 0;

    while (hwnd != NULLHANDLE && iDepth++ < 64) {
        hwndParent = WinQueryWindow(hwnd, QW_PARENT);
        if (hwndParent == NULLHANDLE || hwndParent == hwndDesktop || hwndParent == HWND_DESKTOP)
            return hwnd;
        hwnd = hwndParent;
    }
    return NULLHANDLE;
}

static void CheckSlidingFocus(HAB hab, PQMSG pqmsg)
{
    HWND hwndTop;

    if (!(HookParameters.ulStatusFlag & DS_SLIDINGFOCUS))
        return;
    if (IsDesktop(hab, pqmsg->hwnd))
        return;
    hwndTop = TopLevelOf(hab, pqmsg->hwnd);
    if (hwndTop == NULLHANDLE || hwndTop == hwndLastFocusTop)
        return;
    hwndLastFocusTop = hwndTop;
    WinPostMsg(HookParameters.hwndClient, WM_FOCUSPOINT, pqmsg->mp1, MPFROMHWND(pqmsg->hwnd));
}

BOOL EXPENTRY ZEQDLL_InputHook(HAB hab, PQMSG pqmsg, ULONG fs)
{
    if (pqmsg == NULL || HookParameters.hwndClient == NULLHANDLE)
        return FALSE;

    switch (pqmsg->msg) {
    case WM_CHAR:
        return CheckHotkey(pqmsg);

    case WM_MOUSEMOVE:
        CheckEdges(pqmsg, FALSE);
        CheckSlidingFocus(hab, pqmsg);
        return FALSE;

    case WM_BUTTON1CLICK:
        CheckEdges(pqmsg, TRUE);
        break;

    case WM_BUTTON3CLICK:
        if (IsDesktop(hab, pqmsg->hwnd)) {
            WinPostMsg(HookParameters.hwndClient, WM_WINDOWLIST, PointerParam(pqmsg->ptl), MPVOID);
            return FALSE;
        }
        break;
    }

    if (pqmsg->msg == HookParameters.ulClickFlag && IsDesktop(hab, pqmsg->hwnd))
        WinPostMsg(HookParameters.hwndClient, WM_POPUPMENU, PointerParam(pqmsg->ptl), MPVOID);
    return FALSE;
}

VOID EXPENTRY ZEQDLL_WinSendMsgHook(HAB hab, PSMHSTRUCT psmh, BOOL fInterTask)
{
    HWND hwndParent;

    if (psmh == NULL || HookParameters.hwndClient == NULLHANDLE)
        return;
    switch (psmh->msg) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SHOW:
    case WM_WINDOWPOSCHANGED:
        break;
    default:
        return;
    }
    hwndParent = WinQueryWindow(psmh->hwnd, QW_PARENT);
    if (!IsDesktop(hab, hwndParent))
        return;
    if (psmh->msg == WM_DESTROY && TopLevelOf(hab, psmh->hwnd) == hwndLastFocusTop)
        hwndLastFocusTop = NULLHANDLE;
    WinPostMsg(HookParameters.hwndClient, WM_SETUPSIZEPOSITION, MPFROMLONG(psmh->msg), MPVOID);
}

extern "C" __attribute__((visibility("default"))) const OS2ORDINAL os2_ordinals[] = {
    { 1, "ZEQDLL_SetParameters", (PFN)ZEQDLL_SetParameters },
    { 2, "ZEQDLL_InputHook", (PFN)ZEQDLL_InputHook },
    { 3, "ZEQDLL_WinSendMsgHook", (PFN)ZEQDLL_WinSendMsgHook },
    { 4, "HookParameters", (PFN)(void *)&HookParameters },
    { 5, "KeyData", (PFN)(void *)KeyData },
    { 0, NULL, NULL }
};
