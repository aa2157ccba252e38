// x11driver.hpp - the X11 display driver: our top-level windows as X
// windows, other programs' top-level windows as foreign windows, global
// input through the RECORD extension.
//
// All X traffic goes through dpy_ (and recDpy_ for recorded input) under
// mu_. The event thread drains the connection, updates the caches and
// queues reports; it hands them to the sink only with mu_ released, so a
// report never runs while the window manager is calling the driver (the
// window manager's lock is always taken before mu_, never after).
#pragma once

#include "os2driver.hpp"
#include "../report.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <compare>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace os2::x11 {

// One of our top-level surfaces.
struct Surface {
    HWND hwnd = NULLHANDLE;
    ::Window win = 0;
    ::Window frame = 0;                  // a window manager's frame around it, or 0
    RECTL rc{0, 0, 0, 0};
    ULONG flags = 0;
    bool visible = false;
    bool painted = false;                // has content to repaint exposes from
    cairo_surface_t *img = nullptr;      // backing store the GPI paints into
    cairo_surface_t *xs = nullptr;       // the X window, for putting img
    unsigned long wholePut = 0;          // serial of the first request of the last whole put
    bool mapPending = false;             // a popup mapped and not flushed since
    bool above = false;                  // kept above other programs' windows
    // Flushes that follow one another closely are put together: a put
    // waits until kPutGap after the last one (window coordinates).
    std::chrono::steady_clock::time_point lastPut;
    bool putWaiting = false;
    int waitX0 = 0, waitY0 = 0, waitX1 = 0, waitY1 = 0;
};

// Another program's top-level window. Its id is the client window's XID.
struct Client {
    ::Window win = 0;
    ::Window frame = 0;                  // child of the root holding it (win without a window manager)
    ForeignInfo info;
    LONG extLeft = 0, extTop = 0, extRight = 0, extBottom = 0;   // frame around the client
    int border = 0;                      // the client's own border width
    bool reported = false;               // creation reported
    bool ownMinimized = false;           // without a window manager we keep the states
    bool ownMaximized = false;
    RECTL restoreRc{0, 0, 0, 0};
    bool desktop = false;                // a desktop environment's desktop window
    // Under a window manager, a frame asked to lie wholly off the screen
    // is iconified instead (managers keep part of every window on the
    // screen) and reported where it was asked to be.
    enum class Park { No, Asked, Yes } park = Park::No;
    RECTL parkRc{0, 0, 0, 0};
    bool parkMinimized = false;          // parked while minimized: it stays so
    // Brought back from a park: until the manager has taken that, the
    // iconic states read are the park's, not the window's.
    bool unparking = false;
    std::chrono::steady_clock::time_point unparkUntil;
    // A withdrawn window given a place: the manager places it anew when it
    // maps it, so the place is asked for again once it holds the window.
    bool placeOnMap = false;
    bool placeSize = false;
    bool hidden = false;                 // withdrawn by us and not shown since
    bool askedSize = false;              // a frame size asked for and not read back yet
    LONG askedCx = 0, askedCy = 0;
    std::chrono::steady_clock::time_point askedAt;
    RECTL placeRc{0, 0, 0, 0};
    // What the last reads found: each part is read again only when an
    // event says it changed.
    RECTL frameRc{0, 0, 0, 0};           // the frame's place (PM), as the server has it
    int mapState = IsUnmapped;
    bool overrideRedirect = false;
    bool iconic = false;                 // WM_STATE IconicState
    bool netHidden = false, netMaxVert = false, netMaxHorz = false;
    bool skipTaskbar = false, skipPager = false, dock = false;
    int evX = 0, evY = 0, evW = 0, evH = 0;   // the frame's place from its last ConfigureNotify (X)
    // It is read once its events stop (a manager's animation sends a
    // burst of them): not before settleAt; stirredAt is the burst's start.
    std::chrono::steady_clock::time_point settleAt, stirredAt;
    bool structure = false;              // its own structure events selected (it lives in a frame)
    bool netExtents = false;             // the manager gives the frame's extents (ext* are its word)
};

// The parts of a client that a refresh reads.
enum : unsigned {
    kRecompute = 0,                      // nothing read: what is known, reported if changed
    kReadGeometry = 0x001,               // attributes and the frame's place
    kReadTitle = 0x002,
    kReadClass = 0x004,
    kReadPid = 0x008,
    kReadWmState = 0x010,                // WM_STATE
    kReadNetState = 0x020,               // _NET_WM_STATE
    kReadType = 0x040,                   // _NET_WM_WINDOW_TYPE
    kReadFrame = 0x080,                  // which window is the frame (with the geometry)
    kReadExtents = 0x100,                // _NET_FRAME_EXTENTS (with the geometry)
    kReadState = kReadWmState | kReadNetState | kReadType,
    kReadAll = 0x1ff,
    kFrameMoved = 0x200,                 // the frame's place is in evX..evH: nothing to read
};

// A child of the root: geometry in X coordinates, for hit-testing.
struct RootChild {
    int x = 0, y = 0, w = 0, h = 0;
    bool mapped = false;
};

using drv::Report;

// Reads of one round, asked for together and taken one by one (reads.cpp).
class Reads {
public:
    explicit Reads(Display *d);
    ~Reads();
    Reads(const Reads &) = delete;
    Reads &operator=(const Reads &) = delete;

    void askAttributes(::Window w) { ask(Kind::Attributes, w); }
    void askGeometry(::Window w) { ask(Kind::Geometry, w); }
    void askTranslate(::Window w, ::Window to) { ask(Kind::Translate, w, to); }
    void askTree(::Window w) { ask(Kind::Tree, w); }
    void askProperty(::Window w, Atom prop, Atom type, uint32_t longs) { ask(Kind::Property, w, prop, type, longs); }

    // nullptr: the request failed (the window is gone)
    const xcb_get_window_attributes_reply_t *attributes(::Window w)
    {
        return static_cast<xcb_get_window_attributes_reply_t *>(take(Kind::Attributes, w));
    }
    const xcb_get_geometry_reply_t *geometry(::Window w)
    {
        return static_cast<xcb_get_geometry_reply_t *>(take(Kind::Geometry, w));
    }
    const xcb_translate_coordinates_reply_t *translate(::Window w, ::Window to)
    {
        return static_cast<xcb_translate_coordinates_reply_t *>(take(Kind::Translate, w, to));
    }
    const xcb_query_tree_reply_t *tree(::Window w) { return static_cast<xcb_query_tree_reply_t *>(take(Kind::Tree, w)); }
    const xcb_get_property_reply_t *property(::Window w, Atom prop, Atom type, uint32_t longs)
    {
        return static_cast<xcb_get_property_reply_t *>(take(Kind::Property, w, prop, type, longs));
    }

    static std::string text(const xcb_get_property_reply_t *r, size_t most);
    static std::vector<unsigned long> list32(const xcb_get_property_reply_t *r, Atom type);
    static bool cardinal(const xcb_get_property_reply_t *r, long *out);

private:
    enum class Kind { Attributes, Geometry, Translate, Tree, Property };
    struct Key {
        Kind kind;
        ::Window w;
        Atom prop, type;
        auto operator<=>(const Key &) const = default;
    };
    struct Entry {
        unsigned seq = 0;
        bool taken = false;
        void *reply = nullptr;
    };
    Entry &ask(Kind kind, ::Window w, Atom prop = 0, Atom type = 0, uint32_t longs = 0);
    void *take(Kind kind, ::Window w, Atom prop = 0, Atom type = 0, uint32_t longs = 0);

    xcb_connection_t *c_;
    std::map<Key, Entry> m_;
};

// Cuts s to at most n bytes without splitting a UTF-8 sequence, and
// stops at an embedded NUL.
std::string cutUtf8(const char *s, size_t len, size_t n);

struct Grab {
    ULONG vk = 0, ch = 0, shift = 0;
    int keycode = 0;
    unsigned mods = 0;
};

// Key translation (keys.cpp).
ULONG vkOfKeysym(KeySym ks);
KeySym keysymOfVk(ULONG vk);
ULONG shiftOfState(unsigned state);
unsigned modsOfShift(ULONG shift);
// The character a key gives (Latin-1), 0 when none; Ctrl and Alt do not
// change it so that hotkeys compare alike.
ULONG charOfKey(Display *dpy, unsigned keycode, unsigned state, KeySym *ks);
ULONG scanOfKeycode(unsigned keycode);
ULONG altVkOfKey(Display *dpy, unsigned keycode, unsigned state);

// Keeps Xlib from ending the process when the connection is lost.
void installExitHandler(Display *d);

// Images put without cairo's X backend (pixels.cpp): whether the
// screen's default visual takes cairo's 32-bit pixels as they are, and
// a part of an image (ARGB32 or RGB24) put to a drawable of that depth
// (24, or 32 for pixmaps of that depth); false when it cannot be.
bool takesImagePixels(Display *dpy, int screen);
int nativeOrder();   // the byte order of our pixels (LSBFirst or MSBFirst)
bool putImagePixels(Display *dpy, Drawable d, GC gc, cairo_surface_t *img, int depth, int x, int y, int w, int h,
                    int dx, int dy);

// Drops from other X programs (xdnd.cpp): marks one of our windows as a
// target; takes the XDND messages and selection answers of the event
// thread (true when the event was one of them).
void xdndMakeAware(Display *d, ::Window w);
bool xdndEvent(Display *d, XEvent &ev, LONG screenH);
// The drag's timeouts (a source that never gives its data, or is gone);
// the milliseconds until the next one, -1 while no drag comes in.
int xdndTick(Display *d);

class X11Driver final : public Driver {
public:
    enum Hit { HitOurs, HitForeign, HitDesktop, HitUnknown };

    explicit X11Driver(Display *dpy);
    ~X11Driver() override;

    const char *name() const override { return "x11"; }
    ULONG capabilities() const override { return CAP_AUDIBLE_BELL; }
    bool open(DriverSink *sink) override;
    void close() override;
    SIZEL screenSize() override;
    bool createSurface(HWND hwnd, const RECTL &rc, ULONG flags) override;
    void destroySurface(HWND hwnd) override;
    void showSurface(HWND hwnd, bool visible) override;
    void setSurfaceTitle(HWND hwnd, const std::string &title) override;   // ourwindows.cpp
    void grabKeyboard(HWND hwndTop) override;                             // ourwindows.cpp
    void grabPointer(HWND hwndTop) override;                              // ourwindows.cpp
    void focusSurface(HWND hwndTop) override;                             // ourwindows.cpp
    bool claimDisplayService(const char *name) override;                  // ourwindows.cpp
    void setSurfaceRect(HWND hwnd, const RECTL &rc) override;
    void restackSurface(HWND hwnd, const StackRef &behind) override;
    void keepSurfaceAbove(HWND hwnd, bool above) override;               // ourwindows.cpp
    cairo_surface_t *surface(HWND hwnd) override;
    void flush(HWND hwnd, const RECTL &rc) override;
    POINTL pointerPos() override;
    void setPointerPos(POINTL pt) override;
    void setPointerShape(HWND hwnd, ULONG sptr, cairo_surface_t *image, POINTL hotspot) override;
    void bell(ULONG frequency, ULONG duration) override;
    void setRootBackground(cairo_surface_t *image, BackgroundMode mode, ULONG tiles, bool keepAfterExit) override;
    void applyForeign(const std::vector<ForeignOp> &ops) override;
    void closeForeign(ULONG id) override;
    void activateForeign(ULONG id) override;
    void focusForeign(ULONG id) override;
    std::vector<ForeignInfo> enumForeign() override;
    bool grabKey(ULONG vk, ULONG ch, ULONG shift) override;
    void ungrabKey(ULONG vk, ULONG ch, ULONG shift) override;

    // Called by the error handlers (any thread inside an X call on our
    // connections, which is always with mu_ held).
    void xError(Display *d, const XErrorEvent &e);
    void ioError(Display *d);
    bool owns(Display *d) const { return d && (d == dpy_ || d == recDpy_ || d == bgDpy_); }

private:
    // ---- everything below expects mu_ held ----
    bool usable() const { return dpy_ && !lost_; }
    void wake();
    void queue(Report r) { reports_.push(std::move(r)); }
    Atom atom(const char *name);
    void initAtoms();

    // conversions
    LONG screenH() const { return scrH_; }
    POINTL toPM(int x, int y) const { return POINTL{x, scrH_ - 1 - y}; }
    RECTL rectToPM(int x, int y, int w, int h) const { return RECTL{x, scrH_ - y - h, x + w, scrH_ - y}; }

    // surfaces (surfaces.cpp)
    Surface *surfaceOf(HWND hwnd);
    Surface *surfaceOfWin(::Window w);
    bool putPart(Surface &s, int x, int y, int w, int h);   // true when it was the whole window
    void putImage(Surface &s, int x, int y, int w, int h);
    void putWaitingPart(Surface &s);
    int putsDue();                       // puts the waiting parts that are due; ms to the next, or -1
    Cursor fontCursor(ULONG sptr);
    Cursor blankCursor();
    Cursor imageCursor(cairo_surface_t *image, POINTL hotspot);

    // foreign windows (foreign.cpp)
    bool wmRunning();
    void checkWm();                      // lastWm_ and netSupported_ from the root
    void scan();
    void markDirty(::Window w, unsigned what = kReadAll) { dirty_[w] |= what; }
    bool readsServer(const Client &c, unsigned what) const;
    void askReads(const Client &c, unsigned what, Reads &r);   // what refresh will read
    bool readGeometry(Client &c, unsigned what, Reads &r);
    void refresh(Client &c, unsigned what, Reads &r);
    // Reads what is marked; a geometry read waits until the client's events
    // have settled. Returns ms until the next waiting one is due, or -1.
    int refreshDirty(size_t most = SIZE_MAX);
    void stirred(Client &c);             // an event about it arrived
    const Client *settling(::Window w, unsigned what, std::chrono::steady_clock::time_point now) const;
    bool dueDirty() const;               // something marked can be read now
    void updateStacking();
    void dropClient(::Window w);
    Client *clientOf(ULONG id);
    Client *clientOfAny(::Window w);     // the client, its frame or a window inside
    ::Window frameOf(::Window w);
    ::Window frameOf(::Window w, Reads &r);
    void sendRootMessage(::Window w, Atom type, long d0, long d1, long d2, long d3, long d4);
    void setNetState(Client &c, bool add, Atom a1, Atom a2);
    void moveClient(Client &c, const RECTL &rc, bool move, bool size);
    void requestMove(Client &c, const RECTL &frame);
    void hideClient(Client &c);
    void deiconify(Client &c);
    void restackClient(Client &c, const ForeignOp &op);
    void minimizeClient(Client &c);
    void maximizeClient(Client &c);
    void restoreClient(Client &c);
    void activateLocked(Client &c);
    bool hasProtocol(::Window w, Atom proto);
    bool supported(Atom a);
    // A property read now, or taken from the round's reads.
    bool cardinalProperty(::Window w, Atom prop, long *out, Reads *r = nullptr);
    std::vector<Atom> atomList(::Window w, Atom prop, Reads *r = nullptr);
    void readRootOrder();

    // input (input.cpp)
    void handleEvent(XEvent &ev);
    void ourInput(Surface &s, XEvent &ev);
    static void recordCallback(XPointer closure, XRecordInterceptData *data);
    void recorded(const unsigned char *data, int len);
    Hit hitTest(RawInput &in);
    void readModifierMap();
    void keyInput(RawInput &in, unsigned keycode, unsigned state, bool down);
    bool focusOnOurs(::Window focus);    // the server's focus is one of our windows
    std::vector<unsigned> lockCombos() const;

    // root (root.cpp)
    void restoreRoot();
    Pixmap publishBackground(cairo_surface_t *canvas);        // the root's new background, or 0
    Pixmap publishBackgroundXlib(cairo_surface_t *canvas);

    void eventThread();
    void startRecord();                  // on the event thread, mu_ not held (xconn.cpp)

    std::mutex mu_;
    Display *dpy_ = nullptr;
    Display *recDpy_ = nullptr;          // RECORD data connection
    Display *bgDpy_ = nullptr;           // the background's own, while it is made
    XRecordContext recCtx_ = 0;
    std::string dpyName_;
    int screen_ = 0;
    ::Window root_ = 0;
    Visual *visual_ = nullptr;
    bool directPut_ = false;             // our pixels go to the server as they are
    GC putGc_ = 0;                       // for those puts to windows of the default depth
    LONG scrW_ = 0, scrH_ = 0;
    std::thread thread_;
    int wakePipe_[2] = {-1, -1};
    bool stop_ = false;
    std::atomic<bool> lost_{false};
    bool lostReported_ = false;
    drv::ReportQueue reports_;

    std::map<HWND, Surface> surfaces_;
    std::map<::Window, HWND> surfaceWin_;
    std::map<ULONG, Cursor> fontCursors_;
    Cursor imgCursor_ = 0;               // an image pointer of ours, freed when replaced
    Cursor curCursor_ = 0;               // the pointer our windows show

    std::map<::Window, Client> clients_;
    std::map<::Window, unsigned> dirty_;   // what to read of each client
    bool needScan_ = true;
    bool needOrder_ = true;
    bool needStackList_ = true;          // the manager's stacking list changed
    std::vector<Atom> stackList_;        // as last read
    std::vector<::Window> rootOrder_;    // root children, bottom first
    std::map<::Window, RootChild> rootKids_;
    std::vector<ULONG> lastStacking_;
    bool lastWm_ = false;
    std::vector<Atom> netSupported_;     // the window manager's _NET_SUPPORTED, read with lastWm_

    // error trap: while trapping_, errors are counted for the caller to
    // look at instead of going to the trace
    bool trapping_ = false;
    int errors_ = 0;
    int lastError_ = 0;

    // keys
    std::vector<Grab> grabs_;
    HWND kbdGrab_ = 0;        // our popup holding the keyboard, or 0
    HWND focusPending_ = 0;   // to get the focus once the server shows it
    HWND ptrGrab_ = 0;        // our popup holding the pointer, or 0
    HWND ptrGrabPending_ = 0; // a pointer grab to try again (another client's ended first)
    void tryPointerGrab(HWND hwndTop);          // mu_ held
    void processRecorded(RawInput &in, int type, unsigned detail);
    bool grabbing(HWND hwndTop);                // the grab holds: its popup is shown
    // Surfaces kept above others (ourwindows.cpp): the manager's state, set
    // before a map; without a manager that keeps it, a raise over the
    // topmost other program's window (after every restack).
    bool managerKeepsAbove();
    void setAboveProperty(Surface &s);
    void keepAboveBare();
    unsigned numLockMask_ = 0, scrollLockMask_ = 0;
    std::map<unsigned, unsigned> modOfKeycode_;
    unsigned recState_ = 0;              // modifier state seen in recorded input
    std::set<unsigned> keysDown_;
    struct DownTarget { ULONG foreign = 0; bool toDesktop = false; bool valid = false; };
    DownTarget recDown_[4];              // where each recorded button's down went

    // root background
    XID rootPixmap_ = 0;                 // kept by a retained connection
    bool keepRoot_ = false;

    struct Atoms {
        Atom WM_STATE, WM_PROTOCOLS, WM_DELETE_WINDOW, WM_CHANGE_STATE, WM_CLASS, WM_NAME, UTF8_STRING;
        Atom NET_WM_NAME, NET_WM_PID, NET_WM_STATE, NET_WM_STATE_HIDDEN, NET_WM_STATE_MAXIMIZED_VERT,
            NET_WM_STATE_MAXIMIZED_HORZ, NET_WM_STATE_SKIP_TASKBAR, NET_WM_STATE_SKIP_PAGER, NET_CLIENT_LIST,
            NET_CLIENT_LIST_STACKING, NET_ACTIVE_WINDOW, NET_MOVERESIZE_WINDOW, NET_RESTACK_WINDOW, NET_CLOSE_WINDOW,
            NET_SUPPORTED, NET_SUPPORTING_WM_CHECK, NET_WM_WINDOW_TYPE, NET_WM_WINDOW_TYPE_DESKTOP,
            NET_WM_WINDOW_TYPE_DOCK, NET_FRAME_EXTENTS, XROOTPMAP_ID, ESETROOT_PMAP_ID, MOTIF_WM_HINTS,
            NET_WM_STATE_ABOVE;
    } a_{};
};

} // namespace os2::x11
