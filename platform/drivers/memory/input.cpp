// input.cpp - scripted input for the memory driver.
//
// Injected events go to the sink at once, after the reports still queued,
// so that the window manager sees the world in the order it changed. The
// driver hit-tests pointer events against its stack as a server would:
// over another program's window the event is that window's, over no
// window at all it is the desktop's, and a button's up goes where its
// down went.
#include "memdriver.hpp"
#include "pmwin.h"

#include <cctype>
#include <cstring>

namespace os2::memdrv {

namespace {

// PC keyboard scan codes of the US layout, unshifted characters.
const char kRow1[] = "1234567890-=";      // 0x02..
// Twelve keys in physical order, so the code is the first one plus the position: 'q' gives 0x10
// and ']' gives 0x1B.
const char kRow2[] = "qwertyuiop[]";      // 0x10..
const char kRow3[] = "asdfghjkl;'`";      // 0x1E..
const char kRow4[] = "\\zxcvbnm,./";      // 0x2B..
// Pairs with kUnshifted by position, so both strings must keep the same length and order: '{' at
// index 12 maps to '[' at index 12.
const char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
const char kUnshifted[] = "1234567890-=[];'`\\,./";

} // namespace

// Gives the character of the same key without Shift, or 0 when the character needs no Shift or
// lies outside ASCII. typeText uses the non-zero result as its test for Shift, so a plain 'a' or
// '1' must keep returning 0.
ULONG unshiftedOf(ULONG ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 'a';
    // Zero has to be refused before strchr, which would otherwise match the string's terminating
    // null and return an index past the last pair.
    if (ch == 0 || ch > 0x7F)
        return 0;
    const char *p = std::strchr(kShifted, int(ch));
    return p ? ULONG((unsigned char)kUnshifted[p - kShifted]) : 0;
}

// Reduces the character to its unshifted key, then looks for that key in the four rows. '?'
// becomes '/', which is at index 10 of kRow4, so the result is 0x2B + 10 = 0x35. Returns 0 for
// characters without a key here.
ULONG scanOfChar(ULONG ch)
{
    if (ch == 0 || ch > 0x7F)
        return 0;
    if (ULONG base = unshiftedOf(ch))
        ch = base;
    // Keys that stand in none of the row strings. Carriage return and line feed share the Enter
    // key.
    switch (ch) {
    case ' ': return 0x39;
    case '\t': return 0x0F;
    case '\b': return 0x0E;
    case '\r':
    case '\n': return 0x1C;
    case 0x1B: return 0x01;
    }
    struct Row { const char *keys; ULONG first; };
    static const Row rows[] = {{kRow1, 0x02}, {kRow2, 0x10}, {kRow3, 0x1E}, {kRow4, 0x2B}};
    for (const Row &r : rows)
        if (const char *p = std::strchr(r.keys, int(ch)))
            return r.first + ULONG(p - r.keys);
    return 0;
}

// Maps a virtual key to its scan code, or 0 if it has none here. keyDown, keyUp and keyToForeign
// take that 0 as the sign to try the character instead.
ULONG scanOfVk(ULONG vk)
{
    switch (vk) {
    case VK_BACKSPACE: return 0x0E;
    case VK_TAB:
    case VK_BACKTAB: return 0x0F;
    case VK_NEWLINE: return 0x1C;
    case VK_SHIFT: return 0x2A;
    case VK_CTRL: return 0x1D;
    case VK_ALT: return 0x38;
    case VK_PAUSE: return 0x5F;
    case VK_CAPSLOCK: return 0x3A;
    case VK_ESC: return 0x01;
    case VK_SPACE: return 0x39;
    case VK_PAGEUP: return 0x62;
    case VK_PAGEDOWN: return 0x67;
    case VK_END: return 0x65;
    case VK_HOME: return 0x60;
    case VK_LEFT: return 0x63;
    case VK_UP: return 0x61;
    case VK_RIGHT: return 0x64;
    case VK_DOWN: return 0x66;
    case VK_INSERT: return 0x68;
    case VK_DELETE: return 0x69;
    case VK_SCRLLOCK: return 0x46;
    case VK_NUMLOCK: return 0x45;
    case VK_ENTER: return 0x5A;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    }
    // F1 to F10 run consecutively from 0x3B, so F10 gives 0x44. F11 and F12 do not continue that
    // run and have their own cases above.
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B + (vk - VK_F1);
    return 0;
}

// Walks stack_ from the front, which is the top, and stops at the first visible window containing
// the point. The caller must hold mu_. Over one of our own surfaces both foreign and toDesktop
// stay clear, and the receiver has only the point to go by.
void MemoryDriverImpl::hitTest(RawInput &ev)
{
    ev.foreign = 0;
    ev.toDesktop = false;
    for (const StackItem &it : stack_) {
        if (it.foreign) {
            auto f = foreign_.find(it.key);
            // A minimized window keeps its rectangle in the record, so it must be skipped
            // explicitly or it would still catch clicks.
            if (f == foreign_.end() || !f->second.info.visible || f->second.info.minimized)
                continue;
            const RECTL &rc = f->second.info.rc;
            // Left and bottom edges are inside, right and top edges are outside, so two windows
            // sharing an edge never both claim a point.
            if (ev.pt.x >= rc.xLeft && ev.pt.x < rc.xRight && ev.pt.y >= rc.yBottom && ev.pt.y < rc.yTop) {
                ev.foreign = it.key;
                return;
            }
        } else {
            auto s = surfaces_.find(HWND(it.key));
            if (s == surfaces_.end() || !s->second.visible)
                continue;
            const RECTL &rc = s->second.rc;
            if (ev.pt.x >= rc.xLeft && ev.pt.x < rc.xRight && ev.pt.y >= rc.yBottom && ev.pt.y < rc.yTop)
                return;
        }
    }
    ev.toDesktop = true;
}

// The pointer position is stored before delivery, so a receiver that asks for it while handling
// the event gets the new one. The lock is dropped first because deliverThen is given mu_ to work
// with.
void MemoryDriverImpl::sendInput(RawInput ev)
{
    {
        std::lock_guard lk(mu_);
        if (ev.kind == RawInput::PointerMove || ev.kind == RawInput::ButtonDown || ev.kind == RawInput::ButtonUp)
            pointer_ = ev.pt;
    }
    // In order with the driver thread's reports, and delivered before the
    // test goes on.
    Report r;
    r.kind = Report::Input;
    r.input = ev;
    reports_.deliverThen(mu_, sink_, r, drv::ReportQueue::Briefly);
}

void MemoryDriverImpl::managerClose(HWND hwndTop)
{
    Report r;
    r.kind = Report::CloseRequest;
    r.hwnd = hwndTop;
    reports_.deliverThen(mu_, sink_, r, drv::ReportQueue::Briefly);
}

// Sends the event exactly as filled in: no hit test, no scan code lookup and no grab check, unlike
// the helpers below.
void MemoryDriverImpl::injectRaw(const RawInput &ev)
{
    sendInput(ev);
}

void MemoryDriverImpl::pointerMove(LONG x, LONG y)
{
    RawInput ev;
    ev.kind = RawInput::PointerMove;
    ev.pt = POINTL{x, y};
    {
        std::lock_guard lk(mu_);
        hitTest(ev);
    }
    sendInput(ev);
}

void MemoryDriverImpl::buttonDown(ULONG button, LONG x, LONG y, ULONG time)
{
    RawInput ev;
    ev.kind = RawInput::ButtonDown;
    ev.pt = POINTL{x, y};
    ev.button = button;
    ev.time = time;
    {
        std::lock_guard lk(mu_);
        hitTest(ev);
        // downTarget_ is indexed by button number, so only 0 to 3 are remembered. For higher
        // numbers buttonUp hit-tests afresh.
        if (button < 4)
            downTarget_[button] = DownTarget{ev.foreign, ev.toDesktop};
    }
    sendInput(ev);
}

void MemoryDriverImpl::buttonUp(ULONG button, LONG x, LONG y, ULONG time)
{
    RawInput ev;
    ev.kind = RawInput::ButtonUp;
    ev.pt = POINTL{x, y};
    ev.button = button;
    ev.time = time;
    {
        std::lock_guard lk(mu_);
        if (button < 4) {
            // The implicit grab: the up belongs to the window of the down.
            ev.foreign = downTarget_[button].foreign;
            ev.toDesktop = downTarget_[button].toDesktop;
            // The program may have closed between down and up. Its id would then name no window,
            // so the up goes to the desktop.
            if (ev.foreign && !foreign_.count(ev.foreign)) {
                ev.foreign = 0;
                ev.toDesktop = true;
            }
        } else {
            hitTest(ev);
        }
    }
    sendInput(ev);
}

void MemoryDriverImpl::click(ULONG button, LONG x, LONG y, ULONG time)
{
    buttonDown(button, x, y, time);
    // A time of 0 is passed on as 0 rather than turned into 30. With 1000 the down is at 1000 and
    // the up at 1030.
    buttonUp(button, x, y, time ? time + 30 : 0);
}

void MemoryDriverImpl::doubleClick(ULONG button, LONG x, LONG y, ULONG time)
{
    click(button, x, y, time);
    // With 1000 the second click starts at 1120 and ends at 1150.
    click(button, x, y, time ? time + 120 : 0);
}

void MemoryDriverImpl::keyDown(ULONG vk, ULONG ch, ULONG shift, ULONG scan, bool repeat)
{
    RawInput ev;
    ev.kind = RawInput::KeyDown;
    ev.vk = vk;
    ev.ch = ch;
    ev.shift = shift;
    // An explicit scan code wins, then the one of the virtual key, then the one of the character.
    // It stays 0 if none of them yields a code.
    ev.scan = scan ? scan : (vk ? scanOfVk(vk) : 0);
    if (!ev.scan)
        ev.scan = scanOfChar(ch);
    ev.repeat = repeat;
    // pointerPos takes mu_ itself, so it must be called without the lock held.
    ev.pt = pointerPos();
    sendInput(ev);
}

void MemoryDriverImpl::keyUp(ULONG vk, ULONG ch, ULONG shift, ULONG scan)
{
    RawInput ev;
    ev.kind = RawInput::KeyUp;
    ev.vk = vk;
    ev.ch = ch;
    ev.shift = shift;
    ev.scan = scan ? scan : (vk ? scanOfVk(vk) : 0);
    if (!ev.scan)
        ev.scan = scanOfChar(ch);
    ev.pt = pointerPos();
    sendInput(ev);
}

void MemoryDriverImpl::key(ULONG vk, ULONG ch, ULONG shift, ULONG scan)
{
    keyDown(vk, ch, shift, scan, false);
    keyUp(vk, ch, shift, scan);
}

// Sends a down and an up to one program, as if it had the focus. The id is not checked against the
// known windows.
void MemoryDriverImpl::keyToForeign(ULONG id, ULONG vk, ULONG ch, ULONG shift)
{
    RawInput ev;
    ev.vk = vk;
    ev.ch = ch;
    ev.shift = shift;
    ev.scan = vk ? scanOfVk(vk) : 0;
    if (!ev.scan)
        ev.scan = scanOfChar(ch);
    {
        std::lock_guard lk(mu_);
        // Read directly and not through pointerPos, since mu_ is already held here. The grab is
        // also looked up just once, so down and up go to the same place even if the receiver
        // changes the grabs in between.
        ev.pt = pointer_;
        // A grabbed key never reaches the focused program: the grab hands
        // it to the desktop, where the hotkey hooks look at it.
        if (isGrabbed(vk, ch, shift))
            ev.toDesktop = true;
        else
            ev.foreign = id;
    }
    ev.kind = RawInput::KeyDown;
    sendInput(ev);
    ev.kind = RawInput::KeyUp;
    sendInput(ev);
}

void MemoryDriverImpl::typeText(const char *text)
{
    if (!text)
        return;
    // Read as unsigned bytes, so values above 0x7F do not turn negative. They are sent as
    // characters with neither a virtual key nor a scan code.
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
        ULONG ch = *p, vk = 0, shift = 0;
        switch (ch) {
        case '\n':
        // Each byte is a keystroke of its own, so the pair "\r\n" presses Enter twice.
        case '\r': vk = VK_NEWLINE; ch = '\r'; break;
        case '\t': vk = VK_TAB; break;
        case '\b': vk = VK_BACKSPACE; break;
        case ' ': vk = VK_SPACE; break;
        case 0x1B: vk = VK_ESC; break;
        default:
            // The character itself stays shifted: 'A' is sent as 'A' with KC_SHIFT, and only the
            // scan code is that of 'a'.
            if (unshiftedOf(ch))
                shift = KC_SHIFT;
            break;
        }
        key(vk, ch, shift, 0);
    }
}

} // namespace os2::memdrv
