/* os2def.h - base types, handles and parameter macros of the OS/2 API.
 *
 * The platform is built for ILP32 (i386): ULONG, pointers and handles are
 * 4 bytes, as every shared record of the system expects.
 */
#ifndef OS2DEF_H
#define OS2DEF_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include <stddef.h>

#ifdef __cplusplus
/* C linkage keeps exported names unmangled, so a lookup by plain name finds them. This form
   prefixes a single declaration; the BEGIN and END pair brackets a group and must be balanced. */
#define OS2_EXTERN_C extern "C"
#define OS2_BEGIN_DECLS extern "C" {
#define OS2_END_DECLS }
#else
#define OS2_EXTERN_C
#define OS2_BEGIN_DECLS
#define OS2_END_DECLS
#endif

#define APIENTRY
#define EXPENTRY
#define APIENTRY16
#define PASCAL
#define FAR
#define NEAR
#define VOID void

/* Four bytes on i386, but eight on LP64 targets, where every record built from ULONG or LONG would
   change its layout. */
typedef unsigned long  ULONG;
typedef long           LONG;
typedef unsigned short USHORT;
typedef short          SHORT;
typedef unsigned char  UCHAR;
typedef char           CHAR;
typedef unsigned char  BYTE;
/* A 32-bit integer, not the C++ bool: any nonzero value counts as true, so comparing with TRUE
   misses a value such as 2. */
typedef unsigned long  BOOL;
typedef unsigned long  APIRET;
/* Narrowing a BOOL to this keeps the low 16 bits: 0x10000 is true before and 0 after. */
typedef unsigned short BOOL16;
typedef int            INT;
typedef unsigned int   UINT;
/* 16.16 fixed point: the upper half is the signed integer part, the lower half counts 65536ths, so
   1.5 is 0x00018000. */
typedef long           FIXED;
typedef ULONG          ERRORID;
typedef ULONG          COLOR;

typedef void   *PVOID;
typedef PVOID  *PPVOID;
typedef ULONG  *PULONG;
typedef LONG   *PLONG;
typedef USHORT *PUSHORT;
typedef SHORT  *PSHORT;
typedef UCHAR  *PUCHAR;
typedef CHAR   *PCHAR;
typedef BYTE   *PBYTE;
typedef BOOL   *PBOOL;
typedef FIXED  *PFIXED;
typedef const void *PCVOID;

/* Strings: plain char so that literals pass without casts. */
typedef char       *PSZ;
typedef const char *PCSZ;
typedef char       *PCH;
typedef PSZ        *PPSZ;

#ifndef TRUE
#define TRUE  1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL  0
#endif

/* Handles are 32-bit values mapped to platform objects. */
typedef ULONG LHANDLE;
/* All handle types are the same integer type, so the compiler accepts an HPS where an HWND
   belongs, and C++ overloads cannot tell them apart. */
typedef LHANDLE HWND, *PHWND;
typedef LHANDLE HAB, *PHAB;
typedef LHANDLE HMQ, *PHMQ;
typedef LHANDLE HPS, *PHPS;
typedef LHANDLE HDC, *PHDC;
typedef LHANDLE HBITMAP, *PHBITMAP;
typedef LHANDLE HPOINTER, *PHPOINTER;
typedef LHANDLE HACCEL, *PHACCEL;
typedef LHANDLE HSWITCH, *PHSWITCH;
typedef LHANDLE HENUM, *PHENUM;
typedef LHANDLE HMODULE, *PHMODULE;
typedef LHANDLE HFILE, *PHFILE;
typedef LHANDLE HEV, *PHEV;
typedef LHANDLE HMTX, *PHMTX;
typedef LHANDLE HQUEUE, *PHQUEUE;
typedef LHANDLE HSEM, *PHSEM;
typedef LHANDLE HRGN, *PHRGN;
typedef LHANDLE HPROGRAM, *PHPROGRAM;
typedef LHANDLE HAPP, *PHAPP;
typedef LHANDLE HOBJECT, *PHOBJECT;
typedef LHANDLE HSPL;
typedef LHANDLE HLIB;
/* PPID is a pointer to a PID, not a parent process id. */
typedef ULONG   PID, *PPID;
typedef ULONG   TID, *PTID;

#define NULLHANDLE ((LHANDLE)0)

/* A pointer type, so integers need the packing macros below to go in and out. */
typedef PVOID MPARAM, *PMPARAM;
typedef PVOID MRESULT, *PMRESULT;

/* FNWP is the function type itself, so a window procedure can be declared as "FNWP name;", while
   PFNWP is what gets stored or passed. */
typedef MRESULT (EXPENTRY FNWP)(HWND, ULONG, MPARAM, MPARAM);
typedef FNWP *PFNWP;
/* A procedure address of unknown type: callers cast it to the real type. */
typedef void (APIENTRY *PFN)(void);

/* Word and byte assembly. */
#define MAKEULONG(l, h)  ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
/* The low half comes first: MAKELONG(0x5678, 0x1234) is 0x12345678. A high half of 0x8000 or more
   makes the result negative. */
#define MAKELONG(l, h)   ((LONG)MAKEULONG(l, h))
#define MAKEUSHORT(l, h) ((USHORT)(((UCHAR)(l)) | ((USHORT)(UCHAR)(h)) << 8))
#define MAKESHORT(l, h)  ((SHORT)MAKEUSHORT(l, h))
#define LOUCHAR(w)  ((UCHAR)(w))
/* Looks at the low 16 bits alone: both 0x1234 and 0xABCD1234 give 0x12. */
#define HIUCHAR(w)  ((UCHAR)(((USHORT)(w) >> 8) & 0xff))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))
#define LOBYTE(w)   LOUCHAR(w)
#define HIBYTE(w)   HIUCHAR(w)
/* Takes the integer part first and swaps the order for MAKELONG. MAKEFIXED(-2, 0x8000) is
   0xFFFE8000, which is -1.5, since the fraction is always added upwards. */
#define MAKEFIXED(intpart, fractpart) MAKELONG(fractpart, intpart)
/* The SHORT cast restores the sign. This rounds down, not towards zero: -1.5 gives -2, with
   FIXEDFRAC returning 0x8000. */
#define FIXEDINT(fx)  ((SHORT)HIUSHORT(fx))
#define FIXEDFRAC(fx) (LOUSHORT(fx))

/* Message parameter packing. */
#define MPVOID              ((MPARAM)0L)
#define MPFROMP(p)          ((MPARAM)((ULONG)(p)))
#define MPFROMHWND(hwnd)    ((MPARAM)(HWND)(hwnd))
/* Going through UCHAR stops sign extension: a char of 0xE4 arrives as 0x000000E4, not 0xFFFFFFE4. */
#define MPFROMCHAR(ch)      ((MPARAM)(ULONG)(UCHAR)(ch))
/* Zero-extends: -1 is packed as 0x0000FFFF, so a receiver expecting a signed value must cast
   SHORT1FROMMP to SHORT. */
#define MPFROMSHORT(s)      ((MPARAM)(ULONG)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)MAKEULONG(s1, s2))
/* MPFROMSH2CH(0x1234, 0x56, 0x78) gives 0x78561234; SHORT1FROMMP, CHAR3FROMMP and CHAR4FROMMP take
   the three values out again. */
#define MPFROMSH2CH(s, uch1, uch2) ((MPARAM)MAKEULONG(s, MAKEUSHORT(uch1, uch2)))
#define MPFROMLONG(l)       ((MPARAM)(ULONG)(l))

#define PVOIDFROMMP(mp)     ((PVOID)(mp))
#define HWNDFROMMP(mp)      ((HWND)(mp))
#define CHAR1FROMMP(mp)     ((UCHAR)((ULONG)(mp)))
#define CHAR2FROMMP(mp)     ((UCHAR)((ULONG)(mp) >> 8))
#define CHAR3FROMMP(mp)     ((UCHAR)((ULONG)(mp) >> 16))
#define CHAR4FROMMP(mp)     ((UCHAR)((ULONG)(mp) >> 24))
#define SHORT1FROMMP(mp)    ((USHORT)(ULONG)(mp))
#define SHORT2FROMMP(mp)    ((USHORT)((ULONG)(mp) >> 16))
/* Yields ULONG despite its name; cast to LONG before comparing with a negative number. */
#define LONGFROMMP(mp)      ((ULONG)(mp))

#define MRFROMP(p)          ((MRESULT)(PVOID)(p))
#define MRFROMSHORT(s)      ((MRESULT)(ULONG)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)MAKEULONG(s1, s2))
#define MRFROMLONG(l)       ((MRESULT)(ULONG)(l))
#define PVOIDFROMMR(mr)     ((PVOID)(mr))
#define SHORT1FROMMR(mr)    ((USHORT)((ULONG)(mr)))
#define SHORT2FROMMR(mr)    ((USHORT)((ULONG)(mr) >> 16))
#define LONGFROMMR(mr)      ((ULONG)(mr))

/* Geometry. PM coordinates: origin lower left, y grows upwards. */
typedef struct _POINTL { LONG x; LONG y; } POINTL, *PPOINTL;
typedef struct _POINTS { SHORT x; SHORT y; } POINTS, *PPOINTS;
/* Members run left, bottom, right, top, which matters for brace initialisers. As y grows upwards,
   the height is yTop - yBottom. */
typedef struct _RECTL { LONG xLeft; LONG yBottom; LONG xRight; LONG yTop; } RECTL, *PRECTL;
typedef struct _SIZEL { LONG cx; LONG cy; } SIZEL, *PSIZEL;

/* Eight characters filling the array leave no room for a terminating zero, so it is not
   necessarily a C string. */
typedef struct _STR8 { CHAR str[8]; } STR8, *PSTR8;

#ifdef __cplusplus
/* These checks stop a C++ build for a target with other sizes; a C build skips them. */
static_assert(sizeof(ULONG) == 4, "the platform is ILP32");
static_assert(sizeof(PVOID) == 4, "the platform is ILP32");
static_assert(sizeof(MPARAM) == 4, "MPARAM is 4 bytes");
static_assert(sizeof(POINTL) == 8, "POINTL");
static_assert(sizeof(RECTL) == 16, "RECTL");
#endif

#pragma GCC visibility pop
#endif /* OS2DEF_H */
