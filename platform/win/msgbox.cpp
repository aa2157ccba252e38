// msgbox.cpp - WinMessageBox: a modal dialog built for each box.
//
// The box is a dialog frame (window id = idWindow, so the help manager
// finds its help subtable) with an icon, the text wrapped to a readable
// width (line breaks kept) and the buttons of the style. Every box is
// written to OS2_MSGBOX_LOG when set, offered to a test responder, and
// answered at once with its default button under OS2_MSGBOX_ANSWER=default.
// The log is a host file named by a host path, written without translation.
#define OS2_NO_FOPEN_REDIRECT
#include "os2.h"
#include "os2test_dlg.h"
#include "resources.hpp"
#include "settings.hpp"
#include "wm.hpp"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace os2 {
namespace {

// Builds, shows and tears down a message box in a single call. WinMessageBox creates a hidden
// frame, measures the wrapped text and the buttons, sizes the frame from those figures and then
// adds the children. The two small window procedures paint the icon and the text, while the dialog
// procedure turns a button's command into the result. A responder or a setting can supply the
// answer before the dialog loop starts, and both routes leave through the same cleanup.
// registerMsgBoxClasses must have run first, because the icon and text children are created by
// class name.
const char kIconClass[] = "Os2MsgBoxIcon";
const char kTextClass[] = "Os2MsgBoxText";

struct Button { USHORT id; PCSZ text; };

// The low four bits of the style are a number, not flags, so they are compared as a whole. An
// unlisted value falls back to a single OK. The order here is the order on screen and the one
// defaultIndex counts in; Help goes last so that it does not shift the others.
std::vector<Button> buttonsOf(ULONG fl)
{
    std::vector<Button> b;
    switch (fl & 0x000f) {
    case MB_OKCANCEL:         b = {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}}; break;
    case MB_RETRYCANCEL:      b = {{MBID_RETRY, "~Retry"}, {MBID_CANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: b = {{MBID_ABORT, "~Abort"}, {MBID_RETRY, "~Retry"}, {MBID_IGNORE, "~Ignore"}}; break;
    case MB_YESNO:            b = {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}}; break;
    case MB_YESNOCANCEL:      b = {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}, {MBID_CANCEL, "Cancel"}}; break;
    case MB_CANCEL:           b = {{MBID_CANCEL, "Cancel"}}; break;
    case MB_ENTER:            b = {{MBID_ENTER, "~Enter"}}; break;
    case MB_ENTERCANCEL:      b = {{MBID_ENTER, "~Enter"}, {MBID_CANCEL, "Cancel"}}; break;
    case MB_OK:
    default:                  b = {{MBID_OK, "OK"}}; break;
    }
    if (fl & MB_HELP)
        b.push_back({MBID_HELP, "Help"});
    return b;
}

// Turns the default-button flags into an index that is valid for the list. MB_DEFBUTTON3 on a
// Yes/No box gives 2, which is not below 2 buttons, so the first button becomes the default.
ULONG defaultIndex(ULONG fl, size_t nButtons)
{
    size_t i = (fl & MB_DEFBUTTON3) ? 2 : (fl & MB_DEFBUTTON2) ? 1 : 0;
    return (ULONG)(i < nButtons ? i : 0);
}

// Breaks text at its line breaks and at blanks so that no line is wider
// than cxMax (a single long word stays whole).
std::string wrapText(HWND hwnd, const std::string &text, LONG cxMax, LONG *cxUsed, int *lines)
{
    std::string out;
    LONG widest = 0;
    int n = 0;
    size_t start = 0;
    // The comparison includes text.size() so that empty text and a trailing line break still yield
    // a line. "a\n" has size 2 and start becomes 2 after the first pass, so a second, empty line
    // is flushed and the count is 2.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r')
            para.pop_back();
        // Greedy fill of one paragraph.
        std::string line;
        size_t i = 0;
        // Line breaks go between lines and not after the last one, so textWndProc, which splits at
        // the same character, finds as many lines as are counted in n.
        auto flush = [&](const std::string &l) {
            if (n++)
                out += '\n';
            out += l;
            widest = std::max(widest, textWidth(hwnd, l.c_str(), (LONG)l.size(), false));
        };
        if (para.empty())
            flush("");
        while (i < para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            // The candidate is measured as a whole string rather than by adding word widths. A
            // word is accepted unmeasured when the line is empty, which keeps the loop moving past
            // a word wider than cxMax.
            std::string cand = line.empty() ? word : line + " " + word;
            if (!line.empty() && textWidth(hwnd, cand.c_str(), (LONG)cand.size(), false) > cxMax) {
                flush(line);
                line = word;
            } else {
                line = cand;
            }
            if (sp == std::string::npos)
                break;
            i = sp + 1;
        }
        // The last line of a paragraph is still pending here, since the loop flushes a line only
        // when the next word does not fit.
        if (!line.empty())
            flush(line);
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    *cxUsed = widest;
    *lines = n;
    return out;
}

MRESULT EXPENTRY textWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT) {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinQueryWindowRect(hwnd, &rc);
        WinFillRect(hps, &rc, SYSCLR_DIALOGBACKGROUND);
        // The buffer has one character more than the text for the terminating zero, which the
        // resize then cuts off again.
        LONG len = WinQueryWindowTextLength(hwnd);
        std::string text((size_t)len + 1, '\0');
        WinQueryWindowText(hwnd, len + 1, text.data());
        text.resize((size_t)len);
        TextMetrics tm = windowTextMetrics(hwnd);
        // Window coordinates grow upward, so painting starts at the top edge and subtracts a line
        // height each time. With a height of 48 and cyChar 16 the rectangles span 32 to 48, 16 to
        // 32 and 0 to 16.
        LONG y = rc.yTop;
        size_t start = 0;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            std::string l = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            RECTL rl = {rc.xLeft, y - tm.cyChar, rc.xRight, y};
            if (!l.empty())
                WinDrawText(hps, (LONG)l.size(), l.c_str(), &rl, SYSCLR_WINDOWTEXT, SYSCLR_DIALOGBACKGROUND, DT_LEFT | DT_TOP);
            y -= tm.cyChar;
            if (nl == std::string::npos)
                break;
            start = nl + 1;
        }
        WinEndPaint(hps);
        return 0;
    }
    if (msg == WM_QUERYDLGCODE)
        return MRFROMLONG(DLGC_STATIC);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The icon of the style, painted: a disc with a sign.
MRESULT EXPENTRY iconWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT) {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinQueryWindowRect(hwnd, &rc);
        WinFillRect(hps, &rc, SYSCLR_DIALOGBACKGROUND);
        // The window id carries the icon bits of the style; WinMessageBox passes them as the id
        // when it creates this child. A kind not tested below keeps the blue disc with "i".
        ULONG kind = WinQueryWindowUShort(hwnd, QWS_ID) & 0x00f0;
        LONG fill = CLR_BLUE;
        PCSZ sign = "i";
        if (kind == MB_ICONQUESTION) { fill = CLR_DARKBLUE; sign = "?"; }
        else if (kind == MB_ICONEXCLAMATION) { fill = CLR_YELLOW; sign = "!"; }
        else if (kind == MB_ICONHAND) { fill = CLR_RED; sign = "X"; }
        // One pel is taken off so that the outline stays inside the window: a 32 by 32 window
        // gives 32 / 2 - 1 = 15 around the centre 16, 16.
        LONG r = std::min(rc.xRight - rc.xLeft, rc.yTop - rc.yBottom) / 2 - 1;
        POINTL c = {(rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2};
        // The fill comes before the outline and the sign, or it would paint over them. Both arcs
        // use the position set by GpiMove as their centre.
        GpiSetColor(hps, fill);
        GpiMove(hps, &c);
        GpiFullArc(hps, DRO_FILL, MAKEFIXED(r, 0));
        GpiSetColor(hps, CLR_BLACK);
        GpiFullArc(hps, DRO_OUTLINE, MAKEFIXED(r, 0));
        LONG fg = kind == MB_ICONEXCLAMATION ? CLR_BLACK : CLR_WHITE;
        WinDrawText(hps, -1, sign, &rc, fg, fill, DT_CENTER | DT_VCENTER);
        WinEndPaint(hps);
        return 0;
    }
    if (msg == WM_QUERYDLGCODE)
        return MRFROMLONG(DLGC_STATIC);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Asks the child what it is instead of just testing that it exists. The icon and text children
// answer DLGC_STATIC, so a command carrying one of their ids is not taken for a button.
bool hasButton(HWND hwndBox, USHORT id)
{
    HWND h = WinWindowFromID(hwndBox, id);
    return h && (LONGFROMMR(WinSendMsg(h, WM_QUERYDLGCODE, MPVOID, MPVOID)) & (DLGC_BUTTON | DLGC_PUSHBUTTON));
}

MRESULT EXPENTRY boxDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COMMAND: {
        USHORT id = SHORT1FROMMP(mp1);
        if (id == DID_CANCEL && !hasButton(hwnd, MBID_CANCEL)) {
            // Escape in a box without Cancel: a single button answers it.
            HWND only = NULLHANDLE;
            int n = 0;
            // Help is left out of this list, so a box with OK and Help still counts one answer and
            // Escape returns MBID_OK. Yes/No counts two, and the box stays open.
            for (USHORT b : {MBID_OK, MBID_ENTER, MBID_YES, MBID_NO, MBID_ABORT, MBID_RETRY, MBID_IGNORE})
                if (hasButton(hwnd, b)) {
                    only = WinWindowFromID(hwnd, b);
                    ++n;
                }
            if (n == 1)
                WinDismissDlg(hwnd, WinQueryWindowUShort(only, QWS_ID));
            return 0;
        }
        // Ids without a button are swallowed here. Passing them on would let the default dialog
        // procedure, which in PM dismisses a dialog on WM_COMMAND, close the box with an id that
        // was not offered.
        if (hasButton(hwnd, id))
            WinDismissDlg(hwnd, id);
        return 0;
    }
    // Help does not dismiss the box; the user still has to choose an answer afterwards.
    case WM_HELP:
        helpForWindow(hwnd, 0);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// Keeps one box on one log line with three tab-separated fields, because a raw line break or tab
// in the title or text would split the record.
std::string escapeLog(const std::string &s)
{
    std::string o;
    for (char c : s) {
        if (c == '\n') o += "\\n";
        else if (c == '\r') o += "\\r";
        else if (c == '\t') o += "\\t";
        else o += c;
    }
    return o;
}

void logBox(ULONG id, const std::string &title, const std::string &text)
{
    std::string path = setting("OS2_MSGBOX_LOG");
    if (path.empty())
        return;
    // Opened for appending and closed again for each box, so earlier records survive. A file that
    // cannot be opened is ignored, and the box appears regardless.
    FILE *f = fopen(path.c_str(), "a");
    if (!f)
        return;
    fprintf(f, "%lu\t%s\t%s\n", (unsigned long)id, escapeLog(title).c_str(), escapeLog(text).c_str());
    fclose(f);
}

} // namespace

void registerMsgBoxClasses(HAB hab)
{
    WinRegisterClass(hab, kIconClass, iconWndProc, CS_SIZEREDRAW, 0);
    WinRegisterClass(hab, kTextClass, textWndProc, CS_SIZEREDRAW, 0);
}

} // namespace os2

using namespace os2;

extern "C" ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText,
                                        PCSZ pszCaption, ULONG idWindow, ULONG flStyle)
{
    std::string title = pszCaption ? pszCaption : "Error";
    std::string text = pszText ? pszText : "";
    if (!hwndParent)
        hwndParent = HWND_DESKTOP;
    // Logged before the dialog is created, so a box that then fails with MBID_ERROR is recorded
    // too.
    logBox(idWindow, title, text);

    DLGTEMPLATE dt = {};
    dt.id = (USHORT)idWindow;
    dt.pszTitle = title.c_str();
    // Provisional size: the real one needs the dialog's font, which can be queried only once the
    // window exists. The frame stays hidden until its children are in place.
    dt.cx = 100;
    dt.cy = 40;
    dt.flStyle = FS_DLGBORDER | ((flStyle & MB_SYSTEMMODAL) ? FS_SYSMODAL : 0);
    dt.flFrame = FCF_TITLEBAR | FCF_DLGBORDER | ((flStyle & MB_MOVEABLE) ? FCF_SYSMENU : 0);
    HWND hwnd = WinCreateDlg(hwndParent, hwndOwner, boxDlgProc, &dt, NULL);
    if (!hwnd)
        return MBID_ERROR;

    // Layout in pels on the dialog's font.
    TextMetrics tm = windowTextMetrics(hwnd);
    const LONG margin = 12, gap = 8;
    ULONG icon = flStyle & 0x00f0;
    LONG cxIcon = icon ? 32 : 0;
    LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG cxText = 0;
    int lines = 0;
    // The wrap width is two fifths of the screen but at least 200 pels: 1024 gives 409, while 400
    // would give 160 and is raised to 200.
    std::string wrapped = wrapText(hwnd, text, std::max<LONG>(200, cxScreen * 2 / 5), &cxText, &lines);
    LONG cyText = std::max<LONG>(lines, 1) * tm.cyChar;

    std::vector<Button> btns = buttonsOf(flStyle);
    ULONG idef = defaultIndex(flStyle, btns.size());
    LONG cyBtn = tm.cyChar + 10, cxBtnRow = 0;
    std::vector<LONG> widths;
    for (const Button &b : btns) {
        LONG w = std::max<LONG>(textWidth(hwnd, b.text, -1, true) + 20, 64);
        widths.push_back(w);
        cxBtnRow += w;
    }
    // Gaps lie between buttons only, so three buttons of 64 take 192 + 2 * 8 = 208.
    cxBtnRow += gap * (LONG)(btns.empty() ? 0 : btns.size() - 1);

    LONG cxBody = cxIcon + (cxIcon ? gap * 2 : 0) + cxText;
    LONG cxClient = std::max(cxBody, cxBtnRow) + 2 * margin;
    LONG cyBody = std::max(cyText, cxIcon);
    // From the bottom up: margin, buttons, double gap, body, margin. With cyChar 16, one line of
    // text and an icon this is 12 + 26 + 16 + 32 + 12 = 98.
    LONG cyClient = margin + cyBtn + gap * 2 + cyBody + margin;

    RECTL rc = {0, 0, cxClient, cyClient};
    WinCalcFrameRect(hwnd, &rc, FALSE);
    LONG cxFrame = rc.xRight - rc.xLeft, cyFrame = rc.yTop - rc.yBottom;
    // The frame rectangle computed around a client at 0, 0 starts at negative coordinates.
    // Negated, they are the border offsets which the children need, as they are placed directly in
    // the frame.
    LONG dx = -rc.xLeft, dy = -rc.yBottom;
    WinSetWindowPos(hwnd, HWND_TOP, (cxScreen - cxFrame) / 2, (cyScreen - cyFrame) / 2, cxFrame, cyFrame,
                    SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_NOADJUST);

    LONG yBody = dy + margin + cyBtn + gap * 2;
    if (icon)
        WinCreateWindow(hwnd, kIconClass, "", WS_VISIBLE, dx + margin, yBody + cyBody - cxIcon, cxIcon, cxIcon,
                        hwnd, HWND_BOTTOM, icon, NULL, NULL);
    // Text and icon share their top edge: one 16 pel line beside a 32 pel icon starts 16 above
    // yBody.
    WinCreateWindow(hwnd, kTextClass, wrapped.c_str(), WS_VISIBLE, dx + margin + cxIcon + (cxIcon ? gap * 2 : 0),
                    yBody + cyBody - cyText, cxText + 2, cyText, hwnd, HWND_BOTTOM, 0xfffe, NULL, NULL);
    LONG x = dx + (cxClient - cxBtnRow) / 2;
    HWND hwndDefault = NULLHANDLE;
    for (size_t i = 0; i < btns.size(); ++i) {
        // WS_GROUP on the first button alone makes the row one group for the arrow keys. Creating
        // the buttons at HWND_BOTTOM keeps their sibling order, and so the Tab order, equal to the
        // list.
        ULONG st = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        if (i == idef)
            st |= BS_DEFAULT;
        if (btns[i].id == MBID_HELP)
            st |= BS_HELP | BS_NOPOINTERFOCUS;
        HWND hb = WinCreateWindow(hwnd, WC_BUTTON, btns[i].text, st, x, dy + margin, widths[i], cyBtn,
                                  hwnd, HWND_BOTTOM, btns[i].id, NULL, NULL);
        if (i == idef)
            hwndDefault = hb;
        x += widths[i] + gap;
    }

    ULONG idDefault = btns.empty() ? MBID_OK : btns[idef].id;
    WinShowWindow(hwnd, TRUE);
    if (hwndDefault)
        WinSetFocus(HWND_DESKTOP, hwndDefault);

    OS2TESTBOX box;
    box.hwndBox = hwnd;
    box.hwndParent = hwndParent;
    box.hwndOwner = hwndOwner;
    box.idWindow = idWindow;
    box.flStyle = flStyle;
    box.pszTitle = title.c_str();
    box.pszText = text.c_str();
    box.idDefault = idDefault;
    // Zero means that the responder gave no answer. It receives the text as the caller passed it,
    // not the wrapped form, through pointers into strings that live until this function returns.
    ULONG answer = responderBox(box);
    // Without a display the box takes its default, as Enter would.
    if (!answer && (os2::wmDisplayLost() || setting("OS2_MSGBOX_ANSWER") == "default"))
        answer = idDefault;
    if (answer)
        WinDismissDlg(hwnd, answer);
    // An answer given above has already dismissed the dialog, yet the result is still fetched
    // here, so both cases share one exit. The window is destroyed last because responderEnd is
    // still given its handle.
    ULONG r = processDialog(hwnd, false);
    responderEnd(hwnd, idWindow, r);
    WinDestroyWindow(hwnd);
    return r;
}
