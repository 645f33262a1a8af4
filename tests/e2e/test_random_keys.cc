// Random keys into the real program, sent without pause, in short sessions that each end by the
// quit or by a signal: every session must end in time with the terminal given back and no
// sanitizer report. The ThreadSanitizer build (make tsan) runs it longer. TOV_RANDOM_KEYS sets
// how many keys (default 1500), TOV_RANDOM_SEED the seed (default: from the clock; printed, so
// a failure can be run again).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/dir_fixture.h"
#include "tests/e2e/exit_checks.h"
#include "tests/e2e/pty_session.h"

namespace {

long env_number(const char *name, long fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// The keys a user might press; the shell's keys run /bin/true, so the keyboard's hand-over to a
// child is exercised without a child that waits.
const std::vector<std::string> &key_pool() {
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> p;
        for (char c = 'a'; c <= 'z'; ++c) {
            p.push_back(std::string(1, c));
            p.push_back(std::string("<A-") + c + ">");
            if (c != 'z' && c != 'q' && c != 's') p.push_back(std::string("<C-") + c + ">");
        }
        for (const char *k :
             {"<Enter>", "<Tab>",   "<BS>",   "<Space>",  "<Up>",      "<Down>",
              "<Left>",  "<Right>", "<Home>", "<End>",    "<PgUp>",    "<PgDn>",
              "<Ins>",   "<Del>",   "<Esc>",  "<C-Left>", "<C-Right>", "<S-F2>",
              "<S-F3>",  "<S-F4>",  "0",      "9",        "\xc3\xa9",  "\xe6\x97\xa5"})
            p.push_back(k);
        for (int f = 1; f <= 12; ++f) p.push_back("<F" + std::to_string(f) + ">");
        return p;
    }();
    return pool;
}

class RandomKeysE2E : public e2e_dir_test {};

TEST_F(RandomKeysE2E, SessionsOfRandomKeysEndCleanly) {
    const long total = env_number("TOV_RANDOM_KEYS", 1500);
    const unsigned seed = static_cast<unsigned>(
        env_number("TOV_RANDOM_SEED", std::chrono::steady_clock::now().time_since_epoch().count()));
    std::printf("random keys: %ld, seed %u\n", total, seed);
    std::mt19937 rng(seed);
    const auto &pool = key_pool();
    long sent = 0;
    int session = 0, by_keys = 0;
    for (; sent < total; ++session) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", session " + std::to_string(session));
        write("a.txt", "alpha\r\nbeta\r\n");
        write("b.txt", "tab\there\n\xc3\xa9t\xc3\xa9");
        std::system(("mkdir -p '" + dir + "/home'").c_str());
        auto env = sanitizer_env(dir);
        env["SHELL"] = "/bin/true";
        env["PATH"] = "";
        env["HOME"] = dir + "/home";
        pty_session s;
        ASSERT_TRUE(s.start({"a.txt", "b.txt"}, dir, env));
        s.pump(100);
        const long in_session = std::min<long>(total - sent, 400 + rng() % 400);
        long i = 0;
        for (; i < in_session && !s.exited(); ++i) {
            s.send_raw(pty_session::key_bytes(pool[rng() % pool.size()]));
            if (rng() % 200 == 0) s.resize(8 + rng() % 40, 20 + rng() % 140);
            if (i % 16 == 0) s.pump(1);
        }
        sent += i;
        if (i < in_session) ++by_keys;  // a random Alt-X and No ended it early
        if (i == 0) sent += 1;          // never stuck on a session that ends at once
        const int way = rng() % 3;
        if (way == 0) {
            // The quit: out of every box and list, Alt-X, and No to each question.
            for (int i = 0; i < 6; ++i) s.send("<Esc>");
            s.send("<A-x>");
            for (int i = 0; i < 10 && !s.exited(); ++i) {
                s.send("n<Esc>");
                s.pump(300);
            }
        }
        // A quit that did not finish ends this way too.
        if (!s.exited()) kill(s.pid(), way == 1 ? SIGHUP : SIGTERM);
        int status = s.wait_exit(10000);
        EXPECT_TRUE(status == 0 || status == 129 || status == 143) << status << s.describe();
        EXPECT_EQ("", sanitizer_reports(dir));
        EXPECT_TRUE(s.modes_restored());
        std::system(("rm -rf '" + dir + "'/* '" + dir + "'/.[!.]*").c_str());
        if (HasFailure()) break;
    }
    std::printf("%ld keys in %d sessions (%d ended by the keys themselves)\n", sent, session,
                by_keys);
}

}  // namespace
