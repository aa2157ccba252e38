// colors.cpp - colour indexes, logical colour tables, RGB mode, mixes and
// the system colours (a plain Warp look: pale grey dialogs, white windows,
// dark blue active title bars).
#include "gpi_internal.hpp"

#include <array>

using namespace os2;
using namespace os2::gpi;

namespace os2::gpi {

// Returns one shared, read-only list. GpiCreateLogColorTable copies it into a PS, so a program
// that edits its own table does not disturb the defaults.
const std::vector<ULONG> &defaultColorTable()
{
    // The position in the list is the colour index: entry 7 is what CLR_NEUTRAL finds. Inserting
    // or reordering entries would change the colour of each index after that point.
    static const std::vector<ULONG> t = {
        0xFFFFFF, // CLR_BACKGROUND
        0x0000FF, // CLR_BLUE
        0xFF0000, // CLR_RED
        0xFF00FF, // CLR_PINK
        0x00FF00, // CLR_GREEN
        0x00FFFF, // CLR_CYAN
        0xFFFF00, // CLR_YELLOW
        0x000000, // CLR_NEUTRAL
        0x808080, // CLR_DARKGRAY
        0x000080, // CLR_DARKBLUE
        0x800000, // CLR_DARKRED
        0x800080, // CLR_DARKPINK
        0x008000, // CLR_DARKGREEN
        0x008080, // CLR_DARKCYAN
        0x808000, // CLR_BROWN
        0xCCCCCC, // CLR_PALEGRAY
    };
    return t;
}

namespace {

constexpr LONG kSysFirst = SYSCLR_SHADOWHILITEBGND;  // -50
constexpr LONG kSysLast = SYSCLR_HELPHILITE;          // -10
// Both ends count, so -50 to -10 gives 41 slots. A colour's slot is clr - kSysFirst: -50 goes to 0
// and -10 to 40.
constexpr size_t kSysCount = kSysLast - kSysFirst + 1;

std::array<ULONG, kSysCount> defaultSysColors()
{
    // Zero-filled first, so a slot without a set() line below would read as black.
    std::array<ULONG, kSysCount> a{};
    auto set = [&](LONG clr, ULONG rgb) { a[clr - kSysFirst] = rgb; };
    set(SYSCLR_SHADOWHILITEBGND, 0x808080);
    set(SYSCLR_SHADOWHILITEFGND, 0xFFFFFF);
    set(SYSCLR_SHADOWTEXT, 0x808080);
    set(SYSCLR_ENTRYFIELD, 0xFFFFFF);
    set(SYSCLR_MENUDISABLEDTEXT, 0x808080);
    set(SYSCLR_MENUHILITE, 0xFFFFFF);
    set(SYSCLR_MENUHILITEBGND, 0x808080);
    set(SYSCLR_PAGEBACKGROUND, 0xFFFFFF);
    set(SYSCLR_FIELDBACKGROUND, 0xCCCCCC);
    set(SYSCLR_BUTTONLIGHT, 0xFFFFFF);
    set(SYSCLR_BUTTONMIDDLE, 0xCCCCCC);
    set(SYSCLR_BUTTONDARK, 0x808080);
    set(SYSCLR_BUTTONDEFAULT, 0x000000);
    set(SYSCLR_TITLEBOTTOM, 0x808080);
    set(SYSCLR_SHADOW, 0x808080);
    set(SYSCLR_ICONTEXT, 0xFFFFFF);
    set(SYSCLR_DIALOGBACKGROUND, 0xCCCCCC);
    set(SYSCLR_HILITEFOREGROUND, 0xFFFFFF);
    set(SYSCLR_HILITEBACKGROUND, 0x808080);
    set(SYSCLR_INACTIVETITLETEXTBGND, 0xCCCCCC);
    set(SYSCLR_ACTIVETITLETEXTBGND, 0x000080);
    set(SYSCLR_INACTIVETITLETEXT, 0x808080);
    set(SYSCLR_ACTIVETITLETEXT, 0xFFFFFF);
    set(SYSCLR_OUTPUTTEXT, 0x000000);
    set(SYSCLR_WINDOWSTATICTEXT, 0x000080);
    set(SYSCLR_SCROLLBAR, 0xEEEEEE);
    set(SYSCLR_BACKGROUND, 0x408080);
    set(SYSCLR_ACTIVETITLE, 0x000080);
    set(SYSCLR_INACTIVETITLE, 0xCCCCCC);
    set(SYSCLR_MENU, 0xCCCCCC);
    set(SYSCLR_WINDOW, 0xFFFFFF);
    set(SYSCLR_WINDOWFRAME, 0x808080);
    set(SYSCLR_MENUTEXT, 0x000000);
    set(SYSCLR_WINDOWTEXT, 0x000000);
    set(SYSCLR_TITLETEXT, 0xFFFFFF);
    set(SYSCLR_ACTIVEBORDER, 0xCCCCCC);
    set(SYSCLR_INACTIVEBORDER, 0xCCCCCC);
    set(SYSCLR_APPWORKSPACE, 0xFFFFFF);
    set(SYSCLR_HELPBACKGROUND, 0xFFFFFF);
    set(SYSCLR_HELPTEXT, 0x000080);
    set(SYSCLR_HELPHILITE, 0x008080);
    return a;
}

// The table is built on first use and shared by the whole process. It is handed out by reference,
// so what WinSetSysColors writes is what sysColor reads next; use it with GpiGuard held.
std::array<ULONG, kSysCount> &sysTable()
{
    static std::array<ULONG, kSysCount> t = defaultSysColors();
    return t;
}

} // namespace

bool isSysColor(LONG clr) { return clr >= kSysFirst && clr <= kSysLast; }

// Returns 0 outside the system range, which is also black, so callers test isSysColor first. It
// takes GpiGuard even when the caller already holds it, as GpiSetColor does through resolveColor,
// so the guard must allow nesting.
ULONG sysColor(LONG clr)
{
    GpiGuard g;
    return isSysColor(clr) ? sysTable()[clr - kSysFirst] : 0;
}

// Turns a colour value into RGB, trying the special negative values and system colours before the
// mode-dependent lookup, so those work in both modes. On failure *rgb is left untouched; foreRgb
// and backRgb rely on this for their fallbacks.
bool resolveColor(const PS &ps, LONG v, bool background, ULONG *rgb)
{
    if (v == CLR_DEFAULT) {
        if (ps.rgbMode) {
            *rgb = background ? 0xFFFFFF : 0x000000;
            return true;
        }
        // In index mode the default is only swapped for an index and then goes through the table
        // below, so a program that redefines entry 7 also changes its default foreground.
        v = background ? CLR_BACKGROUND : CLR_NEUTRAL;
    }
    if (v == CLR_WHITE || v == CLR_TRUE) {
        *rgb = 0xFFFFFF;
        return true;
    }
    if (v == CLR_BLACK || v == CLR_FALSE) {
        *rgb = 0;
        return true;
    }
    if (isSysColor(v)) {
        *rgb = sysColor(v);
        return true;
    }
    if (ps.rgbMode) {
        if (v < 0 || v > 0xFFFFFF)
            return false;
        *rgb = (ULONG)v;
        return true;
    }
    // Negative values must be refused before the cast, which would turn them into huge indexes.
    if (v < 0 || (size_t)v >= ps.table.size())
        return false;
    *rgb = ps.table[(size_t)v];
    return true;
}

// The PS stores the colour value, not its RGB, so the lookup happens at each use. If colour 20 was
// set and the table is then reset to 16 entries, the lookup fails and black is used.
ULONG foreRgb(const PS &ps)
{
    ULONG rgb = 0;
    resolveColor(ps, ps.color, false, &rgb);
    return rgb;
}

ULONG backRgb(const PS &ps)
{
    ULONG rgb = 0xFFFFFF;
    resolveColor(ps, ps.backColor, true, &rgb);
    return rgb;
}

} // namespace os2::gpi

extern "C" {

BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return FALSE;
    // Arguments are checked before the PS is touched. A null table is accepted only with a count
    // of zero, which still allows a plain reset or mode switch.
    if (lCount < 0 || (lCount > 0 && !alTable) || lStart < 0) {
        setError(GPIERR_INV_COLOR_DATA);
        return FALSE;
    }
    std::vector<LONG> args{(LONG)flOptions, lFormat, lStart, lCount};
    switch (lFormat) {
    case LCOLF_RGB:
        // The index table stays in place but is not consulted in this mode. Going back to an index
        // format reloads the defaults.
        ps->rgbMode = true;
        break;
    case LCOLF_DEFAULT:
    case LCOLF_CONSECRGB:
    case LCOLF_INDRGB: {
        // Without a reset, new entries are laid over the current table. Leaving RGB mode, or
        // asking for LCOLF_DEFAULT, implies the reset.
        if ((flOptions & LCOL_RESET) || ps->rgbMode || lFormat == LCOLF_DEFAULT) {
            ps->table = defaultColorTable();
            ps->rgbMode = false;
        }
        if (lFormat == LCOLF_CONSECRGB) {
            // The sum is made in size_t so that two large LONG values cannot overflow. Once it is
            // within 0x10000, the LONG sums below are in range too.
            if ((size_t)lStart + (size_t)lCount > 0x10000)
                return FALSE;
            // The table grows but does not shrink here. Two colours at start 20 on a 16-entry
            // table make 22 entries, with 16 to 19 filled in black.
            if (ps->table.size() < (size_t)(lStart + lCount))
                ps->table.resize((size_t)(lStart + lCount), 0);
            for (LONG i = 0; i < lCount; i++)
                ps->table[(size_t)(lStart + i)] = (ULONG)alTable[i] & 0xFFFFFF;
        } else if (lFormat == LCOLF_INDRGB) {
            // The data are index and RGB pairs, so an odd count is refused.
            if (lCount % 2)
                return FALSE;
            for (LONG i = 0; i + 1 < lCount; i += 2) {
                LONG idx = alTable[i];
                if (idx < 0 || idx >= 0x10000)
                    return FALSE;
                if (ps->table.size() <= (size_t)idx)
                    ps->table.resize((size_t)idx + 1, 0);
                ps->table[(size_t)idx] = (ULONG)alTable[i + 1] & 0xFFFFFF;
            }
        }
        break;
    }
    default:
        setError(GPIERR_INV_COLOR_FORMAT);
        return FALSE;
    }
    // At most 64 table values go into the journal, which bounds the record for a large table.
    for (LONG i = 0; i < lCount && i < 64; i++)
        args.push_back(alTable[i]);
    journal(ps, "GpiCreateLogColorTable", {}, {}, {}, args, TRUE);
    return TRUE;
}

LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return GPI_ALTERROR;
    if (ps->rgbMode)
        return lRgbColor & 0xFFFFFF;
    // Nearest match by squared RGB distance. With the default table 0x0000F0 is 15 from blue (225)
    // and 112 from dark blue (12544), so index 1 is returned. An empty table gives 0.
    LONG best = 0;
    long bestDist = -1;
    for (size_t i = 0; i < ps->table.size(); i++) {
        ULONG c = ps->table[i];
        long dr = (long)((c >> 16) & 0xff) - ((lRgbColor >> 16) & 0xff);
        long dg = (long)((c >> 8) & 0xff) - ((lRgbColor >> 8) & 0xff);
        long db = (long)(c & 0xff) - (lRgbColor & 0xff);
        long d = dr * dr + dg * dg + db * db;
        // A negative bestDist means nothing has been compared yet. The strict comparison lets the
        // lowest index win a tie.
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = (LONG)i;
        }
    }
    return best;
}

LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    ULONG rgb = 0;
    // Resolved as a foreground, so CLR_DEFAULT reports the default text colour rather than the
    // background.
    if (!ps || !resolveColor(*ps, lColorIndex, false, &rgb))
        return GPI_ALTERROR;
    return (LONG)rgb;
}

// Shared by GpiSetColor and GpiSetBackColor. The resolved RGB serves only as a validity test and
// is dropped; the value itself is stored, so later table changes still affect it. A refused value
// keeps the old colour and is journalled with FALSE.
static BOOL setColorAttr(HPS hps, LONG v, bool back)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps) {
        setError(GPIERR_INV_HPS);
        return FALSE;
    }
    ULONG rgb;
    if (!resolveColor(*ps, v, back, &rgb)) {
        setError(GPIERR_INV_COLOR_ATTR);
        journal(ps, back ? "GpiSetBackColor" : "GpiSetColor", {}, {}, {}, {v}, FALSE);
        return FALSE;
    }
    if (back)
        ps->backColor = v;
    else
        ps->color = v;
    journal(ps, back ? "GpiSetBackColor" : "GpiSetColor", {}, {}, {}, {v}, TRUE);
    return TRUE;
}

BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor) { return setColorAttr(hps, lColor, false); }
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor) { return setColorAttr(hps, lColor, true); }

LONG APIENTRY GpiQueryColor(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return CLR_ERROR;
    // CLR_DEFAULT is reported as the real colour behind it, and must agree with the choice made in
    // resolveColor: 0 in RGB mode, otherwise CLR_NEUTRAL.
    if (ps->color == CLR_DEFAULT)
        return ps->rgbMode ? 0 : CLR_NEUTRAL;
    return ps->color;
}

LONG APIENTRY GpiQueryBackColor(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return CLR_ERROR;
    if (ps->backColor == CLR_DEFAULT)
        return ps->rgbMode ? 0xFFFFFF : CLR_BACKGROUND;
    return ps->backColor;
}

BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    // The value 3 lies inside the range but is refused. FM_DEFAULT is accepted and stored as it
    // is; GpiQueryMix translates it to FM_OVERPAINT.
    if (!ps || lMixMode < FM_DEFAULT || lMixMode > FM_ONE || lMixMode == 3)
        return FALSE;
    ps->mix = lMixMode;
    journal(ps, "GpiSetMix", {}, {}, {}, {lMixMode}, TRUE);
    return TRUE;
}

LONG APIENTRY GpiQueryMix(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    return ps ? (ps->mix == FM_DEFAULT ? FM_OVERPAINT : ps->mix) : FM_ERROR;
}

BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    // The accepted modes are listed one by one instead of tested as a range, so a new mode has to
    // be added here.
    if (!ps || (lMixMode != BM_DEFAULT && lMixMode != BM_OR && lMixMode != BM_OVERPAINT &&
                lMixMode != BM_XOR && lMixMode != BM_LEAVEALONE))
        return FALSE;
    ps->backMix = lMixMode;
    journal(ps, "GpiSetBackMix", {}, {}, {}, {lMixMode}, TRUE);
    return TRUE;
}

LONG APIENTRY GpiQueryBackMix(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    return ps ? (ps->backMix == BM_DEFAULT ? BM_LEAVEALONE : ps->backMix) : BM_ERROR;
}

LONG APIENTRY WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved)
{
    // White and black lie outside the system range but are still answered. Black and failure both
    // return 0, so only the error code tells them apart.
    if (!isSysColor(clr)) {
        if (clr == CLR_WHITE)
            return 0xFFFFFF;
        if (clr == CLR_BLACK)
            return 0;
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    return (LONG)sysColor(clr);
}

BOOL APIENTRY WinSetSysColors(HWND hwndDesktop, ULONG flOptions, ULONG flFormat, LONG clrFirst, ULONG cclr, PLONG pclr)
{
    GpiGuard g;
    auto &t = sysTable();
    // The reset comes first so that the values passed in the same call are laid over fresh
    // defaults.
    if (flOptions & LCOL_RESET)
        t = defaultSysColors();
    if (cclr && !pclr)
        return FALSE;
    if (flFormat == (ULONG)LCOLF_CONSECRGB) {
        for (ULONG i = 0; i < cclr; i++) {
            LONG clr = clrFirst + (LONG)i;
            if (!isSysColor(clr))
                return FALSE;
            t[clr - kSysFirst] = (ULONG)pclr[i] & 0xFFFFFF;
        }
    } else if (flFormat == (ULONG)LCOLF_INDRGB) {
        // Takes index and RGB pairs; a last value without a partner is ignored.
        for (ULONG i = 0; i + 1 < cclr; i += 2) {
            if (!isSysColor(pclr[i]))
                return FALSE;
            t[pclr[i] - kSysFirst] = (ULONG)pclr[i + 1] & 0xFFFFFF;
        }
    } else if (cclr) {
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
