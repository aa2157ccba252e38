/* pmgpi.h - graphics programming interface: presentation spaces, device
 * contexts, colours, lines and areas, text and fonts, bitmaps.
 *
 * Units: the platform's presentation spaces work in pels (PU_PELS); page
 * units of other kinds are accepted and treated as pels. Fonts are outline
 * fonts resolved through fontconfig at 96 dots per inch.
 */
#ifndef PMGPI_H
#define PMGPI_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

typedef LHANDLE HMF, *PHMF;   /* metafiles: DevCloseDC result only */

/* Results. */
#define GPI_ERROR    0L
/* Success is 1 but GPI_ALTERROR (-1) and GPI_HITS (2) are nonzero too, so a plain truth test on a
   drawing call's LONG result accepts an error; compare with the named value. */
#define GPI_OK       1L
#define GPI_ALTERROR (-1L)
#define GPI_HITS     2L

/* Colour indexes. */
#define CLR_NOINDEX    (-254L)
#define CLR_ERROR      (-255L)
#define CLR_FALSE      (-5L)
#define CLR_TRUE       (-4L)
/* Zero is CLR_BACKGROUND, not the default, so a zero-filled colour field selects the background
   colour. The default must be asked for with -3. */
#define CLR_DEFAULT    (-3L)
#define CLR_WHITE      (-2L)
#define CLR_BLACK      (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE       1L
#define CLR_RED        2L
#define CLR_PINK       3L
#define CLR_GREEN      4L
#define CLR_CYAN       5L
#define CLR_YELLOW     6L
#define CLR_NEUTRAL    7L
#define CLR_DARKGRAY   8L
#define CLR_DARKBLUE   9L
#define CLR_DARKRED    10L
#define CLR_DARKPINK   11L
#define CLR_DARKGREEN  12L
#define CLR_DARKCYAN   13L
#define CLR_BROWN      14L
#define CLR_PALEGRAY   15L

/* RGB values: 0x00RRGGBB. */
#define RGB_ERROR  (-255L)
/* Red sits in the high byte of the three and blue in the low one. RGB_ERROR is -255, or 0xFFFFFF01
   as 32 bits; its nonzero top byte keeps it apart from real colours. */
#define RGB_BLACK  0x00000000L
#define RGB_BLUE   0x000000FFL
#define RGB_GREEN  0x0000FF00L
#define RGB_CYAN   0x0000FFFFL
#define RGB_RED    0x00FF0000L
#define RGB_PINK   0x00FF00FFL
#define RGB_YELLOW 0x00FFFF00L
#define RGB_WHITE  0x00FFFFFFL
/* Each component is cut to 8 bits before shifting, so an out-of-range value cannot spill into its
   neighbour: MAKERGB(0x12, 0x34, 0x56) gives 0x123456, while a red of 256 becomes 0. */
#define MAKERGB(r, g, b) ((LONG)((((ULONG)(r) & 0xff) << 16) | (((ULONG)(g) & 0xff) << 8) | ((ULONG)(b) & 0xff)))
/* These three undo MAKERGB and ignore the top byte. Test for RGB_ERROR before using them, since it
   would split into 0xff, 0xff and 0x01 like a colour. */
#define RGBRED(rgb)   ((BYTE)(((ULONG)(rgb) >> 16) & 0xff))
#define RGBGREEN(rgb) ((BYTE)(((ULONG)(rgb) >> 8) & 0xff))
#define RGBBLUE(rgb)  ((BYTE)((ULONG)(rgb) & 0xff))

/* GpiCreateLogColorTable options and formats. */
#define LCOL_RESET                   0x0001L
/* The LCOL_ options are bits that may be combined; the LCOLF_ formats below are plain numbers, of
   which one is passed. */
#define LCOL_REALIZABLE              0x0002L
#define LCOL_PURECOLOR               0x0004L
#define LCOL_OVERRIDE_DEFAULT_COLORS 0x0008L
#define LCOL_REALIZED                0x0010L
#define LCOLF_DEFAULT   0L
#define LCOLF_INDRGB    1L
#define LCOLF_CONSECRGB 2L
#define LCOLF_RGB       3L
#define LCOLF_PALETTE   4L
/* GpiQueryColorIndex / GpiQueryRGBColor options. */
#define LCOLOPT_REALIZED 0x0001L
#define LCOLOPT_INDEX    0x0002L

/* Foreground mixes. */
#define FM_ERROR        (-1L)
#define FM_DEFAULT      0L
#define FM_OR           1L
#define FM_OVERPAINT    2L
/* The mixes are not in numeric order here, and 3 has no name. The background mixes below reuse the
   same numbers for the names they share: OR 1, OVERPAINT 2, XOR 4, LEAVEALONE 5. */
#define FM_LEAVEALONE   5L
#define FM_XOR          4L
#define FM_AND          6L
#define FM_SUBTRACT     7L
#define FM_MASKSRCNOT   8L
#define FM_ZERO         9L
#define FM_NOTMERGESRC  10L
#define FM_NOTXORSRC    11L
#define FM_INVERT       12L
#define FM_MERGESRCNOT  13L
#define FM_NOTCOPYSRC   14L
#define FM_MERGENOTSRC  15L
#define FM_NOTMASKSRC   16L
#define FM_ONE          17L
/* Background mixes. */
#define BM_ERROR      (-1L)
#define BM_DEFAULT    0L
#define BM_OR         1L
#define BM_OVERPAINT  2L
#define BM_XOR        4L
#define BM_LEAVEALONE 5L

/* Line types and widths. */
#define LINETYPE_ERROR         (-1L)
#define LINETYPE_DEFAULT       0L
#define LINETYPE_DOT           1L
#define LINETYPE_SHORTDASH     2L
#define LINETYPE_DASHDOT       3L
#define LINETYPE_DOUBLEDOT     4L
#define LINETYPE_LONGDASH      5L
#define LINETYPE_DASHDOUBLEDOT 6L
#define LINETYPE_SOLID         7L
#define LINETYPE_INVISIBLE     8L
#define LINETYPE_ALTERNATE     9L
#define LINEWIDTH_ERROR  (-1L)
#define LINEWIDTH_DEFAULT 0L
/* Widths are FIXED, 16 bits of whole number and 16 of fraction: 0x00010000 is 1.0 and 0x00020000
   is 2.0. A plain 1 would mean 1/65536. */
#define LINEWIDTH_NORMAL 0x00010000L
#define LINEWIDTH_THICK  0x00020000L

/* GpiBox, GpiFullArc and area drawing controls. */
#define DRO_FILL        1L
#define DRO_OUTLINE     2L
/* The two bits above joined, 1 | 2, so code can test DRO_FILL and DRO_OUTLINE separately and still
   handle this value. */
#define DRO_OUTLINEFILL 3L
/* GpiBeginArea. */
#define BA_NOBOUNDARY 0L
#define BA_BOUNDARY   0x0001L
/* The zero-valued BA_ names state the absence of the bit they pair with and cannot be tested with
   &. Alternate fill means BA_WINDING is clear; BA_BOUNDARY | BA_WINDING is 3. */
#define BA_ALTERNATE  0L
#define BA_WINDING    0x0002L
#define BA_INCL       0L
#define BA_EXCL       0x0008L

/* GpiCreatePS options: units, format, type, association. */
#define PU_ARBITRARY  0x0004L
#define PU_PELS       0x0008L
#define PU_LOMETRIC   0x000CL
#define PU_HIMETRIC   0x0010L
#define PU_LOENGLISH  0x0014L
#define PU_HIENGLISH  0x0018L
#define PU_TWIPS      0x001CL
#define GPIF_DEFAULT  0L
#define GPIF_SHORT    0x0100L
#define GPIF_LONG     0x0200L
#define GPIT_NORMAL   0L
/* Format, type and association use bits clear of the units field and of each other, so one value
   from each group can be joined: PU_PELS | GPIT_MICRO | GPIA_ASSOC is 0x5008. */
#define GPIT_MICRO    0x1000L
#define GPIT_INKPS    0x2000L
#define GPIA_NOASSOC  0L
#define GPIA_ASSOC    0x4000L
/* All bits set, which differs from a null handle; a test for nonzero alone does not catch it. */
#define HDC_ERROR     ((HDC)-1L)

/* Clip rectangles: region complexity. */
#ifndef RGN_ERROR
#define RGN_ERROR   0
/* The guard tests RGN_ERROR alone but covers the whole group, so another header that defines
   RGN_ERROR first has to define the other three as well. RGN_NULL (1) reports an empty region,
   which is a success, not a failure. */
#define RGN_NULL    1
#define RGN_RECT    2
#define RGN_COMPLEX 3
#endif

/* Device contexts. */
#define OD_QUEUED           2L
#define OD_DIRECT           5L
#define OD_INFO             6L
#define OD_METAFILE         7L
#define OD_MEMORY           8L
#define OD_METAFILE_NOQUERY 9L
#define DEV_ERROR 0L
/* DEV_BAD_PARAMETERS is nonzero as well, so success has to be tested by comparing with DEV_OK. */
#define DEV_OK    1L
#define DEV_BAD_PARAMETERS 2L

/* DevOpenDC sees its open data as an array of string pointers, and lCount says how many leading
   elements are supplied. DEVOPENSTRUC is the named form of that array, passed with a cast. */
typedef PSZ *PDEVOPENDATA;
/* Field order is the array index: pszLogAddress is element 0, pszDriverName element 1. Fields must
   stay pointer-sized and in this order, or later elements shift. */
typedef struct _DEVOPENSTRUC {
    PSZ   pszLogAddress;
    PSZ   pszDriverName;
    PVOID pdriv;
    PSZ   pszDataType;
    PSZ   pszComment;
    PSZ   pszQueueProcName;
    PSZ   pszQueueProcParams;
    PSZ   pszSpoolerParams;
    PSZ   pszNetworkParams;
} DEVOPENSTRUC, *PDEVOPENSTRUC;

/* DevQueryCaps items. */
#define CAPS_FAMILY                0L
#define CAPS_IO_CAPS               1L
#define CAPS_TECHNOLOGY            2L
#define CAPS_DRIVER_VERSION        3L
/* The items are consecutive indexes with height before width. Querying two items from CAPS_HEIGHT
   gives the height in alArray[0] and the width in alArray[1]. */
#define CAPS_HEIGHT                4L
#define CAPS_WIDTH                 5L
#define CAPS_HEIGHT_IN_CHARS       6L
#define CAPS_WIDTH_IN_CHARS        7L
#define CAPS_VERTICAL_RESOLUTION   8L
#define CAPS_HORIZONTAL_RESOLUTION 9L
#define CAPS_CHAR_HEIGHT           10L
#define CAPS_CHAR_WIDTH            11L
#define CAPS_SMALL_CHAR_HEIGHT     12L
#define CAPS_SMALL_CHAR_WIDTH      13L
#define CAPS_COLORS                14L
#define CAPS_COLOR_PLANES          15L
#define CAPS_COLOR_BITCOUNT        16L

/* Text. */
#define CHS_OPAQUE     0x0001L
/* Marks alAdx as holding the advance of each character; without this bit the GpiCharStringPos
   calls take the advances from the font. */
#define CHS_VECTOR     0x0002L
#define CHS_LEAVEPOS   0x0008L
#define CHS_CLIP       0x0010L
#define CHS_UNDERSCORE 0x0200L
#define CHS_STRIKEOUT  0x0400L

/* These index the points GpiQueryTextBox writes. The corners do not run round the box: to trace
   its outline go 0, 1, 3, 2, as 0, 1, 2, 3 crosses over itself. */
#define TXTBOX_TOPLEFT     0L
#define TXTBOX_BOTTOMLEFT  1L
#define TXTBOX_TOPRIGHT    2L
#define TXTBOX_BOTTOMRIGHT 3L
/* The point where a following string would start, which lets text be joined without measuring
   again. The caller must ask for all five points to receive it. */
#define TXTBOX_CONCAT      4L
#define TXTBOX_COUNT       5L

/* Fonts. */
#define LCID_ERROR   (-1L)
#define LCID_DEFAULT 0L
/* GpiCreateLogFont returns this when no font fitted the request and the default was taken. It is
   nonzero and equal to GPI_OK, so only a comparison with FONT_MATCH shows that the wanted font was
   found. */
#define FONT_DEFAULT 1L
#define FONT_MATCH   2L
/* Counts the terminating zero, so a name has at most 31 characters. It also fixes the layouts:
   FATTRS.idRegistry lies at 8 + 32 = 40 and FONTMETRICS.idRegistry at 2 * 32 = 64. */
#define FACESIZE     32

/* The selection bits match the FM_SEL_ bits of FONTMETRICS, except that FM_SEL_NEGATIVE (0x0004)
   has no counterpart here. */
#define FATTR_SEL_ITALIC     0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_OUTLINE    0x0008
#define FATTR_SEL_STRIKEOUT  0x0010
#define FATTR_SEL_BOLD       0x0020
#define FATTR_TYPE_KERNING     0x0004
#define FATTR_TYPE_MBCS        0x0008
#define FATTR_TYPE_DBCS        0x0010
#define FATTR_TYPE_ANTIALIASED 0x0020
#define FATTR_FONTUSE_NOMIX         0x0002
#define FATTR_FONTUSE_OUTLINE       0x0004
#define FATTR_FONTUSE_TRANSFORMABLE 0x0008

/* The fields add up to 56 bytes with no padding, as each LONG falls on a multiple of four. An
   inserted USHORT would break that and the asserts below. */
typedef struct _FATTRS {
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG   lMatch;
    CHAR   szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG   lMaxBaselineExt;
    LONG   lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
} FATTRS, *PFATTRS;

#define FM_TYPE_FIXED     0x0001
#define FM_TYPE_LICENSED  0x0002
#define FM_TYPE_KERNING   0x0004
#define FM_TYPE_DBCS      0x0010
/* Contains the FM_TYPE_DBCS bit, and differs from FATTR_TYPE_MBCS (0x0008). A test with & also
   succeeds for a DBCS font, so compare (fsType & 0x0018) with the full value. */
#define FM_TYPE_MBCS      0x0018
#define FM_TYPE_64K       0x8000
#define FM_TYPE_ATOMS     0x4000
#define FM_TYPE_FAMTRUNC  0x2000
#define FM_TYPE_FACETRUNC 0x1000
#define FM_DEFN_OUTLINE   0x0001
#define FM_DEFN_IFI       0x0002
#define FM_DEFN_WIN       0x0004
#define FM_DEFN_GENERIC   0x8000
#define FM_SEL_ITALIC     0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE   0x0004
#define FM_SEL_OUTLINE    0x0008
#define FM_SEL_STRIKEOUT  0x0010
#define FM_SEL_BOLD       0x0020
#define FM_CAP_NOMIX      0x0001

/* The 18 two-byte fields from sCharSlope to fsCapabilities take 36 bytes, offsets 116 to 151, so
   the LONGs after them stay aligned without padding. Adding or removing a single one would shift
   everything behind it. */
typedef struct _FONTMETRICS {
    CHAR   szFamilyname[FACESIZE];
    CHAR   szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG   lEmHeight;
    LONG   lXHeight;
    LONG   lMaxAscender;
    LONG   lMaxDescender;
    LONG   lLowerCaseAscent;
    LONG   lLowerCaseDescent;
    LONG   lInternalLeading;
    LONG   lExternalLeading;
    LONG   lAveCharWidth;
    LONG   lMaxCharInc;
    LONG   lEmInc;
    LONG   lMaxBaselineExt;
    SHORT  sCharSlope;
    SHORT  sInlineDir;
    SHORT  sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT  sXDeviceRes;
    SHORT  sYDeviceRes;
    SHORT  sFirstChar;
    SHORT  sLastChar;
    SHORT  sDefaultChar;
    SHORT  sBreakChar;
    /* Point sizes are in tenths of a point by the convention of this interface: 10 point is 100. */
    SHORT  sNominalPointSize;
    SHORT  sMinimumPointSize;
    SHORT  sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG   lSubscriptXSize;
    LONG   lSubscriptYSize;
    LONG   lSubscriptXOffset;
    LONG   lSubscriptYOffset;
    LONG   lSuperscriptXSize;
    LONG   lSuperscriptYSize;
    LONG   lSuperscriptXOffset;
    LONG   lSuperscriptYOffset;
    LONG   lUnderscoreSize;
    LONG   lUnderscorePosition;
    LONG   lStrikeoutSize;
    LONG   lStrikeoutPosition;
    SHORT  sKerningPairs;
    SHORT  sFamilyClass;
    LONG   lMatch;
} FONTMETRICS, *PFONTMETRICS;

/* Both sizes are FIXED: a character box 12 units wide has cx = 12 * 65536 = 0x000C0000. */
typedef struct _SIZEF { FIXED cx; FIXED cy; } SIZEF, *PSIZEF;
typedef struct _ARCPARAMS { LONG lP; LONG lQ; LONG lR; LONG lS; } ARCPARAMS, *PARCPARAMS;

/* Raster operations (GpiBitBlt, GpiWCBitBlt). */
#define ROP_SRCCOPY     0x00CCL
/* Each code is a truth table worked out on pattern 0xF0, source 0xCC and target 0xAA. Here source
   OR target gives 0xCC | 0xAA = 0xEE; a new code can be derived in the same way. */
#define ROP_SRCPAINT    0x00EEL
#define ROP_SRCAND      0x0088L
#define ROP_SRCINVERT   0x0066L
#define ROP_SRCERASE    0x0044L
#define ROP_NOTSRCCOPY  0x0033L
/* NOT (source OR target): the complement of 0xEE in 8 bits is 0x11. */
#define ROP_NOTSRCERASE 0x0011L
#define ROP_MERGECOPY   0x00C0L
#define ROP_MERGEPAINT  0x00BBL
#define ROP_PATCOPY     0x00F0L
/* Uses all three operands, pattern OR NOT source OR target: 0xF0 | 0x33 | 0xAA = 0xFB. */
#define ROP_PATPAINT    0x00FBL
#define ROP_PATINVERT   0x005AL
#define ROP_DSTINVERT   0x0055L
#define ROP_ZERO        0x0000L
#define ROP_ONE         0x00FFL
/* These say how rows and columns dropped in shrinking are merged. OR is zero, so passing no option
   selects it; plain discarding needs BBO_IGNORE. */
#define BBO_OR     0L
#define BBO_AND    1L
#define BBO_IGNORE 2L

/* Bitmaps. */
#define HBM_ERROR ((HBITMAP)-1L)
/* Without this bit GpiCreateBitmap makes a bitmap with undefined contents; with it, pbInitData
   supplies the pels and pbmiInfoTable their format. */
#define CBM_INIT  0x0004L
/* The values are read as little-endian words, so the file holds the letters in reading order:
   0x4349 is stored as 0x49 'I', then 0x43 'C'. */
#define BFT_ICON         0x4349   /* 'IC' */
#define BFT_BMAP         0x4d42   /* 'BM' */
#define BFT_POINTER      0x5450   /* 'PT' */
#define BFT_COLORICON    0x4943   /* 'CI' */
#define BFT_COLORPOINTER 0x5043   /* 'CP' */
#define BFT_BITMAPARRAY  0x4142   /* 'BA' */
#define BCA_UNCOMP    0L
#define BCA_RLE8      1L
#define BCA_RLE4      2L
#define BCA_HUFFMAN1D 3L
#define BCA_RLE24     4L
/* Shares 3 with BCA_HUFFMAN1D, so the number alone does not name the format; the bit count
   decides. Huffman coding is for 1-bit images, bit fields for 16 and 32 bits. A switch cannot have
   a case for both names. */
#define BCA_BITFIELDS 3L          /* Windows BI_BITFIELDS, same number */

#pragma pack(push, 1)
/* Colour table entry of the older header, three bytes with blue first. RGB2 tables step by four,
   so the header kind must be known before a table is indexed. */
typedef struct _RGB { BYTE bBlue; BYTE bGreen; BYTE bRed; } RGB, *PRGB;
#pragma pack(pop)
/* On a little-endian machine this has the byte order of a 0x00RRGGBB value, with fcOptions as the
   top byte: RGB_RED is stored as 00 00 FF 00. */
typedef struct _RGB2 { BYTE bBlue; BYTE bGreen; BYTE bRed; BYTE fcOptions; } RGB2, *PRGB2;

typedef struct _BITMAPINFOHEADER {
    /* Holds the header's own length, 12 here, and so tells a reader which header kind follows.
       Both kinds begin with it, but cx and cy are 16 bits here and 32 bits in the newer one. */
    ULONG  cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER;

#pragma pack(push, 1)
/* Packing keeps the size at 12 + 3 = 15; otherwise it would be rounded up to 16. The colour array
   is open-ended: 16 colours need 12 + 16 * 3 = 60 bytes. */
typedef struct _BITMAPINFO {
    ULONG  cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
    RGB    argbColor[1];
} BITMAPINFO, *PBITMAPINFO;
#pragma pack(pop)

typedef struct _BITMAPINFOHEADER2 {
    /* A shorter length than 64 is allowed by the format, with the fields beyond it absent and
       taken as zero. Check this before reading later fields from file data. */
    ULONG  cbFix;
    ULONG  cx;
    ULONG  cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG  ulCompression;
    ULONG  cbImage;
    ULONG  cxResolution;
    ULONG  cyResolution;
    /* Zero stands for the full table of the bit depth, such as 256 entries at 8 bits. */
    ULONG  cclrUsed;
    ULONG  cclrImportant;
    /* Lies at offset 40, just where the Windows BITMAPINFOHEADER ends, so the fields before it can
       be read from either format. */
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG  cSize1;
    ULONG  cSize2;
    ULONG  ulColorEncoding;
    ULONG  ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;

/* Repeats the fields of BITMAPINFOHEADER2 so that a pointer can be cast between them; a change to
   one must be made in both. */
typedef struct _BITMAPINFO2 {
    ULONG  cbFix;
    ULONG  cx;
    ULONG  cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG  ulCompression;
    ULONG  cbImage;
    ULONG  cxResolution;
    ULONG  cyResolution;
    ULONG  cclrUsed;
    ULONG  cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG  cSize1;
    ULONG  cSize2;
    ULONG  ulColorEncoding;
    ULONG  ulIdentifier;
    /* Lies at offset 64, which is right only for a full-length header; with a smaller cbFix the
       table starts cbFix bytes in. A 256-colour table needs 64 + 256 * 4 = 1088 bytes. */
    RGB2   argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;

#pragma pack(push, 2)
/* Two-byte packing places cbSize at offset 2 instead of 4, and bmp at 14, as in the file format.
   The size is 14 + 12 = 26. */
typedef struct _BITMAPFILEHEADER {
    USHORT usType;
    ULONG  cbSize;
    SHORT  xHotspot;
    SHORT  yHotspot;
    /* Counted from the start of the file, not from this header, also when the header sits inside a
       bitmap array. */
    ULONG  offBits;
    BITMAPINFOHEADER bmp;
} BITMAPFILEHEADER, *PBITMAPFILEHEADER;

typedef struct _BITMAPARRAYFILEHEADER {
    USHORT usType;
    ULONG  cbSize;
    /* File offset of the next array element, counted from the start of the file; 0 ends the chain. */
    ULONG  offNext;
    USHORT cxDisplay;
    USHORT cyDisplay;
    BITMAPFILEHEADER bfh;
} BITMAPARRAYFILEHEADER, *PBITMAPARRAYFILEHEADER;

typedef struct _BITMAPFILEHEADER2 {
    USHORT usType;
    ULONG  cbSize;
    SHORT  xHotspot;
    SHORT  yHotspot;
    ULONG  offBits;
    BITMAPINFOHEADER2 bmp2;
} BITMAPFILEHEADER2, *PBITMAPFILEHEADER2;

/* The 14 bytes before bfh2 plus its 78 make 92. The nested header has its own usType, so an array
   element carries two type words. */
typedef struct _BITMAPARRAYFILEHEADER2 {
    USHORT usType;
    ULONG  cbSize;
    ULONG  offNext;
    USHORT cxDisplay;
    USHORT cyDisplay;
    BITMAPFILEHEADER2 bfh2;
} BITMAPARRAYFILEHEADER2, *PBITMAPARRAYFILEHEADER2;
#pragma pack(pop)

#ifdef __cplusplus
/* The asserts pin layouts shared with files and callers, and are checked only in C++ builds. A
   failure means a field, a base type or the packing changed. */
static_assert(sizeof(FATTRS) == 56, "FATTRS");
static_assert(offsetof(FATTRS, lMatch) == 4, "FATTRS.lMatch");
static_assert(offsetof(FATTRS, szFacename) == 8, "FATTRS.szFacename");
static_assert(offsetof(FATTRS, idRegistry) == 40, "FATTRS.idRegistry");
static_assert(offsetof(FATTRS, usCodePage) == 42, "FATTRS.usCodePage");
static_assert(offsetof(FATTRS, lMaxBaselineExt) == 44, "FATTRS.lMaxBaselineExt");
static_assert(offsetof(FATTRS, lAveCharWidth) == 48, "FATTRS.lAveCharWidth");
static_assert(offsetof(FATTRS, fsType) == 52, "FATTRS.fsType");
static_assert(offsetof(FATTRS, fsFontUse) == 54, "FATTRS.fsFontUse");
static_assert(sizeof(FONTMETRICS) == 208, "FONTMETRICS");
static_assert(offsetof(FONTMETRICS, idRegistry) == 64, "FONTMETRICS.idRegistry");
static_assert(offsetof(FONTMETRICS, lEmHeight) == 68, "FONTMETRICS.lEmHeight");
static_assert(offsetof(FONTMETRICS, lMaxBaselineExt) == 112, "FONTMETRICS.lMaxBaselineExt");
static_assert(offsetof(FONTMETRICS, sNominalPointSize) == 138, "FONTMETRICS.sNominalPointSize");
static_assert(offsetof(FONTMETRICS, fsDefn) == 146, "FONTMETRICS.fsDefn");
static_assert(offsetof(FONTMETRICS, lSubscriptXSize) == 152, "FONTMETRICS.lSubscriptXSize");
static_assert(offsetof(FONTMETRICS, sKerningPairs) == 200, "FONTMETRICS.sKerningPairs");
static_assert(offsetof(FONTMETRICS, lMatch) == 204, "FONTMETRICS.lMatch");
static_assert(sizeof(SIZEF) == 8, "SIZEF");
static_assert(sizeof(ARCPARAMS) == 16, "ARCPARAMS");
static_assert(sizeof(RGB) == 3, "RGB");
static_assert(sizeof(RGB2) == 4, "RGB2");
static_assert(sizeof(BITMAPINFOHEADER) == 12, "BITMAPINFOHEADER");
static_assert(sizeof(BITMAPINFO) == 15, "BITMAPINFO");
static_assert(sizeof(BITMAPINFOHEADER2) == 64, "BITMAPINFOHEADER2");
static_assert(offsetof(BITMAPINFOHEADER2, ulCompression) == 16, "BITMAPINFOHEADER2.ulCompression");
static_assert(offsetof(BITMAPINFOHEADER2, cclrUsed) == 32, "BITMAPINFOHEADER2.cclrUsed");
static_assert(offsetof(BITMAPINFOHEADER2, usUnits) == 40, "BITMAPINFOHEADER2.usUnits");
static_assert(offsetof(BITMAPINFOHEADER2, ulIdentifier) == 60, "BITMAPINFOHEADER2.ulIdentifier");
static_assert(offsetof(BITMAPINFO2, argbColor) == 64, "BITMAPINFO2.argbColor");
static_assert(sizeof(BITMAPFILEHEADER) == 26, "BITMAPFILEHEADER");
static_assert(offsetof(BITMAPFILEHEADER, offBits) == 10, "BITMAPFILEHEADER.offBits");
static_assert(offsetof(BITMAPFILEHEADER, bmp) == 14, "BITMAPFILEHEADER.bmp");
static_assert(sizeof(BITMAPARRAYFILEHEADER) == 40, "BITMAPARRAYFILEHEADER");
static_assert(offsetof(BITMAPARRAYFILEHEADER, offNext) == 6, "BITMAPARRAYFILEHEADER.offNext");
static_assert(offsetof(BITMAPARRAYFILEHEADER, bfh) == 14, "BITMAPARRAYFILEHEADER.bfh");
static_assert(sizeof(BITMAPFILEHEADER2) == 78, "BITMAPFILEHEADER2");
static_assert(offsetof(BITMAPFILEHEADER2, bmp2) == 14, "BITMAPFILEHEADER2.bmp2");
static_assert(sizeof(BITMAPARRAYFILEHEADER2) == 92, "BITMAPARRAYFILEHEADER2");
/* Nine pointers in 36 bytes: this holds only where pointers are four bytes wide. */
static_assert(sizeof(DEVOPENSTRUC) == 36, "DEVOPENSTRUC");
#endif

OS2_BEGIN_DECLS

/* Device contexts. */
HDC  APIENTRY DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount,
                        PDEVOPENDATA pdopData, HDC hdcComp);
HMF  APIENTRY DevCloseDC(HDC hdc);
BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);
/* A device context on a window: drawing goes straight to the window. */
HDC  APIENTRY WinOpenWindowDC(HWND hwnd);
HDC  APIENTRY GpiQueryDevice(HPS hps);

/* Presentation spaces. */
HPS  APIENTRY GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL APIENTRY GpiDestroyPS(HPS hps);
/* A null hdc releases the device context from the presentation space. */
BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc);
ULONG APIENTRY GpiQueryPS(HPS hps, PSIZEL psizlSize);
BOOL APIENTRY GpiResetPS(HPS hps, ULONG flOptions);
#define GRES_ATTRS    0x0001L
#define GRES_SEGMENTS 0x0002L
#define GRES_ALL      0x0004L
BOOL APIENTRY GpiErase(HPS hps);

/* Colours and mixes. */
BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat,
                                     LONG lStart, LONG lCount, PLONG alTable);
LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);
LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
/* Valid results may be negative, such as CLR_DEFAULT (-3), so test for CLR_ERROR exactly rather
   than for a value below zero. */
LONG APIENTRY GpiQueryColor(HPS hps);
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryBackColor(HPS hps);
BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode);
LONG APIENTRY GpiQueryMix(HPS hps);
BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode);
LONG APIENTRY GpiQueryBackMix(HPS hps);

/* Lines, boxes, arcs, areas, pels. */
BOOL APIENTRY GpiSetLineType(HPS hps, LONG lLineType);
LONG APIENTRY GpiQueryLineType(HPS hps);
BOOL APIENTRY GpiSetLineWidth(HPS hps, FIXED fxLineWidth);
FIXED APIENTRY GpiQueryLineWidth(HPS hps);
BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
BOOL APIENTRY GpiSetCurrentPosition(HPS hps, PPOINTL pptlPoint);
BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint);
/* Starts at the current position, so lCount points give lCount lines, and the last point becomes
   the new position. */
LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints);
/* The current position is one corner and pptlPoint the opposite one, so set the position first. */
LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);
BOOL APIENTRY GpiSetArcParams(HPS hps, PARCPARAMS parcpArcParams);
BOOL APIENTRY GpiQueryArcParams(HPS hps, PARCPARAMS parcpArcParams);
/* The centre is the current position. The multiplier is FIXED and scales the arc parameters: 10
   times is 0x000A0000. */
LONG APIENTRY GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier);
BOOL APIENTRY GpiBeginArea(HPS hps, ULONG flOptions);
/* Closes the bracket opened by GpiBeginArea; the figures collected between the two calls are
   filled here. */
LONG APIENTRY GpiEndArea(HPS hps);
LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint);

/* Clipping: a rectangle in world coordinates, exclusive at right and top. */
LONG APIENTRY GpiIntersectClipRectangle(HPS hps, PRECTL prclRectangle);
/* The clip calls return a region complexity, not a GPI_ result: 1 is RGN_NULL, although it equals
   GPI_OK. An xRight of 10 with xLeft 0 covers pels 0 to 9. */
LONG APIENTRY GpiExcludeClipRectangle(HPS hps, PRECTL prclRectangle);
LONG APIENTRY GpiQueryClipBox(HPS hps, PRECTL prclBound);

/* Text. */
LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCH pchString);
LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCH pchString);
LONG APIENTRY GpiCharStringPos(HPS hps, PRECTL prclRect, ULONG flOptions, LONG lCount,
                               PCH pchString, PLONG alAdx);
LONG APIENTRY GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions,
                                 LONG lCount, PCH pchString, PLONG alAdx);
BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2,
                              PPOINTL aptlPoints);
BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
BOOL APIENTRY GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData);
LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, PFATTRS pfatAttrs);
/* Select another set with GpiSetCharSet first; a font identifier still in use as the current set
   cannot be deleted. */
BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid);
BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid);
LONG APIENTRY GpiQueryCharSet(HPS hps);
BOOL APIENTRY GpiSetCharBox(HPS hps, PSIZEF psizfxBox);
BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize);
/* Platform extension: selects a font by its presentation-parameter name
 * ("8.Helv", "10.Tms Rmn.Bold") as the PS's default font. */
BOOL APIENTRY GpiSetFontByName(HPS hps, PCSZ pszFontNameSize);

/* Bitmaps. */
HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions,
                                 PBYTE pbInitData, PBITMAPINFO2 pbmiInfoTable);
BOOL    APIENTRY GpiDeleteBitmap(HBITMAP hbm);
/* Returns the bitmap that was selected before, so it can be put back. A bitmap has to be
   deselected this way before GpiDeleteBitmap. */
HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm);
HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight);
BOOL    APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);
BOOL    APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);
/* Scan lines lScanStart.. of the bitmap selected in hps, bottom-up, in the
 * format pbmi asks for (1, 4, 8 or 24 bits; palette written for <= 8). */
LONG    APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer,
                                    PBITMAPINFO2 pbmiInfoTable);
/* Each scan line is padded to a multiple of four bytes, ((bits * width + 31) / 32) * 4. For 5 pels
   of 24 bits: (120 + 31) / 32 = 4, so 16 bytes, not 15. */
LONG    APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer,
                                  PBITMAPINFO2 pbmiInfoTable);
/* aptlPoints: target lower left, target upper right (exclusive), source
 * lower left, and with lCount 4 source upper right (exclusive, stretching). */
LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints,
                        LONG lRop, ULONG flOptions);
/* Target points in world coordinates (inclusive), source in bitmap pels. */
LONG APIENTRY GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints,
                          LONG lRop, ULONG flOptions);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMGPI_H */
