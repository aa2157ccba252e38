// menuctl.hpp - what the two halves of the menu control share: the
// instance records of a menu window and its items, the look's measures,
// and the calls between the item side (menu.cpp: items, MM_* messages,
// layout, painting) and menu mode (menumode.cpp: the user's selection
// with mouse and keyboard).
#pragma once

#include "os2.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace os2::menuctl {

struct Item {
    MENUITEM mi;
    std::string text;
    RECTL rc{0, 0, 0, 0};       // window coordinates, valid after layout
    bool colStart = false;      // begins a new column (popup) or row (bar)
    LONG cxText = -1;           // measured text widths, -1 until measured
    LONG cxRight = 0;
    LONG top = 0, cy = 0;       // popups: offset from the top of all items, height
};

struct Menu {
    HWND hwnd = NULLHANDLE;
    ULONG style = 0;
    std::vector<Item> items;
    // The first index of every id, so that a lookup does not search the
    // items; appending keeps it, other changes rebuild it when next used.
    std::unordered_map<USHORT, int> byId;
    bool byIdValid = true;
    int sel = -1;
    bool layoutValid = false;
    LONG cx = 0, cy = 0;        // window size (popups): natural, or screen-high
    LONG cyAll = 0;             // popups: height of all items with the border
    bool scrolling = false;     // taller than the screen
    LONG scroll = 0;            // pixels of items hidden above the visible band
    int scrollDir = 0;          // the arrow the pointer rests on: -1 up, 1 down
    int scrollTicks = 0;        // how long it has rested there
    SHORT defaultId = MIT_NONE;
    // Menu mode, kept on the root.
    bool inMode = false;
    bool popup = false;
    ULONG fs = 0;
    bool downSeen[4] = {false, false, false, false};
    bool moved = false;
    bool dropped = false;       // an action bar showing its drop-downs
    HWND hwndFocusPrev = NULLHANDLE;
    std::vector<HWND> chain;    // root first, then the open submenus
    HWND root = NULLHANDLE;     // submenus: the root while open
};

const LONG kBorder = 2;       // popup frame
const LONG kGutter = 18;      // check mark column / submenu arrow column
const LONG kBarPad = 8;       // action bar item padding
const LONG kArrow = 14;       // scroll arrow strip of a tall popup, border included
const size_t kMaxItems = 0x7fff;  // items of one menu: positions 0 to 32766
const ULONG kScrollTimer = TID_USERMAX - 0x20;
const ULONG kScrollMs = 40;

struct Found {
    Menu *m = nullptr;
    int idx = -1;
};

// ---- menu.cpp ------------------------------------------------------------------
Menu *dataOf(HWND hwnd);
bool isBar(const Menu *m);
bool selectable(const Item &it);
ULONG mnemonicOf(const std::string &s);
bool findItem(Menu *m, USHORT id, bool deep, Found *f, int depth = 0);
void ensureLayout(Menu *m);
bool scrollTo(Menu *m, LONG scroll);
void scrollIntoView(Menu *m, int i);
LONG scrollStep(const Menu *m);
// The arrow strip under a point in window coordinates: -1 top, 1 bottom, 0 none.
int arrowAt(const Menu *m, POINTL p);
// A submenu item whose submenu is a conditional cascade, else nullptr.
Menu *conditionalSub(const Item &it);
int defaultIndex(Menu *s);

// ---- menumode.cpp --------------------------------------------------------------
Menu *rootOf(Menu *m);
void setSel(Menu *m, int i, Menu *root);
void closeFrom(Menu *root, size_t level);
// Closes hwndSub (and what it opened) when it is open in a chain.
void closeIfOpen(HWND hwndSub);
bool openSub(Menu *root, Menu *m, int i, bool selectFirst);
void enterMode(Menu *root, bool popup, ULONG fs);
void endMode(Menu *root, Menu *chosenIn, int chosen, bool fMouse);
int nextSelectable(Menu *m, int from, int dir);
void scrollTick(Menu *m);
void onMouse(Menu *self, ULONG msg, MPARAM mp1);
void onChar(Menu *self, MPARAM mp1, MPARAM mp2);

} // namespace os2::menuctl
