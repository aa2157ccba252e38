/* pmdrg.h - direct manipulation (drag and drop): the drag information and
 * drag item records, string handles, operations, answers and the Drg*
 * calls.
 *
 * The DM_* messages are listed in os2msgs_drg.def and become constants
 * through os2msgs.h. Drag information and string handles live in shared
 * memory that other processes of the platform reach at the same address.
 */
#ifndef PMDRG_H
#define PMDRG_H

#include "os2def.h"
#include "os2msgs.h"

OS2_BEGIN_DECLS

typedef LHANDLE HSTR, *PHSTR;

/* Operations (DRAGINFO.usOperation, answers to DM_DRAGOVER). */
#define DO_DEFAULT        0xBFFE
#define DO_UNKNOWN        0xBFFF
#define DO_COPYABLE       0x0001
#define DO_MOVEABLE       0x0002
#define DO_LINKABLE       0x0004
#define DO_CREATEABLE     0x0008
#define DO_COPY           0x0010
#define DO_LINK           0x0018
#define DO_MOVE           0x0020
#define DO_CREATE         0x0040

/* Answers to DM_DRAGOVER (low word of the result). */
#define DOR_NODROP        0x0000
#define DOR_DROP          0x0001
#define DOR_NODROPOP      0x0002
#define DOR_NEVERDROP     0x0003

/* DRAGITEM.fsControl. */
#define DC_OPEN             0x0001
#define DC_REF              0x0002
#define DC_GROUP            0x0004
#define DC_CONTAINER        0x0008
#define DC_PREPARE          0x0010
#define DC_REMOVEABLEMEDIA  0x0020

/* DRAGIMAGE.fl. */
#define DRG_ICON          0x0001
#define DRG_BITMAP        0x0002
#define DRG_POLYGON       0x0004
#define DRG_STRETCH       0x0008
#define DRG_TRANSPARENT   0x0010
#define DRG_CLOSED        0x0020

/* Rendering mechanisms, formats and types the system knows by name. */
#define DRM_OS2FILE       "DRM_OS2FILE"
#define DRM_PRINT         "DRM_PRINT"
#define DRM_DDE           "DRM_DDE"
#define DRF_UNKNOWN       "DRF_UNKNOWN"
#define DRF_TEXT          "DRF_TEXT"
#define DRT_UNKNOWN       "UNKNOWN"
#define DRT_TEXT          "Plain Text"
#define DRT_BINDATA       "Binary Data"

typedef struct _DRAGITEM {
    HWND   hwndItem;             /* window of the source that renders it */
    ULONG  ulItemID;
    HSTR   hstrType;             /* "type1,type2" */
    HSTR   hstrRMF;              /* "<mech,fmt>,(mech,mech)x(fmt,fmt)" */
    HSTR   hstrContainerName;
    HSTR   hstrSourceName;
    HSTR   hstrTargetName;
    SHORT  cxOffset;
    SHORT  cyOffset;
    USHORT fsControl;            /* DC_* */
    USHORT fsSupportedOps;       /* DO_*ABLE */
} DRAGITEM, *PDRAGITEM;

typedef struct _DRAGINFO {
    ULONG  cbDraginfo;           /* this header and the items */
    USHORT cbDragitem;
    USHORT usOperation;          /* DO_* */
    HWND   hwndSource;
    SHORT  xDrop;                /* pointer position, desktop coordinates */
    SHORT  yDrop;
    USHORT cditem;
    USHORT usReserved;
} DRAGINFO, *PDRAGINFO;          /* followed by cditem DRAGITEMs */

typedef struct _DRAGIMAGE {
    USHORT  cb;
    USHORT  cptl;
    LHANDLE hImage;              /* HPOINTER (DRG_ICON) or HBITMAP (DRG_BITMAP) */
    SIZEL   sizlStretch;
    ULONG   fl;                  /* DRG_* */
    SHORT   cxOffset;
    SHORT   cyOffset;
} DRAGIMAGE, *PDRAGIMAGE;

PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem);
BOOL      APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo);
BOOL      APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo);
BOOL      APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem);
BOOL      APIENTRY DrgQueryDragitem(PDRAGINFO pdinfo, ULONG cbBuffer, PDRAGITEM pditem, ULONG iItem);
PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG iItem);
ULONG     APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo);
HSTR      APIENTRY DrgAddStrHandle(PCSZ psz);
BOOL      APIENTRY DrgDeleteStrHandle(HSTR hstr);
BOOL      APIENTRY DrgDeleteDraginfoStrHandles(PDRAGINFO pdinfo);
ULONG     APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer);
ULONG     APIENTRY DrgQueryStrNameLen(HSTR hstr);
BOOL      APIENTRY DrgVerifyRMF(PDRAGITEM pditem, PCSZ pszMech, PCSZ pszFmt);
BOOL      APIENTRY DrgVerifyNativeRMF(PDRAGITEM pditem, PCSZ pszRMF);
BOOL      APIENTRY DrgVerifyType(PDRAGITEM pditem, PCSZ pszType);
BOOL      APIENTRY DrgVerifyTrueType(PDRAGITEM pditem, PCSZ pszType);
/* Runs the drag until vkTerminate (VK_ENDDRAG: any button) is released or
 * Escape is pressed; the window that accepted the drop, or 0. */
HWND      APIENTRY DrgDrag(HWND hwndSource, PDRAGINFO pdinfo, PDRAGIMAGE pdimg, ULONG cdimg,
                           LONG vkTerminate, PVOID pRsvd);

OS2_END_DECLS

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(DRAGITEM) == 36, "DRAGITEM is 36 bytes");
static_assert(offsetof(DRAGITEM, cxOffset) == 28, "DRAGITEM.cxOffset at 28");
static_assert(offsetof(DRAGITEM, fsSupportedOps) == 34, "DRAGITEM.fsSupportedOps at 34");
static_assert(sizeof(DRAGINFO) == 20, "DRAGINFO is 20 bytes");
static_assert(offsetof(DRAGINFO, cditem) == 16, "DRAGINFO.cditem at 16");
static_assert(sizeof(DRAGIMAGE) == 24, "DRAGIMAGE is 24 bytes");
#endif

#endif /* PMDRG_H */
