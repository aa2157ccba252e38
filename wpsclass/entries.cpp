/* entries.cpp - files dropped from other programs: desktop entries and
 * directories of them, as a file manager drags them (DRM_OS2FILE items
 * naming the file by its directory and its name).
 *
 * A desktop entry is the file of a program object, and a directory a
 * folder, so a file is extracted through its object exactly as the same
 * object dropped from the shell would be: the program's settings are the
 * object's own. What a menu cannot use is left out, and the user is told
 * why in one message after the drop: entries that are not applications,
 * are hidden from menus (NoDisplay, Hidden), whose program is not
 * installed (TryExec) or that have no program to start, and files that
 * are not readable key files at all. The entry is read with GLib's key
 * file parser, as the Desktop Entry Specification describes the format.
 */
#include "wps2zeq.h"

#include <glib.h>
#include <stdint.h>
#include <stdlib.h>
#include <strings.h>

#define ENTRY_MAXBYTES          (256UL * 1024UL)  /* larger files are no desktop entries */
#define ENTRY_GROUP             "Desktop Entry"
#define ENTRY_SUFFIX            ".desktop"
#define SKIPPED_TEXT            1536              /* the report's text */

static CHAR  szSkipped[SKIPPED_TEXT];
static ULONG cSkipped, cSkippedUnlisted;

VOID ExtractNoteSkipped(PCSZ pszName, PCSZ pszReason)
{
    size_t cbUsed = strlen(szSkipped);
    int cb;

    cSkipped++;
    cb = snprintf(szSkipped + cbUsed, sizeof(szSkipped) - cbUsed, "%s: %s\n", pszName, pszReason);
    if (cb < 0 || (size_t)cb >= sizeof(szSkipped) - cbUsed) {
        szSkipped[cbUsed] = '\0';   /* no half lines */
        cSkippedUnlisted++;
    }
}

VOID ExtractReportSkipped(HWND hwndOwner)
{
    CHAR szText[SKIPPED_TEXT + 80];

    if (!cSkipped)
        return;
    if (cSkippedUnlisted)
        snprintf(szText, sizeof(szText), "Not extracted:\n%s... and %lu more", szSkipped,
                 (unsigned long)cSkippedUnlisted);
    else
        snprintf(szText, sizeof(szText), "Not extracted:\n%s", szSkipped);
    szSkipped[0] = '\0';
    cSkipped = cSkippedUnlisted = 0;
    WinMessageBox(HWND_DESKTOP, hwndOwner, szText, WPS2ZEQ_TITLE, 0, MB_OK | MB_INFORMATION | MB_MOVEABLE);
}

/* The report's own window while the extractor window is closed: it shows
 * the report once and goes. */
static MRESULT EXPENTRY ReportWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_EXTRACTREPORT) {
        ExtractReportSkipped(HWND_DESKTOP);
        WinDestroyWindow(hwnd);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

VOID ExtractReportLater(VOID)
{
    HWND hwnd = Extract.hwndClient;

    if (!cSkipped)
        return;
    if (!hwnd) {
        WinRegisterClass(WinQueryAnchorBlock(HWND_DESKTOP), WPS2ZEQ_REPORTCLASS, ReportWndProc, 0, 0);
        hwnd = WinCreateWindow(HWND_OBJECT, WPS2ZEQ_REPORTCLASS, NULL, 0, 0, 0, 0, 0, HWND_OBJECT, HWND_BOTTOM, 0,
                               NULL, NULL);
    }
    if (hwnd && WinPostMsg(hwnd, WM_EXTRACTREPORT, 0, 0))
        return;
    if (hwnd && hwnd != Extract.hwndClient)
        WinDestroyWindow(hwnd);
    ExtractReportSkipped(Extract.hwndFrame ? Extract.hwndFrame : HWND_DESKTOP);   /* cannot wait */
}

static BOOL EndsWith(PCSZ psz, PCSZ pszTail)
{
    size_t cb = strlen(psz), cbTail = strlen(pszTail);

    return cb >= cbTail && strcasecmp(psz + cb - cbTail, pszTail) == 0;
}

static PCSZ NameOf(PCSZ pszPath)
{
    PCSZ psz = strrchr(pszPath, '\\');

    return psz ? psz + 1 : pszPath;
}

/* The file an item names ("C:\DIR\" and "NAME"); FALSE when it names none
 * or the path does not fit. */
static BOOL PathOfItem(PDRAGITEM pItem, PSZ pszPath, ULONG cb)
{
    CHAR szName[CCHMAXPATH];
    ULONG cbDir;

    if (!DrgVerifyRMF(pItem, "DRM_OS2FILE", NULL) || !pItem->hstrContainerName || !pItem->hstrSourceName ||
        DrgQueryStrNameLen(pItem->hstrContainerName) >= cb || DrgQueryStrNameLen(pItem->hstrSourceName) >= cb)
        return FALSE;
    cbDir = DrgQueryStrName(pItem->hstrContainerName, cb, pszPath);
    if (!cbDir || !DrgQueryStrName(pItem->hstrSourceName, sizeof(szName), szName) || !szName[0])
        return FALSE;
    if (pszPath[cbDir - 1] != '\\' || cbDir + strlen(szName) >= cb)
        return FALSE;
    strcpy(pszPath + cbDir, szName);
    return TRUE;
}

BOOL ExtractItemAcceptable(PDRAGITEM pItem)
{
    CHAR szPath[CCHMAXPATH];
    FILESTATUS3 fs;

    if (!pItem)
        return FALSE;
    if (DrgVerifyRMF(pItem, "DRM_OBJECT", "DRF_OBJECT"))
        return TRUE;
    if (!PathOfItem(pItem, szPath, sizeof(szPath)) ||
        DosQueryPathInfo(szPath, FIL_STANDARD, &fs, sizeof(fs)) != NO_ERROR)
        return FALSE;
    return (fs.attrFile & FILE_DIRECTORY) || EndsWith(szPath, ENTRY_SUFFIX);
}

MRESULT ExtractDragOver(PDRAGINFO pInfo)
{
    ULONG i, c = DrgQueryDragitemCount(pInfo);

    for (i = 0; i < c; i++)
        if (!ExtractItemAcceptable(DrgQueryDragitemPtr(pInfo, i)))
            return MRFROM2SHORT(DOR_NEVERDROP, DO_UNKNOWN);
    return MRFROM2SHORT(c ? DOR_DROP : DOR_NEVERDROP, DO_UNKNOWN);
}

/* Why the desktop entry pszPath is no program of a menu; NULL when it is
 * one. pszReason holds the text when it needs one of its own. */
static PCSZ EntryProblem(PCSZ pszPath, PSZ pszReason, ULONG cbReason)
{
    static const PCSZ apszHidden[] = {"Hidden", "NoDisplay"};
    GKeyFile *pkf;
    GError *pErr = NULL;
    FILE *pf;
    PCHAR pData;
    size_t cb;
    gchar *pszType, *pszTry, *pszExec, *pszFound;
    PCSZ pszProblem = NULL;
    ULONG i;

    pf = fopen(pszPath, "rb");
    if (!pf)
        return "cannot be read";
    pData = (PCHAR)malloc(ENTRY_MAXBYTES + 1);
    cb = pData ? fread(pData, 1, ENTRY_MAXBYTES + 1, pf) : 0;
    fclose(pf);
    if (!pData)
        return "cannot be read";
    if (cb > ENTRY_MAXBYTES) {
        free(pData);
        return "is larger than a desktop entry may be";
    }
    pkf = g_key_file_new();
    if (!g_key_file_load_from_data(pkf, pData, cb, G_KEY_FILE_NONE, &pErr)) {
        snprintf(pszReason, cbReason, "is damaged (%s)", pErr ? pErr->message : "not a key file");
        pszProblem = pszReason;
    } else if (!g_key_file_has_group(pkf, ENTRY_GROUP)) {
        pszProblem = "is no desktop entry (no [Desktop Entry] group)";
    }
    g_clear_error(&pErr);
    free(pData);
    if (pszProblem) {
        g_key_file_free(pkf);
        return pszProblem;
    }
    pszType = g_key_file_get_string(pkf, ENTRY_GROUP, "Type", NULL);
    if (!pszType || strcmp(pszType, "Application") != 0) {
        snprintf(pszReason, cbReason, "is not an application (Type=%s)", pszType ? pszType : "");
        pszProblem = pszReason;
    }
    g_free(pszType);
    for (i = 0; !pszProblem && i < sizeof(apszHidden) / sizeof(apszHidden[0]); i++)
        if (g_key_file_get_boolean(pkf, ENTRY_GROUP, apszHidden[i], NULL)) {
            snprintf(pszReason, cbReason, "is not for menus (%s=true)", apszHidden[i]);
            pszProblem = pszReason;
        }
    if (!pszProblem) {
        pszTry = g_key_file_get_string(pkf, ENTRY_GROUP, "TryExec", NULL);
        pszFound = pszTry && *pszTry ? g_find_program_in_path(pszTry) : NULL;
        if (pszTry && *pszTry && !pszFound) {
            snprintf(pszReason, cbReason, "needs %s, which is not installed (TryExec)", pszTry);
            pszProblem = pszReason;
        }
        g_free(pszFound);
        g_free(pszTry);
    }
    if (!pszProblem) {
        pszExec = g_key_file_get_string(pkf, ENTRY_GROUP, "Exec", NULL);
        if (!pszExec || !*pszExec)
            pszProblem = "has no program to start (no Exec)";
        g_free(pszExec);
    }
    g_key_file_free(pkf);
    return pszProblem;
}

/* ---- The walk ----------------------------------------------------------- */

#define WALK_MAXFILES           4096    /* names of one directory looked at */

typedef struct _WALKFILE {
    CHAR      szPath[CCHMAXPATH];
    WPObject *pObject;              /* a shadow's original in its place */
    BOOL      fFolder;
} WALKFILE;

/* The directories being walked, outermost first: a link back to one of
 * them is not followed again. */
static WPObject *apWalking[EXTRACT_MAXDEPTH + 1];

static BOOL IsA(WPObject *pObject, PCSZ pszClass)
{
    SOMClass *pcls = _somClassFromName(SOMClassMgrObject, pszClass);

    return pcls && pObject && _somDescendedFrom(_somGetClass(pObject), pcls);
}

static WPObject *FileObject(PCSZ pszPath)
{
    SOMClass *pcls = _somClassFromName(SOMClassMgrObject, "WPFileSystem");

    return pcls ? _wpclsQueryObjectFromPath(pcls, pszPath) : NULL;
}

/* The object of an OS/2 path; a link gives what it leads to (NULL when it
 * leads nowhere). */
static WPObject *ObjectAt(PCSZ pszPath)
{
    WPObject *pObject = FileObject(pszPath);

    if (IsA(pObject, "WPShadow"))
        pObject = _wpQueryShadowedObject(pObject, TRUE);
    return pObject;
}

/* The shell keeps the objects of files it has seen: a folder's are read
 * again, so that entries changed since show what they are now. */
static VOID ReadFolderAgain(WPObject *pFolder)
{
    if (!pFolder)
        return;
    WpsRefreshFolder(pFolder);
    _wpPopulate(pFolder, 0, NULL, FALSE);
}

/* Folders first, then by title as the language sorts it, then by name. */
static int CompareFiles(const void *pv1, const void *pv2)
{
    const WALKFILE *p1 = (const WALKFILE *)pv1, *p2 = (const WALKFILE *)pv2;
    PCSZ psz1, psz2;
    int i;

    if (p1->fFolder != p2->fFolder)
        return p1->fFolder ? -1 : 1;
    psz1 = _wpQueryTitle(p1->pObject);
    psz2 = _wpQueryTitle(p2->pObject);
    i = g_utf8_collate(psz1 ? psz1 : "", psz2 ? psz2 : "");
    return i ? i : strcmp(p1->szPath, p2->szPath);
}

static POBJECTNODE ExtractPath(PCSZ pszPath, WPObject *pObject, ULONG ulDepth);

/* A directory: a folder node whose children are its desktop entries and
 * subdirectories; NULL (and nothing kept) when it gives none. */
static POBJECTNODE ExtractDirectory(PCSZ pszPath, WPObject *pFolder, ULONG ulDepth)
{
    CHAR szSpec[CCHMAXPATH];
    FILEFINDBUF3 ff;
    HDIR hdir = HDIR_CREATE;
    ULONG c = 1, cFiles = 0, cAlloc, i, ulMark = Extract.ulUsed;
    WALKFILE *pFiles;
    POBJECTNODE pNode, pChild, pLast = NULL;
    PSZ pszTitle;
    HWND hwndList = ExtractListOfWindow();
    LONG lLine = hwndList ? LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, 0, 0)) : 0;

    for (i = 0; i + 1 < ulDepth && i < EXTRACT_MAXDEPTH; i++)
        if (apWalking[i] == pFolder)
            return NULL;
    if (ulDepth > EXTRACT_MAXDEPTH || snprintf(szSpec, sizeof(szSpec), "%s\\*", pszPath) >= (int)sizeof(szSpec))
        return NULL;
    pszTitle = _wpQueryTitle(pFolder);
    pNode = (POBJECTNODE)ExtractAlloc(sizeof(OBJECTNODE));
    pszTitle = pNode ? ExtractCopy(pszTitle && *pszTitle ? pszTitle : "Unknown") : NULL;
    if (!pszTitle)
        return NULL;
    pNode->Type = OBJECT_FOLDER;
    pNode->Data = (ULONG)(uintptr_t)pszTitle;
    ExtractAddLine(hwndList, pszTitle, " >>", ulDepth);
    apWalking[ulDepth - 1] = pFolder;
    ReadFolderAgain(pFolder);

    cAlloc = 64;
    pFiles = (WALKFILE *)malloc(cAlloc * sizeof(WALKFILE));
    if (pFiles && DosFindFirst(szSpec, &hdir, FILE_DIRECTORY | FILE_READONLY | FILE_ARCHIVED, &ff, sizeof(ff), &c,
                               FIL_STANDARD) == NO_ERROR) {
        do {
            WALKFILE *pf;

            if (!strcmp(ff.achName, ".") || !strcmp(ff.achName, ".."))
                continue;
            if (cFiles == cAlloc) {
                pf = cAlloc < WALK_MAXFILES ? (WALKFILE *)realloc(pFiles, 2 * cAlloc * sizeof(WALKFILE)) : NULL;
                if (!pf) {
                    ExtractNoteSkipped(pszTitle, "holds more files than are looked at");
                    break;
                }
                pFiles = pf;
                cAlloc *= 2;
            }
            pf = &pFiles[cFiles];
            if (snprintf(pf->szPath, sizeof(pf->szPath), "%s\\%s", pszPath, ff.achName) >= (int)sizeof(pf->szPath))
                continue;
            pf->pObject = ObjectAt(pf->szPath);
            if (!pf->pObject) {
                if (EndsWith(pf->szPath, ENTRY_SUFFIX))
                    ExtractNoteSkipped(ff.achName, "cannot be read");
                continue;
            }
            pf->fFolder = IsA(pf->pObject, "WPFolder");
            cFiles++;
        } while (c = 1, DosFindNext(hdir, &ff, sizeof(ff), &c) == NO_ERROR);
        DosFindClose(hdir);
    }
    if (pFiles) {
        qsort(pFiles, cFiles, sizeof(WALKFILE), CompareFiles);
        for (i = 0; i < cFiles && !Extract.fFull; i++) {
            pChild = ExtractPath(pFiles[i].szPath, pFiles[i].pObject, ulDepth + 1);
            if (!pChild)
                continue;
            if (pLast)
                pLast->Next = (ULONG)(uintptr_t)pChild;
            else
                pNode->Child = (ULONG)(uintptr_t)pChild;
            pLast = pChild;
        }
        free(pFiles);
    }
    if (!pNode->Child) {
        /* No submenu without a program in it. */
        if (ulDepth == 1)
            ExtractNoteSkipped(pszTitle, "holds no desktop entry of a program");
        if (hwndList)
            WinSendMsg(hwndList, LM_DELETEITEM, MPFROMSHORT(lLine), 0);
        Extract.ulUsed = ulMark;
        return NULL;
    }
    return pNode;
}

/* A desktop entry a menu can start, or a directory; NULL for anything
 * else, noted when it is a desktop entry. */
static POBJECTNODE ExtractPath(PCSZ pszPath, WPObject *pObject, ULONG ulDepth)
{
    CHAR szReason[CCHMAXPATH + 80];
    PCSZ pszProblem;
    POBJECTNODE pNode;
    ULONG ulMark = Extract.ulUsed;
    HWND hwndList;

    if (IsA(pObject, "WPFolder"))
        return ExtractDirectory(pszPath, pObject, ulDepth);
    if (!EndsWith(pszPath, ENTRY_SUFFIX))
        return NULL;
    pszProblem = EntryProblem(pszPath, szReason, sizeof(szReason));
    if (!pszProblem && !IsA(pObject, "WPProgram"))
        pszProblem = "is no program object";
    if (pszProblem) {
        ExtractNoteSkipped(NameOf(pszPath), pszProblem);
        return NULL;
    }
    pNode = ExtractProgram(pObject, ulDepth);
    if (pNode && !((PPROGDETAILS)(uintptr_t)pNode->Data)->pszExecutable) {
        /* Its Exec line splits into no program (quoting, field codes). */
        hwndList = ExtractListOfWindow();
        if (hwndList)
            WinSendMsg(hwndList, LM_DELETEITEM,
                       MPFROMSHORT(LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, 0, 0)) - 1), 0);
        Extract.ulUsed = ulMark;
        ExtractNoteSkipped(NameOf(pszPath), "has an Exec line that cannot be used");
        return NULL;
    }
    return pNode;
}

static POBJECTNODE ExtractDroppedFile(PVOID pv)
{
    PCSZ pszPath = (PCSZ)pv;
    WPObject *pObject = FileObject(pszPath);

    if (pObject && !IsA(pObject, "WPFolder")) {
        ReadFolderAgain(_wpQueryFolder(pObject));
        pObject = ObjectAt(pszPath);
    }
    if (!pObject) {
        ExtractNoteSkipped(NameOf(pszPath), "cannot be read");
        return NULL;
    }
    return ExtractPath(pszPath, pObject, 1);
}

BOOL ExtractDropItem(HWND hwndOwner, PDRAGITEM pItem)
{
    CHAR szPath[CCHMAXPATH];

    if (!pItem)
        return FALSE;
    /* An object's item id is its handle. */
    if (DrgVerifyRMF(pItem, "DRM_OBJECT", "DRF_OBJECT"))
        return ExtractDrop(hwndOwner, WpsObjectFromHandle((HOBJECT)pItem->ulItemID));
    if (!ExtractItemAcceptable(pItem) || !PathOfItem(pItem, szPath, sizeof(szPath)))
        return FALSE;
    return ExtractInto(hwndOwner, ExtractDroppedFile, szPath);
}

/* ---- Drags over, drops on and drags started on the window's controls --- */

/* The controls' own procedures (the controls keep their window words). */
static struct {
    HWND  hwnd;
    PFNWP pfn;
} aCaught[EXTRACT_CONTROLS];

static MRESULT EXPENTRY CatchDropsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    ULONG i;

    switch (msg) {
    case DM_DRAGOVER:
    case DM_DRAGLEAVE:
    case DM_DROP:
    case WM_BEGINDRAG:
        return WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), msg, mp1, mp2);
    }
    for (i = 0; i < EXTRACT_CONTROLS; i++)
        if (aCaught[i].hwnd == hwnd && aCaught[i].pfn)
            return aCaught[i].pfn(hwnd, msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

VOID ExtractCatchDrops(HWND hwndClient)
{
    ULONG i;

    for (i = 0; i < EXTRACT_CONTROLS; i++) {
        aCaught[i].hwnd = WinWindowFromID(hwndClient, Extract.aCtl[i].id);
        aCaught[i].pfn = aCaught[i].hwnd ? WinSubclassWindow(aCaught[i].hwnd, CatchDropsProc) : NULL;
    }
}
