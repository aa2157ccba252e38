/*
 * Drives controls by sending them key and mouse messages and records what they report back.
 * SetUp() creates an owner window whose procedure turns control, command, help and scroll messages
 * into entries of gNotes, which notes() and codes() filter and describe() prints. The PM session
 * is shared by all suites, while the note list is emptied before each test. Screen reads the
 * composed picture, so outstanding paints must be pumped before one is created.
 */
#include "ctltest.hpp"

#include "os2test_driver.h"

#include <cairo.h>
#include <cstdint>
#include <cstdio>

namespace ctltest {

std::vector<Note> gNotes;
HAB Controls::hab = NULLHANDLE;
HMQ Controls::hmq = NULLHANDLE;

std::string describe(const std::vector<Note> &notes)
{
    std::string s;
    for (const Note &n : notes) {
        char buf[96];
        PCSZ name = WinMessageName(n.msg);
        snprintf(buf, sizeof buf, "%s(id %u, code %u, %lu)\n", name ? name : "?", n.id, n.code,
                 n.extra);
        s += buf;
    }
    return s;
}

Screen::Screen() : img_(os2test::screenImage())
{
    // Finishes pending drawing so that the pixel memory read directly later is up to date.
    cairo_surface_flush(img_);
}

Screen::~Screen()
{
    cairo_surface_destroy(img_);
}

ULONG Screen::pixel(LONG x, LONG y) const
{
    int h = cairo_image_surface_get_height(img_);
    // Points off the screen give a value no real pixel can have, as those are masked to 24 bits.
    // So ink() counts them as different and count() does not match them to a 24-bit colour.
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(img_) || y >= h)
        return 0xffffffff;
    // PM counts rows from the bottom and cairo from the top: with a height of 600, y 0 is image
    // row 599.
    const unsigned char *row = cairo_image_surface_get_data(img_) + (h - 1 - y) * cairo_image_surface_get_stride(img_);
    return ((const uint32_t *)row)[x] & 0xffffff;
}

int Screen::ink(const RECTL &rc, ULONG background) const
{
    int n = 0;
    for (LONG y = rc.yBottom; y < rc.yTop; ++y)
        for (LONG x = rc.xLeft; x < rc.xRight; ++x)
            n += pixel(x, y) != background;
    return n;
}

int Screen::count(const RECTL &rc, ULONG colour) const
{
    int n = 0;
    for (LONG y = rc.yBottom; y < rc.yTop; ++y)
        for (LONG x = rc.xLeft; x < rc.xRight; ++x)
            n += pixel(x, y) == colour;
    return n;
}

namespace {
MRESULT EXPENTRY ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CONTROL:
        // Only the number in mp2 is kept. Where a control passes a pointer, the note holds the
        // address and not the data behind it.
        gNotes.push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), LONGFROMMP(mp2)});
        return 0;
    case WM_COMMAND:
    case WM_HELP:
    case WM_SYSCOMMAND:
        // Returning here keeps WinDefWindowProc from acting on a system command; it is recorded
        // and nothing more.
        gNotes.push_back({msg, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)});
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        // The halves of mp2 are swapped against the case above: the SB_* command is in the high
        // one, the slider position in the low one.
        gNotes.push_back({msg, SHORT1FROMMP(mp1), SHORT2FROMMP(mp2), SHORT1FROMMP(mp2)});
        return 0;
    case WM_PAINT: {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinQueryWindowRect(hwnd, &rc);
        WinFillRect(hps, &rc, SYSCLR_DIALOGBACKGROUND);
        WinEndPaint(hps);
        return 0;
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

void Controls::SetUpTestSuite()
{
    // Runs once for every suite derived from Controls, but queue and window class must be created
    // just once.
    if (hab)
        return;
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "CtlTestOwner", ownerProc, CS_CLIPCHILDREN, 0);
}

void Controls::SetUp()
{
    gNotes.clear();
    owner = WinCreateWindow(HWND_DESKTOP, "CtlTestOwner", "", WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                            460, 360, NULLHANDLE, HWND_TOP, 1, NULL, NULL);
    ASSERT_TRUE(owner);
}

void Controls::TearDown()
{
    // Takes the controls with it as its children; the pump then clears leftover messages before
    // the next test.
    if (owner)
        WinDestroyWindow(owner);
    pump();
}

HWND Controls::make(PCSZ cls, PCSZ txt, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id,
                    PVOID ctlData)
{
    // The test window is both parent and owner, which is what brings the control's notifications
    // to ownerProc.
    HWND h = WinCreateWindow(owner, cls, txt, style | WS_VISIBLE, x, y, cx, cy, owner, HWND_BOTTOM, id,
                             ctlData, NULL);
    EXPECT_TRUE(h) << "creating control " << id;
    return h;
}

void Controls::keyDown(HWND hwnd, USHORT vk, USHORT ch, USHORT shift)
{
    // The flags follow from the arguments: VK_RIGHT alone sets KC_VIRTUALKEY, a character alone
    // sets KC_CHAR.
    USHORT fs = shift | (vk ? KC_VIRTUALKEY : 0) | (ch ? KC_CHAR : 0);
    WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(ch, vk));
}

void Controls::keyUp(HWND hwnd, USHORT vk, USHORT ch, USHORT shift)
{
    USHORT fs = shift | KC_KEYUP | (vk ? KC_VIRTUALKEY : 0) | (ch ? KC_CHAR : 0);
    WinSendMsg(hwnd, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(ch, vk));
}

void Controls::typeChars(HWND hwnd, const char *s)
{
    // Sends presses without releases. The cast keeps characters above 127 from being
    // sign-extended.
    for (; *s; ++s)
        keyDown(hwnd, 0, (UCHAR)*s);
}

void Controls::mouseDown(HWND hwnd, LONG x, LONG y, USHORT kc)
{
    WinSendMsg(hwnd, WM_BUTTON1DOWN, MPFROM2SHORT(x, y), MPFROM2SHORT(0, kc));
}

void Controls::mouseUp(HWND hwnd, LONG x, LONG y, USHORT kc)
{
    WinSendMsg(hwnd, WM_BUTTON1UP, MPFROM2SHORT(x, y), MPFROM2SHORT(0, kc));
}

void Controls::mouseMove(HWND hwnd, LONG x, LONG y)
{
    WinSendMsg(hwnd, WM_MOUSEMOVE, MPFROM2SHORT(x, y), MPFROM2SHORT(0, 0));
}

void Controls::pump()
{
    os2test::pumpMessages();
}

std::string Controls::text(HWND hwnd)
{
    char buf[1024];
    LONG n = WinQueryWindowText(hwnd, sizeof buf, buf);
    return std::string(buf, n > 0 ? n : 0);
}

std::vector<Note> Controls::notes(ULONG msg) const
{
    std::vector<Note> r;
    for (const Note &n : gNotes)
        if (n.msg == msg)
            r.push_back(n);
    return r;
}

std::vector<USHORT> Controls::codes(ULONG msg, USHORT id) const
{
    std::vector<USHORT> r;
    for (const Note &n : gNotes)
        if (n.msg == msg && n.id == id)
            r.push_back(n.code);
    return r;
}

} // namespace ctltest
