// A console tool run as a process of its own, to its end, with its peak
// memory: the resident size that the kernel reports for that one child
// (wait4), not the largest of every child the test program has run.
#pragma once

#include <cerrno>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

struct MeasuredRun {
    int status = -1;       // as waitpid gives it
    std::string out;       // standard output and error together
    long peakBytes = 0;    // the child's peak resident size
};

// Runs program with args, env (NAME=VALUE, added to this program's own) and
// input as its whole standard input.
inline MeasuredRun RunMeasured(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& env, std::string_view input = {}) {
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore(env);
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& mine : env) replaced = replaced || entry.substr(0, mine.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
        if (!replaced) envStore.emplace_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    MeasuredRun run;
    int in[2], out[2];
    if (pipe(in) != 0) return run;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The input is small: it fits the pipe before the tool reads it.
    if (pid > 0 && !input.empty() && write(in[1], input.data(), input.size()) < 0) run.out = "(input not written)";
    close(in[1]);
    char buf[65536];
    for (ssize_t n; pid > 0 && (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n > 0) run.out.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    close(out[0]);
    rusage usage{};
    if (pid > 0 && wait4(pid, &run.status, 0, &usage) == pid) run.peakBytes = usage.ru_maxrss * 1024L;
    return run;
}
