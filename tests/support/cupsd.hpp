// cupsd.hpp - a private CUPS scheduler for a test (tests/helpers/private-cupsd):
// started in a directory of its own, reached through its socket, queues
// made with lpadmin and held jobs sent with lp, stopped at the end.
//
// Header only: the script's place comes from ZEQ_SOURCE_DIR of the test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace os2test {

class PrivateCupsd {
public:
    // dir: a short path (the socket's path must stay short); made afresh.
    explicit PrivateCupsd(std::string dir) : dir_(std::move(dir)) {}
    ~PrivateCupsd()
    {
        stop();
        if (!dir_.empty())
            run("rm -rf '" + dir_ + "'");
    }
    PrivateCupsd(const PrivateCupsd &) = delete;
    PrivateCupsd &operator=(const PrivateCupsd &) = delete;

    static std::string script() { return std::string(ZEQ_SOURCE_DIR) + "/tests/helpers/private-cupsd"; }

    // Starts it and points CUPS_SERVER of this process at it; false with
    // the reason in error() when it cannot start (no cupsd: skipped = true).
    bool start()
    {
        run("rm -rf '" + dir_ + "'");
        std::string out;
        int rc = run(script() + " start '" + dir_ + "' " + std::to_string(getpid()), &out);
        if (rc != 0) {
            skipped_ = rc == 77;
            error_ = out;
            return false;
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        server_ = out;
        setenv("CUPS_SERVER", server_.c_str(), 1);
        running_ = true;
        return true;
    }
    void stop()
    {
        if (running_)
            run(script() + " stop '" + dir_ + "'");
        running_ = false;
    }
    bool running() const { return running_; }
    bool skipped() const { return skipped_; }
    const std::string &error() const { return error_; }
    const std::string &server() const { return server_; }
    const std::string &dir() const { return dir_; }

    // A raw queue on file:/dev/null, accepting and enabled.
    bool queue(const std::string &name, const std::string &description = "")
    {
        return run(script() + " queue '" + dir_ + "' '" + name + "'" +
                   (description.empty() ? "" : " '" + description + "'")) == 0;
    }
    // A held job on a queue; its id, 0 on failure.
    int submit(const std::string &queue, const std::string &title, bool hold = true)
    {
        std::string out;
        if (run("echo data | lp -d '" + queue + "'" + (hold ? " -H hold" : "") + " -t '" + title + "'", &out) != 0)
            return 0;
        size_t dash = out.rfind('-', out.find(" (") == std::string::npos ? out.size() : out.find(" ("));
        return dash == std::string::npos ? 0 : atoi(out.c_str() + dash + 1);
    }
    // Runs a shell command with CUPS_SERVER set; its exit status and output.
    int run(const std::string &cmd, std::string *out = nullptr)
    {
        std::string full = (server_.empty() ? "" : "CUPS_SERVER='" + server_ + "' ") + cmd + " 2>&1";
        FILE *p = popen(full.c_str(), "r");
        if (!p)
            return -1;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            if (out)
                out->append(buf, n);
        int st = pclose(p);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

private:
    std::string dir_, server_, error_;
    bool running_ = false, skipped_ = false;
};

} // namespace os2test
