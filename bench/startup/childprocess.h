#pragma once

// Starting the programs a benchmark measures as processes of their own: in
// an environment of the benchmark's choosing, with their warnings kept out
// of the benchmark's output.

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace childprocess {

// A folder of the benchmark's own under /tmp, so that a program's settings
// and data never touch the user's; "/tmp" itself when none can be made.
inline std::string scratchFolder()
{
    char pattern[] = "/tmp/parlowen-bench-XXXXXX";
    const char *dir = mkdtemp(pattern);
    return std::string(dir ? dir : "/tmp");
}

// The benchmark's own environment with each "NAME=value" of `overrides` in
// place of any variable of that name.
inline std::vector<std::string> environmentWith(const std::vector<std::string> &overrides)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        bool overridden = false;
        for (const std::string &override : overrides)
            overridden = overridden || entry.rfind(override.substr(0, override.find('=') + 1), 0) == 0;
        if (!overridden)
            env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// Starts `arguments` (the program first, looked up in PATH when it has no
// slash) with the environment `env` and its standard error going nowhere.
// The process id, or -1 when it could not be started.
inline pid_t spawnQuietly(const std::vector<std::string> &arguments, const std::vector<std::string> &env)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &entry : env)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

} // namespace childprocess
