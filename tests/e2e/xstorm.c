/* xstorm [RATE [SECONDS]] - another X program that makes and ends top-level
 * windows quickly: RATE a second (default 5000) for SECONDS (default 5),
 * each living while the next 63 are made. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
int main(int argc, char **argv) {
    int rate = argc > 1 ? atoi(argv[1]) : 5000;
    double secs = argc > 2 ? atof(argv[2]) : 5;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 1;
    Window root = DefaultRootWindow(d);
    struct timespec t0, t; clock_gettime(CLOCK_MONOTONIC, &t0);
    long n = 0;
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &t);
        double el = (t.tv_sec - t0.tv_sec) + (t.tv_nsec - t0.tv_nsec) / 1e9;
        if (el >= secs) break;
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
    }
    XSync(d, False);
    fprintf(stderr, "storm: %ld windows\n", n);
    return 0;
}
