// A scratch directory per end-to-end test, with the file helpers the cases share.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/pty_session.h"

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
