// signals.cpp - SIGTERM and SIGINT end the main message loop.
//
// As the system's window list would on "close", a termination signal posts
// WM_QUIT to the first (main) queue; SIGTERM's carries QUIT_SESSIONEND. The handler only writes to a pipe; a
// small thread reads it and posts under the window manager's lock. When
// the main loop has not taken that WM_QUIT within five seconds, the signal
// takes its default action after all.
#include "wmstate.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace os2::wm {
namespace {

int sigPipe[2] = {-1, -1};
const int kQuitWaitSteps = 50;   // 5 seconds

extern "C" void onTermSignal(int signo)
{
    int saved = errno;
    unsigned char b = (unsigned char)signo;
    if (sigPipe[1] >= 0) {
        ssize_t n = write(sigPipe[1], &b, 1);
        (void)n;
    }
    errno = saved;
}

void watcher()
{
    for (;;) {
        unsigned char b;
        ssize_t n = read(sigPipe[0], &b, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        {
            Lock l = lock();
            if (st().mainQueue) {
                st().quitTaken = false;
                // The session's end is told apart from a plain quit: a
                // shell process refuses the one and not the other.
                postToQueue(st().mainQueue, 0, WM_QUIT, b == SIGTERM ? MPFROMLONG(QUIT_SESSIONEND) : nullptr,
                            nullptr, false);
            }
        }
        // A process whose main loop does not take the quit in time is
        // ended the ordinary way, so that a hung program still dies.
        bool taken = false;
        for (int i = 0; i < kQuitWaitSteps && !taken; ++i) {
            usleep(100 * 1000);
            Lock l = lock();
            taken = st().quitTaken || !st().mainQueue;
        }
        if (!taken) {
            signal(b, SIG_DFL);
            raise(b);
        }
    }
}

void catchIfDefault(int signo)
{
    struct sigaction old{};
    if (sigaction(signo, nullptr, &old) != 0)
        return;
    // A program's own handler (or an ignored signal) is left alone.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler != SIG_DFL)
        return;
    if (old.sa_flags & SA_SIGINFO)
        return;
    struct sigaction sa{};
    sa.sa_handler = onTermSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(signo, &sa, nullptr);
}

} // namespace

void installSignals()
{
    if (sigPipe[0] >= 0)
        return;
    if (pipe2(sigPipe, O_CLOEXEC) != 0)
        return;
    std::thread(watcher).detach();
    catchIfDefault(SIGTERM);
    catchIfDefault(SIGINT);
}

} // namespace os2::wm
