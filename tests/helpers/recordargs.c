/* recordargs - records how it was started, for tests of program starts.
 *
 * Output file: $RECORDARGS_OUT when set, else the first argument (which is
 * still recorded as argv 1). The file is written under a temporary name
 * and renamed when complete, so its appearance means it is whole.
 *
 * Format, one item per line, in this order:
 *     argc N
 *     argv I TEXT          for I = 0 .. N-1
 *     env NAME=VALUE       for every environment variable, in order
 *     cwd PATH
 *     nice N
 *     end
 * In TEXT, VALUE and PATH a backslash is written "\\" and a newline "\n".
 * The exit status is 0, or 2 when the file cannot be written.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

extern char **environ;

static void put(FILE *f, const char *s)
{
    for (; *s; s++) {
        if (*s == '\\')
            fputs("\\\\", f);
        else if (*s == '\n')
            fputs("\\n", f);
        else
            fputc(*s, f);
    }
}

int main(int argc, char **argv)
{
    const char *out = getenv("RECORDARGS_OUT");
    if (!out || !*out)
        out = argc > 1 ? argv[1] : NULL;
    if (!out)
        return 2;
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.tmp%ld", out, (long)getpid());
    FILE *f = fopen(tmp, "w");
    if (!f)
        return 2;
    fprintf(f, "argc %d\n", argc);
    for (int i = 0; i < argc; i++) {
        fprintf(f, "argv %d ", i);
        put(f, argv[i]);
        fputc('\n', f);
    }
    for (char **e = environ; e && *e; e++) {
        fputs("env ", f);
        put(f, *e);
        fputc('\n', f);
    }
    char cwd[4096];
    fputs("cwd ", f);
    put(f, getcwd(cwd, sizeof cwd) ? cwd : "");
    fputc('\n', f);
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, 0);
    fprintf(f, "nice %d\nend\n", nice);
    if (fclose(f) != 0 || rename(tmp, out) != 0)
        return 2;
    return 0;
}
