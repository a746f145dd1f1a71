// SPDX-License-Identifier: MIT
// Starts a program as the tests run it: in the test itself, or in the
// helper that starts the programs of a test under an emulator (spawner.cpp).
#pragma once

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

// The program's standard streams are the descriptors in fd, each dup'ed in
// place as it starts; one that is -1 it starts without.  It gets SIGPIPE's
// default action back, as it would from a shell, unless default_sigpipe is
// false: then it keeps the starter's, ignored.  It runs in a process group
// of its own, so that a program that overruns its deadline can be ended with
// whatever it started.  A limit on the size of the files it writes (none
// where negative) is the program's alone: the starter holds it, with SIGXFSZ
// ignored, only while it starts the program, which inherits both.  Returns 0
// or an error number, as posix_spawn does.
inline int start_program(pid_t& pid, char* const argv[], char* const envp[], const int (&fd)[3],
                         bool default_sigpipe, long long limit)
{
    rlimit saved{};
    if (limit >= 0 && getrlimit(RLIMIT_FSIZE, &saved) < 0)
        return errno;
#ifdef PR_SET_THP_DISABLE
    // No transparent huge pages for what the starter starts, which keep the
    // setting across exec: qemu-user asks for them for the code it
    // translates, and zeroed 2 MiB at every start for the few KiB a run
    // fills.  Its runs took 0.94 of the time so.  A starter that cannot
    // set it starts the program as it is.
    static const bool thp_off = prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;
    static_cast<void>(thp_off);
#endif
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream < 3; ++stream) {
        if (fd[stream] >= 0)
            posix_spawn_file_actions_adddup2(&actions, fd[stream], stream);
        else
            posix_spawn_file_actions_addclose(&actions, stream);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t dfl;
    sigemptyset(&dfl);
    if (default_sigpipe)
        sigaddset(&dfl, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &dfl);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    void (*xfsz)(int) = SIG_DFL;
    int rc = 0;
    if (limit >= 0) {
        rlimit lower = saved;
        lower.rlim_cur = static_cast<rlim_t>(limit);
        xfsz = std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &lower) < 0)
            rc = errno;
    }
    if (rc == 0)
        rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv, envp);
    if (limit >= 0) {
        if (setrlimit(RLIMIT_FSIZE, &saved) < 0 && rc == 0)
            rc = errno;
        std::signal(SIGXFSZ, xfsz);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc;
}
