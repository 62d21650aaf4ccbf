// Times a whole command: runs it RUNS times with its standard output on /dev/null and prints the
// median wall-clock time, the median CPU time (user + system, its children included) and the
// largest peak RSS, as "wall_ms=... cpu_ms=... maxrss_kb=...". Fails when any run fails.
// usage: bench_timeit RUNS COMMAND [ARG...]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double msOf(const timeval &t)
{
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_timeit RUNS COMMAND [ARG...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<double> walls, cpus;
    long maxrss = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
            std::perror("bench_timeit");
            return 1;
        }
        const auto end = std::chrono::steady_clock::now();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench_timeit: %s failed (status %d)\n", argv[2], status);
            return 1;
        }
        walls.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        cpus.push_back(msOf(usage.ru_utime) + msOf(usage.ru_stime));
        maxrss = std::max(maxrss, usage.ru_maxrss);
    }
    std::printf("wall_ms=%.1f cpu_ms=%.1f maxrss_kb=%ld\n", median(walls), median(cpus), maxrss);
    return 0;
}
