// A real client for the end-to-end tests: started by PATH with its output
// thrown away, so that a chatty client never fills the test's log.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>   // environ (g++ defines _GNU_SOURCE)
#include <vector>

// The new process's id, or 0 when it could not be started.
inline pid_t SpawnQuiet(std::vector<std::string> argv)
{
    std::vector<char *> a;
    for (auto &s : argv)
        a.push_back(s.data());
    a.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), environ) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}
