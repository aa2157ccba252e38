/* os2rtl.h - the C runtime as OS/2 programs know it.
 *
 * fopen takes OS/2 paths ("C:\DIR\FILE.CFG", relative to the current
 * drive and directory) and opens text streams by default: "r"/"rt"/"r+"
 * read CR LF as LF, "w"/"a" write LF as CR LF; a "b" in the mode turns
 * translation off. A path that starts with '/' and holds no backslash is
 * a host path and is opened as it stands. Translation units that include
 * this header get that
 * fopen; define OS2_NO_FOPEN_REDIRECT before including it to keep the
 * host's fopen (host paths, no translation).
 *
 * _beginthread gives the new thread at least the stack the platform's
 * drawing needs (512 KB), whatever smaller size is asked for.
 */
#ifndef OS2RTL_H
#define OS2RTL_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include <stdio.h>
#include "os2def.h"

#define OS2_MIN_THREAD_STACK (512UL * 1024UL)

OS2_BEGIN_DECLS

FILE *os2_fopen(const char *pszPath, const char *pszMode);

/* Starts fn(arg) on a new thread; returns its thread id, -1 on failure.
 * stack is ignored (the platform owns thread stacks). */
int _beginthread(void (*fn)(void *), void *stack, unsigned stacksize, void *arg);
void _endthread(void);

/* *_threadid is the calling thread's id (1 for the main thread). */
int *os2_threadid(void);
#define _threadid (os2_threadid())

OS2_END_DECLS

#if !defined(OS2_NO_FOPEN_REDIRECT) && !defined(__USE_FILE_OFFSET64)
OS2_BEGIN_DECLS
FILE *fopen(const char *__restrict, const char *__restrict) __asm__("os2_fopen");
OS2_END_DECLS
#endif

#pragma GCC visibility pop
#endif /* OS2RTL_H */
