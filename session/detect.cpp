/* detect.cpp - program detection for page 1 of the program installation
 * notebook: the file search and DetectProgram.
 *
 * DetectProgram works out a session type from the executable's header (or
 * from the extension of a command file), fills executable, parameters,
 * working directory and an empty title, and tells the notebook the type so
 * that its enabling rules apply. Page 1 also takes one file dropped on it.
 */
#include "proginst.h"
#include "menutree.h"

#include <ctype.h>
#include <string.h>

#define DETECT_PATHLEN      256

USHORT SessionTypeFromAppType(ULONG flAppType)
{
    USHORT usType = 0;

    if ((flAppType & FAPPTYP_EXETYPE) == FAPPTYP_WINDOWAPI)
        usType = PROG_PM;
    if ((flAppType & FAPPTYP_EXETYPE) == FAPPTYP_WINDOWCOMPAT)
        usType = PROG_WINDOWABLEVIO;
    if (flAppType & FAPPTYP_DOS)
        usType = PROG_WINDOWEDVDM;
    if (flAppType & FAPPTYP_WINDOWSREAL)
        usType = PROG_WINDOW_REAL;
    if (flAppType & FAPPTYP_WINDOWSPROT)
        usType = PROG_WINDOW_PROT;
    if (flAppType & FAPPTYP_WINDOWSPROT31)
        usType = PROG_31_ENH;
    return usType;
}

static HWND Field(HWND hwndPage, USHORT usId)
{
    return WinWindowFromID(hwndPage, usId);
}

/* The title from the text after the path's last "\", when the title field
 * is still empty. */
static VOID FillTitle(HWND hwndPage, PCSZ pszPath)
{
    CHAR  szTitle[ZEQ_TITLELEN] = "";
    PCSZ  pszName = strrchr(pszPath, '\\');

    WinQueryWindowText(Field(hwndPage, IDEF_PGMTITLE), sizeof(szTitle), szTitle);
    if (szTitle[0] != '\0')
        return;
    CopyText(szTitle, pszName ? pszName + 1 : pszPath, sizeof(szTitle));
    WinSetWindowText(Field(hwndPage, IDEF_PGMTITLE), szTitle);
}

VOID DetectProgram(HWND hwndPage, PCSZ pszPath, ULONG ulMode)
{
    CHAR   szPath[DETECT_PATHLEN];
    CHAR   szUpper[DETECT_PATHLEN];
    CHAR   szInputs[DETECT_PATHLEN + 8];      /* "/c " and quotes around a path */
    CHAR   szDirectory[DETECT_PATHLEN];
    ULONG  flAppType = 0, i;
    USHORT usType;
    BOOL   fCommandFile = FALSE;
    PCHAR  pchName;

    if (pszPath == NULL)
        return;
    CopyText(szPath, pszPath, sizeof(szPath));
    if (ulMode == DETECT_WPSOBJECT) {
        FillTitle(hwndPage, szPath);
        WinSetWindowText(Field(hwndPage, IDEF_PGMNAME), szPath);
        WinSetWindowText(Field(hwndPage, IDEF_PGMINPUTS), "");
        WinSetWindowText(Field(hwndPage, IDEF_PGMDIRECTORY), "");
        WinSendMsg(hwndPage, WM_SETUPPROGRAMTYPE, MPFROMSHORT(PROG_WPSOBJECT), MPVOID);
        return;
    }

    usType = DosQueryAppType(szPath, &flAppType) == NO_ERROR ? SessionTypeFromAppType(flAppType) : 0;
    for (i = 0; szPath[i] != '\0'; i++)
        szUpper[i] = (CHAR)toupper((UCHAR)szPath[i]);
    szUpper[i] = '\0';
    szInputs[0] = '\0';
    if (strstr(szUpper, ".CMD") != NULL) {
        usType = PROG_WINDOWABLEVIO;
        fCommandFile = TRUE;
        snprintf(szInputs, sizeof(szInputs), strchr(szPath, ' ') ? "/c \"\"%s\"\"" : "/c %s", szPath);
    }
    if (strstr(szUpper, ".BAT") != NULL) {
        usType = PROG_WINDOWEDVDM;
        fCommandFile = TRUE;
        snprintf(szInputs, sizeof(szInputs), "/c %s", szPath);
    }
    if (fCommandFile) {
        WinSetWindowText(Field(hwndPage, IDEF_PGMINPUTS), szInputs);
        WinSetWindowText(Field(hwndPage, IDEF_PGMNAME), "");
    } else {
        WinSetWindowText(Field(hwndPage, IDEF_PGMNAME), szPath);
        WinSetWindowText(Field(hwndPage, IDEF_PGMINPUTS), "");
    }
    /* A path without "\" has no directory of its own: the working
     * directory is left empty (the launcher then keeps the current one). */
    CopyText(szDirectory, szPath, sizeof(szDirectory));
    pchName = strrchr(szDirectory, '\\');
    if (pchName != NULL)
        *pchName = '\0';
    else
        szDirectory[0] = '\0';
    WinSetWindowText(Field(hwndPage, IDEF_PGMDIRECTORY), szDirectory);
    FillTitle(hwndPage, szPath);
    WinSendMsg(hwndPage, WM_SETUPPROGRAMTYPE, MPFROMSHORT(usType), MPVOID);
}

VOID FindApplication(HWND hwndPage)
{
    FILEDLG fild;
    CHAR    szTitle[ZEQ_TITLELEN] = "";
    HWND    hwndFileDlg;

    memset(&fild, 0, sizeof(fild));
    fild.cbSize = sizeof(fild);
    fild.fl = FDS_CENTER | FDS_PRELOAD_VOLINFO | FDS_OPEN_DIALOG;
    fild.pszTitle = (PSZ) "Zeq File Search";
    CopyText(fild.szFullFile, "C:\\*", sizeof(fild.szFullFile));
    hwndFileDlg = WinFileDlg(HWND_DESKTOP, hwndPage, &fild);
    if (hwndFileDlg == NULLHANDLE || fild.lReturn != DID_OK)
        return;
    WinQueryWindowText(Field(hwndPage, IDEF_PGMTITLE), sizeof(szTitle), szTitle);
    if (strcmp(szTitle, PI_NEWENTRYTITLE) == 0)
        WinSetWindowText(Field(hwndPage, IDEF_PGMTITLE), "");
    DetectProgram(hwndPage, fild.szFullFile, DETECT_PROGRAM);
}

/* ---- Drops on page 1 ---------------------------------------------------------- */

/* The one item of a drag that page 1 takes: a file rendered as
 * DRM_OS2FILE with DRF_UNKNOWN or DRF_TEXT; NULL otherwise. */
static PDRAGITEM DroppableItem(PDRAGINFO pDragInfo)
{
    PDRAGITEM pItem;

    if (DrgQueryDragitemCount(pDragInfo) != 1)
        return NULL;
    pItem = DrgQueryDragitemPtr(pDragInfo, 0);
    if (pItem == NULL)
        return NULL;
    if (!DrgVerifyRMF(pItem, "DRM_OS2FILE", "DRF_UNKNOWN") && !DrgVerifyRMF(pItem, "DRM_OS2FILE", "DRF_TEXT"))
        return NULL;
    return pItem;
}

/* The item's container name followed by its source name; FALSE when the
 * two do not fit 255 characters together (a cut path would name another
 * file). */
static BOOL DroppedPath(PDRAGITEM pItem, PSZ pszPath, ULONG cbPath)
{
    ULONG cchContainer = DrgQueryStrNameLen(pItem->hstrContainerName);
    ULONG cchSource = DrgQueryStrNameLen(pItem->hstrSourceName);

    if (cchSource == 0 || cchContainer + cchSource + 1 > cbPath)
        return FALSE;
    DrgQueryStrName(pItem->hstrContainerName, cbPath, pszPath);
    DrgQueryStrName(pItem->hstrSourceName, cbPath - cchContainer, pszPath + cchContainer);
    return TRUE;
}

MRESULT ProgramDragOver(HWND hwndPage, MPARAM mp1)
{
    PDRAGINFO pDragInfo = (PDRAGINFO)PVOIDFROMMP(mp1);
    PDRAGITEM pItem;
    CHAR      szPath[DETECT_PATHLEN];
    USHORT    usReply;

    if (pDragInfo == NULL || !DrgAccessDraginfo(pDragInfo))
        return MRFROM2SHORT(DOR_NODROP, 0);
    pItem = DroppableItem(pDragInfo);
    usReply = pItem != NULL && DroppedPath(pItem, szPath, sizeof(szPath)) ? DOR_DROP : DOR_NODROP;
    return MRFROM2SHORT(usReply, DO_UNKNOWN);
}

MRESULT ProgramDrop(HWND hwndPage, MPARAM mp1)
{
    PDRAGINFO pDragInfo = (PDRAGINFO)PVOIDFROMMP(mp1);
    PDRAGITEM pItem;
    CHAR      szPath[DETECT_PATHLEN];
    CHAR      szUpper[DETECT_PATHLEN];
    ULONG     flAppType = 0, i;
    ULONG     ulMode;

    if (pDragInfo == NULL || !DrgAccessDraginfo(pDragInfo))
        return (MRESULT)0;
    pItem = DroppableItem(pDragInfo);
    if (pItem != NULL && DroppedPath(pItem, szPath, sizeof(szPath))) {
        for (i = 0; szPath[i] != '\0'; i++)
            szUpper[i] = (CHAR)toupper((UCHAR)szPath[i]);
        szUpper[i] = '\0';
        /* Linux programs rarely carry an extension: a file that reads as a
         * program is a program file as well. */
        ulMode = DETECT_WPSOBJECT;
        if (strstr(szUpper, "EXE") || strstr(szUpper, "COM") || strstr(szUpper, "CMD") || strstr(szUpper, "BAT"))
            ulMode = DETECT_PROGRAM;
        else if (DosQueryAppType(szPath, &flAppType) == NO_ERROR &&
                 !(flAppType & (FAPPTYP_DLL | FAPPTYP_PHYSDRV | FAPPTYP_VIRTDRV)))
            ulMode = DETECT_PROGRAM;
        DetectProgram(hwndPage, szPath, ulMode);
    }
    DrgFreeDraginfo(pDragInfo);
    return (MRESULT)0;
}
