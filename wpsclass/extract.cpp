/* extract.cpp - dropped objects into the shared block: the block and its
 * page-committing exception handler, the bump allocator, the extraction of
 * programs, folders, shadows and other objects into OBJECTNODE records,
 * and the list lines of the extractor window.
 *
 * The block is reserved, not committed: the exception handler installed for
 * each extraction commits a page where an access faults. The allocator
 * stops at the block's end; an extraction that outgrows it keeps what fits
 * and the user is told once. A folder that contains (a shadow of) one of
 * the folders being extracted is not followed again.
 */
#include "wps2zeq.h"

#include <stdint.h>

// Nodes hold their links and data as ULONG, so an address must fit one to come back unchanged
// through the casts the readers of the nodes use.
#define ADDR(p) ((ULONG)(uintptr_t)(p))

EXTRACTSTATE Extract;

// Runs when an instruction touches a page of the block that is reserved but has no memory yet. It
// commits that one page and has the instruction run again, so the code filling the block needs no
// commits of its own. Any other fault is passed on to the next handler.
static ULONG APIENTRY CommitHandler(PEXCEPTIONREPORTRECORD pRep, PEXCEPTIONREGISTRATIONRECORD pReg,
                                    PCONTEXTRECORD pCtx, PVOID pv)
{
    ULONG ulAddr, cb = 4096, fl = 0;

    // Without a known fault address there is no page to commit.
    if (pRep->ExceptionNum != XCPT_ACCESS_VIOLATION || pRep->ExceptionInfo[1] == XCPT_DATA_UNKNOWN)
        return XCPT_CONTINUE_SEARCH;
    if (pRep->ExceptionInfo[0] != XCPT_READ_ACCESS && pRep->ExceptionInfo[0] != XCPT_WRITE_ACCESS)
        return XCPT_CONTINUE_SEARCH;
    // Rounds down to the start of the 4096-byte page: a fault at 0x12345 gives 0x12000.
    ulAddr = pRep->ExceptionInfo[1] & ~4095UL;
    // A free page belongs to no allocation, and a committed one faulted for some other reason.
    // Committing would cure neither, and running the instruction again would fault again.
    if (DosQueryMem((PVOID)(uintptr_t)ulAddr, &cb, &fl) != NO_ERROR || (fl & (PAG_FREE | PAG_COMMIT)))
        return XCPT_CONTINUE_SEARCH;
    // The page keeps the access rights it was reserved with; only the commit flag is added.
    if (DosSetMem((PVOID)(uintptr_t)ulAddr, 4096, PAG_COMMIT | (fl & fPERM)) != NO_ERROR)
        return XCPT_CONTINUE_SEARCH;
    return XCPT_CONTINUE_EXECUTION;
}

// Does nothing when a block exists, so repeated drops add to the same block. The user is told of a
// failure here, and callers need only return.
BOOL ExtractAllocBlock(HWND hwndOwner)
{
    PVOID pb = NULL;

    if (Extract.pBlock)
        return TRUE;
    // PAG_COMMIT is left out on purpose: this reserves addresses only, and CommitHandler supplies
    // the memory page by page.
    if (DosAllocSharedMem(&pb, NULL, EXTRACT_BLOCKSIZE,
                          PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE) != NO_ERROR) {
        WinMessageBox(HWND_DESKTOP, hwndOwner, "Allocating shared memory failed", WPS2ZEQ_TITLE, 0,
                      MB_OK | MB_ERROR | MB_MOVEABLE);
        return FALSE;
    }
    Extract.pBlock = (PBYTE)pb;
    Extract.ulUsed = 0;
    Extract.pFirst = NULL;
    return TRUE;
}

// Every node, title and PROGDETAILS lies in the block, so all pointers to them end here together.
// Clearing the state lets the next ExtractAllocBlock start anew.
VOID ExtractFreeBlock(VOID)
{
    if (Extract.pBlock)
        DosFreeMem(Extract.pBlock);
    Extract.pBlock = NULL;
    Extract.ulUsed = 0;
    Extract.pFirst = NULL;
}

/* cb bytes of the block, zeroed; NULL without a block or when full. */
PVOID ExtractAlloc(ULONG cb)
{
    PBYTE pb;

    if (!Extract.pBlock)
        return NULL;
    // Rounds up to a multiple of four so that the next record starts aligned: 13 bytes take 16.
    cb = (cb + 3) & ~3UL;
    // Compares with the room left, which cannot wrap since ulUsed never passes the block's size.
    // fFull stays set until the next ExtractInto and stops the folder loops meanwhile.
    if (cb > EXTRACT_BLOCKSIZE - Extract.ulUsed) {
        Extract.fFull = TRUE;
        return NULL;
    }
    pb = Extract.pBlock + Extract.ulUsed;
    Extract.ulUsed += cb;
    // Usually the first touch of new pages, so it relies on the handler ExtractInto installs. The
    // zeros also end the Next and Child chains of a new node.
    memset(pb, 0, cb);
    return pb;
}

// Works in place and keeps the length: a CR LF pair becomes two blanks. NULL is accepted because a
// program may have no title.
static VOID BlanksForBreaks(PSZ psz)
{
    for (; psz && *psz; psz++)
        if (*psz == '\r' || *psz == '\n')
            *psz = ' ';
}

PSZ ExtractCopy(PCSZ psz)
{
    ULONG cb = (ULONG)strlen(psz) + 1;
    PSZ pszCopy = (PSZ)ExtractAlloc(cb);

    if (pszCopy) {
        memcpy(pszCopy, psz, cb);
        BlanksForBreaks(pszCopy);
    }
    return pszCopy;
}

/* The line of a node at depth ulDepth: four blanks a level, cut to fit. */
VOID ExtractAddLine(HWND hwndList, PCSZ pszText, PCSZ pszTail, ULONG ulDepth)
{
    CHAR szLine[EXTRACT_LINE];
    ULONG ulIndent = 4 * (ulDepth - 1);

    if (!hwndList)
        return;
    // Depth 3 gives 8 blanks. The cap leaves one byte for the terminator at very deep levels.
    if (ulIndent > EXTRACT_LINE - 1)
        ulIndent = EXTRACT_LINE - 1;
    memset(szLine, ' ', ulIndent);
    snprintf(szLine + ulIndent, sizeof(szLine) - ulIndent, "%s%s", pszText, pszTail);
    BlanksForBreaks(szLine);
    WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(szLine));
}

HWND ExtractListOfWindow(VOID)
{
    return Extract.hwndClient ? WinWindowFromID(Extract.hwndClient, ID_LISTEXTRACTED) : NULLHANDLE;
}

/* The folders being extracted, outermost first, for the cycle guard. */
static WPObject *apAncestors[EXTRACT_MAXDEPTH + 1];

// Looks only at the levels above ulDepth: at depth 3 these are entries 0 and 1. Leftovers of
// folders walked earlier lie beyond and do no harm. ulDepth starts at 1; 0 would wrap around.
static BOOL IsAncestor(WPObject *pFolder, ULONG ulDepth)
{
    ULONG i;

    for (i = 0; i < ulDepth - 1 && i < EXTRACT_MAXDEPTH; i++)
        if (apAncestors[i] == pFolder)
            return TRUE;
    return FALSE;
}

POBJECTNODE ExtractProgram(WPObject *pProgram, ULONG ulDepth)
{
    POBJECTNODE pNode;
    PPROGDETAILS pDetails;
    ULONG cb = 0;

    // The first call passes no buffer and only asks for the size; the second one below fills the
    // details in.
    if (!_wpQueryProgDetails(pProgram, NULL, &cb) && cb == 0)
        return NULL;
    pNode = (POBJECTNODE)ExtractAlloc(sizeof(OBJECTNODE));
    pDetails = pNode ? (PPROGDETAILS)ExtractAlloc(cb + 1) : NULL;
    if (!pDetails || !_wpQueryProgDetails(pProgram, pDetails, &cb))
        return NULL;
    pNode->Type = OBJECT_PROGRAM;
    pNode->Data = ADDR(pDetails);
    BlanksForBreaks(pDetails->pszTitle);
    ExtractAddLine(ExtractListOfWindow(), pDetails->pszTitle ? pDetails->pszTitle : "", "", ulDepth);
    return pNode;
}

static POBJECTNODE ExtractObject(WPObject *pObject, ULONG ulDepth)
{
    SOMClass *pclsFolder, *pclsProgram, *pclsShadow, *pcls;
    POBJECTNODE pNode = NULL, pLast = NULL, pChild;
    PCSZ pszTitle, pszId;
    HWND hwndList = ExtractListOfWindow();

    if (!pObject || !Extract.pBlock)
        return NULL;
    // Read before a shadow is resolved, so a folder or other object reached through a shadow
    // carries the shadow's title. A program takes its title from its details instead.
    pszTitle = _wpQueryTitle(pObject);
    pcls = _somGetClass(pObject);
    pclsFolder = _somClassFromName(SOMClassMgrObject, "WPFolder");
    pclsProgram = _somClassFromName(SOMClassMgrObject, "WPProgram");
    pclsShadow = _somClassFromName(SOMClassMgrObject, "WPShadow");
    if (pclsShadow && _somDescendedFrom(pcls, pclsShadow)) {
        pObject = _wpQueryShadowedObject(pObject, TRUE);
        // The class tests below must see the original's class, not the shadow's.
        pcls = pObject ? _somGetClass(pObject) : NULL;
    }
    if (!pObject)
        goto done;              /* a broken link shows nothing */
    pszId = _wpQueryObjectID(pObject);
    if (pclsProgram && _somDescendedFrom(pcls, pclsProgram)) {
        pNode = ExtractProgram(pObject, ulDepth);
    } else if (pclsFolder && _somDescendedFrom(pcls, pclsFolder)) {
        PSZ pszCopy;
        WPObject *pContent;

        pNode = (POBJECTNODE)ExtractAlloc(sizeof(OBJECTNODE));
        pszCopy = pNode ? ExtractCopy(pszTitle && *pszTitle ? pszTitle : "Unknown") : NULL;
        if (!pszCopy) {
            pNode = NULL;
            goto done;
        }
        pNode->Type = OBJECT_FOLDER;
        pNode->Data = ADDR(pszCopy);
        ExtractAddLine(hwndList, pszCopy, " >>", ulDepth);
        /* A folder inside itself, or nested past any real tree, is not
         * followed again: it stays an empty submenu. */
        if (ulDepth > EXTRACT_MAXDEPTH || IsAncestor(pObject, ulDepth))
            goto done;
        // The depth test above keeps this index inside the array. The entry must be set before the
        // contents are walked, or a shadow of this folder inside it would be followed.
        apAncestors[ulDepth - 1] = pObject;
        // The contents must be loaded before they can be listed. If that fails, the folder stays
        // as an empty submenu.
        if (!_wpPopulate(pObject, 0, pszTitle, FALSE))
            goto done;
        for (pContent = _wpQueryContent(pObject, NULL, QC_FIRST); pContent && !Extract.fFull;
             pContent = _wpQueryContent(pObject, pContent, QC_NEXT)) {
            pChild = ExtractObject(pContent, ulDepth + 1);
            // Broken links and objects without an identifier give no node; the chain closes over
            // them.
            if (!pChild)
                continue;
            if (pLast)
                pLast->Next = ADDR(pChild);
            else
                pNode->Child = ADDR(pChild);
            pLast = pChild;
        }
    } else if (pszId && *pszId) {
        CHAR szText[2 * EXTRACT_LINE];
        PSZ pszCopy;

        // Gives text such as "Clock@<MY_CLOCK>". Without an identifier the object could not be
        // named this way, so it is left out.
        snprintf(szText, sizeof(szText), "%s@%s", pszTitle && *pszTitle ? pszTitle : "Unknown", pszId);
        pNode = (POBJECTNODE)ExtractAlloc(sizeof(OBJECTNODE));
        pszCopy = pNode ? ExtractCopy(szText) : NULL;
        if (!pszCopy) {
            pNode = NULL;
            goto done;
        }
        pNode->Type = OBJECT_OTHER;
        pNode->Data = ADDR(pszCopy);
        ExtractAddLine(hwndList, pszCopy, "", ulDepth);
    }
done:
    return pNode;
}

static POBJECTNODE ExtractDropped(PVOID pv)
{
    return ExtractObject((WPObject *)pv, 1);
}

BOOL ExtractDrop(HWND hwndOwner, WPObject *pObject)
{
    return ExtractInto(hwndOwner, ExtractDropped, pObject);
}

// Runs pfnExtract under the commit handler and appends the node it returns to the top level. TRUE
// means a node was added, even if the block filled up on the way and some contents are lacking.
BOOL ExtractInto(HWND hwndOwner, PFNEXTRACT pfnExtract, PVOID pv)
{
    EXCEPTIONREGISTRATIONRECORD reg = {NULL, CommitHandler};
    POBJECTNODE pNode, pLast;

    if (!ExtractAllocBlock(hwndOwner))
        return FALSE;
    Extract.fFull = FALSE;
    // With no node kept, whatever a failed extraction used up can be taken again.
    if (!Extract.pFirst)
        Extract.ulUsed = 0;     /* the first node opens the block */
    // The registration record lives on this stack frame, so it must be removed before the function
    // returns.
    DosSetExceptionHandler(&reg);
    pNode = pfnExtract(pv);
    DosUnsetExceptionHandler(&reg);
    if (pNode) {
        if (!Extract.pFirst) {
            Extract.pFirst = pNode;
        } else {
            for (pLast = Extract.pFirst; pLast->Next; pLast = (POBJECTNODE)(uintptr_t)pLast->Next)
                ;
            pLast->Next = ADDR(pNode);
        }
    }
    if (Extract.fFull)
        WinMessageBox(HWND_DESKTOP, hwndOwner,
                      "The shared memory is full: only the objects listed were extracted", WPS2ZEQ_TITLE, 0,
                      MB_OK | MB_WARNING | MB_MOVEABLE);
    if (Extract.hwndClient)
        WinInvalidateRect(Extract.hwndClient, NULL, FALSE);
    return pNode != NULL;
}

// Writes each folder's line before those of its children, the same order and form in which
// extraction adds them.
static VOID FillLevel(HWND hwndList, POBJECTNODE pNode, ULONG ulDepth)
{
    for (; pNode; pNode = (POBJECTNODE)(uintptr_t)pNode->Next) {
        switch (pNode->Type) {
        case OBJECT_PROGRAM: {
            PPROGDETAILS pDetails = (PPROGDETAILS)(uintptr_t)pNode->Data;
            ExtractAddLine(hwndList, pDetails->pszTitle ? pDetails->pszTitle : "", "", ulDepth);
            break;
        }
        case OBJECT_FOLDER:
            ExtractAddLine(hwndList, (PCSZ)(uintptr_t)pNode->Data, " >>", ulDepth);
            FillLevel(hwndList, (POBJECTNODE)(uintptr_t)pNode->Child, ulDepth + 1);
            break;
        default:
            ExtractAddLine(hwndList, (PCSZ)(uintptr_t)pNode->Data, "", ulDepth);
            break;
        }
    }
}

// Rebuilds the lines from the nodes, for objects extracted while no list was there. It appends and
// does not empty the list first.
VOID ExtractFillList(HWND hwndList)
{
    FillLevel(hwndList, Extract.pFirst, 1);
}
