// defproc.cpp - the default window procedure, and the procedures of the
// desktop, object and foreign-window classes.
#include "wmstate.hpp"

#include <cstring>

namespace os2::wm {
namespace {

// Supplies the behaviour windows fall back on when their own procedure leaves a message alone.
// WinDefWindowProc is the common end point: desktopProc and foreignProc filter a few messages and
// pass chosen others on to it. Keys climb the owner chain, while focus changes, accelerators and
// system commands climb the parent chain until a window without an ordinary parent deals with
// them. Window records are looked up by handle under the shared lock. Handlers that message other
// windows copy what they need, release the lock and then send, so the receiving procedure does not
// run under it.
const LONG kSptrArrow = 1;

// Passes the change up through the parents until it reaches a window whose parent is the desktop,
// the object window or none. That window turns it into WM_ACTIVATE. mp1 names the other window in
// the change; mp2 holds the gain or loss flag in its low half and the FC_ flags in its high half.
MRESULT focusChange(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    HWND other = HWNDFROMMP(mp1);
    BOOL fSet = SHORT1FROMMP(mp2);
    ULONG fl = SHORT2FROMMP(mp2);
    HWND parent, top;
    {
        Lock l = lock();
        Window *w = win(hwnd);
        if (!w)
            return nullptr;
        parent = w->parent;
        top = topLevelOf(hwnd);
    }
    if (parent != HWND_DESKTOP && parent != HWND_OBJECT && parent)
        return sendMsg(parent, WM_FOCUSCHANGE, mp1, mp2);
    if (top != hwnd)
        return nullptr;
    // A top-level window that is no frame activates itself.
    bool otherInside;
    {
        Lock l = lock();
        otherInside = other && isDescendant(other, hwnd);
    }
    // Focus that moves between two windows of the same top-level window leaves its activation as
    // it is.
    if (otherInside)
        return nullptr;
    if (fSet && !(fl & FC_NOSETACTIVE))
        sendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(hwnd));
    else if (!fSet && !(fl & FC_NOLOSEACTIVE))
        sendMsg(hwnd, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(hwnd));
    return nullptr;
}

} // namespace

// WM_CLOSE has to stop here, because the default procedure would answer it by posting WM_QUIT.
MRESULT EXPENTRY desktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CLOSE:
        return nullptr;   // the desktop is not closed
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Stands in for a window that belongs to another program: requests become driver calls on the
// foreign id. Messages not named in the switch are dropped instead of getting default handling.
MRESULT EXPENTRY foreignProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    ULONG id;
    {
        Lock l = lock();
        Window *w = win(hwnd);
        if (!w || !w->foreign)
            return nullptr;
        // Copied while the lock is held, so the cases below can use the id without keeping the
        // record pinned.
        id = w->finfo.id;
    }
    switch (msg) {
    case WM_CLOSE: {
        Lock l = lock();
        driver().closeForeign(id);
        return nullptr;
    }
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE: {
            Lock l = lock();
            driver().closeForeign(id);
            return nullptr;
        }
        case SC_MINIMIZE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE);
            return nullptr;
        case SC_MAXIMIZE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
            return nullptr;
        case SC_RESTORE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE);
            return nullptr;
        case SC_HIDE:
            WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDE);
            return nullptr;
        }
        return nullptr;
    case WM_ACTIVATE:
        if (SHORT1FROMMP(mp1)) {
            Lock l = lock();
            // Looked up again because the lock was released after the first lookup and the window
            // may have gone since.
            if (Window *w = win(hwnd))
                w->foreignTouched = true;
            driver().activateForeign(id);
        }
        return nullptr;
    case WM_FOCUSCHANGE:
        // A focus that must not bring the window to the top goes to the
        // program's window as keyboard focus alone.
        if (SHORT1FROMMP(mp2) && (SHORT2FROMMP(mp2) & FC_NOBRINGTOTOP) && !(SHORT2FROMMP(mp2) & FC_NOSETACTIVE)) {
            Lock l = lock();
            driver().focusForeign(id);
            return nullptr;
        }
        // The other focus changes end in focusChange, which may send WM_ACTIVATE back to this
        // procedure and so reach activateForeign.
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_QUERYWINDOWPARAMS:
    case WM_SETWINDOWPARAMS:
    case WM_WINDOWPOSCHANGED:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return nullptr;
    }
}

// The caller must hold the lock. Class names that start with '#' are refused: "#1" gives false,
// "Editor" gives true. Foreign windows and windows without a named class give false too.
bool appClassWindow(HWND hwnd)
{
    Window *w = win(hwnd);
    return w && !w->foreign && w->cls && !w->cls->name.empty() && w->cls->name[0] != '#';
}

// Activates the top-level window around hwnd, provided it is enabled and is a frame by class name
// or by CS_FRAME. Otherwise the press changes nothing.
void activateOnPress(HWND hwnd)
{
    HWND top;
    {
        Lock l = lock();
        top = topLevelOf(hwnd);
        Window *t = win(top);
        if (!t || (t->style & WS_DISABLED) || !t->cls || !(t->cls->name == "#1" || (t->cls->style & CS_FRAME)))
            return;
        if (st().active == top) {
            // Active all along, but the display may have given the focus
            // to another program meanwhile: it comes back with the press.
            if (t->surface && !(surfaceFlags(t) & os2::SURF_POPUP))
                driver().focusSurface(top);
            return;
        }
    }
    // Reached with the lock released, since activation can run window procedures.
    WinSetActiveWindow(HWND_DESKTOP, top);
}

} // namespace os2::wm

using namespace os2::wm;

extern "C" MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DBLCLK: {
        bool own;
        {
            Lock l = lock();
            // Limited to windows of the program's own classes; a control of a '#' class does not
            // activate its frame from here.
            own = appClassWindow(hwnd);
        }
        if (own)
            activateOnPress(hwnd);
        return nullptr;
    }

    case WM_CLOSE:
        // A window that should survive a close request must handle WM_CLOSE itself, since this
        // ends the message loop that receives it.
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;

    case WM_PAINT: {
        Lock l = lock();
        // A window that paints nothing must still have its invalid area cleared, or the request to
        // paint would stand.
        if (Window *w = win(hwnd))
            validateLocked(w);
        return nullptr;
    }

    case WM_SETWINDOWPARAMS: {
        PWNDPARAMS p = (PWNDPARAMS)mp1;
        // Text is the one parameter that can be set here; a request without WPM_TEXT reports
        // FALSE.
        if (!p || !(p->fsStatus & WPM_TEXT))
            return (MRESULT)FALSE;
        Lock l = lock();
        Window *w = win(hwnd);
        if (!w)
            return (MRESULT)FALSE;
        // cchText is an upper limit and a NUL ends the text earlier: "Hello" with cchText 3 stores
        // "Hel". A null pszText clears the text.
        w->text = p->pszText ? std::string(p->pszText, strnlen(p->pszText, p->cchText)) : std::string();
        if (w->surface)
            driver().setSurfaceTitle(hwnd, w->text);
        return (MRESULT)TRUE;
    }

    case WM_QUERYWINDOWPARAMS: {
        PWNDPARAMS p = (PWNDPARAMS)mp1;
        if (!p)
            return (MRESULT)FALSE;
        Lock l = lock();
        Window *w = win(hwnd);
        if (!w)
            return (MRESULT)FALSE;
        if (p->fsStatus & WPM_TEXT) {
            if (p->pszText && p->cchText > 0) {
                // cchText is the buffer size on entry and the copied length on return, without the
                // NUL. With the text "Settings" and cchText 5, n is min(8, 4) = 4, so the caller
                // gets "Sett" and cchText 4.
                size_t n = std::min<size_t>(w->text.size(), p->cchText - 1);
                memcpy(p->pszText, w->text.data(), n);
                p->pszText[n] = 0;
                p->cchText = (ULONG)n;
            } else {
                p->cchText = 0;
            }
        } else if (p->fsStatus & WPM_CCHTEXT) {
            // Reports the full length, so a caller can size its buffer. It is looked at only when
            // WPM_TEXT is not set.
            p->cchText = (ULONG)w->text.size();
        }
        if (p->fsStatus & WPM_CBPRESPARAMS)
            p->cbPresParams = 0;
        if (p->fsStatus & WPM_CBCTLDATA)
            p->cbCtlData = 0;
        return (MRESULT)TRUE;
    }

    case WM_WINDOWPOSCHANGED: {
        // a[0] is the new position and a[1] the old one; both entries must be there.
        PSWP a = (PSWP)mp1;
        if (!a)
            return nullptr;
        bool moveNotify;
        {
            Lock l = lock();
            Window *w = win(hwnd);
            moveNotify = w && w->cls && (w->cls->style & CS_MOVENOTIFY);
        }
        // WM_SIZE carries the old size in mp1 and the new one in mp2, and is left out when the
        // size did not really change.
        if ((a[0].fl & SWP_SIZE) && (a[0].cx != a[1].cx || a[0].cy != a[1].cy))
            WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(a[1].cx, a[1].cy), MPFROM2SHORT(a[0].cx, a[0].cy));
        // The window itself hears of a move on SWP_MOVE alone; its descendants are told only if x
        // or y differs.
        if ((a[0].fl & SWP_MOVE) && moveNotify)
            WinSendMsg(hwnd, WM_MOVE, nullptr, nullptr);
        if ((a[0].fl & SWP_MOVE) && (a[0].x != a[1].x || a[0].y != a[1].y)) {
            // The descendants moved on the screen with it: those that ask
            // to be told hear of it too.
            std::vector<HWND> notify;
            {
                Lock l = lock();
                std::vector<HWND> todo;
                if (Window *w = win(hwnd))
                    todo = w->children;
                // Walks the whole subtree with a work list. Children are added even when their
                // parent did not ask for notice, so a deeper window that did is still found. The
                // messages wait until the lock is released.
                while (!todo.empty()) {
                    HWND c = todo.back();
                    todo.pop_back();
                    Window *cw = win(c);
                    if (!cw)
                        continue;
                    if (cw->cls && (cw->cls->style & CS_MOVENOTIFY))
                        notify.push_back(c);
                    todo.insert(todo.end(), cw->children.begin(), cw->children.end());
                }
            }
            for (HWND c : notify)
                WinSendMsg(c, WM_MOVE, nullptr, nullptr);
        }
        return nullptr;
    }

    case WM_FOCUSCHANGE:
        return focusChange(hwnd, mp1, mp2);

    case WM_CHAR: {
        // Keys nobody handled go up the owner chain.
        HWND owner;
        {
            Lock l = lock();
            Window *w = win(hwnd);
            owner = w ? w->owner : 0;
        }
        // FALSE tells the sender that nobody used the key.
        return owner ? WinSendMsg(owner, msg, mp1, mp2) : (MRESULT)FALSE;
    }

    case WM_TRANSLATEACCEL: {
        // Up to the frame that owns an accelerator table.
        HWND parent;
        {
            Lock l = lock();
            Window *w = win(hwnd);
            parent = w ? w->parent : 0;
        }
        if (parent && parent != HWND_DESKTOP && parent != HWND_OBJECT)
            return WinSendMsg(parent, msg, mp1, mp2);
        return (MRESULT)FALSE;
    }

    case WM_SYSCOMMAND: {
        HWND parent;
        {
            Lock l = lock();
            Window *w = win(hwnd);
            parent = w ? w->parent : 0;
        }
        // A child leaves the command to its parent, so that a system command given to a control
        // acts on the surrounding top-level window.
        if (parent && parent != HWND_DESKTOP && parent != HWND_OBJECT)
            return WinSendMsg(parent, msg, mp1, mp2);
        switch (SHORT1FROMMP(mp1)) {
        // Posted as WM_CLOSE so that the window's own procedure can still refuse or ask first.
        case SC_CLOSE: WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr); break;
        case SC_MINIMIZE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MINIMIZE); break;
        case SC_MAXIMIZE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_MAXIMIZE); break;
        case SC_RESTORE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_RESTORE); break;
        case SC_HIDE: WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDE); break;
        }
        return nullptr;
    }

    case WM_MOUSEMOVE: {
        // The arrow is the proposal; it stays unless the owner answers with another pointer.
        HPOINTER hptr = WinQuerySysPointer(HWND_DESKTOP, kSptrArrow, FALSE);
        HWND owner;
        ULONG id;
        {
            Lock l = lock();
            Window *w = win(hwnd);
            owner = w ? w->owner : 0;
            id = w ? w->id : 0;
        }
        // The owner may choose another pointer for its control.
        if (owner)
            hptr = (HPOINTER)WinSendMsg(owner, WM_CONTROLPOINTER, MPFROMSHORT(id), (MPARAM)hptr);
        WinSetPointer(HWND_DESKTOP, hptr);
        return (MRESULT)TRUE;
    }

    // Hands back the proposed pointer, so an owner without a wish of its own leaves the choice
    // made in WM_MOUSEMOVE unchanged.
    case WM_CONTROLPOINTER:
        return (MRESULT)mp2;

    case WM_HITTEST:
        return (MRESULT)HT_NORMAL;

    default:
        return nullptr;
    }
}
