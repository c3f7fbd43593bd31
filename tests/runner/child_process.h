#pragma once
// Runs a helper program as a real child process with a given environment and working folder.

#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace runner_test {

struct ChildResult {
    int status = 0;       // as from waitpid
    std::string output;   // standard output and standard error
    bool signalled(int signal) const { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// `environment` replaces the whole environment (besides what the sanitizers need).
inline ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment, const std::string& workingFolder)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    std::vector<std::string> env = environment;
    // A crash must reach the program's own handler, not the sanitizer's.
    env.push_back("ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                  "allow_user_segv_handler=1");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0)
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ChildResult r;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        r.output.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(pid, &r.status, 0);
    return r;
}

} // namespace runner_test
