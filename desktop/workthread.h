/* workthread.h - the working thread of the program: its entry, started by
 * the main window with a 65536-byte stack (_beginthread). */
#ifndef WORKTHREAD_H
#define WORKTHREAD_H

#include "zeq.h"

void WorkingThread(void *pArg);

#endif /* WORKTHREAD_H */
