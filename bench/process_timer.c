// Runs one command and writes "nanoseconds peak-RSS-KiB exit-code" to a file: the wall time
// by CLOCK_MONOTONIC around spawn and wait, the peak resident memory from the child's rusage
// (wait4). compare_programs.sh builds it and compare_programs.py runs every timed command
// through it. It has to be small: Linux counts the memory of the process that forked a child
// into the child's peak RSS, so a Python driver would add its own size to every reading.
//
// Usage: process_timer RESULT COMMAND [ARGUMENT...]

#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
extern char **environ;
int main(int argc, char **argv) {
    if (argc < 3) { fputs("usage: timer RESULT COMMAND...\n", stderr); return 2; }
    struct timespec a, b;
    pid_t pid;
    int status;
    struct rusage ru;
    clock_gettime(CLOCK_MONOTONIC, &a);
    if (posix_spawnp(&pid, argv[2], NULL, NULL, argv + 2, environ) != 0) {
        fprintf(stderr, "timer: cannot run %s\n", argv[2]);
        return 127;
    }
    if (wait4(pid, &status, 0, &ru) < 0) { perror("timer: wait4"); return 2; }
    clock_gettime(CLOCK_MONOTONIC, &b);
    FILE *f = fopen(argv[1], "w");
    if (!f) { perror("timer: result file"); return 2; }
    long long ns = (long long)(b.tv_sec - a.tv_sec) * 1000000000LL + (b.tv_nsec - a.tv_nsec);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fprintf(f, "%lld %ld %d\n", ns, (long)ru.ru_maxrss, code);
    return fclose(f) ? 2 : 0;
}
