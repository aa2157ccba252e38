// Shared fixture of the control tests: a visible top-level owner window
// that records the notifications its controls send it.
#pragma once

#include "os2.h"
#include "pmframe.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ctltest {

// One notification as the owner received it.
struct Note {
    ULONG msg;
    USHORT id;      // control id
    USHORT code;    // WM_CONTROL code, WM_COMMAND source, SB_* command
    ULONG extra;    // WM_CONTROL mp2, WM_COMMAND fMouse, slider position
    bool operator==(const Note &o) const
    {
        return msg == o.msg && id == o.id && code == o.code && extra == o.extra;
    }
};
std::string describe(const std::vector<Note> &notes);

extern std::vector<Note> gNotes;

// The composed screen of the memory driver, read once; pixels (0xRRGGBB)
// by PM screen point.
class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;
    ULONG pixel(LONG x, LONG y) const;
    // Pixels of a screen area that differ from the background / match a colour.
    int ink(const RECTL &rc, ULONG background) const;
    int count(const RECTL &rc, ULONG colour) const;

private:
    cairo_surface_t *img_;
};

class Controls : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    HWND make(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id,
              PVOID ctlData = nullptr);
    // Sends a key press (and release with up) to hwnd as WM_CHAR.
    void keyDown(HWND hwnd, USHORT vk, USHORT ch = 0, USHORT shift = 0);
    void keyUp(HWND hwnd, USHORT vk, USHORT ch = 0, USHORT shift = 0);
    void press(HWND hwnd, USHORT vk, USHORT ch = 0, USHORT shift = 0)
    {
        keyDown(hwnd, vk, ch, shift);
        keyUp(hwnd, vk, ch, shift);
    }
    void typeChars(HWND hwnd, const char *s);
    // Button 1 down and up at a window point, as sent mouse messages.
    void mouseDown(HWND hwnd, LONG x, LONG y, USHORT kc = 0);
    void mouseUp(HWND hwnd, LONG x, LONG y, USHORT kc = 0);
    void mouseMove(HWND hwnd, LONG x, LONG y);
    void click(HWND hwnd, LONG x, LONG y, USHORT kc = 0)
    {
        mouseDown(hwnd, x, y, kc);
        mouseUp(hwnd, x, y, kc);
    }
    // Dispatches what is queued (posted WM_COMMAND, paints).
    void pump();
    std::string text(HWND hwnd);
    // Notifications of one kind (WM_CONTROL ...), in order.
    std::vector<Note> notes(ULONG msg) const;
    std::vector<USHORT> codes(ULONG msg, USHORT id) const;

    static HAB hab;
    static HMQ hmq;
    HWND owner = NULLHANDLE;
};

} // namespace ctltest
