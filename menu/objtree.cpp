/* objtree.cpp - the check of a dropped object tree before it is followed.
 *
 * All addresses in the block are the sender's; an address is good when it
 * lies inside [ulBase, ulBase + cbBlock) with room for what is read there.
 * Reading goes through the local view pBlock at the same offset, so the
 * check never touches memory outside the block.
 */
#include "objtree.h"

typedef struct _TREECHECK {
    const UCHAR *pb;            /* the block as this process sees it */
    ULONG ulBase;               /* the block's address at the sender */
    ULONG cb;
    UCHAR aSeen[OBJTREE_BLOCKSIZE / 4 / 8];     /* nodes met, by offset / 4 */
    PCSZ pszWhy;
} TREECHECK, *PTREECHECK;

/* The offset of cbItem bytes at ulAddr, or (ULONG)-1 when they are not
 * all inside the block. */
static ULONG OffsetOf(PTREECHECK pC, ULONG ulAddr, ULONG cbItem)
{
    ULONG ulOff;

    if (ulAddr < pC->ulBase)
        return (ULONG)-1;
    ulOff = ulAddr - pC->ulBase;
    if (ulOff >= pC->cb || pC->cb - ulOff < cbItem)
        return (ULONG)-1;
    return ulOff;
}

static ULONG ReadUlong(PTREECHECK pC, ULONG ulOff)
{
    ULONG ul;

    memcpy(&ul, pC->pb + ulOff, sizeof(ul));
    return ul;
}

/* A string at ulAddr that ends inside the block; *pulEnd gets the offset
 * of its terminator. */
static BOOL CheckString(PTREECHECK pC, ULONG ulAddr, PCSZ pszWhat, PULONG pulEnd)
{
    ULONG ulOff = OffsetOf(pC, ulAddr, 1);
    const VOID *pEnd;

    if (ulOff == (ULONG)-1) {
        pC->pszWhy = pszWhat;
        return FALSE;
    }
    pEnd = memchr(pC->pb + ulOff, '\0', pC->cb - ulOff);
    if (!pEnd) {
        pC->pszWhy = "a text does not end inside the block";
        return FALSE;
    }
    if (pulEnd)
        *pulEnd = (ULONG)((const UCHAR *)pEnd - pC->pb);
    return TRUE;
}

/* An optional string field of the program record (0 means none). */
static BOOL CheckField(PTREECHECK pC, ULONG ulRecord, ULONG ulField)
{
    ULONG ulAddr = ReadUlong(pC, ulRecord + ulField);

    return ulAddr == 0 || CheckString(pC, ulAddr, "a program's text lies outside the block", NULL);
}

static BOOL CheckProgram(PTREECHECK pC, ULONG ulAddr)
{
    ULONG ulOff = OffsetOf(pC, ulAddr, sizeof(PROGDETAILS));
    ULONG ulEnv, ulEnd;

    if (ulOff == (ULONG)-1) {
        pC->pszWhy = "a program's settings lie outside the block";
        return FALSE;
    }
    if (!CheckField(pC, ulOff, offsetof(PROGDETAILS, pszTitle)) ||
        !CheckField(pC, ulOff, offsetof(PROGDETAILS, pszExecutable)) ||
        !CheckField(pC, ulOff, offsetof(PROGDETAILS, pszParameters)) ||
        !CheckField(pC, ulOff, offsetof(PROGDETAILS, pszStartupDir)))
        return FALSE;
    /* The environment: strings up to an empty one, all inside. */
    ulEnv = ReadUlong(pC, ulOff + offsetof(PROGDETAILS, pszEnvironment));
    while (ulEnv) {
        if (!CheckString(pC, ulEnv, "a program's environment lies outside the block", &ulEnd))
            return FALSE;
        if (ulEnd == ulEnv - pC->ulBase)
            break;
        ulEnv = pC->ulBase + ulEnd + 1;
    }
    return TRUE;
}

static BOOL CheckChain(PTREECHECK pC, ULONG ulAddr, ULONG ulDepth)
{
    ULONG ulOff, ulType, ulData;

    if (ulDepth > OBJTREE_MAXDEPTH) {
        pC->pszWhy = "folders nest deeper than any real tree";
        return FALSE;
    }
    while (ulAddr) {
        ulOff = OffsetOf(pC, ulAddr, sizeof(OBJECTNODE));
        if (ulOff == (ULONG)-1 || (ulOff & 3)) {
            pC->pszWhy = "an object lies outside the block";
            return FALSE;
        }
        if (pC->aSeen[ulOff / 32] & (1 << ((ulOff / 4) % 8))) {
            pC->pszWhy = "the objects form a loop";
            return FALSE;
        }
        pC->aSeen[ulOff / 32] |= (UCHAR)(1 << ((ulOff / 4) % 8));
        ulType = ReadUlong(pC, ulOff + offsetof(OBJECTNODE, Type));
        ulData = ReadUlong(pC, ulOff + offsetof(OBJECTNODE, Data));
        switch (ulType) {
        case OBJECT_PROGRAM:
            if (!CheckProgram(pC, ulData))
                return FALSE;
            break;
        case OBJECT_FOLDER:
            if (!CheckString(pC, ulData, "a folder's title lies outside the block", NULL))
                return FALSE;
            if (!CheckChain(pC, ReadUlong(pC, ulOff + offsetof(OBJECTNODE, Child)), ulDepth + 1))
                return FALSE;
            break;
        case OBJECT_OTHER:
            if (!CheckString(pC, ulData, "an object's text lies outside the block", NULL))
                return FALSE;
            break;
        default:
            pC->pszWhy = "an object is of an unknown kind";
            return FALSE;
        }
        ulAddr = ReadUlong(pC, ulOff + offsetof(OBJECTNODE, Next));
    }
    return TRUE;
}

PCSZ ObjTreeCheck(const VOID *pBlock, ULONG ulBase, ULONG cbBlock)
{
    TREECHECK check;
    PTREECHECK pC = &check;

    if (!pBlock || cbBlock < sizeof(OBJECTNODE))
        return "the block is too small";
    memset(pC, 0, sizeof(*pC));
    pC->pb = (const UCHAR *)pBlock;
    pC->ulBase = ulBase;
    pC->cb = cbBlock > OBJTREE_BLOCKSIZE ? OBJTREE_BLOCKSIZE : cbBlock;
    if (ulBase > 0xFFFFFFFFUL - pC->cb)
        return "the block lies outside the address space";
    if (!CheckChain(pC, ulBase, 1))
        return pC->pszWhy;
    return NULL;
}
