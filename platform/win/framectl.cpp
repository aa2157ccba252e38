// The frame's own small controls: the min/max buttons (FID_MINMAX) and the
// system menu button (FID_SYSMENU), plus the fills and edges the frame
// paints with. Both controls speak to their frame only through
// WM_SYSCOMMAND, posted as a menu would.
#include "os2.h"
#include "pmframe.h"
#include "frame.hpp"

#include <algorithm>
#include <vector>

namespace os2 {

// Paints and runs two button windows that sit as children of a frame window. Neither caches the
// frame's state: painting, hit testing and the menu's enabled items are worked out afresh from
// window styles and window words. QWL_USER means something different in each control: the min/max
// window keeps its FCF_ button flags there, the system menu button the handle of its popup. The
// system menu also reads the min/max window's flags, to decide which of its items to enable.
const char *const kMinMaxClass = "PMFrameMinMax";
const char *const kSysMenuClass = "PMFrameSysMenu";

// An empty or inverted rectangle paints nothing, so callers may pass computed boxes that collapse
// at small sizes. The colour table is put in RGB mode before each fill; without that, a value such
// as 0xcccccc would be taken as a colour index.
void paintFill(HPS hps, const RECTL &rc, LONG rgb)
{
    if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom)
        return;
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL r = rc;
    WinFillRect(hps, &r, rgb);
}

// A one-pel edge inside rc: light on the top and left, dark on the bottom
// and right, the raised look of the Warp controls.
void paintEdge(HPS hps, const RECTL &rc, LONG rgbLight, LONG rgbDark)
{
    // The order decides the corners: the dark strips go last and so own the bottom-left and
    // top-right pels, leaving the top-left one light.
    paintFill(hps, RECTL{rc.xLeft, rc.yTop - 1, rc.xRight, rc.yTop}, rgbLight);
    paintFill(hps, RECTL{rc.xLeft, rc.yBottom, rc.xLeft + 1, rc.yTop}, rgbLight);
    paintFill(hps, RECTL{rc.xLeft, rc.yBottom, rc.xRight, rc.yBottom + 1}, rgbDark);
    paintFill(hps, RECTL{rc.xRight - 1, rc.yBottom, rc.xRight, rc.yTop}, rgbDark);
}

} // namespace os2

namespace {

const LONG kFace = 0xcccccc;
const LONG kLight = 0xffffff;
const LONG kDark = 0x808080;
const LONG kGlyph = 0x000000;

// ---- min/max buttons ----------------------------------------------------------

// The buttons shown, left to right, as the WM_SYSCOMMAND each one sends
// with the frame in its present state.
std::vector<USHORT> buttonCommands(HWND hwnd)
{
    // Order matters, since an index into this list is also the button's position on screen. With
    // the min and max flags set and the frame maximized, the result is SC_MINIMIZE, SC_RESTORE.
    std::vector<USHORT> cmds;
    ULONG fl = WinQueryWindowULong(hwnd, QWL_USER);
    ULONG style = WinQueryWindowULong(WinQueryWindow(hwnd, QW_PARENT), QWL_STYLE);
    if (fl & FCF_HIDEBUTTON)
        cmds.push_back(SC_HIDE);
    if (fl & FCF_MINBUTTON)
        cmds.push_back((style & WS_MINIMIZED) ? SC_RESTORE : SC_MINIMIZE);
    if (fl & FCF_MAXBUTTON)
        cmds.push_back((style & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE);
    return cmds;
}

// Turns a window point into an index into buttonCommands, or -1 when it is outside the window or
// there are no buttons.
LONG buttonAt(HWND hwnd, LONG x, LONG y)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    std::vector<USHORT> cmds = buttonCommands(hwnd);
    if (cmds.empty() || x < 0 || y < 0 || x >= rc.xRight || y >= rc.yTop)
        return -1;
    LONG w = rc.xRight / (LONG)cmds.size();
    if (w <= 0)
        return -1;
    // The division leaves spare pels at the right, which the clamp gives to the last button: 50
    // pels for 3 buttons make w 16, and x = 49 gives 3, cut to 2.
    return std::min<LONG>(x / w, (LONG)cmds.size() - 1);
}

void drawGlyph(HPS hps, const RECTL &b, USHORT cmd)
{
    LONG cx = b.xRight - b.xLeft, cy = b.yTop - b.yBottom;
    LONG mx = b.xLeft + cx / 2, my = b.yBottom + cy / 2;
    // A small window shape: a one-pel border with a top edge two pels thick. Y grows upwards, so
    // the top is at yTop.
    auto outline = [hps](RECTL r) {
        os2::paintEdge(hps, r, kGlyph, kGlyph);
        os2::paintFill(hps, RECTL{r.xLeft, r.yTop - 2, r.xRight, r.yTop}, kGlyph);
    };
    switch (cmd) {
    case SC_MINIMIZE:
        os2::paintFill(hps, RECTL{mx - 2, my - 2, mx + 2, my + 2}, kGlyph);
        break;
    case SC_MAXIMIZE:
        outline(RECTL{b.xLeft + cx / 4, b.yBottom + cy / 4, b.xRight - cx / 4, b.yTop - cy / 4});
        break;
    case SC_RESTORE:
        // Two overlapping outlines, the first up and to the right. In a 20 by 20 box at the origin
        // they span 7,9 to 16,16 and 4,4 to 11,13.
        outline(RECTL{mx - cx / 6, my - cy / 6 + 2, b.xRight - cx / 5, b.yTop - cy / 5});
        outline(RECTL{b.xLeft + cx / 5, b.yBottom + cy / 5, mx + cx / 6 - 2, my + cy / 6});
        break;
    case SC_HIDE:
        os2::paintFill(hps, RECTL{b.xLeft + cx / 4, b.yBottom + cy / 4, b.xRight - cx / 4, b.yBottom + cy / 4 + 2},
                       kGlyph);
        break;
    }
}

// Index of the button held down, -1 for none.
struct MinMaxState {
    LONG pressed = -1;
};

} // namespace

namespace os2 {

MRESULT EXPENTRY minMaxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    static thread_local MinMaxState s;   // one press at a time per thread
    switch (msg) {
    case WM_PAINT: {
        RECTL rcUpdate;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcUpdate);
        RECTL rc;
        WinQueryWindowRect(hwnd, &rc);
        std::vector<USHORT> cmds = buttonCommands(hwnd);
        LONG n = (LONG)cmds.size();
        for (LONG i = 0; i < n; i++) {
            // Multiplying before dividing spreads the remainder: 50 pels for 3 buttons give edges
            // 0, 16, 33, 50. With no buttons the loop never divides.
            RECTL b{rc.xRight * i / n, 0, rc.xRight * (i + 1) / n, rc.yTop};
            // The index is shared by every such window on the thread, so the capture test keeps
            // the others from drawing a pressed button.
            bool down = s.pressed == i && WinQueryCapture(HWND_DESKTOP) == hwnd;
            paintFill(hps, b, kFace);
            paintEdge(hps, b, down ? kDark : kLight, down ? kLight : kDark);
            drawGlyph(hps, b, cmds[i]);
        }
        WinEndPaint(hps);
        return 0;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        // The casts to SHORT keep negative coordinates negative, so buttonAt can reject them.
        LONG i = buttonAt(hwnd, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
        if (i >= 0) {
            s.pressed = i;
            WinSetCapture(HWND_DESKTOP, hwnd);
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP: {
        // Without the capture, the press did not start here or has been taken away, so no command
        // follows.
        if (WinQueryCapture(HWND_DESKTOP) != hwnd)
            return MRFROMLONG(TRUE);
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        LONG i = buttonAt(hwnd, (SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
        // The list is read again, so the command fits the frame's state at release. Releasing over
        // another button, or outside, posts nothing.
        std::vector<USHORT> cmds = buttonCommands(hwnd);
        if (i >= 0 && i == s.pressed && i < (LONG)cmds.size())
            WinPostMsg(WinQueryWindow(hwnd, QW_PARENT), WM_SYSCOMMAND, MPFROMSHORT(cmds[i]),
                       MPFROM2SHORT(CMDSRC_MENU, TRUE));
        s.pressed = -1;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1CLICK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2CLICK:
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// ---- system menu button ---------------------------------------------------------

namespace {

struct SysItem { USHORT cmd; PCSZ text; };
// A null text marks the separator. The tilde sets the mnemonic and the tab sets off the key name,
// which is only display text here.
const SysItem kSysItems[] = {
    {SC_RESTORE, "~Restore\tAlt+F5"}, {SC_MOVE, "~Move\tAlt+F7"},     {SC_SIZE, "~Size\tAlt+F8"},
    {SC_MINIMIZE, "Mi~nimize\tAlt+F9"}, {SC_MAXIMIZE, "Ma~ximize\tAlt+F10"}, {SC_HIDE, "~Hide\tAlt+F11"},
    {0, nullptr},                        {SC_CLOSE, "~Close\tAlt+F4"},
};

// The pull-down of the system menu, built when first shown and kept in
// the button's window word.
HWND sysMenuPopup(HWND hwnd)
{
    // The WinIsWindow test catches a stored handle whose menu has since been destroyed; a new one
    // is then built.
    HWND hMenu = (HWND)WinQueryWindowULong(hwnd, QWL_USER);
    if (hMenu && WinIsWindow(0, hMenu))
        return hMenu;
    hMenu = WinCreateMenu(HWND_DESKTOP, nullptr);
    if (!hMenu)
        return NULLHANDLE;
    for (const SysItem &it : kSysItems) {
        MENUITEM mi{};
        mi.iPosition = MIT_END;
        // MIS_SYSCOMMAND makes a choice arrive as WM_SYSCOMMAND instead of WM_COMMAND.
        mi.afStyle = it.text ? (MIS_TEXT | MIS_SYSCOMMAND) : MIS_SEPARATOR;
        mi.id = it.cmd;
        WinSendMsg(hMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(it.text));
    }
    WinSetWindowULong(hwnd, QWL_USER, hMenu);
    return hMenu;
}

void showSysMenu(HWND hwnd, bool keyboard)
{
    HWND hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
    HWND hMenu = sysMenuPopup(hwnd);
    if (!hMenu)
        return;
    ULONG style = WinQueryWindowULong(hwndFrame, QWL_STYLE);
    ULONG buttons = 0;
    // A frame with no min/max control leaves buttons at 0, which disables Minimize, Maximize and
    // Hide.
    if (HWND hMinMax = WinWindowFromID(hwndFrame, FID_MINMAX))
        buttons = WinQueryWindowULong(hMinMax, QWL_USER);
    // The menu is reused, so every item except Close is set again at each showing. A maximized,
    // sizeable frame gets Restore but neither Size nor Move; a minimized one keeps Move.
    bool sizeable = style & FS_SIZEBORDER;
    bool state = style & (WS_MINIMIZED | WS_MAXIMIZED);
    (void)WinEnableMenuItem(hMenu, SC_RESTORE, state);
    (void)WinEnableMenuItem(hMenu, SC_SIZE, sizeable && !state);
    (void)WinEnableMenuItem(hMenu, SC_MOVE, !(style & WS_MAXIMIZED));
    (void)WinEnableMenuItem(hMenu, SC_MINIMIZE, (buttons & FCF_MINBUTTON) && !(style & WS_MINIMIZED));
    (void)WinEnableMenuItem(hMenu, SC_MAXIMIZE, (buttons & FCF_MAXBUTTON) && !(style & WS_MAXIMIZED));
    (void)WinEnableMenuItem(hMenu, SC_HIDE, (buttons & FCF_HIDEBUTTON) != 0);
    // Just below the button, in screen coordinates.
    POINTL pt{0, 0};
    // The window origin is its lower-left corner, so this point is the button's bottom edge on the
    // screen.
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &pt, 1);
    // The owner receives the menu's commands, so they go straight to the frame.
    WinSetOwner(hMenu, hwndFrame);
    if (!WinPopupMenu(HWND_DESKTOP, hwndFrame, hMenu, pt.x, pt.y, 0,
                      PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD | (keyboard ? PU_SELECTITEM : 0)))
        return;
    // The popup opens upwards from the point; a pull-down hangs below.
    SWP swp;
    // Puts the menu's top at pt.y: 700 with a height of 180 gives y = 520. Near the screen's
    // bottom, 100 - 180 is clamped to 0. Keeping swp.x preserves any horizontal constraint already
    // applied.
    if (WinQueryWindowPos(hMenu, &swp) && swp.cy > 0)
        WinSetWindowPos(hMenu, NULLHANDLE, swp.x, std::max(0L, pt.y - swp.cy), 0, 0, SWP_MOVE);
}

} // namespace

MRESULT EXPENTRY sysMenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        RECTL rcUpdate;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcUpdate);
        RECTL rc;
        WinQueryWindowRect(hwnd, &rc);
        paintFill(hps, rc, kFace);
        HWND hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
        HPOINTER hptr = (HPOINTER)LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYICON, 0, 0));
        bool drawn = false;
        if (hptr) {
            // The mini icon is taken as half the system icon size and centred: a 32-pel icon gives
            // 16, placed at x = 4 in a 24-pel button.
            LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON) / 2;
            LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON) / 2;
            drawn = WinDrawPointer(hps, (rc.xRight - cx) / 2, (rc.yTop - cy) / 2, hptr, DP_MINI);
        }
        // Also reached when there is an icon but drawing it failed.
        if (!drawn) {
            // The plain button of a frame without an icon: a raised bar.
            LONG cx = rc.xRight, cy = rc.yTop;
            RECTL bar{cx / 5, cy / 2 - 2, cx - cx / 5, cy / 2 + 2};
            paintFill(hps, bar, kFace);
            paintEdge(hps, bar, kLight, kGlyph);
        }
        // Drawn last, so the icon cannot cover the edge.
        paintEdge(hps, rc, kLight, kDark);
        WinEndPaint(hps);
        return 0;
    }
    case WM_BUTTON1DOWN:
        showSysMenu(hwnd, false);
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
        // Posted, not sent, so this procedure returns before the frame acts on the close.
        WinPostMsg(WinQueryWindow(hwnd, QW_PARENT), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                   MPFROM2SHORT(CMDSRC_MENU, TRUE));
        return MRFROMLONG(TRUE);
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_SYSMENU) {
            // The high half of mp2 is nonzero for a pointer action, so zero means the keyboard.
            showSysMenu(hwnd, !SHORT2FROMMP(mp2));
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    // The popup's parent is the desktop, so it would not go away with this button's children and
    // is destroyed by hand.
    case WM_DESTROY: {
        HWND hMenu = (HWND)WinQueryWindowULong(hwnd, QWL_USER);
        if (hMenu && WinIsWindow(0, hMenu))
            WinDestroyWindow(hMenu);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace os2
