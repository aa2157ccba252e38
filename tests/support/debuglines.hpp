// debuglines.hpp - the program's debug output queue, created by the test
// as the viewer would, read back line by line.
#pragma once

#include "os2.h"

#include <string>

#ifndef DEBUG_QUEUE_NAME
#define DEBUG_QUEUE_NAME "\\QUEUES\\PRINTF32"
#endif

// The debug output queue, read back line by line.
class DebugLines {
public:
    DebugLines() { ok = DosCreateQueue(&hq, QUE_FIFO | QUE_CONVERT_ADDRESS, DEBUG_QUEUE_NAME) == 0; }
    ~DebugLines()
    {
        if (ok)
            DosCloseQueue(hq);
    }
    std::string all()
    {
        std::string s;
        REQUESTDATA req{};
        ULONG cb = 0;
        PVOID p = nullptr;
        BYTE prio = 0;
        while (ok && DosReadQueue(hq, &req, &cb, &p, 0, DCWW_NOWAIT, &prio, NULLHANDLE) == 0) {
            LONG n = (LONG)cb < 0 ? -(LONG)cb : (LONG)cb;
            // One element per line, without its line end.
            s.append(static_cast<const char *>(p), n > 0 ? n - 1 : 0);
            s += '\n';
            DosFreeMem(p);
        }
        return s;
    }
    bool ok = false;
    HQUEUE hq = 0;
};
