// dialog.cpp - dialogs: creation from templates, modal loops, the default
// dialog procedure and the dialog item helpers.
//
// A dialog is a WC_FRAME subclassed with the dialog procedure; the frame's
// own procedure stays reachable through WinDefDlgProc. Item rectangles are
// dialog units relative to the client area. Modal loops nest: each
// WinProcessDlg runs WinGetMsg/WinDispatchMsg until its dialog is
// dismissed, so an inner loop always ends before the one that called it.
#include "os2.h"
#include "resources.hpp"
#include "wm.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace os2 {
namespace {

// Builds dialogs from templates, moves the focus between their items and runs them until they are
// dismissed. WinLoadDlg finds a template and WinCreateDlg makes the windows and a DlgState record,
// which processDialog requires. Unhandled messages reach WinDefDlgProc, where handleChar uses
// WinEnumDlgItem and WinFindDlgMnemonic to choose the next item. WinDismissDlg only marks the
// record and hides the window; the modal loop sees the mark on its next turn and returns the
// result. The records sit in one map guarded by gLock and are normally dropped on WM_DESTROY.
struct DlgState {
    PFNWP pfnFrame = nullptr;    // the frame class procedure
    ULONG id = 0;
    bool dismissed = false;
    bool modal = false;
    ULONG result = DID_ERROR;
    LONG cxUnitNum = 6, cyUnitNum = 14;   // avg char width, char height
    HWND hwndFocusFirst = NULLHANDLE;     // focus when a modal loop shows it
};

// Held just for short work on the map, not while messages are sent, because a window procedure may
// come back here and need it.
std::mutex gLock;
std::map<HWND, DlgState> &dialogs()
{
    // Allocated once and not deleted, so the map outlives the destructors that run at program
    // exit.
    static auto *m = new std::map<HWND, DlgState>;
    return *m;
}

// Hands out a copy, which does not follow later changes: a loop that waits for dismissed must call
// this again. With a null out it merely tells whether a record exists.
bool getState(HWND hwnd, DlgState *out)
{
    std::lock_guard<std::mutex> g(gLock);
    auto it = dialogs().find(hwnd);
    if (it == dialogs().end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

// Runs f on the live record under gLock. f must not call getState, withState or anything that
// sends messages, since the mutex is not recursive. Without a record f is not run and the result
// is false.
template <class F> bool withState(HWND hwnd, F f)
{
    std::lock_guard<std::mutex> g(gLock);
    auto it = dialogs().find(hwnd);
    if (it == dialogs().end())
        return false;
    f(it->second);
    return true;
}

// Ids 0x8000 to 0x80ff count as parts of the frame, such as its title bar. A template item with an
// id in this range would be left out of keyboard handling.
bool isFrameControl(HWND hwnd)
{
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    return id >= 0x8000 && id <= 0x80ff;
}

// Asks the control what kind it is. This sends a message, so it must not be called with gLock
// held.
ULONG dlgCode(HWND hwnd)
{
    return LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, MPVOID, MPVOID));
}

// Direct children of hwndDlg in z-order (template order), frame controls
// left out.
std::vector<HWND> items(HWND hwndDlg)
{
    std::vector<HWND> v;
    HENUM he = WinBeginEnumWindows(hwndDlg);
    HWND h;
    while ((h = WinGetNextWindow(he)) != NULLHANDLE)
        if (!isFrameControl(h))
            v.push_back(h);
    WinEndEnumWindows(he);
    return v;
}

// Items count as shown by their own style: the dialog itself may still
// be hidden (before its modal loop shows it).
bool shown(HWND h)
{
    return (WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE) != 0;
}

// Reads the item's own style bits, so the answer also holds while the dialog is still hidden.
bool canTabTo(HWND h)
{
    ULONG st = WinQueryWindowULong(h, QWL_STYLE);
    return (st & WS_TABSTOP) && (st & WS_VISIBLE) && !(st & WS_DISABLED);
}

// The direct child of hwndDlg that holds hwnd (hwnd may be a grandchild,
// the entry field of a combo box for example).
HWND itemOf(HWND hwndDlg, HWND hwnd)
{
    // The entry field of a combo box climbs one step and yields the combo box. The dialog itself,
    // or a window outside it, climbs to the desktop and yields NULLHANDLE.
    while (hwnd && WinQueryWindow(hwnd, QW_PARENT) != hwndDlg) {
        hwnd = WinQueryWindow(hwnd, QW_PARENT);
        if (hwnd == HWND_DESKTOP || hwnd == NULLHANDLE)
            return NULLHANDLE;
    }
    return hwnd;
}

// The group [first, last) of item index i: groups start at WS_GROUP items.
void groupBounds(const std::vector<HWND> &v, size_t i, size_t *first, size_t *last)
{
    // With WS_GROUP on items 0 and 3 of six, i = 4 steps back to 3 and forward to 6, giving [3,
    // 6); i = 1 gives [0, 3). Without a WS_GROUP item before i, the group starts at 0.
    size_t f = i;
    while (f > 0 && !(WinQueryWindowULong(v[f], QWL_STYLE) & WS_GROUP))
        --f;
    size_t l = i + 1;
    while (l < v.size() && !(WinQueryWindowULong(v[l], QWL_STYLE) & WS_GROUP))
        ++l;
    *first = f;
    *last = l;
}

HWND findDefaultButton(HWND hwndDlg)
{
    for (HWND h : items(hwndDlg))
        if (shown(h) && (dlgCode(h) & DLGC_DEFAULT))
            return h;
    return NULLHANDLE;
}

// Moving the focus has side effects: a radio button becomes checked and an entry field has its
// text selected, so typing replaces it. A null h is ignored, which lets callers pass on a search
// that found nothing.
void setItemFocus(HWND hwndDlg, HWND h)
{
    if (!h)
        return;
    WinSetFocus(HWND_DESKTOP, h);
    ULONG code = dlgCode(h);
    if (code & DLGC_RADIOBUTTON)
        WinSendMsg(h, BM_SETCHECK, MPFROMLONG(1), MPVOID);
    if (code & DLGC_ENTRYFIELD)
        WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), MPVOID);
}

// Push buttons take Enter themselves; the default button otherwise. A
// dialog inside another window (a notebook page) without a default button
// lets the key go on to its owner, so that it reaches the outer dialog.
bool pressEnter(HWND hwndDlg)
{
    HWND hf = itemOf(hwndDlg, WinQueryFocus(HWND_DESKTOP));
    HWND target = NULLHANDLE;
    if (hf && (dlgCode(hf) & DLGC_PUSHBUTTON))
        target = hf;
    else
        target = findDefaultButton(hwndDlg);
    if (target) {
        // The button's style decides which message stands for the press. The messages are posted,
        // so the dialog is not dismissed while the key is still being handled.
        ULONG st = WinQueryWindowULong(target, QWL_STYLE);
        USHORT id = WinQueryWindowUShort(target, QWS_ID);
        if (st & BS_HELP)
            WinPostMsg(hwndDlg, WM_HELP, MPFROMLONG(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        else if (st & BS_SYSCOMMAND)
            WinPostMsg(hwndDlg, WM_SYSCOMMAND, MPFROMLONG(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        else
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMLONG(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    } else if (WinQueryWindow(hwndDlg, QW_PARENT) != HWND_DESKTOP && WinQueryWindow(hwndDlg, QW_OWNER)) {
        // False makes handleChar report the key as unused, and WinDefDlgProc then gives it to the
        // frame procedure.
        return false;
    } else {
        // Without any default button, Enter in an outer dialog still counts as OK.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMLONG(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    }
    return true;
}

// Character after the '~' of a text, upper-cased, or 0.
ULONG mnemonicOf(PCSZ psz)
{
    // "Sa~ve" gives 'V'. A null text, or a '~' with nothing after it, gives 0.
    for (; psz && *psz; ++psz)
        if (psz[0] == '~' && psz[1] && psz[1] != '~')
            return (ULONG)toupper((unsigned char)psz[1]);
    return 0;
}

// Returns true when the dialog has used the key. On false WinDefDlgProc lets the frame procedure
// have it.
bool handleChar(HWND hwndDlg, MPARAM mp1, MPARAM mp2)
{
    // The flags are in the low half of mp1; mp2 holds the character in its low half and the
    // virtual key in its high half.
    USHORT fs = SHORT1FROMMP(mp1);
    if (fs & KC_KEYUP)
        return false;
    USHORT vk = SHORT2FROMMP(mp2);
    USHORT ch = SHORT1FROMMP(mp2);
    HWND hf = itemOf(hwndDlg, WinQueryFocus(HWND_DESKTOP));
    if (fs & KC_VIRTUALKEY) {
        switch (vk) {
        case VK_TAB:
        case VK_BACKTAB: {
            bool back = vk == VK_BACKTAB || (fs & KC_SHIFT);
            // With no item focused, the search starts at the first tab stop, or at the last one
            // when going backwards.
            HWND h = WinEnumDlgItem(hwndDlg, hf, back ? EDI_PREVTABITEM : EDI_NEXTTABITEM);
            setItemFocus(hwndDlg, h);
            return true;
        }
        case VK_DOWN: case VK_RIGHT: case VK_UP: case VK_LEFT: {
            if (!hf)
                return false;
            bool prev = vk == VK_UP || vk == VK_LEFT;
            HWND h = WinEnumDlgItem(hwndDlg, hf, prev ? EDI_PREVGROUPITEM : EDI_NEXTGROUPITEM);
            // WinEnumDlgItem returns the item it was given when the group has no other candidate,
            // and the arrow key then counts as unused.
            if (h && h != hf) {
                setItemFocus(hwndDlg, h);
                return true;
            }
            return false;
        }
        case VK_ENTER:
        case VK_NEWLINE:
            return pressEnter(hwndDlg);
        case VK_ESC:
            // Sent round as a command, so the dialog procedure can intercept Esc just as it can a
            // Cancel button.
            WinPostMsg(hwndDlg, WM_COMMAND, MPFROMLONG(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return true;
        case VK_F1:
            WinSendMsg(hwndDlg, WM_HELP, MPFROMLONG(0), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
            return true;
        default:
            break;
        }
    }
    // Mnemonics: Alt+key always, a plain key unless the focus edits text.
    if ((fs & KC_CHAR) && ch > ' ' && ch < 256) {
        // In an entry field a plain letter is text, so there a mnemonic needs Alt. With no focused
        // item plain letters work.
        bool plainOk = !hf || !(dlgCode(hf) & (DLGC_ENTRYFIELD | DLGC_MLE));
        if ((fs & KC_ALT) || plainOk) {
            if (HWND h = WinFindDlgMnemonic(hwndDlg, ch)) {
                ULONG code = dlgCode(h);
                if (code & (DLGC_BUTTON | DLGC_PUSHBUTTON | DLGC_CHECKBOX | DLGC_RADIOBUTTON)) {
                    WinSetFocus(HWND_DESKTOP, h);
                    // The focus is moved first, then the button is clicked as if by mouse, so it
                    // sends its usual notifications.
                    WinSendMsg(h, BM_CLICK, MPFROMLONG(FALSE), MPVOID);
                } else if (code == 0 && LONGFROMMR(WinSendMsg(h, WM_CHAR, mp1, mp2))) {
                    // An item with mnemonics of its own (a notebook's tabs)
                    // acts on the key itself.
                } else if (code & DLGC_STATIC) {
                    // A label gives the focus to the next tab stop after it.
                    HWND n = WinEnumDlgItem(hwndDlg, h, EDI_NEXTTABITEM);
                    setItemFocus(hwndDlg, n);
                } else {
                    setItemFocus(hwndDlg, h);
                }
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Dialog-unit scale of a window: from its font's metrics.
static void dlgUnits(HWND hwnd, LONG *cx, LONG *cy)
{
    // A dialog keeps the scale measured when it was created, so a later font change does not shift
    // its mapping. Other windows are measured on each call.
    DlgState st;
    if (getState(hwnd, &st)) {
        *cx = st.cxUnitNum;
        *cy = st.cyUnitNum;
        return;
    }
    TextMetrics tm = windowTextMetrics(hwnd);
    *cx = tm.cxAvg;
    *cy = tm.cyChar;
}

} // namespace os2

using namespace os2;

// Four horizontal units make one average character width and eight vertical units one character
// height. At 6 by 14 pixels, (40, 16) becomes 40*6/4 = 60 and 16*14/8 = 28. Integer division drops
// fractions, so a round trip can lose a unit: x = 5 gives 7, and 7 gives back 4.
extern "C" BOOL APIENTRY WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords)
{
    if (!prgwptl || !WinIsWindow(0, hwndDlg)) {
        wmSetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    LONG cx, cy;
    dlgUnits(hwndDlg, &cx, &cy);
    // The scale is a divisor in the reverse direction and must not be zero.
    if (cx <= 0) cx = 1;
    if (cy <= 0) cy = 1;
    for (ULONG i = 0; i < cwpt; ++i) {
        if (fCalcWindowCoords) {
            prgwptl[i].x = prgwptl[i].x * cx / 4;
            prgwptl[i].y = prgwptl[i].y * cy / 8;
        } else {
            prgwptl[i].x = prgwptl[i].x * 4 / cx;
            prgwptl[i].y = prgwptl[i].y * 8 / cy;
        }
    }
    return TRUE;
}

extern "C" HWND APIENTRY WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                                      PDLGTEMPLATE pdlgt, PVOID pCreateParams)
{
    if (!pdlgt) {
        wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    if (hwndParent == NULLHANDLE)
        hwndParent = HWND_DESKTOP;
    FRAMECDATA fcd;
    memset(&fcd, 0, sizeof fcd);
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = pdlgt->flFrame;
    ULONG flStyle = pdlgt->flStyle;
    // A dialog on the desktop with no border of any kind gets a dialog border. One inside another
    // window stays plain, as a notebook page needs.
    if (!(flStyle & (FS_DLGBORDER | FS_BORDER | FS_SIZEBORDER)) &&
        !(pdlgt->flFrame & (FCF_DLGBORDER | FCF_BORDER | FCF_SIZEBORDER)) && hwndParent == HWND_DESKTOP)
        flStyle |= FS_DLGBORDER;
    // Created hidden and with no size: the final size depends on the font, and the window should
    // not appear before WM_INITDLG has filled it.
    HWND hwnd = WinCreateWindow(hwndParent, WC_FRAME, pdlgt->pszTitle ? pdlgt->pszTitle : "",
                                flStyle & ~WS_VISIBLE, 0, 0, 0, 0, hwndOwner, HWND_TOP,
                                pdlgt->id, &fcd, NULL);
    if (!hwnd)
        return NULLHANDLE;
    // The font must be set before the metrics are read below, because the dialog units come from
    // it.
    PCSZ font = pdlgt->pszFont ? pdlgt->pszFont : nullptr;
    if (font)
        WinSetPresParam(hwnd, PP_FONTNAMESIZE, (ULONG)strlen(font) + 1, (PVOID)font);

    DlgState st;
    st.id = pdlgt->id;
    TextMetrics tm = windowTextMetrics(hwnd);
    st.cxUnitNum = tm.cxAvg > 0 ? tm.cxAvg : 6;
    st.cyUnitNum = tm.cyChar > 0 ? tm.cyChar : 14;
    {
        // Recorded before the first WinMapDlgPoints call, which takes its scale from this record.
        std::lock_guard<std::mutex> g(gLock);
        dialogs()[hwnd] = st;
    }

    // Size: the template rectangle is the client area; the frame adds its
    // borders and controls around it.
    POINTL pt[2] = {{pdlgt->x, pdlgt->y}, {pdlgt->cx, pdlgt->cy}};
    WinMapDlgPoints(hwnd, pt, 2, TRUE);
    RECTL rc = {pt[0].x, pt[0].y, pt[0].x + pt[1].x, pt[0].y + pt[1].y};
    RECTL rcFrame = rc;
    WinCalcFrameRect(hwnd, &rcFrame, FALSE);
    // Items are children of the frame, not of a client window, so their positions need the client
    // area's offset within it. If the client starts at x = 60 and the frame at x = 56, dx is 4 and
    // an item at 10 is placed at 14.
    LONG dx = rc.xLeft - rcFrame.xLeft, dy = rc.yBottom - rcFrame.yBottom;
    WinSetWindowPos(hwnd, NULLHANDLE, rc.xLeft, rc.yBottom, rcFrame.xRight - rcFrame.xLeft,
                    rcFrame.yTop - rcFrame.yBottom, SWP_MOVE | SWP_SIZE | SWP_NOADJUST);

    for (ULONG i = 0; pdlgt->paItems && i < pdlgt->cItems; ++i) {
        const DLGTITEM &it = pdlgt->paItems[i];
        POINTL p[2] = {{it.x, it.y}, {it.cx, it.cy}};
        WinMapDlgPoints(hwnd, p, 2, TRUE);
        // Putting each new item at the bottom makes the z-order equal the template order, which
        // items() and so Tab and group order rely on.
        HWND hItem = WinCreateWindow(hwnd, it.pszClass, it.pszText ? it.pszText : "", it.flStyle,
                                     p[0].x + dx, p[0].y + dy, p[1].x, p[1].y, hwnd, HWND_BOTTOM,
                                     it.id, it.pCtlData, NULL);
        if (hItem && it.pszFont)
            WinSetPresParam(hItem, PP_FONTNAMESIZE, (ULONG)strlen(it.pszFont) + 1, (PVOID)it.pszFont);
    }

    // Subclassed after the items exist, so the dialog procedure is not called while they are being
    // made. The previous procedure is kept for WinDefDlgProc to call.
    if (pfnDlgProc) {
        PFNWP old = WinSubclassWindow(hwnd, pfnDlgProc);
        withState(hwnd, [&](DlgState &s) { s.pfnFrame = old; });
    } else {
        PFNWP old = WinSubclassWindow(hwnd, (PFNWP)WinDefDlgProc);
        withState(hwnd, [&](DlgState &s) { s.pfnFrame = old; });
    }

    HWND hwndFirst = WinEnumDlgItem(hwnd, NULLHANDLE, EDI_FIRSTTABITEM);
    MRESULT mr = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(hwndFirst), MPFROMP(pCreateParams));
    // The dialog procedure may destroy the dialog while handling WM_INITDLG; the caller then gets
    // no handle.
    if (!WinIsWindow(0, hwnd))
        return NULLHANDLE;
    if (pdlgt->flStyle & WS_VISIBLE) {
        WinShowWindow(hwnd, TRUE);
        // A zero reply leaves the focus to this function; a nonzero one says the dialog procedure
        // has already set it.
        if (!LONGFROMMR(mr) && hwndFirst)
            setItemFocus(hwnd, hwndFirst);
        else if (!LONGFROMMR(mr))
            WinSetFocus(HWND_DESKTOP, hwnd);
    } else {
        // Remembered for when a modal loop shows the dialog: the first tab
        // stop, or the item the dialog procedure gave the focus to.
        HWND hf = hwndFirst;
        if (LONGFROMMR(mr)) {
            HWND f = WinQueryFocus(HWND_DESKTOP);
            hf = (f && WinIsChild(f, hwnd)) ? f : NULLHANDLE;
        }
        withState(hwnd, [&](DlgState &s) { s.hwndFocusFirst = hf; });
    }
    return hwnd;
}

extern "C" HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                                    HMODULE hmod, ULONG idDlg, PVOID pCreateParams)
{
    // The resource data is used directly as a DLGTEMPLATE, without conversion.
    const ResourceEntry *e = findResource(hmod, RT_DIALOG, idDlg);
    if (!e || !e->data) {
        wmSetError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    return WinCreateDlg(hwndParent, hwndOwner, pfnDlgProc,
                        (PDLGTEMPLATE)const_cast<void *>(e->data), pCreateParams);
}

extern "C" ULONG APIENTRY WinProcessDlg(HWND hwndDlg)
{
    return processDialog(hwndDlg, true);
}

// Runs the modal loop and returns the result, leaving the window hidden but not destroyed so that
// the caller can still read its items. fRespond decides whether the responder hooks are told about
// the dialog.
ULONG os2::processDialog(HWND hwndDlg, bool fRespond)
{
    DlgState st;
    if (!getState(hwndDlg, &st)) {
        wmSetError(PMERR_INVALID_HWND);
        return DID_ERROR;
    }
    HAB hab = WinQueryAnchorBlock(hwndDlg);
    // Lets WinDismissDlg know that a loop may need waking.
    withState(hwndDlg, [](DlgState &s) { s.modal = true; });
    HWND hwndOwner = WinQueryWindow(hwndDlg, QW_OWNER);
    bool ownerDisabled = false;
    // An owner that is already disabled is left alone and not noted, so this loop does not enable
    // a window that something else, such as an outer modal loop, has disabled.
    if (hwndOwner && hwndOwner != HWND_DESKTOP && hwndOwner != HWND_OBJECT && WinIsWindowEnabled(hwndOwner)) {
        WinEnableWindow(hwndOwner, FALSE);
        ownerDisabled = true;
    }
    HWND hwndFocusPrev = WinQueryFocus(HWND_DESKTOP);
    // A dialog dismissed before its loop starts, for example during WM_INITDLG, is not shown; the
    // loop ends at once with the stored result.
    if (!st.dismissed) {
        bool wasVisible = WinIsWindowVisible(hwndDlg);
        HWND hfBefore = WinQueryFocus(HWND_DESKTOP);
        if (!wasVisible)
            WinShowWindow(hwndDlg, TRUE);
        WinSetActiveWindow(HWND_DESKTOP, hwndDlg);
        // Activation must not take the focus away from the dialog's item.
        HWND hf = !wasVisible ? st.hwndFocusFirst : hfBefore;
        // The remembered item may have been destroyed meanwhile. The dialog itself then takes the
        // focus, unless the focus is already somewhere inside it.
        if (hf && WinIsWindow(hab, hf) && WinIsChild(hf, hwndDlg))
            WinSetFocus(HWND_DESKTOP, hf);
        else if (!WinIsChild(WinQueryFocus(HWND_DESKTOP), hwndDlg) && WinQueryFocus(HWND_DESKTOP) != hwndDlg)
            WinSetFocus(HWND_DESKTOP, hwndDlg);
        if (fRespond)
            responderDialog(hwndDlg, st.id);
    }
    // Without a display no user can answer, so the dialog is marked cancelled before the loop
    // could wait. An earlier dismissal keeps its result.
    if (os2::wmDisplayLost())
        withState(hwndDlg, [](DlgState &s) { if (!s.dismissed) { s.dismissed = true; s.result = DID_CANCEL; } });
    QMSG qmsg;
    for (;;) {
        // Read afresh on each turn, since the message just dispatched may have dismissed or
        // destroyed the dialog.
        DlgState cur;
        if (!getState(hwndDlg, &cur) || cur.dismissed || !WinIsWindow(hab, hwndDlg))
            break;
        if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            // The program is ending: leave the loop and let the outer loop
            // see it. The dialog ends as cancelled; it did not fail.
            WinPostQueueMsg(wmCurrentQueue(), WM_QUIT, qmsg.mp1, qmsg.mp2);
            withState(hwndDlg, [](DlgState &s) { if (!s.dismissed) { s.dismissed = true; s.result = DID_CANCEL; } });
            break;
        }
        WinDispatchMsg(hab, &qmsg);
    }
    // Stays DID_ERROR if the record went away because the dialog was destroyed inside the loop.
    ULONG result = DID_ERROR;
    withState(hwndDlg, [&](DlgState &s) { result = s.result; s.modal = false; });
    // Enabled again before the focus is handed back, as the window that had it may be the owner or
    // lie inside it.
    if (ownerDisabled && WinIsWindow(hab, hwndOwner))
        WinEnableWindow(hwndOwner, TRUE);
    if (WinIsWindow(hab, hwndDlg))
        WinShowWindow(hwndDlg, FALSE);
    // The earlier focus returns unless it was within the dialog now hidden. Failing that, the
    // owner is activated, provided this loop had disabled it.
    if (hwndFocusPrev && WinIsWindow(hab, hwndFocusPrev) && !WinIsChild(hwndFocusPrev, hwndDlg))
        WinSetFocus(HWND_DESKTOP, hwndFocusPrev);
    else if (ownerDisabled && WinIsWindow(hab, hwndOwner))
        WinSetActiveWindow(HWND_DESKTOP, hwndOwner);
    if (fRespond)
        responderEnd(hwndDlg, st.id, result);
    return result;
}

extern "C" ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                                    HMODULE hmod, ULONG idDlg, PVOID pCreateParams)
{
    HWND hwnd = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
    // A dialog that could not be created gives the same DID_ERROR as one that failed while
    // running.
    if (!hwnd)
        return DID_ERROR;
    ULONG r = WinProcessDlg(hwnd);
    WinDestroyWindow(hwnd);
    // A dialog procedure that kept WM_DESTROY from WinDefDlgProc leaves its state.
    std::lock_guard<std::mutex> g(gLock);
    dialogs().erase(hwnd);
    return r;
}

// Serves modal and modeless dialogs alike. The window still exists afterwards, and destroying it
// is up to whoever created it.
extern "C" BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult)
{
    bool modal = false;
    if (!withState(hwndDlg, [&](DlgState &s) {
            s.dismissed = true;
            // Results have 16 bits: 0x10002 is stored as 2.
            s.result = usResult & 0xffff;
            modal = s.modal;
        })) {
        wmSetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    WinShowWindow(hwndDlg, FALSE);
    if (modal)
        WinPostMsg(hwndDlg, WM_NULL, MPVOID, MPVOID);   // wakes the loop from other threads
    return TRUE;
}

extern "C" MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    DlgState st;
    // Messages can arrive while no record exists, for example after WM_DESTROY has removed it.
    if (!getState(hwndDlg, &st))
        return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
    switch (msg) {
    case WM_INITDLG:
        // FALSE makes WinCreateDlg give the focus to the first tab stop.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // Any command not handled by the dialog procedure closes the dialog, with the command id
        // as its result.
        WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
        return 0;
    case WM_CLOSE:
        // Closing becomes a cancel command, so the dialog procedure has one place to catch both.
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMLONG(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return 0;
    case WM_CHAR:
        if (handleChar(hwndDlg, mp1, mp2))
            return MRFROMLONG(TRUE);
        break;
    case WM_HELP: {
        // A page of a notebook without help of its own asks the window
        // that holds it, and so on up to the dialog that has it.
        if (helpForWindow(hwndDlg, 0))
            return 0;
        HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
        // Only a dialog embedded in another window passes help on; for one on the desktop the
        // request ends here.
        if (WinQueryWindow(hwndDlg, QW_PARENT) != HWND_DESKTOP && owner && owner != HWND_DESKTOP)
            return WinSendMsg(owner, WM_HELP, mp1, mp2);
        return 0;
    }
    case WM_DESTROY: {
        PFNWP frame = st.pfnFrame;
        // The frame cleans up while the record still exists. The lock is taken afterwards, because
        // the frame procedure may call functions that need it.
        MRESULT r = frame ? frame(hwndDlg, msg, mp1, mp2) : WinDefWindowProc(hwndDlg, msg, mp1, mp2);
        std::lock_guard<std::mutex> g(gLock);
        dialogs().erase(hwndDlg);
        return r;
    }
    default:
        break;
    }
    // The comparison prevents endless recursion if this procedure was itself recorded as the
    // previous one.
    if (st.pfnFrame && st.pfnFrame != (PFNWP)WinDefDlgProc)
        return st.pfnFrame(hwndDlg, msg, mp1, mp2);
    return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
}

extern "C" MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    HWND h = WinWindowFromID(hwndDlg, idItem);
    // A missing item gives 0, which the caller cannot tell from a control that answered 0.
    if (!h)
        return 0;
    return WinSendMsg(h, msg, mp1, mp2);
}

extern "C" ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer)
{
    // Emptied first, so the caller has a valid string even when the item does not exist.
    if (pchBuffer && cchBufferMax > 0)
        pchBuffer[0] = '\0';
    HWND h = WinWindowFromID(hwndDlg, idItem);
    if (!h)
        return 0;
    return (ULONG)WinQueryWindowText(h, cchBufferMax, pchBuffer);
}

extern "C" LONG APIENTRY WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem)
{
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinQueryWindowTextLength(h) : 0;
}

extern "C" BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText)
{
    HWND h = WinWindowFromID(hwndDlg, idItem);
    return h ? WinSetWindowText(h, pszText) : FALSE;
}

extern "C" BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned)
{
    char buf[32];
    // Fails for a missing item and for empty text alike. On every failure *pResult is left
    // untouched.
    if (!pResult || !WinQueryDlgItemText(hwndDlg, idItem, sizeof buf, buf))
        return FALSE;
    char *end = nullptr;
    const char *p = buf;
    while (*p == ' ')
        ++p;
    if (!fSigned && *p == '-')
        return FALSE;
    long v = strtol(p, &end, 10);
    while (end && *end == ' ')
        ++end;
    // The whole text must be a number apart from surrounding spaces: " 12 " is accepted, while
    // "12a" and text of spaces alone are refused.
    if (end == p || (end && *end))
        return FALSE;
    // Signed values run from -32768 to 32767, unsigned ones from 0 to 65535. An unsigned result
    // keeps its 16 bits in the SHORT, so 65535 has to be read back as a USHORT.
    if (fSigned ? (v < -32768 || v > 32767) : (v < 0 || v > 65535))
        return FALSE;
    *pResult = (SHORT)v;
    return TRUE;
}

extern "C" BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned)
{
    char buf[16];
    // The same bits read differently: 0xFFFF is written as "-1" when signed and as "65535"
    // otherwise.
    if (fSigned)
        snprintf(buf, sizeof buf, "%d", (int)(SHORT)usValue);
    else
        snprintf(buf, sizeof buf, "%u", (unsigned)usValue);
    return WinSetDlgItemText(hwndDlg, idItem, buf);
}

// Finds an item relative to hwnd by tab order or within its group. The item list is rebuilt on
// each call, so items added or removed since are taken into account.
extern "C" HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code)
{
    std::vector<HWND> v = items(hwndDlg);
    if (v.empty())
        return NULLHANDLE;
    HWND cur = hwnd ? itemOf(hwndDlg, hwnd) : NULLHANDLE;
    size_t n = v.size();
    size_t i = 0;
    bool found = false;
    for (size_t k = 0; k < n; ++k)
        if (v[k] == cur) {
            i = k;
            found = true;
        }
    switch (code) {
    case EDI_FIRSTTABITEM:
        for (HWND h : v)
            if (canTabTo(h))
                return h;
        return NULLHANDLE;
    case EDI_LASTTABITEM:
        for (size_t k = n; k-- > 0;)
            if (canTabTo(v[k]))
                return v[k];
        return NULLHANDLE;
    case EDI_NEXTTABITEM:
    case EDI_PREVTABITEM: {
        bool next = code == EDI_NEXTTABITEM;
        if (!found)
            return WinEnumDlgItem(hwndDlg, NULLHANDLE, next ? EDI_FIRSTTABITEM : EDI_LASTTABITEM);
        for (size_t step = 1; step <= n; ++step) {
            // Wraps at both ends. With five items, going back from 0 gives (0 + 5 - 1) % 5 = 4.
            // The last step, step = n, comes back to the starting item.
            size_t k = next ? (i + step) % n : (i + n - step % n) % n;
            if (canTabTo(v[k])) {
                // Within a group only the checked radio button is a stop.
                if ((dlgCode(v[k]) & DLGC_RADIOBUTTON) &&
                    !LONGFROMMR(WinSendMsg(v[k], BM_QUERYCHECK, MPVOID, MPVOID))) {
                    size_t f, l;
                    groupBounds(v, k, &f, &l);
                    bool anyChecked = false;
                    for (size_t g = f; g < l; ++g)
                        if ((dlgCode(v[g]) & DLGC_RADIOBUTTON) &&
                            LONGFROMMR(WinSendMsg(v[g], BM_QUERYCHECK, MPVOID, MPVOID)))
                            anyChecked = true;
                    // An unchecked radio button is passed over when another in its group is
                    // checked. If none is checked it can be a stop, so the group stays reachable
                    // by Tab.
                    if (anyChecked)
                        continue;
                }
                return v[k];
            }
        }
        return cur;
    }
    case EDI_FIRSTGROUPITEM:
    case EDI_LASTGROUPITEM:
    case EDI_NEXTGROUPITEM:
    case EDI_PREVGROUPITEM: {
        if (!found)
            return NULLHANDLE;
        size_t f, l;
        groupBounds(v, i, &f, &l);
        // The ends of the group are returned as they are, even when hidden or disabled.
        if (code == EDI_FIRSTGROUPITEM)
            return v[f];
        if (code == EDI_LASTGROUPITEM)
            return v[l - 1];
        size_t len = l - f;
        for (size_t step = 1; step < len; ++step) {
            size_t off = (i - f);
            // Wraps inside the group. For the group [3, 6), next from 5 gives 3 + (2 + 1) % 3 = 3,
            // and previous from 3 gives 3 + (0 + 3 - 1) % 3 = 5.
            size_t k = f + (code == EDI_NEXTGROUPITEM ? (off + step) % len : (off + len - step) % len);
            if (shown(v[k]) && WinIsWindowEnabled(v[k]) && !(dlgCode(v[k]) & DLGC_STATIC))
                return v[k];
        }
        return cur;
    }
    default:
        wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
}

// The first match in template order wins. Hidden and disabled items are passed over, so their
// letters stay free for others.
extern "C" HWND APIENTRY WinFindDlgMnemonic(HWND hwndDlg, ULONG ch)
{
    ULONG want = (ULONG)toupper((int)(ch & 0xff));
    for (HWND h : items(hwndDlg)) {
        if (!shown(h) || !WinIsWindowEnabled(h))
            continue;
        // The control is asked first, since it may have mnemonics that its window text does not
        // show; its text is searched only if it declines.
        if (LONGFROMMR(WinSendMsg(h, WM_MATCHMNEMONIC, MPFROMLONG(ch), MPVOID)))
            return h;
        char buf[256];
        WinQueryWindowText(h, sizeof buf, buf);
        if (mnemonicOf(buf) == want)
            return h;
    }
    return NULLHANDLE;
}
