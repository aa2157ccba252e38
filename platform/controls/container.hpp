// container.hpp - the container control's instance record and layout,
// shared by its logic (container.cpp) and its painter (container_paint.cpp).
//
// Records and column descriptions are allocated by the container with a
// header of its own in front (the links of the item order), and every
// pointer the application passes back is looked up in the set of what this
// container allocated before it is used, so a stale or foreign pointer is an
// error answer, never a crash.
#pragma once

#include "ctlcommon.hpp"

#include <unordered_set>
#include <vector>

namespace os2::ctl::cnr {

struct Cnr;

struct RecHdr {
    RecHdr *prev;
    RecHdr *next;
    LONG row;            // index in Cnr::rows while rows are current
    ULONG inserted;      // 1 while in the item order
    ULONG cbRecord;      // the record's bytes: its core and the application's
};
static_assert(sizeof(RecHdr) % 4 == 0);

inline PRECORDCORE recOf(RecHdr *h) { return (PRECORDCORE)(h + 1); }
inline RecHdr *hdrOf(PRECORDCORE p) { return (RecHdr *)p - 1; }

constexpr LONG kSplitWidth = 6;   // the split bar, wide enough to grab
constexpr LONG kCellPad = 4;      // blank on each side of a cell's text

struct Layout {
    RECTL inner;          // inside the frame line
    bool split;           // a split bar divides two column groups
    RECTL pane[2];        // title and data area of each group (pane 1 empty without split)
    RECTL bar;            // the split bar
    LONG titleTop, titleBottom;   // title band (empty without titles)
    LONG rowsTop, rowsBottom;     // data band
    RECTL vscroll, hscroll[2];
};

struct Cnr {
    HWND hwnd = NULLHANDLE;
    std::unordered_set<RecHdr *> allocated;          // records this container gave out
    std::unordered_set<PFIELDINFO> fieldsAllocated;  // columns this container gave out
    std::vector<PFIELDINFO> fields;                  // inserted columns, in order
    RecHdr *head = nullptr, *tail = nullptr;
    ULONG count = 0;                                 // inserted records
    std::vector<RecHdr *> rows;                      // shown records, in order
    bool rowsDirty = true;
    std::vector<LONG> widths;                        // per column of fields
    bool widthsDirty = true;
    CNRINFO info{};
    LONG top = 0;                                    // first shown row
    LONG xOff[2] = {0, 0};                           // horizontal scroll of each pane
    RecHdr *cursor = nullptr;
    RecHdr *anchor = nullptr;
    bool focus = false;
    bool dragSplit = false;
    LONG dragDx = 0;
    bool tracking = false;
    HWND vscroll = NULLHANDLE;
    HWND hscroll[2] = {NULLHANDLE, NULLHANDLE};
    // Font measures, taken again after a font change.
    LONG lineH = 0, desc = 0;
    LONG adv[128] = {};                              // advance of each ASCII character
    bool measured = false;
};

Cnr *get(HWND hwnd);
Layout layout(HWND hwnd, Cnr *c);
void measureFont(HWND hwnd, Cnr *c);
LONG textWidth(HWND hwnd, Cnr *c, const char *s, LONG len);
LONG rowHeight(HWND hwnd, Cnr *c);
LONG titleLines(Cnr *c);
const std::vector<RecHdr *> &rows(Cnr *c);
void computeWidths(HWND hwnd, Cnr *c);
// Which pane a column is shown in (0 left, 1 right).
int paneOf(Cnr *c, size_t col);
// The text of a column in a record (empty for non-text data).
const char *cellText(PFIELDINFO f, RecHdr *h, char *buf, size_t cb);
// First line of a text and its length.
LONG firstLine(const char *s);

void paint(HWND hwnd, Cnr *c);

} // namespace os2::ctl::cnr
