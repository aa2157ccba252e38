// The frame window (WC_FRAME): creation of the standard window and its
// frame controls, their layout, the border, activation, system commands,
// and moving and sizing by the border.
//
// The frame keeps no list of its controls: they are its children with the
// FID_* ids, so an application may destroy one, or create one of its own,
// and the next WM_UPDATEFRAME lays out whatever is there. What the frame
// must remember (creation flags, resources, icon, switch entry, whether it
// is active) lives in a record keyed by the frame handle, so no window
// word of the frame class is taken from dialogs or applications.
#include "os2.h"
#include "pmframe.h"
#include "frame.hpp"
#include "sysclasses.hpp"
#include "wm.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// What a frame must remember beyond its window words. WM_CREATE makes the record and WM_DESTROY
// takes it away; in between, frameData hands out bare pointers to it. The map holds it through a
// unique_ptr, so a rehash does not move it, but a pointer must not be used once the frame has
// handled WM_DESTROY.
struct FrameData {
    // The sum of the FCF_* flags of every createControls call on this frame, not just those it was
    // created with.
    ULONG fcf = 0;
    // The full module handle; WinCreateFrameControls compares its low 16 bits with the ones in
    // FRAMECDATA.
    HMODULE hmod = 0;
    ULONG idRes = 0;
    HSWITCH hsw = 0;
    HPOINTER hptrIcon = 0;
    // True while hptrIcon was loaded by createControls, so that the frame has to destroy it. An
    // icon handed in with WM_SETICON stays the property of its sender.
    bool ownIcon = false;
    HACCEL haccel = 0;
    // The last activation state applied; setActive and WM_FOCUSCHANGE compare against it so that a
    // change is acted on once.
    bool active = false;
    // Set by WM_SETBORDERSIZE and not cleared again: from then on border takes the place of the
    // widths the style would give.
    bool borderSet = false;
    POINTL border{0, 0};
    std::vector<HWND> hiddenByMinimize;   // shown again on restore
};

// Guards the map, not the records in it. It is not recursive, so it has to be released before any
// call that may send a message to a frame, whose procedure would take it again in frameData.
std::mutex g_lock;
std::unordered_map<HWND, std::unique_ptr<FrameData>> g_frames;

// WinCreateStdWindow passes the full module handle here; FRAMECDATA only
// has room for 16 bits of it.
thread_local HMODULE t_pendingHmod = 0;
// Tells a pending handle of 0 from no pending handle. WinCreateStdWindow sets it just before
// creating the frame, and the WM_CREATE on the same thread uses it up.
thread_local bool t_pendingHmodSet = false;

// Gives null for a window without a record, as before its WM_CREATE, after its WM_DESTROY or when
// it is not of this class; callers have to test for it.
FrameData *frameData(HWND hwnd)
{
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_frames.find(hwnd);
    return it == g_frames.end() ? nullptr : it->second.get();
}

const ULONG kLight = 0xffffff;
const ULONG kDark = 0x808080;

LONG sysColor(LONG clr)
{
    return WinQuerySysColor(HWND_DESKTOP, clr, 0);
}

// Translates the creation flags that have a frame style of their own. The flags for controls, such
// as FCF_TITLEBAR or FCF_MENU, have no line here and are dropped; createControls deals with those.
ULONG fsFromFcf(ULONG fcf)
{
    ULONG fs = 0;
    if (fcf & FCF_ICON) fs |= FS_ICON;
    if (fcf & FCF_ACCELTABLE) fs |= FS_ACCELTABLE;
    if (fcf & FCF_SHELLPOSITION) fs |= FS_SHELLPOSITION;
    if (fcf & FCF_TASKLIST) fs |= FS_TASKLIST;
    if (fcf & FCF_NOBYTEALIGN) fs |= FS_NOBYTEALIGN;
    if (fcf & FCF_NOMOVEWITHOWNER) fs |= FS_NOMOVEWITHOWNER;
    if (fcf & FCF_SYSMODAL) fs |= FS_SYSMODAL;
    if (fcf & FCF_DLGBORDER) fs |= FS_DLGBORDER;
    if (fcf & FCF_BORDER) fs |= FS_BORDER;
    if (fcf & FCF_SCREENALIGN) fs |= FS_SCREENALIGN;
    if (fcf & FCF_MOUSEALIGN) fs |= FS_MOUSEALIGN;
    if (fcf & FCF_SIZEBORDER) fs |= FS_SIZEBORDER;
    if (fcf & FCF_AUTOICON) fs |= FS_AUTOICON;
    return fs;
}

// The first match decides: a border set by message, then none for a minimized frame, then sizing,
// dialog and thin border. A style with both FS_SIZEBORDER and FS_DLGBORDER therefore gets the
// sizing width.
POINTL borderSize(HWND hwnd)
{
    if (FrameData *fd = frameData(hwnd))
        if (fd->borderSet)
            return fd->border;
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    if (style & WS_MINIMIZED)
        return POINTL{0, 0};
    if (style & FS_SIZEBORDER)
        return POINTL{WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER)};
    if (style & FS_DLGBORDER)
        return POINTL{WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME), WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME)};
    if (style & FS_BORDER)
        return POINTL{WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER), WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER)};
    return POINTL{0, 0};
}

HWND child(HWND hwnd, ULONG id)
{
    return WinWindowFromID(hwnd, id);
}

// The controls formatFrame places. The two must name the same ids: controlCount walks this list,
// and updateLayout sizes its array by that count before formatFrame fills it.
const ULONG kControlIds[] = {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU,
                             FID_VERTSCROLL, FID_HORZSCROLL, FID_CLIENT};

// Sizes below zero become 0, as for a title bar in a frame narrower than its buttons. Without
// SWP_ZORDER in fl the HWND_TOP has no effect, so a layout leaves the stacking alone.
void setSwp(SWP &swp, HWND hwnd, LONG x, LONG y, LONG cx, LONG cy)
{
    std::memset(&swp, 0, sizeof swp);
    swp.hwnd = hwnd;
    swp.fl = SWP_MOVE | SWP_SIZE;
    swp.x = x;
    swp.y = y;
    swp.cx = std::max(0L, cx);
    swp.cy = std::max(0L, cy);
    swp.hwndInsertBehind = HWND_TOP;
}

// Lays out the frame controls for a frame of size cx x cy. Returns the
// number of SWPs written (at most the number of controls present) and the
// client rectangle left over.
ULONG formatFrame(HWND hwnd, LONG cx, LONG cy, PSWP aswp, RECTL *prclClient)
{
    // Works inward from the border, y counting upward. Example: a 300x200 frame, border 4, title
    // 20, menu 18, scroll bars 16, two buttons of 20. Inside is 4,4 to 296,196. System menu at
    // 4,176; buttons at 256,176, 40 wide; title from x 24, 232 wide; menu at y 158; vertical bar
    // at 280,20, 138 high; horizontal bar at 4,4, 276 wide. The client gets 4,20 to 280,158. With
    // a null aswp the controls are counted and measured but nothing is written.
    POINTL b = borderSize(hwnd);
    RECTL in{b.x, b.y, cx - b.x, cy - b.y};
    LONG top = in.yTop;
    ULONG n = 0;

    HWND hSys = child(hwnd, FID_SYSMENU);
    HWND hTitle = child(hwnd, FID_TITLEBAR);
    HWND hMinMax = child(hwnd, FID_MINMAX);
    // Any one of the three claims the whole title row. The system menu takes a square at the left,
    // the buttons their width at the right, and the title bar what remains between, so it has to
    // be computed last.
    if (hSys || hTitle || hMinMax) {
        LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        LONG x0 = in.xLeft, x1 = in.xRight;
        if (hSys) {
            if (aswp) setSwp(aswp[n], hSys, x0, top - h, h, h);
            n++;
            x0 += h;
        }
        if (hMinMax) {
            LONG w = (LONG)os2::frameMinMaxButtons(hwnd) * WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
            if (aswp) setSwp(aswp[n], hMinMax, x1 - w, top - h, w, h);
            n++;
            x1 -= w;
        }
        if (hTitle) {
            if (aswp) setSwp(aswp[n], hTitle, x0, top - h, x1 - x0, h);
            n++;
        }
        top -= h;
    }
    if (HWND hMenu = child(hwnd, FID_MENU)) {
        LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
        if (aswp) setSwp(aswp[n], hMenu, in.xLeft, top - h, in.xRight - in.xLeft, h);
        n++;
        top -= h;
    }
    LONG bottom = in.yBottom, right = in.xRight;
    HWND hV = child(hwnd, FID_VERTSCROLL);
    HWND hH = child(hwnd, FID_HORZSCROLL);
    // Needed before the vertical bar is placed, since that bar starts above the horizontal one.
    // The horizontal bar in turn ends where the vertical one begins, so the square in the lower
    // right corner belongs to neither.
    LONG cyH = hH ? WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL) : 0;
    if (hV) {
        LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
        if (aswp) setSwp(aswp[n], hV, right - w, bottom + cyH, w, top - bottom - cyH);
        n++;
        right -= w;
    }
    if (hH) {
        if (aswp) setSwp(aswp[n], hH, in.xLeft, bottom, right - in.xLeft, cyH);
        n++;
        bottom += cyH;
    }
    // A frame too small for its controls leaves an empty client rectangle, not one with its sides
    // crossed.
    RECTL rc{in.xLeft, bottom, std::max(in.xLeft, right), std::max(bottom, top)};
    if (HWND hClient = child(hwnd, FID_CLIENT)) {
        if (aswp) setSwp(aswp[n], hClient, rc.xLeft, rc.yBottom, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
        n++;
    }
    if (prclClient)
        *prclClient = rc;
    return n;
}

// The answer to WM_QUERYFRAMECTLCOUNT: the number of SWP records formatFrame will write for the
// controls now present.
ULONG controlCount(HWND hwnd)
{
    ULONG n = 0;
    for (ULONG id : kControlIds)
        if (child(hwnd, id))
            n++;
    return n;
}

// Asks the frame (subclasses included) for its layout and applies it.
void updateLayout(HWND hwnd)
{
    // The controls are hidden while the frame is an icon; WM_WINDOWPOSCHANGED lays them out on
    // SWP_RESTORE.
    if (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED)
        return;
    ULONG cnt = LONGFROMMR(WinSendMsg(hwnd, WM_QUERYFRAMECTLCOUNT, 0, 0));
    // One record more than counted, so that there is a buffer even for a frame without controls. A
    // procedure that adds its own controls in WM_FORMATFRAME must count them in
    // WM_QUERYFRAMECTLCOUNT as well, because the array is sized by that answer.
    std::vector<SWP> v(cnt + 1);
    RECTL rcClient;
    ULONG n = LONGFROMMR(WinSendMsg(hwnd, WM_FORMATFRAME, MPFROMP(v.data()), MPFROMP(&rcClient)));
    // The number comes from a message a subclass may answer, so it is held to the records that
    // exist before they are read.
    n = std::min<ULONG>(n, (ULONG)v.size());
    if (n)
        WinSetMultWindowPos(WinQueryAnchorBlock(hwnd), v.data(), n);
    WinInvalidateRect(hwnd, nullptr, TRUE);
}

// Makes the controls asked for by fcf that are not there yet, so it may run again on the same
// frame: first from WM_CREATE, later from WinCreateFrameControls. They start with size 0 and get
// their places at the next layout. fd may be null; then the accelerator table, icon and switch
// entry are left out, as there is no record to keep them in.
void createControls(HWND hwnd, FrameData *fd, ULONG fcf, HMODULE hmod, ULONG idRes, PCSZ pszTitle)
{
    HAB hab = WinQueryAnchorBlock(hwnd);
    if ((fcf & FCF_SYSMENU) && !child(hwnd, FID_SYSMENU))
        WinCreateWindow(hwnd, os2::kSysMenuClass, "", WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                        FID_SYSMENU, nullptr, nullptr);
    if ((fcf & FCF_TITLEBAR) && !child(hwnd, FID_TITLEBAR)) {
        HWND hTitle = WinCreateWindow(hwnd, WC_TITLEBAR, pszTitle ? pszTitle : "", WS_VISIBLE, 0, 0, 0, 0,
                                      hwnd, HWND_TOP, FID_TITLEBAR, nullptr, nullptr);
        // setActive tells the title bar of changes only, so one added to a frame that is already
        // active has to be highlighted here.
        if (hTitle && fd && fd->active)
            WinSendMsg(hTitle, TBM_SETHILITE, MPFROMSHORT(TRUE), 0);
    }
    // The FCF_* bits of the buttons are kept in the control's QWL_USER, from which
    // frameMinMaxButtons counts them. If the control exists, new bits are added to it:
    // FCF_MINBUTTON first and FCF_MAXBUTTON in a later call make one control with two buttons.
    ULONG buttons = fcf & (FCF_MINBUTTON | FCF_MAXBUTTON | FCF_HIDEBUTTON);
    if (buttons) {
        HWND hMinMax = child(hwnd, FID_MINMAX);
        if (hMinMax)
            WinSetWindowULong(hMinMax, QWL_USER, WinQueryWindowULong(hMinMax, QWL_USER) | buttons);
        else if ((hMinMax = WinCreateWindow(hwnd, os2::kMinMaxClass, "", WS_VISIBLE, 0, 0, 0, 0, hwnd,
                                            HWND_TOP, FID_MINMAX, nullptr, nullptr)) != NULLHANDLE)
            WinSetWindowULong(hMinMax, QWL_USER, buttons);
    }
    if ((fcf & FCF_MENU) && !child(hwnd, FID_MENU)) {
        HWND hMenu = WinLoadMenu(hwnd, hmod, idRes);
        // The layout and the other lookups find the menu by FID_MENU, so a menu that was loaded
        // with another id is given this one.
        if (hMenu && WinQueryWindowUShort(hMenu, QWS_ID) != FID_MENU)
            WinSetWindowUShort(hMenu, QWS_ID, FID_MENU);
    }
    if ((fcf & FCF_VERTSCROLL) && !child(hwnd, FID_VERTSCROLL))
        WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd, HWND_TOP,
                        FID_VERTSCROLL, nullptr, nullptr);
    if ((fcf & FCF_HORZSCROLL) && !child(hwnd, FID_HORZSCROLL))
        WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, hwnd, HWND_TOP,
                        FID_HORZSCROLL, nullptr, nullptr);
    if (!fd)
        return;
    // Menu, accelerator table and icon share the one resource id. A table or icon that fails to
    // load leaves its field at 0, and a later call with the flag tries again.
    if ((fcf & FCF_ACCELTABLE) && !fd->haccel) {
        fd->haccel = WinLoadAccelTable(hab, hmod, idRes);
        if (fd->haccel)
            WinSetAccelTable(hab, fd->haccel, hwnd);
    }
    if ((fcf & FCF_ICON) && !fd->hptrIcon) {
        HPOINTER hptr = WinLoadPointer(HWND_DESKTOP, hmod, idRes);
        if (hptr) {
            fd->hptrIcon = hptr;
            fd->ownIcon = true;
        }
    }
    if ((fcf & FCF_TASKLIST) && !fd->hsw)
        fd->hsw = os2::frameAddSwitchEntry(hwnd, pszTitle);
    fd->fcf |= fcf;
}

// Which edges a point of the frame's border grabs (TF_* flags), or 0.
ULONG borderHit(HWND hwnd, LONG x, LONG y)
{
    // Example for a 300x200 frame with border 4 and title 20: corner is 24. The point 2,100 grabs
    // the left edge alone. The point 2,190 lies on the left edge too, but 190 is not below 200 -
    // 24 = 176, so the top is added and the corner is grabbed.
    if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & FS_SIZEBORDER))
        return 0;
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    POINTL b = borderSize(hwnd);
    LONG corner = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + b.y;
    bool left = x < b.x, right = x >= rc.xRight - b.x;
    bool bottom = y < b.y, top = y >= rc.yTop - b.y;
    if (!(left || right || bottom || top))
        return 0;
    // A corner reaches further along the edge than the border is thick, which makes it easier to
    // hit. These tests run after the check for a point inside, so they widen a hit but do not
    // create one.
    if (left || right) {
        if (y < corner) bottom = true;
        if (y >= rc.yTop - corner) top = true;
    }
    if (bottom || top) {
        if (x < corner) left = true;
        if (x >= rc.xRight - corner) right = true;
    }
    ULONG fs = 0;
    if (left) fs |= TF_LEFT;
    if (right) fs |= TF_RIGHT;
    if (bottom) fs |= TF_BOTTOM;
    if (top) fs |= TF_TOP;
    return fs;
}

// Expects at least one edge in fs. Upper left and lower right share one diagonal pointer, the
// other two corners the other.
LONG sizePointer(ULONG fs)
{
    bool h = fs & (TF_LEFT | TF_RIGHT), v = fs & (TF_TOP | TF_BOTTOM);
    if (h && v)
        return ((fs & TF_LEFT) && (fs & TF_TOP)) || ((fs & TF_RIGHT) && (fs & TF_BOTTOM)) ? SPTR_SIZENWSE
                                                                                          : SPTR_SIZENESW;
    return h ? SPTR_SIZEWE : SPTR_SIZENS;
}

void setActive(HWND hwnd, FrameData *fd, bool active)
{
    // Without this check each repeated WM_ACTIVATE would repaint the whole frame and its children.
    if (fd->active == active)
        return;
    // Stored before the title bar is told, so that anything sent back to the frame meanwhile sees
    // the new state.
    fd->active = active;
    if (HWND hTitle = child(hwnd, FID_TITLEBAR))
        WinSendMsg(hTitle, TBM_SETHILITE, MPFROMSHORT(active), 0);
    // The border changes colour. The frame paints its inside too (dialogs
    // have no client), so the children are painted again after it.
    WinInvalidateRect(hwnd, nullptr, TRUE);
}

// Paints a minimized frame as its icon; otherwise first the inside, if there is no client to cover
// it, and then the border around it.
void paintFrame(HWND hwnd)
{
    RECTL rcUpdate;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcUpdate);
    if (!hps)
        return;
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    FrameData *fd = frameData(hwnd);
    ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    if (style & WS_MINIMIZED) {
        os2::paintFill(hps, rc, sysColor(SYSCLR_DIALOGBACKGROUND));
        bool drawn = false;
        if (fd && fd->hptrIcon) {
            LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
            // Centred: an icon of 32 in a window of 40 starts at 4. With no icon, or if drawing it
            // fails, an edge is drawn so that the window can still be seen.
            drawn = WinDrawPointer(hps, (rc.xRight - cx) / 2, (rc.yTop - cy) / 2, fd->hptrIcon, DP_NORMAL);
        }
        if (!drawn)
            os2::paintEdge(hps, rc, kLight, kDark);
        WinEndPaint(hps);
        return;
    }
    POINTL b = borderSize(hwnd);
    // The inside shows where no control covers it: a dialog's background.
    if (!child(hwnd, FID_CLIENT)) {
        RECTL in{b.x, b.y, rc.xRight - b.x, rc.yTop - b.y};
        os2::paintFill(hps, in, sysColor(SYSCLR_DIALOGBACKGROUND));
    }
    if (b.x > 0 || b.y > 0) {
        bool active = fd && fd->active;
        // The sizing border alone shows by its colour whether the frame is active; a dialog border
        // has the background colour in both states.
        LONG fill = (style & FS_SIZEBORDER) ? sysColor(active ? SYSCLR_ACTIVEBORDER : SYSCLR_INACTIVEBORDER)
                                            : sysColor(SYSCLR_DIALOGBACKGROUND);
        if (style & (FS_SIZEBORDER | FS_DLGBORDER)) {
            // Bottom, top, left and right. The corners are filled twice, in the same colour.
            RECTL strips[4] = {{0, 0, rc.xRight, b.y},
                               {0, rc.yTop - b.y, rc.xRight, rc.yTop},
                               {0, 0, b.x, rc.yTop},
                               {rc.xRight - b.x, 0, rc.xRight, rc.yTop}};
            for (const RECTL &s : strips)
                os2::paintFill(hps, s, fill);
            os2::paintEdge(hps, rc, kLight, kDark);
            // The innermost line of the border, with the two edge colours swapped against the
            // outer one. For a 300x200 frame with border 4 it runs from 3,3 to 297,197. A border 1
            // wide has no second line to draw it on.
            RECTL inner{b.x - 1, b.y - 1, rc.xRight - b.x + 1, rc.yTop - b.y + 1};
            if (b.x > 1)
                os2::paintEdge(hps, inner, kDark, kLight);
        } else {
            // Reached with the thin FS_BORDER, and also when WM_SETBORDERSIZE gave a width to a
            // frame that has none of the border styles.
            os2::paintEdge(hps, rc, 0x000000, 0x000000);
        }
    }
    WinEndPaint(hps);
}

// The frame counts as within itself; a null handle, meaning that no window has the focus, does
// not.
bool withinFrame(HWND hwnd, HWND hwndOther)
{
    return hwndOther && (hwndOther == hwnd || WinIsChild(hwndOther, hwnd));
}

// Carries out a system command, whether from the menu, a key or closeRequestedImpl. Moving and
// sizing go through WM_TRACKFRAME, sent to the frame itself, so that a subclass can step in;
// commands not listed go to the default procedure.
MRESULT sysCommand(HWND hwnd, USHORT cmd, MPARAM mp1, MPARAM mp2)
{
    switch (cmd) {
    case SC_CLOSE: {
        HWND hClient = child(hwnd, FID_CLIENT);
        // The client is asked first, as it can hold unsaved work and refuse. Without a client the
        // message comes back to the frame, whose WM_CLOSE case then uses the default procedure.
        WinSendMsg(hClient ? hClient : hwnd, WM_CLOSE, 0, 0);
        return 0;
    }
    case SC_MINIMIZE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
        return 0;
    case SC_RESTORE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
        return 0;
    case SC_HIDE:
        WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE | SWP_DEACTIVATE);
        return 0;
    case SC_MOVE:
        WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE | TF_SETPOINTERPOS), 0);
        return 0;
    case SC_SIZE:
        WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(TF_RIGHT | TF_BOTTOM | TF_SETPOINTERPOS), 0);
        return 0;
    case SC_SYSMENU:
        if (HWND hSys = child(hwnd, FID_SYSMENU))
            WinPostMsg(hSys, WM_SYSCOMMAND, mp1, mp2);
        return 0;
    default:
        return WinDefWindowProc(hwnd, WM_SYSCOMMAND, mp1, mp2);
    }
}

// The keys of the system menu's items, as PM's frames know them.
bool systemKey(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    // Takes a key only when it goes down, is a virtual key and comes with Alt but without Ctrl.
    // Alt+F4, for example, posts SC_CLOSE and returns true, and WM_CHAR ends there; any other key
    // returns false and goes to the default procedure.
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY) || !(fs & KC_ALT) || (fs & KC_CTRL))
        return false;
    USHORT cmd = 0;
    switch (vk) {
    case VK_F4: cmd = SC_CLOSE; break;
    case VK_F5: cmd = SC_RESTORE; break;
    case VK_F7: cmd = SC_MOVE; break;
    case VK_F8: cmd = SC_SIZE; break;
    case VK_F9: cmd = SC_MINIMIZE; break;
    case VK_F10: cmd = SC_MAXIMIZE; break;
    case VK_F11: cmd = SC_HIDE; break;
    default: return false;
    }
    // Posted, not sent, so the handling of the key is over before a command such as SC_CLOSE can
    // destroy the window.
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    return true;
}

// Where one step leads to another, the frame sends itself a message instead of calling the
// function, so that a procedure subclassing it takes part: WM_UPDATEFRAME asks
// WM_QUERYFRAMECTLCOUNT and WM_FORMATFRAME, WM_TRACKFRAME asks WM_QUERYTRACKINFO, and
// WM_FOCUSCHANGE leads to WM_ACTIVATE.
MRESULT EXPENTRY frameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE: {
        // The record goes into the map before any control is created, because the messages caused
        // by creating them may already look it up. The plain pointer stays good after the move, as
        // only the ownership changes hands.
        auto owned = std::make_unique<FrameData>();
        FrameData *fd = owned.get();
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_frames[hwnd] = std::move(owned);
        }
        PFRAMECDATA pfcd = (PFRAMECDATA)PVOIDFROMMP(mp1);
        PCREATESTRUCT pcs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        // A frame created without FRAMECDATA gets its record but no controls;
        // WinCreateFrameControls can add them later.
        if (pfcd && pfcd->cb >= sizeof(FRAMECDATA)) {
            // The pending handle is used for this one frame and dropped at once, so that another
            // frame created while the controls are made does not take it for its own.
            HMODULE hmod = t_pendingHmodSet ? t_pendingHmod : (HMODULE)pfcd->hmodResources;
            t_pendingHmodSet = false;
            fd->hmod = hmod;
            fd->idRes = pfcd->idResources;
            // WinCreateStdWindow has put these styles into the creation style already; a frame
            // made directly with WinCreateWindow gets them here.
            ULONG fs = fsFromFcf(pfcd->flCreateFlags);
            if (fs)
                WinSetWindowBits(hwnd, QWL_STYLE, fs, fs);
            createControls(hwnd, fd, pfcd->flCreateFlags, hmod, pfcd->idResources, pcs ? pcs->pszText : "");
        }
        return 0;
    }
    case WM_DESTROY: {
        // The record is taken out under the lock but cleaned up after it is released, since the
        // calls below may send messages that reach frameData. From here on frameData gives null
        // for this window, and the record is freed at the end of the case.
        std::unique_ptr<FrameData> fd;
        {
            std::lock_guard<std::mutex> g(g_lock);
            auto it = g_frames.find(hwnd);
            if (it != g_frames.end()) {
                fd = std::move(it->second);
                g_frames.erase(it);
            }
        }
        if (fd) {
            if (fd->hsw)
                WinRemoveSwitchEntry(fd->hsw);
            if (fd->ownIcon && fd->hptrIcon)
                WinDestroyPointer(fd->hptrIcon);
            if (fd->haccel) {
                HAB hab = WinQueryAnchorBlock(hwnd);
                // The application may have set another table for the frame in the meantime; that
                // one is left in place, and only the frame's own is destroyed.
                if (WinQueryAccelTable(hab, hwnd) == fd->haccel)
                    WinSetAccelTable(hab, NULLHANDLE, hwnd);
                WinDestroyAccelTable(fd->haccel);
            }
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_QUERYFRAMECTLCOUNT:
        return MRFROMLONG(controlCount(hwnd));
    case WM_FORMATFRAME: {
        RECTL rc;
        // A window rectangle starts at 0,0, so xRight and yTop are the width and height to lay
        // out.
        WinQueryWindowRect(hwnd, &rc);
        return MRFROMLONG(formatFrame(hwnd, rc.xRight, rc.yTop, (PSWP)PVOIDFROMMP(mp1), (PRECTL)PVOIDFROMMP(mp2)));
    }
    case WM_UPDATEFRAME:
        updateLayout(hwnd);
        return MRFROMLONG(TRUE);
    case WM_SIZE:
    case WM_SYSVALUECHANGED:   // border, title or menu heights may differ now
        updateLayout(hwnd);
        return 0;
    case WM_CALCFRAMERECT: {
        PRECTL prcl = (PRECTL)PVOIDFROMMP(mp1);
        if (!prcl)
            return MRFROMLONG(FALSE);
        // The controls take the same room whatever the frame's size, so a
        // layout of a large frame tells how much they take.
        const LONG big = 0x10000;
        RECTL rcClient;
        // Example with border 4, title 20, menu 18 and no scroll bars: the client ends at 65536 -
        // 4 - 20 - 18 = 65494, so l, b and r are 4 and t is 42. A frame of 100,100 to 400,300 then
        // has its client at 104,104 to 396,258, and the other direction gives the frame back.
        formatFrame(hwnd, big, big, nullptr, &rcClient);
        LONG l = rcClient.xLeft, b = rcClient.yBottom, r = big - rcClient.xRight, t = big - rcClient.yTop;
        if (SHORT1FROMMP(mp2)) {   // frame -> client
            prcl->xLeft += l; prcl->yBottom += b; prcl->xRight -= r; prcl->yTop -= t;
            // A frame smaller than its controls has an empty client, not one with crossed sides.
            // Growing a client to its frame needs no such check.
            if (prcl->xRight < prcl->xLeft) prcl->xRight = prcl->xLeft;
            if (prcl->yTop < prcl->yBottom) prcl->yTop = prcl->yBottom;
        } else {
            prcl->xLeft -= l; prcl->yBottom -= b; prcl->xRight += r; prcl->yTop += t;
        }
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYBORDERSIZE: {
        PPOINTL ppt = (PPOINTL)PVOIDFROMMP(mp1);
        if (ppt)
            *ppt = borderSize(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_SETBORDERSIZE:
        if (FrameData *fd = frameData(hwnd)) {
            fd->border = POINTL{(LONG)SHORT1FROMMP(mp1), (LONG)SHORT1FROMMP(mp2)};
            fd->borderSet = true;
            updateLayout(hwnd);
        }
        return MRFROMLONG(TRUE);
    case WM_SETWINDOWPARAMS: {
        // The default procedure handles the message first; then the title bar and the switch list
        // entry get the same text, with a null text taken as empty.
        MRESULT mr = WinDefWindowProc(hwnd, msg, mp1, mp2);
        PWNDPARAMS pwp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        if (pwp && (pwp->fsStatus & WPM_TEXT)) {
            PCSZ text = pwp->pszText ? pwp->pszText : "";
            if (HWND hTitle = child(hwnd, FID_TITLEBAR))
                WinSetWindowText(hTitle, text);
            if (FrameData *fd = frameData(hwnd))
                if (fd->hsw)
                    os2::frameSetSwitchTitle(fd->hsw, text);
        }
        return mr;
    }
    case WM_ACTIVATE: {
        FrameData *fd = frameData(hwnd);
        bool active = SHORT1FROMMP(mp1) != 0;
        if (fd)
            setActive(hwnd, fd, active);
        if (active) {
            // Focus goes back to where it was in this frame, or the client.
            HWND hwndFocus = WinQueryFocus(HWND_DESKTOP);
            // When the activation comes from WinFocusChange, the focus was recorded before the
            // messages went out and already lies in this frame. Moving it here would take it away
            // from the control the user just chose.
            if (!withinFrame(hwnd, hwndFocus)) {
                HWND hSave = WinQueryWindowULong(hwnd, QWL_HWNDFOCUSSAVE);
                // The saved window may have been destroyed or moved to another parent since, so it
                // is checked before use. The client is next in line, then the frame itself.
                if (!hSave || !WinIsWindow(0, hSave) || !withinFrame(hwnd, hSave))
                    hSave = child(hwnd, FID_CLIENT);
                WinSetFocus(HWND_DESKTOP, hSave ? hSave : hwnd);
            }
        } else {
            HWND hwndFocus = WinQueryFocus(HWND_DESKTOP);
            // WinFocusChange stores the old focus in this word itself and has moved the focus by
            // the time it sends its messages. This line serves a WM_ACTIVATE that arrives while
            // the focus is still inside.
            if (withinFrame(hwnd, hwndFocus))
                WinSetWindowULong(hwnd, QWL_HWNDFOCUSSAVE, hwndFocus);
        }
        return 0;
    }
    case WM_FOCUSCHANGE: {
        // Activation follows the focus: the frame that now holds it becomes
        // the active one, unless the caller asked for no activation change.
        FrameData *fd = frameData(hwnd);
        BOOL fSet = SHORT1FROMMP(mp2);
        USHORT fl = SHORT2FROMMP(mp2);
        HWND hwndOther = HWNDFROMMP(mp1);
        // Only a frame directly on the desktop is activated this way; for a frame inside another
        // window the message goes on to the default procedure.
        if (!fd || WinQueryWindow(hwnd, QW_PARENT) != WinQueryDesktopWindow(0, 0))
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        // Moving the focus between two fields of one frame sends nothing: for the field losing it,
        // the other window is within the frame, and for the one gaining it, the frame is active
        // already.
        if (fSet && !(fl & FC_NOSETACTIVE) && !fd->active)
            WinSendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(child(hwnd, FID_TITLEBAR)));
        else if (!fSet && !(fl & FC_NOLOSEACTIVE) && fd->active && !withinFrame(hwnd, hwndOther))
            WinSendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(child(hwnd, FID_TITLEBAR)));
        return 0;
    }
    case WM_SETFOCUS:
        // The frame itself holds the focus only until it passes it on to
        // the window that had it last, or to the client. Frames without a
        // client (dialogs) leave the choice to their own procedure.
        if (SHORT1FROMMP(mp2) && WinQueryFocus(HWND_DESKTOP) == hwnd && child(hwnd, FID_CLIENT)) {
            HWND hSave = WinQueryWindowULong(hwnd, QWL_HWNDFOCUSSAVE);
            // The frame itself is ruled out here, unlike in WM_ACTIVATE: it has the focus already,
            // and WinFocusChange returns at once when the focus stays the same, so the client
            // would not get it.
            if (!hSave || hSave == hwnd || !WinIsWindow(0, hSave) || !withinFrame(hwnd, hSave))
                hSave = child(hwnd, FID_CLIENT);
            if (hSave)
                WinSetFocus(HWND_DESKTOP, hSave);
        }
        return 0;
    case WM_PAINT:
        paintFrame(hwnd);
        return 0;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(FALSE);
    case WM_SYSCOMMAND:
        return sysCommand(hwnd, SHORT1FROMMP(mp1), mp1, mp2);
    case WM_CLOSE: {
        HWND hClient = child(hwnd, FID_CLIENT);
        if (hClient)
            return WinSendMsg(hClient, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_MINMAXFRAME: {
        // A minimized frame shows only its icon: the controls and the
        // client are hidden until it is restored or maximized.
        PSWP pswp = (PSWP)PVOIDFROMMP(mp1);
        FrameData *fd = frameData(hwnd);
        if (!pswp || !fd)
            return MRFROMLONG(FALSE);
        if (pswp->fl & SWP_MINIMIZE) {
            for (ULONG id : kControlIds) {
                HWND h = child(hwnd, id);
                // Only what was visible is noted, so that a control the application had hidden
                // itself stays hidden after the restore. A second minimize finds nothing visible
                // and leaves the list as it is.
                if (h && (WinQueryWindowULong(h, QWL_STYLE) & WS_VISIBLE)) {
                    WinShowWindow(h, FALSE);
                    fd->hiddenByMinimize.push_back(h);
                }
            }
        } else {
            // The list is emptied before the windows are shown, so that messages caused by showing
            // them cannot change it during the loop. Controls that were destroyed or moved out of
            // the frame meanwhile are passed over.
            std::vector<HWND> hidden;
            hidden.swap(fd->hiddenByMinimize);
            for (HWND h : hidden)
                if (WinIsWindow(0, h) && WinIsChild(h, hwnd))
                    WinShowWindow(h, TRUE);
        }
        return MRFROMLONG(FALSE);
    }
    case WM_WINDOWPOSCHANGED: {
        MRESULT mr = WinDefWindowProc(hwnd, msg, mp1, mp2);
        PSWP pswp = (PSWP)PVOIDFROMMP(mp1);
        // The min/max buttons show restore or maximize by the state.
        if (pswp && (pswp->fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))) {
            if (HWND hMinMax = child(hwnd, FID_MINMAX))
                WinInvalidateRect(hMinMax, nullptr, FALSE);
            // updateLayout did nothing while the frame was minimized, so whatever changed in that
            // time is laid out now.
            if (pswp->fl & SWP_RESTORE)
                updateLayout(hwnd);
        }
        return mr;
    }
    case WM_SETICON:
        if (FrameData *fd = frameData(hwnd)) {
            // An icon the frame loaded is destroyed when another replaces it, but not when the
            // same handle is set again. Either way the icon counts as the sender's afterwards.
            if (fd->ownIcon && fd->hptrIcon && fd->hptrIcon != (HPOINTER)LONGFROMMP(mp1))
                WinDestroyPointer(fd->hptrIcon);
            fd->hptrIcon = (HPOINTER)LONGFROMMP(mp1);
            fd->ownIcon = false;
            if (HWND hSys = child(hwnd, FID_SYSMENU))
                WinInvalidateRect(hSys, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    case WM_QUERYICON:
        if (FrameData *fd = frameData(hwnd))
            return MRFROMLONG(fd->hptrIcon);
        return 0;
    case WM_QUERYTRACKINFO: {
        PTRACKINFO pti = (PTRACKINFO)PVOIDFROMMP(mp2);
        if (!pti)
            return MRFROMLONG(FALSE);
        SWP swp;
        WinQueryWindowPos(hwnd, &swp);
        POINTL b = borderSize(hwnd);
        RECTL rcParent;
        WinQueryWindowRect(WinQueryWindow(hwnd, QW_PARENT), &rcParent);
        LONG cyTitle = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
        std::memset(pti, 0, sizeof *pti);
        // At least 1, even for a frame without a border.
        pti->cxBorder = std::max(1L, b.x);
        pti->cyBorder = std::max(1L, b.y);
        pti->cxGrid = pti->cyGrid = 1;
        pti->cxKeyboard = pti->cyKeyboard = 8;
        pti->rclTrack = RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
        pti->rclBoundary = rcParent;
        // Room for the borders, a title row and four times its height in width: with border 4 and
        // title 20 that is 88x28.
        pti->ptlMinTrackSize = POINTL{2 * b.x + 4 * cyTitle, 2 * b.y + cyTitle};
        // Twice the larger of parent and frame, so that a frame already bigger than its parent
        // still lies within the limit.
        pti->ptlMaxTrackSize = POINTL{std::max(rcParent.xRight, swp.cx) * 2, std::max(rcParent.yTop, swp.cy) * 2};
        pti->fs = SHORT1FROMMP(mp1) | TF_PARTINBOUNDARY;
        return MRFROMLONG(TRUE);
    }
    case WM_TRACKFRAME: {
        TRACKINFO ti;
        // A subclass can change the limits in this answer, or refuse the tracking by returning
        // FALSE.
        if (!WinSendMsg(hwnd, WM_QUERYTRACKINFO, MPFROMSHORT(SHORT1FROMMP(mp1)), MPFROMP(&ti)))
            return MRFROMLONG(FALSE);
        RECTL before = ti.rclTrack;
        HWND hwndParent = WinQueryWindow(hwnd, QW_PARENT);
        // The two ways of tracking leave their result in ti.rclTrack, in the coordinates of the
        // parent; FALSE from either ends the message with no position set here.
        BOOL ok = hwndParent == WinQueryDesktopWindow(0, 0) ? os2::trackFrameLive(hwnd, &ti)
                                                           : WinTrackRect(hwndParent, NULLHANDLE, &ti);
        if (!ok)
            return MRFROMLONG(FALSE);
        // A press and release without movement leaves the rectangle as it was, and then no
        // position change is sent.
        if (std::memcmp(&before, &ti.rclTrack, sizeof before) != 0)
            WinSetWindowPos(hwnd, NULLHANDLE, ti.rclTrack.xLeft, ti.rclTrack.yBottom,
                            ti.rclTrack.xRight - ti.rclTrack.xLeft, ti.rclTrack.yTop - ti.rclTrack.yBottom,
                            SWP_MOVE | SWP_SIZE);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
        // The cast brings back the sign: a coordinate of 0xFFFE is -2, just outside the window,
        // not 65534.
        ULONG fs = borderHit(hwnd, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
        if (!fs)
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
        // The message ends here over the border, so that the default procedure does not set a
        // pointer of its own after this one.
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, sizePointer(fs), FALSE));
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DOWN: {
        // Done before the tracking, so the frame is already active while it is being sized. A
        // frame inside another window is not activated by itself.
        if (WinQueryWindow(hwnd, QW_PARENT) == WinQueryDesktopWindow(0, 0))
            WinSetActiveWindow(HWND_DESKTOP, hwnd);
        ULONG fs = borderHit(hwnd, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
        if (fs)
            WinSendMsg(hwnd, WM_TRACKFRAME, MPFROMSHORT(fs), 0);
        return MRFROMLONG(TRUE);
    }
    case WM_TRANSLATEACCEL:
        // The null table handle makes WinTranslateAccel use the table set for this frame, the one
        // createControls loaded or one the application put in its place.
        if (WinTranslateAccel(WinQueryAnchorBlock(hwnd), hwnd, NULLHANDLE, (PQMSG)PVOIDFROMMP(mp1)))
            return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND: {
        // Commands of the frame's accelerators and menus are the client's.
        HWND hClient = child(hwnd, FID_CLIENT);
        if (hClient)
            return WinSendMsg(hClient, msg, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_CHAR:
        if (systemKey(hwnd, mp1, mp2))
            return MRFROMLONG(TRUE);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Where a window of FCF_SHELLPOSITION goes: cascaded from the upper left.
void shellPosition(HWND hwnd)
{
    // Example with a 1024x768 screen and a step of 24: each window is 640x480. The first goes to
    // 0,288, the second to 24,264, the eighth to 168,120, and the ninth starts over at 0,288. As y
    // counts upward, lowering it moves the window down.
    static ULONG s_next = 0;
    LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    LONG cx = cxScreen * 5 / 8, cy = cyScreen * 5 / 8;
    ULONG k = s_next++ % 8;
    LONG x = step * (LONG)k;
    LONG y = cyScreen - cy - step * (LONG)k;
    WinSetWindowPos(hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

} // namespace

namespace os2 {

// Gives 0 for a window without a frame record; flags added later by WinCreateFrameControls are
// included.
ULONG frameCreateFlags(HWND hwndFrame)
{
    FrameData *fd = frameData(hwndFrame);
    return fd ? fd->fcf : 0;
}

// From 0 to 3. formatFrame multiplies it by the width of one button, so it must agree with the
// number of buttons the control shows.
ULONG frameMinMaxButtons(HWND hwndFrame)
{
    HWND hMinMax = WinWindowFromID(hwndFrame, FID_MINMAX);
    if (!hMinMax)
        return 0;
    ULONG fl = WinQueryWindowULong(hMinMax, QWL_USER);
    ULONG n = 0;
    if (fl & FCF_HIDEBUTTON) n++;
    if (fl & FCF_MINBUTTON) n++;
    if (fl & FCF_MAXBUTTON) n++;
    return n;
}

void registerFrameClasses(HAB hab)
{
    // The frame needs window words at least up to QWL_HWNDFOCUSSAVE, where the focus to come back
    // to is kept. The 4 bytes of the min/max class hold its QWL_USER with the button flags.
    WinRegisterClass(hab, WC_FRAME, frameWndProc, CS_FRAME | CS_CLIPSIBLINGS | CS_SAVEBITS,
                     std::max<ULONG>(QWS_CBFRAMEWORDS, 0x60));
    WinRegisterClass(hab, kMinMaxClass, minMaxWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 4);
    WinRegisterClass(hab, kSysMenuClass, sysMenuWndProc, CS_CLIPSIBLINGS | CS_SIZEREDRAW, 4);
    // Only the first call sets the signal up; registering the classes again does not start a
    // second dump thread.
    dumpInstallSignal();
}

} // namespace os2

namespace os2::wm {

// The display's window manager closes one of our top-level windows: what
// its Close item would do, SC_CLOSE from outside the program's own input.
void closeRequestedImpl(HWND hwndTop)
{
    if (!WinIsWindow(0, hwndTop) || wmIsForeign(hwndTop))
        return;
    // Posted, so that it runs from the message loop of the window's own thread and takes the same
    // way as the menu item: sysCommand and then the client's WM_CLOSE.
    WinPostMsg(hwndTop, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

} // namespace os2::wm

extern "C" HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                            PCSZ pszClientClass, PCSZ pszTitle, ULONG styleClient,
                                            HMODULE hmod, ULONG idResources, PHWND phwndClient)
{
    // Cleared first, so that every failing return leaves a null handle behind.
    if (phwndClient)
        *phwndClient = NULLHANDLE;
    ULONG fcf = pflCreateFlags ? *pflCreateFlags : 0;
    FRAMECDATA fcd;
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = fcf;
    // Cut to 16 bits: a handle of 0x00012345 is stored as 0x2345. The thread-local beside it
    // carries the whole value to WM_CREATE, which runs on this thread within WinCreateWindow.
    fcd.hmodResources = (USHORT)hmod;
    fcd.idResources = (USHORT)idResources;
    t_pendingHmod = hmod;
    t_pendingHmodSet = true;
    // The frame is created hidden even if WS_VISIBLE was asked for, and shown at the end, when the
    // client exists and everything has its place.
    ULONG fs = (flStyle & ~WS_VISIBLE) | fsFromFcf(fcf);
    HWND hwndFrame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle ? pszTitle : "", fs, 0, 0, 0, 0,
                                     NULLHANDLE, HWND_TOP, idResources, &fcd, nullptr);
    // Also cleared here, in case the creation failed before WM_CREATE could use it up; a later
    // frame on this thread would otherwise load from the wrong module.
    t_pendingHmodSet = false;
    if (!hwndFrame)
        return NULLHANDLE;
    HWND hwndClient = NULLHANDLE;
    // No class name, or an empty one, means a frame without a client. An atom is not a pointer to
    // text, so it has to be recognized before the name is read.
    if (pszClientClass && (WC_ISATOM(pszClientClass) || *pszClientClass)) {
        hwndClient = WinCreateWindow(hwndFrame, pszClientClass, nullptr, styleClient | WS_VISIBLE, 0, 0, 0, 0, hwndFrame,
                                     HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (!hwndClient) {
            // Destroying the frame takes its controls along, and its WM_DESTROY releases the
            // record, icon, table and switch entry.
            WinDestroyWindow(hwndFrame);
            return NULLHANDLE;
        }
    }
    // Stored before the messages below go out, so that code of the application running in them
    // already finds the client's handle.
    if (phwndClient)
        *phwndClient = hwndClient;
    if (fcf & FCF_SHELLPOSITION)
        shellPosition(hwndFrame);
    // Without FCF_SHELLPOSITION the frame still has size 0 and has had no size change to trigger a
    // layout; this gives the client and controls their first one.
    WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPFROMLONG(fcf), 0);
    if (flStyle & WS_VISIBLE)
        WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    return hwndFrame;
}

// Adds controls to an existing frame without laying them out; they keep size 0 until the frame
// gets WM_UPDATEFRAME or changes its size.
extern "C" BOOL APIENTRY WinCreateFrameControls(HWND hwndFrame, PFRAMECDATA pfcdata, PCSZ pszTitle)
{
    if (!WinIsWindow(0, hwndFrame)) {
        os2::wmSetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    if (!pfcdata || pfcdata->cb < sizeof(FRAMECDATA)) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    FrameData *fd = frameData(hwndFrame);
    HMODULE hmod = pfcdata->hmodResources;
    // Example: the frame was created with 0x00012345 and FRAMECDATA says 0x2345; they match, so
    // the full handle is used. Any other value is taken as it stands.
    if (fd && hmod == (USHORT)fd->hmod)
        hmod = fd->hmod;   // the frame's own module, of which FRAMECDATA holds 16 bits
    createControls(hwndFrame, fd, pfcdata->flCreateFlags, hmod, pfcdata->idResources, pszTitle);
    return TRUE;
}

extern "C" BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient)
{
    if (!WinIsWindow(0, hwndFrame)) {
        os2::wmSetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // Sent to the frame, not computed here, so that a subclass with controls of its own can
    // correct the result. A nonzero fClient turns a frame rectangle into its client's, zero the
    // reverse.
    return LONGFROMMR(WinSendMsg(hwndFrame, WM_CALCFRAMERECT, MPFROMP(prcl), MPFROMSHORT(fClient)));
}
