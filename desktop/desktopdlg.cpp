/* desktopdlg.cpp - the desktop configuration notebook, dialog 600.
 *
 * Three pages (620, 650, 680) share one page procedure and reach each
 * other's controls through the page table. The pages show HookParameters
 * when the first page gets WM_SETUPNOTEBOOK; nothing is written back
 * before Save, except the scroll percentage, which the scroll bar changes
 * in the record at once. Save stores every control, recomputes the
 * virtual desktop's limits and steps, applies the overview's frame
 * controls, writes the profile and tells the working thread.
 *
 * A page that could not be loaded keeps its fields as they were on Save:
 * its controls cannot be read, and reading them as unchecked or empty
 * would throw the user's settings away.
 */
#include "desktopdlg.h"
#include "desktop.h"
#include "profile.h"
#include "mainwnd.h"
#include "zeqmain.h"
#include "reporters.h"
#include "smalldlg.h"

#include <stdlib.h>
#include <string.h>

// Edits the desktop settings of HookParameters in a notebook. DesktopDialogProcedure owns the
// dialog: on WM_INITDLG BuildNotebook loads the pages, notes their handles in aDesktopPages and
// posts one message that makes FillPages show the record. While the user works, Clicked keeps
// dependent controls in step without touching the record. OK runs Save, whose order matters: the
// check boxes are stored first, because later steps read the new status flags. The page table is
// static, so it serves one open dialog at a time, and WM_DESTROY resets it.
#define ZEQ_UNIT "Zeq - Dialog " ZEQ_VERSION

#define DC_PAGES                3
#define DC_PAGECX               200
#define DC_PAGECY               150
// Fallback used when the notebook's font cannot be measured; the width below is a minimum that
// longer tab texts raise.
#define DC_TABHEIGHT            30
#define DC_TABWIDTH             50
// Title bar and hide button are shown and hidden as one unit.
#define DC_FCFTITLEBAR          (FCF_TITLEBAR | FCF_HIDEBUTTON)

typedef struct _DCPAGE {
    PFNWP   pfnPage;
    HWND    hwndPage;               /* 0 until loaded */
    // Id the notebook gave the page on insertion; Help uses it to find the entry of the page on
    // top.
    ULONG   ulPageId;
    PCSZ    pszStatus;
    PCSZ    pszTab;
    // Doubles as the id of the page's help panel.
    ULONG   idDialog;
} DCPAGE;

// The order here is the order of the tabs and also what ulPage in aDesktopChecks counts, so
// inserting a page in front means renumbering there.
static DCPAGE aDesktopPages[DC_PAGES] = {
    { DesktopPageProcedure, NULLHANDLE, 0, "Virtual Desktop Settings", "~Desktop", IDD_DCVIRTUAL },
    { DesktopPageProcedure, NULLHANDLE, 0, "Physical Desktop Settings", "~Screen", IDD_DCPHYSICAL },
    { DesktopPageProcedure, NULLHANDLE, 0, "General Zeq Settings", "~General", IDD_DCGENERAL },
};
static HWND hwndDesktopNotebook;

#define PAGE_VIRTUAL            (aDesktopPages[0].hwndPage)
#define PAGE_PHYSICAL           (aDesktopPages[1].hwndPage)
#define PAGE_GENERAL            (aDesktopPages[2].hwndPage)

/* Check boxes and the status bit each one stands for. */
typedef struct _DCCHECK {
    ULONG   ulPage;                 /* index in aDesktopPages */
    ULONG   idControl;
    ULONG   ulBit;
} DCCHECK;

// FillPages and StoreChecks both walk this table, so one row gives a check box its display and its
// saving. The page index must be that of the page holding the control.
static const DCCHECK aDesktopChecks[] = {
    { 0, IDCB_VIRTUALDESKTOP, DS_VIRTUALDESKTOP },
    { 0, IDCB_MOVEWPS, DS_MOVEWPS },
    { 0, IDCB_EXPANDWPS, DS_EXPANDWPS },
    { 0, IDCB_CLICKTOMOVE, DS_CLICKTOMOVE },
    { 0, IDCB_OVERVIEW, DS_OVERVIEW },
    { 0, IDCB_PRESELECTION, DS_PRESELECTION },
    { 0, IDCB_SLIDINGFOCUS, DS_SLIDINGFOCUS },
    { 0, IDCB_PRESERVEZORDER, DS_PRESERVEZORDER },
    { 0, IDCB_HIDETITLEBAR, DS_HIDETITLEBAR },
    { 0, IDCB_HIDESMARTICONS, DS_HIDESMARTICONS },
    { 1, IDCB_BUTTON2ZORDER, DS_BUTTON2ZORDER },
    { 1, IDCB_KEEPONTOP, DS_KEEPONTOP },
    { 1, IDCB_SPOOLER, DS_SPOOLER },
    { 1, IDCB_BACKGROUND, DS_BACKGROUND },
    { 2, IDCB_NORMALSHUTDOWN, DS_NORMALSHUTDOWN },
    { 2, IDCB_IGNOREAUTOSTART, DS_IGNOREAUTOSTART },
    { 2, IDCB_NOHOTKEYS, DS_NOHOTKEYS },
};
#define DC_CHECKS (sizeof(aDesktopChecks) / sizeof(aDesktopChecks[0]))

/* The control groups of the enable rules. */
static const ULONG aVirtualGroup[] = { IDCB_MOVEWPS, IDCB_CLICKTOMOVE, IDCB_OVERVIEW, IDCB_EXPANDWPS,
                                       IDEF_SCROLLPERCENTAGE, IDSB_HORIZONTALCOUNT, IDSB_VERTICALCOUNT, 0 };
// Zero-terminated lists for EnableGroup. IDCB_EXPANDWPS stands in this one and in aVirtualGroup,
// since two rules can disable it.
static const ULONG aExpandGroup[] = { IDCB_EXPANDWPS, 0 };
static const ULONG aZOrderGroup[] = { IDCB_PRESERVEZORDER, 0 };
static const ULONG aBitmapGroup[] = { IDEF_BACKGROUNDBITMAP, IDPB_FINDBITMAP, IDRB_BITMAPNORMAL,
                                      IDRB_BITMAPSCALED, IDRB_BITMAPTILED, IDSB_TILECOUNT, 0 };
// Part of aBitmapGroup as well, so enabling that group also enables the tile count, and the caller
// may have to switch it off again.
static const ULONG aTileGroup[] = { IDSB_TILECOUNT, 0 };

/* ---- geometry ------------------------------------------------------------ */

void ComputeDesktopLimits(void)
{
    ULONG cx = (ULONG)HookParameters.lDesktopCx;
    ULONG cy = (ULONG)HookParameters.lDesktopCy;
    // The real screen starts at 0, and the rounding down puts the extra screen of an even count to
    // the right and top. With cx 1024, 3 screens run from -1024 to 2048 and 4 from -1024 to 3072.
    ULONG ulLeft = (HookParameters.ulHorizontalDesktops - 1) / 2;
    ULONG ulBottom = (HookParameters.ulVerticalDesktops - 1) / 2;

    /* In 32-bit unsigned arithmetic: a wrapped count wraps, never traps. */
    HookParameters.lVirtualDesktopLeft = (LONG)(0UL - cx * ulLeft);
    HookParameters.lVirtualDesktopBottom = (LONG)(0UL - cy * ulBottom);
    HookParameters.lVirtualDesktopRight = (LONG)(cx * (HookParameters.ulHorizontalDesktops - ulLeft));
    HookParameters.lVirtualDesktopTop = (LONG)(cy * (HookParameters.ulVerticalDesktops - ulBottom));
    // Multiplied before dividing, as 25 / 100 would be 0 in integers: 1024 * 25 / 100 gives a step
    // of 256.
    HookParameters.lHorizontalScroll = (LONG)(cx * HookParameters.ulScrollPercentage / 100);
    HookParameters.lVerticalScroll = (LONG)(cy * HookParameters.ulScrollPercentage / 100);
}

/* ---- controls ------------------------------------------------------------ */

static BOOL IsChecked(HWND hwndPage, ULONG idControl)
{
    // Compares with 1 because the query can also return 2 for an indeterminate button, which
    // counts as not checked here. Serves radio buttons too.
    return SHORT1FROMMR(WinSendDlgItemMsg(hwndPage, idControl, BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
}

static VOID SetCheck(HWND hwndPage, ULONG idControl, BOOL fChecked)
{
    WinSendDlgItemMsg(hwndPage, idControl, BM_SETCHECK, MPFROMSHORT(fChecked ? 1 : 0), MPVOID);
}

static VOID EnableGroup(HWND hwndPage, const ULONG *pulGroup, BOOL fEnable)
{
    for (; *pulGroup != 0; pulGroup++)
        WinEnableWindow(WinWindowFromID(hwndPage, *pulGroup), fEnable);
}

static VOID UncheckIfChecked(HWND hwndPage, ULONG idControl)
{
    if (IsChecked(hwndPage, idControl))
        SetCheck(hwndPage, idControl, FALSE);
}

static VOID SetSpin(HWND hwndPage, ULONG idControl, LONG lLow, LONG lHigh, LONG lValue)
{
    // The message takes the upper limit first. Limits are set before the value, since the spin
    // button fits a value to the limits in force.
    WinSendDlgItemMsg(hwndPage, idControl, SPBM_SETLIMITS, MPFROMLONG(lHigh), MPFROMLONG(lLow));
    WinSendDlgItemMsg(hwndPage, idControl, SPBM_SETCURRENTVALUE, MPFROMLONG(lValue), MPVOID);
}

/* The spin button's value into *pulField; a page or value that cannot be
 * read leaves the field alone. */
static VOID QuerySpin(HWND hwndPage, ULONG idControl, PULONG pulField)
{
    LONG lValue = 0;

    if (hwndPage == NULLHANDLE)
        return;
    // A text length of 0 asks for the value as a number in lValue; the field is written only when
    // the query succeeds.
    if (WinSendDlgItemMsg(hwndPage, idControl, SPBM_QUERYVALUE, MPFROMP(&lValue),
                          MPFROM2SHORT(0, SPBQ_DONOTUPDATE)))
        *pulField = (ULONG)lValue;
}

static VOID SetEntry(HWND hwndPage, ULONG idControl, PCSZ pszText)
{
    WinSendDlgItemMsg(hwndPage, idControl, EM_SETTEXTLIMIT, MPFROMSHORT(DC_TEXTLIMIT), MPVOID);
    WinSetDlgItemText(hwndPage, idControl, pszText);
}

static VOID QueryEntry(HWND hwndPage, ULONG idControl, PUCHAR pucField, ULONG cbField)
{
    if (hwndPage != NULLHANDLE)
        WinQueryDlgItemText(hwndPage, idControl, (LONG)cbField, (PSZ)pucField);
}

// Shows the record's percentage in the entry field and on the slider. The slider has a position
// for every 5 percent, so 35 is shown at position 7.
static VOID ShowScrollPercentage(HWND hwndPage)
{
    CHAR szValue[16];

    snprintf(szValue, sizeof(szValue), "%lu", (unsigned long)HookParameters.ulScrollPercentage);
    WinSetDlgItemText(hwndPage, IDEF_SCROLLPERCENTAGE, szValue);
    WinSendDlgItemMsg(hwndPage, IDSC_SCROLLPERCENTAGE, SBM_SETPOS,
                      MPFROMSHORT((USHORT)(HookParameters.ulScrollPercentage / 5)), MPVOID);
}

/* ---- filling the pages --------------------------------------------------- */

static VOID FillPages(void)
{
    // Runs once for the whole notebook, whichever page got the message, so each page is tested for
    // a missing window.
    ULONG ulFlag = HookParameters.ulStatusFlag;
    ULONG ulBitmap = HookParameters.ulBackgroundBitmapFlag;
    HWND  hwnd;
    ULONG ulCheck;

    for (ulCheck = 0; ulCheck < DC_CHECKS; ulCheck++) {
        hwnd = aDesktopPages[aDesktopChecks[ulCheck].ulPage].hwndPage;
        if (hwnd != NULLHANDLE)
            SetCheck(hwnd, aDesktopChecks[ulCheck].idControl, (ulFlag & aDesktopChecks[ulCheck].ulBit) != 0);
    }
    if ((hwnd = PAGE_VIRTUAL) != NULLHANDLE) {
        WinSendDlgItemMsg(hwnd, IDSC_SCROLLPERCENTAGE, SBM_SETSCROLLBAR,
                          MPFROMSHORT((USHORT)(HookParameters.ulScrollPercentage / 5)), MPFROM2SHORT(0, 20));
        WinSendDlgItemMsg(hwnd, IDSC_SCROLLPERCENTAGE, SBM_SETTHUMBSIZE, MPFROM2SHORT(1, 20), MPVOID);
        ShowScrollPercentage(hwnd);
        SetSpin(hwnd, IDSB_HORIZONTALCOUNT, 1, 9, (LONG)HookParameters.ulHorizontalDesktops);
        SetSpin(hwnd, IDSB_VERTICALCOUNT, 1, 9, (LONG)HookParameters.ulVerticalDesktops);
        SetCheck(hwnd, IDRB_SINGLECLICK, HookParameters.ulClickFlag == WM_BUTTON1CLICK);
        // Any flag other than the single click shows as double click, so exactly one of the two
        // radio buttons is switched on.
        SetCheck(hwnd, IDRB_DOUBLECLICK, HookParameters.ulClickFlag != WM_BUTTON1CLICK);
        // The rules from here on only disable, so their order does not matter and a control in two
        // groups ends up disabled if either rule asks for it.
        if (ulFlag & DS_MOVEWPS)
            EnableGroup(hwnd, aExpandGroup, FALSE);
        if (!(ulFlag & DS_VIRTUALDESKTOP))
            EnableGroup(hwnd, aVirtualGroup, FALSE);
        if (!(ulFlag & DS_SLIDINGFOCUS))
            EnableGroup(hwnd, aZOrderGroup, FALSE);
    }
    if ((hwnd = PAGE_PHYSICAL) != NULLHANDLE) {
        SetEntry(hwnd, IDEF_DESKTOPNAME, (PCSZ)HookParameters.ucDesktopName);
        SetEntry(hwnd, IDEF_WINDOWLISTNAME, (PCSZ)HookParameters.ucWindowListName);
        SetEntry(hwnd, IDEF_BACKGROUNDBITMAP, (PCSZ)HookParameters.ucBackgroundBitmap);
        SetCheck(hwnd, IDRB_BITMAPNORMAL, (ulBitmap & BB_NORMAL) != 0);
        SetCheck(hwnd, IDRB_BITMAPSCALED, (ulBitmap & BB_SCALED) != 0);
        SetCheck(hwnd, IDRB_BITMAPTILED, (ulBitmap & BB_TILED) != 0);
        // The style bits are masked off: 0x00040003 means tiled with a count of 3.
        SetSpin(hwnd, IDSB_TILECOUNT, 1, 99, (LONG)(ulBitmap & 0xffff));
        if (!(ulFlag & DS_BACKGROUND))
            EnableGroup(hwnd, aBitmapGroup, FALSE);
        if (!(ulBitmap & BB_TILED))
            EnableGroup(hwnd, aTileGroup, FALSE);
    }
}

/* ---- the user at work ---------------------------------------------------- */

static VOID Clicked(HWND hwndPage, ULONG idControl)
{
    BOOL fChecked = IsChecked(hwndPage, idControl);

    switch (idControl) {
    case IDCB_VIRTUALDESKTOP:
        // StoreChecks reads disabled boxes as well, so graying a dependent option is not enough to
        // keep its bit from being saved; it has to be unchecked too.
        if (!fChecked) {
            UncheckIfChecked(hwndPage, IDCB_MOVEWPS);
            UncheckIfChecked(hwndPage, IDCB_CLICKTOMOVE);
            UncheckIfChecked(hwndPage, IDCB_OVERVIEW);
        }
        EnableGroup(hwndPage, aVirtualGroup, fChecked);
        break;
    case IDCB_MOVEWPS:
        // IDCB_MOVEWPS and IDCB_EXPANDWPS exclude each other: checking the first clears and locks
        // the second.
        if (fChecked)
            UncheckIfChecked(hwndPage, IDCB_EXPANDWPS);
        EnableGroup(hwndPage, aExpandGroup, !fChecked);
        break;
    case IDCB_SLIDINGFOCUS:
        if (!fChecked)
            UncheckIfChecked(hwndPage, IDCB_PRESERVEZORDER);
        EnableGroup(hwndPage, aZOrderGroup, fChecked);
        break;
    case IDCB_BACKGROUND:
        EnableGroup(hwndPage, aBitmapGroup, fChecked);
        // The group call has just enabled the tile count, which has a meaning for the tiled style
        // alone.
        if (fChecked && !IsChecked(hwndPage, IDRB_BITMAPTILED))
            EnableGroup(hwndPage, aTileGroup, FALSE);
        break;
    case IDRB_BITMAPNORMAL:
    case IDRB_BITMAPSCALED:
    case IDRB_BITMAPTILED:
        EnableGroup(hwndPage, aTileGroup, IsChecked(hwndPage, IDRB_BITMAPTILED));
        break;
    default:
        break;
    }
}

static VOID ScrollPercentage(HWND hwndPage, USHORT usCommand, SHORT sSlider)
{
    // Signed, so that 3 - 5 gives -2 and is clamped to 0; an unsigned value would wrap to a huge
    // one and end at 100.
    LONG lValue = (LONG)HookParameters.ulScrollPercentage;

    switch (usCommand) {
    case SB_LINELEFT:       lValue -= 5; break;
    case SB_LINERIGHT:      lValue += 5; break;
    case SB_PAGELEFT:       lValue -= 25; break;
    case SB_PAGERIGHT:      lValue += 25; break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: lValue = (LONG)sSlider * 5; break;
    // Other commands, such as the end of a scroll, leave the value as it is.
    default:                return;
    }
    if (lValue < 0)
        lValue = 0;
    if (lValue > 100)
        lValue = 100;
    // Writes the record directly. The scroll steps derived from it follow when Save calls
    // ComputeDesktopLimits.
    HookParameters.ulScrollPercentage = (ULONG)lValue;
    ShowScrollPercentage(hwndPage);
}

static VOID FindBitmap(HWND hwndPage)
{
    FILEDLG fild;

    memset(&fild, 0, sizeof(fild));
    fild.cbSize = sizeof(fild);
    fild.fl = FDS_OPEN_DIALOG | FDS_CENTER | FDS_PRELOAD_VOLINFO;
    fild.pszTitle = (PSZ)"Zeq File Search";
    CopyText(fild.szFullFile, "*.BMP", sizeof(fild.szFullFile));
    // Two tests, because the call can succeed and yet report Cancel in lReturn. The name goes into
    // the entry field and reaches the record on Save.
    if (WinFileDlg(HWND_DESKTOP, hwndPage, &fild) != NULLHANDLE && fild.lReturn == DID_OK)
        WinSetDlgItemText(hwndPage, IDEF_BACKGROUNDBITMAP, fild.szFullFile);
}

MRESULT EXPENTRY DesktopPageProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_SETUPNOTEBOOK:
        FillPages();
        return (MRESULT)0;

    case WM_CONTROL:
        // A double click counts as a click, so a box clicked twice quickly is not left with
        // outdated dependents.
        if (SHORT2FROMMP(mp1) == BN_CLICKED || SHORT2FROMMP(mp1) == BN_DBLCLICKED)
            Clicked(hwndDlg, SHORT1FROMMP(mp1));
        return (MRESULT)0;

    case WM_HSCROLL:
        // mp2 holds the slider position in its low half and the scroll command in its high half.
        if (SHORT1FROMMP(mp1) == IDSC_SCROLLPERCENTAGE)
            ScrollPercentage(hwndDlg, SHORT2FROMMP(mp2), (SHORT)SHORT1FROMMP(mp2));
        return (MRESULT)0;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDPB_FINDBITMAP:
            FindBitmap(hwndDlg);
            return (MRESULT)0;
        case DID_CANCEL:
        case DID_OK:
            /* Escape or Enter inside a page is meant for the whole
             * dialog: page, page holder, notebook, dialog 600. */
            WinPostMsg(WinQueryWindow(WinQueryWindow(WinQueryWindow(hwndDlg, QW_PARENT), QW_PARENT), QW_PARENT),
                       WM_COMMAND, MPFROMSHORT(SHORT1FROMMP(mp1)), MPFROMSHORT(3));
            return (MRESULT)1;
        default:
            /* A page is never dismissed on its own. */
            return (MRESULT)0;
        }

    default:
        break;
    }
    return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}

/* ---- the frame ----------------------------------------------------------- */

static VOID BuildNotebook(HWND hwndDlg)
{
    HWND        hwndBook = WinWindowFromID(hwndDlg, IDNB_DESKTOP);
    HPS         hps;
    FONTMETRICS fm;
    POINTL      aptl[TXTBOX_COUNT];
    LONG        lDx, lDy;
    LONG        lTabHeight = DC_TABHEIGHT;
    LONG        lTabWidth = DC_TABWIDTH;
    ULONG       ulPage;

    hwndDesktopNotebook = hwndBook;
    WinSetWindowULong(hwndBook, QWL_STYLE, WinQueryWindowULong(hwndBook, QWL_STYLE) | BKS_SPIRALBIND);
    hps = WinGetPS(hwndBook);
    if (GpiQueryFontMetrics(hps, sizeof(fm), &fm))
        lTabHeight = 2 * fm.lMaxBaselineExt;
    for (ulPage = 0; ulPage < DC_PAGES; ulPage++) {
        DCPAGE *pPage = &aDesktopPages[ulPage];

        // A page that fails to load is reported but still gets its tab below, so notebook and
        // table keep the same order.
        pPage->hwndPage = WinLoadDlg(hwndDlg, hwndDlg, pPage->pfnPage, NULLHANDLE, pPage->idDialog, NULL);
        if (pPage->hwndPage == NULLHANDLE)
            PMERROR(HookParameters.hab, HookParameters.hwndFrame, IDMB_DIALOG,
                    MB_MOVEABLE | MB_HELP | MB_ERROR, "Creation of a dialog box failed - continuing...");
        // Keeps the widest text so far, starting from DC_TABWIDTH, because the notebook has one
        // size for its major tabs.
        if (GpiQueryTextBox(hps, (LONG)strlen(pPage->pszTab), (PCH)pPage->pszTab, TXTBOX_COUNT, aptl) &&
            aptl[TXTBOX_CONCAT].x > lTabWidth)
            lTabWidth = aptl[TXTBOX_CONCAT].x;
        pPage->ulPageId = LONGFROMMR(WinSendMsg(hwndBook, BKM_INSERTPAGE, MPVOID,
                                                MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE,
                                                             BKA_LAST)));
        WinSendMsg(hwndBook, BKM_SETSTATUSLINETEXT, MPFROMLONG(pPage->ulPageId), MPFROMP(pPage->pszStatus));
        WinSendMsg(hwndBook, BKM_SETTABTEXT, MPFROMLONG(pPage->ulPageId), MPFROMP(pPage->pszTab));
        if (pPage->hwndPage != NULLHANDLE)
            WinSendMsg(hwndBook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(pPage->ulPageId), MPFROMHWND(pPage->hwndPage));
    }
    WinReleasePS(hps);
    WinSendMsg(hwndBook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_FIELDBACKGROUND),
               MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
    // Set after the loop, when the widest tab is known. A font line of 20 makes a height of 40,
    // reduced to 32 here; the fallback of 30 becomes 24.
    WinSendMsg(hwndBook, BKM_SETDIMENSIONS, MPFROM2SHORT((USHORT)(lTabWidth + 5), (USHORT)(lTabHeight * 0.8)),
               MPFROMSHORT(BKA_MAJORTAB));

    /* The page area becomes 200 x 150 dialog units. */
    SizeNotebookPageArea(hwndDlg, hwndBook, DC_PAGECX, DC_PAGECY, &lDx, &lDy);
    CenterDialog(hwndDlg);

    /* The first page that exists fills them all. */
    for (ulPage = 0; ulPage < DC_PAGES; ulPage++)
        if (aDesktopPages[ulPage].hwndPage != NULLHANDLE) {
            // Posted, so that the filling does not run inside WM_INITDLG; one message is enough
            // because FillPages serves the whole table.
            WinPostMsg(aDesktopPages[ulPage].hwndPage, WM_SETUPNOTEBOOK, MPVOID, MPVOID);
            break;
        }
}

static VOID StoreChecks(void)
{
    ULONG ulCheck;

    for (ulCheck = 0; ulCheck < DC_CHECKS; ulCheck++) {
        HWND hwnd = aDesktopPages[aDesktopChecks[ulCheck].ulPage].hwndPage;

        if (hwnd == NULLHANDLE)
            continue;
        // Bits without a row in the table, such as DS_WORKPLACE, pass through unchanged.
        if (IsChecked(hwnd, aDesktopChecks[ulCheck].idControl))
            HookParameters.ulStatusFlag |= aDesktopChecks[ulCheck].ulBit;
        else
            HookParameters.ulStatusFlag &= ~aDesktopChecks[ulCheck].ulBit;
    }
}

/* Title bar and smarticon bar of the overview: only real changes are
 * posted, so that a Save without a change leaves the frame alone. */
static VOID ApplyOverviewControls(void)
{
    ULONG ulFlag = HookParameters.ulStatusFlag;
    ULONG ulToggles = 0;
    BOOL  fTitleShown = (HookParameters.ulOverviewFCF & DC_FCFTITLEBAR) != 0;
    BOOL  fIconsShown = (HookParameters.ulOverviewFCF & FCF_MENU) != 0;

    // Equal means a change is due: hide wanted and bar shown, or hide not wanted and bar missing.
    // Both states were read before the record is updated below.
    if (((ulFlag & DS_HIDETITLEBAR) != 0) == fTitleShown)
        ulToggles |= DC_FCFTITLEBAR;
    if (((ulFlag & DS_HIDESMARTICONS) != 0) == fIconsShown)
        ulToggles |= FCF_MENU;
    // The record takes the wanted state now, so the next Save compares with it and posts nothing
    // if nothing changed.
    if (ulFlag & DS_HIDETITLEBAR)
        HookParameters.ulOverviewFCF &= ~DC_FCFTITLEBAR;
    else
        HookParameters.ulOverviewFCF |= DC_FCFTITLEBAR;
    if (ulFlag & DS_HIDESMARTICONS)
        HookParameters.ulOverviewFCF &= ~FCF_MENU;
    else
        HookParameters.ulOverviewFCF |= FCF_MENU;
    if (ulToggles != 0)
        WinPostMsg(HookParameters.hwndClient, WM_OVERVIEWFCF, MPFROMLONG(ulToggles), MPVOID);
}

static VOID Save(HWND hwndDlg)
{
    // Taken before StoreChecks overwrites the flags; the end of Save needs it to see that
    // DS_EXPANDWPS was switched off.
    ULONG ulOldFlag = HookParameters.ulStatusFlag;
    HWND  hwnd;
    // Room for "100" and the terminator.
    CHAR  szPercentage[4];
    SWP   swp;

    StoreChecks();
    if ((hwnd = PAGE_VIRTUAL) != NULLHANDLE) {
        WinQueryDlgItemText(hwnd, IDEF_SCROLLPERCENTAGE, sizeof(szPercentage), szPercentage);
        HookParameters.ulScrollPercentage = (ULONG)strtoul(szPercentage, NULL, 10);
        QuerySpin(hwnd, IDSB_HORIZONTALCOUNT, &HookParameters.ulHorizontalDesktops);
        QuerySpin(hwnd, IDSB_VERTICALCOUNT, &HookParameters.ulVerticalDesktops);
        HookParameters.ulClickFlag = IsChecked(hwnd, IDRB_SINGLECLICK) ? WM_BUTTON1CLICK : WM_BUTTON1DBLCLK;
    }
    // Has to follow the counts and the percentage, as the limits are computed from them. With the
    // page missing it works on the values already in the record.
    ComputeDesktopLimits();

    /* "Keep Zeq on Z-order top" in force at once, both ways; before the
     * frame is shown, so that a window manager knows it when it maps it */
    OverviewKeepOnTop();
    memset(&swp, 0, sizeof(swp));
    swp.hwnd = HookParameters.hwndFrame;
    swp.fl = (HookParameters.ulStatusFlag & DS_OVERVIEW) ? SWP_SHOW | SWP_DEACTIVATE : SWP_HIDE | SWP_DEACTIVATE;
    WinSetMultWindowPos(HookParameters.hab, &swp, 1);
    ApplyOverviewControls();

    if ((hwnd = PAGE_PHYSICAL) != NULLHANDLE) {
        // Starts from the old tile count, which stays if the spin button cannot be read. The style
        // bits are dropped and rebuilt from the radio buttons: tiled with 4 gives 0x00040004.
        ULONG ulBitmap = HookParameters.ulBackgroundBitmapFlag & 0xffff;

        QueryEntry(hwnd, IDEF_DESKTOPNAME, HookParameters.ucDesktopName, sizeof(HookParameters.ucDesktopName));
        QueryEntry(hwnd, IDEF_WINDOWLISTNAME, HookParameters.ucWindowListName,
                   sizeof(HookParameters.ucWindowListName));
        QueryEntry(hwnd, IDEF_BACKGROUNDBITMAP, HookParameters.ucBackgroundBitmap,
                   sizeof(HookParameters.ucBackgroundBitmap));
        QuerySpin(hwnd, IDSB_TILECOUNT, &ulBitmap);
        if (IsChecked(hwnd, IDRB_BITMAPNORMAL))
            ulBitmap |= BB_NORMAL;
        if (IsChecked(hwnd, IDRB_BITMAPSCALED))
            ulBitmap |= BB_SCALED;
        if (IsChecked(hwnd, IDRB_BITMAPTILED))
            ulBitmap |= BB_TILED;
        HookParameters.ulBackgroundBitmapFlag = ulBitmap;
    }

    // Comes after the last control was stored, so the profile gets the complete record. A failed
    // write is reported, and the new settings still hold for this run.
    if (!AccessProfile((PCSZ)HookParameters.ucIniPath, PROFILE_SAVE))
        USERINFO(HookParameters.hwndFrame, IDMB_PROFILE, MB_MOVEABLE | MB_INFORMATION,
                 "Can't save configuration data into ZEQ.INI - continuing... ");

    if (HookParameters.hwndThread != NULLHANDLE) {
        // Expanding is asked for on every Save that has it on, the undo only when it was on
        // before, so a Save with the option off throughout posts neither.
        if (HookParameters.ulStatusFlag & DS_EXPANDWPS)
            WinPostMsg(HookParameters.hwndThread, WM_EXPANDWPS, MPFROMLONG(1), MPVOID);
        else if (ulOldFlag & DS_EXPANDWPS)
            WinPostMsg(HookParameters.hwndThread, WM_EXPANDWPS, MPFROMLONG(0), MPVOID);
        WinPostMsg(HookParameters.hwndThread, WM_BACKGROUNDBITMAP, MPVOID, MPVOID);
        /* the grid of new counts, at once */
        WinPostMsg(HookParameters.hwndThread, WM_PAINT, MPVOID, MPVOID);
    }
    WinDismissDlg(hwndDlg, DID_OK);
}

static VOID Help(void)
{
    // Asks for the page on top and matches its id with the table; without a match no help appears.
    ULONG ulTop = LONGFROMMR(WinSendMsg(hwndDesktopNotebook, BKM_QUERYPAGEID, MPVOID,
                                        MPFROM2SHORT(BKA_TOP, BKA_MAJOR)));
    ULONG ulPage;

    for (ulPage = 0; ulPage < DC_PAGES; ulPage++)
        if (aDesktopPages[ulPage].ulPageId == ulTop) {
            DisplayHelp((USHORT)aDesktopPages[ulPage].idDialog);
            break;
        }
}

MRESULT EXPENTRY DesktopDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    ULONG ulPage;

    switch (msg) {
    case WM_INITDLG:
        WinDefDlgProc(hwndDlg, msg, mp1, mp2);
        BuildNotebook(hwndDlg);
        // FALSE leaves the initial focus to the system.
        return (MRESULT)FALSE;

    case WM_HELP:
        Help();
        return (MRESULT)0;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            Save(hwndDlg);
            break;
        case DID_CANCEL:
            WinDismissDlg(hwndDlg, DID_CANCEL);
            break;
        default:
            break;
        }
        // Not passed on, as the default dialog procedure would dismiss the dialog on a WM_COMMAND.
        return (MRESULT)0;

    case WM_DESTROY:
        // The pages go with the dialog. Clearing the table keeps stale handles from being taken
        // for loaded pages the next time.
        for (ulPage = 0; ulPage < DC_PAGES; ulPage++) {
            aDesktopPages[ulPage].hwndPage = NULLHANDLE;
            aDesktopPages[ulPage].ulPageId = 0;
        }
        hwndDesktopNotebook = NULLHANDLE;
        break;

    default:
        break;
    }
    return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}
