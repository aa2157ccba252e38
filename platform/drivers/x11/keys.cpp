// keys.cpp - X key symbols and modifier states to PM virtual keys,
// characters, scan codes and KC_* shift bits, and back for hotkey grabs.
#include "x11driver.hpp"
#include "pmwin.h"

#include <X11/keysym.h>

namespace os2::x11 {

namespace {

struct VkMap {
    KeySym ks;
    ULONG vk;
};

// The first entry for a virtual key is the one a grab uses.
const VkMap kVk[] = {
    {XK_BackSpace, VK_BACKSPACE}, {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_BACKTAB},
    {XK_Return, VK_NEWLINE},      {XK_KP_Enter, VK_ENTER},    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},       {XK_Control_L, VK_CTRL},    {XK_Control_R, VK_CTRL},
    {XK_Alt_L, VK_ALT},           {XK_Meta_L, VK_ALT},        {XK_Alt_R, VK_ALTGRAF},
    {XK_ISO_Level3_Shift, VK_ALTGRAF}, {XK_Pause, VK_PAUSE},  {XK_Break, VK_BREAK},
    {XK_Caps_Lock, VK_CAPSLOCK},  {XK_Escape, VK_ESC},        {XK_space, VK_SPACE},
    {XK_Prior, VK_PAGEUP},        {XK_KP_Prior, VK_PAGEUP},   {XK_Next, VK_PAGEDOWN},
    {XK_KP_Next, VK_PAGEDOWN},    {XK_End, VK_END},           {XK_KP_End, VK_END},
    {XK_Home, VK_HOME},           {XK_KP_Home, VK_HOME},      {XK_Left, VK_LEFT},
    {XK_KP_Left, VK_LEFT},        {XK_Up, VK_UP},             {XK_KP_Up, VK_UP},
    {XK_Right, VK_RIGHT},         {XK_KP_Right, VK_RIGHT},    {XK_Down, VK_DOWN},
    {XK_KP_Down, VK_DOWN},        {XK_Print, VK_PRINTSCRN},   {XK_Insert, VK_INSERT},
    {XK_KP_Insert, VK_INSERT},    {XK_Delete, VK_DELETE},     {XK_KP_Delete, VK_DELETE},
    {XK_Scroll_Lock, VK_SCRLLOCK}, {XK_Num_Lock, VK_NUMLOCK}, {XK_Sys_Req, VK_SYSRQ},
    {XK_Clear, VK_CLEAR},
};

} // namespace

ULONG vkOfKeysym(KeySym ks)
{
    for (const VkMap &m : kVk)
        if (m.ks == ks)
            return m.vk;
    if (ks >= XK_F1 && ks <= XK_F24)
        return VK_F1 + ULONG(ks - XK_F1);
    return 0;
}

KeySym keysymOfVk(ULONG vk)
{
    for (const VkMap &m : kVk)
        if (m.vk == vk)
            return m.ks;
    if (vk >= VK_F1 && vk <= VK_F24)
        return XK_F1 + (vk - VK_F1);
    return NoSymbol;
}

ULONG shiftOfState(unsigned state)
{
    ULONG kc = 0;
    if (state & ShiftMask)
        kc |= KC_SHIFT;
    if (state & ControlMask)
        kc |= KC_CTRL;
    if (state & Mod1Mask)
        kc |= KC_ALT;
    return kc;
}

unsigned modsOfShift(ULONG shift)
{
    unsigned m = 0;
    if (shift & KC_SHIFT)
        m |= ShiftMask;
    if (shift & KC_CTRL)
        m |= ControlMask;
    if (shift & KC_ALT)
        m |= Mod1Mask;
    return m;
}

ULONG charOfKey(Display *dpy, unsigned keycode, unsigned state, KeySym *ks)
{
    XKeyEvent ke{};
    ke.type = KeyPress;
    ke.display = dpy;
    ke.keycode = keycode;
    ke.state = state & ~(ControlMask | Mod1Mask);
    char buf[8];
    KeySym sym = NoSymbol;
    int n = XLookupString(&ke, buf, sizeof buf, &sym, nullptr);
    if (ks)
        *ks = sym;
    if (n != 1)
        return 0;
    unsigned char c = static_cast<unsigned char>(buf[0]);
    return c == 0x7F ? 0 : c;   // Delete is a virtual key only
}

// Some keys are another key with Alt (Alt+Print is SysRq): the virtual key
// of the level Alt selects, or 0 when that level has none.
ULONG altVkOfKey(Display *dpy, unsigned keycode, unsigned state)
{
    XKeyEvent ke{};
    ke.type = KeyPress;
    ke.display = dpy;
    ke.keycode = keycode;
    ke.state = state & ~ControlMask;
    char buf[8];
    KeySym sym = NoSymbol;
    XLookupString(&ke, buf, sizeof buf, &sym, nullptr);
    return vkOfKeysym(sym);
}

// Linux keyboards give X keycodes of the PC scan code plus 8 for the
// main block; the extended keys have codes of their own on PM.
ULONG scanOfKeycode(unsigned keycode)
{
    if (keycode < 8)
        return 0;
    unsigned k = keycode - 8;
    switch (k) {
    case 102: return 0x60;   // Home
    case 103: return 0x61;   // Up
    case 104: return 0x62;   // Page Up
    case 105: return 0x63;   // Left
    case 106: return 0x64;   // Right
    case 107: return 0x65;   // End
    case 108: return 0x66;   // Down
    case 109: return 0x67;   // Page Down
    case 110: return 0x68;   // Insert
    case 111: return 0x69;   // Delete
    case 96: return 0x5A;    // keypad Enter
    case 119: return 0x5F;   // Pause
    }
    return k < 0x59 ? k : 0;
}

} // namespace os2::x11
