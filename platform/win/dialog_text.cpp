// dialog_text.cpp - text measuring on a window's font, shared by dialog
// units, message boxes and menus.
#include "os2.h"
#include "resources.hpp"

#include <cstring>
#include <string>

namespace os2 {

TextMetrics windowTextMetrics(HWND hwnd)
{
    // Whatever can't be queried, or comes back as zero or less, keeps the value TextMetrics starts
    // with.
    TextMetrics tm;
    HPS hps = WinGetPS(hwnd);
    if (!hps)
        return tm;
    FONTMETRICS fm;
    memset(&fm, 0, sizeof fm);
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        if (fm.lAveCharWidth > 0)
            tm.cxAvg = fm.lAveCharWidth;
        if (fm.lMaxBaselineExt > 0)
            tm.cyChar = fm.lMaxBaselineExt;
        if (fm.lMaxDescender > 0)
            tm.cyDesc = fm.lMaxDescender;
    }
    WinReleasePS(hps);
    return tm;
}

LONG textWidth(HWND hwnd, PCSZ psz, LONG cch, bool fMnemonic)
{
    if (!psz)
        return 0;
    // A negative count means the text is null-terminated.
    if (cch < 0)
        cch = (LONG)strlen(psz);
    std::string s;
    for (LONG i = 0; i < cch; ++i) {
        // A single tilde marks the mnemonic and takes no width, while a doubled one counts as one
        // character: "~Save" measures "Save", "A~~B" measures "A~B".
        if (fMnemonic && psz[i] == '~') {
            if (i + 1 < cch && psz[i + 1] == '~')
                s += psz[++i];
            continue;
        }
        s += psz[i];
    }
    if (s.empty())
        return 0;
    HPS hps = WinGetPS(hwnd);
    if (!hps)
        return (LONG)s.size() * 6;
    POINTL aptl[TXTBOX_COUNT];
    // Estimate of 6 per character, kept if the query fails: 5 characters give 30.
    LONG w = (LONG)s.size() * 6;
    // TXTBOX_CONCAT is where following text would start, so this is the advance width.
    if (GpiQueryTextBox(hps, (LONG)s.size(), (PCH)s.data(), TXTBOX_COUNT, aptl))
        w = aptl[TXTBOX_CONCAT].x - aptl[TXTBOX_BOTTOMLEFT].x;
    WinReleasePS(hps);
    return w;
}

} // namespace os2
