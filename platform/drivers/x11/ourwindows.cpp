// ourwindows.cpp - what our top-level windows tell the server beside their
// pixels: their texts as X names, so that a window manager's title bars and
// lists, and tools that look windows up by name, see what PM shows; and
// the keyboard and the pointer for a popup menu in menu mode; and a window
// kept above other programs' windows.
#include "x11driver.hpp"

#include <X11/Xatom.h>

namespace os2::x11 {

void X11Driver::setSurfaceTitle(HWND hwnd, const std::string &title)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwnd);
    if (!s || !usable())
        return;
    // The text is in the PM code page; its Latin-1 reading is close enough
    // for a name, and WM_NAME takes the bytes as they are.
    std::string utf8;
    utf8.reserve(title.size());
    for (unsigned char c : title) {
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    XChangeProperty(dpy_, s->win, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title.data()), int(title.size()));
    XChangeProperty(dpy_, s->win, a_.NET_WM_NAME, a_.UTF8_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(utf8.data()), int(utf8.size()));
    XFlush(dpy_);
}

// A window manager gives the display's focus to its clients, never to an
// override-redirect menu: the menu takes the keyboard while it is focused.
// The server ends the grab by itself when the window is unmapped.
void X11Driver::grabKeyboard(HWND hwndTop)
{
    std::lock_guard lk(mu_);
    if (!usable())
        return;
    Surface *s = hwndTop ? surfaceOf(hwndTop) : nullptr;
    if (!s) {
        if (kbdGrab_)
            XUngrabKeyboard(dpy_, CurrentTime);
        kbdGrab_ = 0;
        XFlush(dpy_);
        return;
    }
    int r = XGrabKeyboard(dpy_, s->win, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    kbdGrab_ = r == GrabSuccess ? hwndTop : 0;
}

// The pointer likewise, so that a click outside the menu closes it and
// reaches no other program, as under PM. A press on the desktop that opened
// the menu may still be grabbed by the window manager: the grab is tried
// again with the recorded input that follows, until that press ends.
void X11Driver::grabPointer(HWND hwndTop)
{
    std::lock_guard lk(mu_);
    ptrGrabPending_ = 0;
    if (!usable())
        return;
    if (!hwndTop || !surfaceOf(hwndTop)) {
        if (ptrGrab_)
            XUngrabPointer(dpy_, CurrentTime);
        ptrGrab_ = 0;
        XFlush(dpy_);
        return;
    }
    tryPointerGrab(hwndTop);
}

void X11Driver::tryPointerGrab(HWND hwndTop)
{
    Surface *s = surfaceOf(hwndTop);
    if (!s || !usable()) {
        ptrGrabPending_ = 0;
        return;
    }
    int r = XGrabPointer(dpy_, s->win, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
    ptrGrab_ = r == GrabSuccess ? hwndTop : 0;
    ptrGrabPending_ = r == GrabSuccess ? 0 : hwndTop;
}

// The server ends a grab by itself when its window is unmapped.
bool X11Driver::grabbing(HWND hwndTop)
{
    Surface *s = hwndTop ? surfaceOf(hwndTop) : nullptr;
    return s && s->visible;
}

void X11Driver::focusSurface(HWND hwndTop)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwndTop);
    focusPending_ = 0;
    if (!s || !usable())
        return;
    ::Window focus = 0;
    int revert;
    XGetInputFocus(dpy_, &focus, &revert);
    if (focus == s->win)
        return;
    XWindowAttributes wa{};
    if (XGetWindowAttributes(dpy_, s->win, &wa) && wa.map_state == IsViewable) {
        XSetInputFocus(dpy_, s->win, RevertToPointerRoot, CurrentTime);
        XFlush(dpy_);
    } else {
        focusPending_ = hwndTop;   // a window not shown yet cannot take it
    }
}

// A selection per service and screen, as window managers hold theirs: the
// first owner keeps it for the life of its connection.
bool X11Driver::claimDisplayService(const char *name)
{
    std::lock_guard lk(mu_);
    if (!usable() || !name)
        return false;
    std::string sel = std::string("_OS2_") + name + "_S" + std::to_string(screen_);
    Atom a = XInternAtom(dpy_, sel.c_str(), False);
    if (XGetSelectionOwner(dpy_, a) != None)
        return false;
    ::Window w = XCreateWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    XSetSelectionOwner(dpy_, a, w, CurrentTime);
    bool mine = XGetSelectionOwner(dpy_, a) == w;
    if (!mine)
        XDestroyWindow(dpy_, w);
    XFlush(dpy_);
    return mine;
}

// ---- kept above ------------------------------------------------------------------

bool X11Driver::managerKeepsAbove()
{
    return supported(a_.NET_WM_STATE_ABOVE);
}

// What a manager reads when it maps the window.
void X11Driver::setAboveProperty(Surface &s)
{
    if (!managerKeepsAbove())
        return;
    if (s.above)
        XChangeProperty(dpy_, s.win, a_.NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&a_.NET_WM_STATE_ABOVE), 1);
    else
        XDeleteProperty(dpy_, s.win, a_.NET_WM_STATE);
}

void X11Driver::keepSurfaceAbove(HWND hwnd, bool above)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwnd);
    if (!s || !usable())
        return;
    s->above = above;
    if (managerKeepsAbove()) {
        if (s->visible) {
            // A mapped window's state is the manager's: it is asked.
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = s->win;
            e.xclient.message_type = a_.NET_WM_STATE;
            e.xclient.format = 32;
            e.xclient.data.l[0] = above ? 1 : 0;   // add, remove
            e.xclient.data.l[1] = long(a_.NET_WM_STATE_ABOVE);
            e.xclient.data.l[3] = 1;               // asked by the application
            XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            setAboveProperty(*s);
        }
    } else if (above) {
        keepAboveBare();
    }
    XFlush(dpy_);
}

// Directly above the topmost other program's window, so that popups
// (menus of ours and of others, override-redirect) stay over it.
void X11Driver::keepAboveBare()
{
    if (managerKeepsAbove())
        return;
    for (auto &[hwnd, s] : surfaces_) {
        if (!s.above || !s.visible)
            continue;
        ::Window top = s.frame ? s.frame : s.win;
        size_t at = rootOrder_.size(), other = rootOrder_.size();
        for (size_t i = 0; i < rootOrder_.size(); ++i) {
            ::Window w = rootOrder_[i];
            if (w == top) {
                at = i;
                continue;
            }
            auto k = rootKids_.find(w);
            const Client *c = clientOfAny(w);
            if (k != rootKids_.end() && k->second.mapped && c && !c->desktop)
                other = i;
        }
        if (at == rootOrder_.size() || other == rootOrder_.size() || other < at)
            continue;
        if (top == s.win) {
            XWindowChanges wc{};
            wc.sibling = rootOrder_[other];
            wc.stack_mode = Above;
            XConfigureWindow(dpy_, s.win, CWSibling | CWStackMode, &wc);
        } else {
            XRaiseWindow(dpy_, s.win);   // a manager's frame: the manager decides
        }
        needOrder_ = true;
    }
}

} // namespace os2::x11
