/* xstorm [RATE [SECONDS]] - another X program that makes and ends top-level
 * windows quickly: RATE a second (default 5000), each living while the
 * next 63 are made, until SIGTERM (or, as a backstop, SECONDS, default
 * 300). "storm: running" goes to stdout once its first windows are on the
 * server; at the end it says on stderr how many it made and exits 0, or 2
 * when it reached SECONDS before it was told to stop. */
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t stop;
static void onTerm(int sig) { (void)sig; stop = 1; }

int main(int argc, char **argv) {
    int rate = argc > 1 ? atoi(argv[1]) : 5000;
    double secs = argc > 2 ? atof(argv[2]) : 300;
    struct sigaction sa = {0};
    sa.sa_handler = onTerm;
    sigaction(SIGTERM, &sa, NULL);
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window root = DefaultRootWindow(d);
    struct timespec t0, t; clock_gettime(CLOCK_MONOTONIC, &t0);
    long n = 0;
    int announced = 0, timedOut = 0;
    while (!stop) {
        clock_gettime(CLOCK_MONOTONIC, &t);
        double el = (t.tv_sec - t0.tv_sec) + (t.tv_nsec - t0.tv_nsec) / 1e9;
        if (el >= secs) { timedOut = 1; break; }
        if (n > el * rate) { usleep(200); continue; }
        static Window ring[64];
        int k = n % 64;
        if (ring[k]) XDestroyWindow(d, ring[k]);
        Window w = XCreateSimpleWindow(d, root, 10 + n % 300, 10, 50, 50, 0, 0, 0);
        XStoreName(d, w, "storm");
        XMapWindow(d, w);
        ring[k] = w;
        n++;
        if (n % 50 == 0) XFlush(d);
        if (!announced && n == 64) {
            XSync(d, False);
            printf("storm: running\n");
            fflush(stdout);
            announced = 1;
        }
    }
    XSync(d, False);
    clock_gettime(CLOCK_MONOTONIC, &t);
    fprintf(stderr, "storm: %ld windows in %.1f s\n", n,
            (t.tv_sec - t0.tv_sec) + (t.tv_nsec - t0.tv_nsec) / 1e9);
    return timedOut ? 2 : 0;
}
