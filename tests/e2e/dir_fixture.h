// A scratch directory per end-to-end test, with the file helpers the cases share.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/pty_session.h"

// The status strip's line and column fields, "R<line>" and "C<col>" read off the screen.
inline bool status_shows(const pty_session &s, int line, int col) {
    char want_r[32], want_c[32];
    snprintf(want_r, sizeof want_r, "R%-7d", line);
    snprintf(want_c, sizeof want_c, "C%-5d", col);
    int r = s.find_row("ESC=menus F1=Help");
    if (r < 0) return false;
    std::string text = s.row(r) + "        ";
    return text.find(want_r) != std::string::npos && text.find(want_c) != std::string::npos;
}

// On a loaded machine the editor may pause longer than a settle: look again for a while.
inline bool status_becomes(pty_session &s, int line, int col) {
    for (int i = 0; i < 100 && !status_shows(s, line, col); i++) s.pump(30);
    return status_shows(s, line, col);
}

class e2e_dir_test : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/tov-e2e-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    void write(const std::string &name, const std::string &text) {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string read(const std::string &name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Saving takes its time on a loaded machine: look at the file until it holds `want`.
    std::string read_when(pty_session &s, const std::string &name, const std::string &want) {
        for (int i = 0; i < 100 && read(name) != want; i++) s.pump(30);
        return read(name);
    }
};
