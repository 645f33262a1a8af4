// A fixture for tests on real files: a fresh text store, settings, file services and key queue,
// and a scratch directory of the test's own that is removed afterwards (named with the process
// id: two suites may run at once on one machine).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/reset.h"
#include "base/fs.h"
#include "base/key_queue.h"
#include "base/settings.h"
#include "platform/file.h"
#include "text/file_io.h"
#include "text/page_heap.h"
#include "text/sheet.h"

class file_test : public ::testing::Test {
  protected:
    void SetUp() override {
        tov_reset_all();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              (std::string("tov_") + info->test_suite_name() + "_" + info->name() + "_" +
               std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const char *name) const { return (dir / name).string(); }
    void put(const char *name, const std::string &bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string get(const char *name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Queues one answer for a message box, fresh, after the ones queued before.
    void answer(uint16_t key) {
        if (answer_time < key_queue().last_key_time) answer_time = key_queue().last_key_time;
        key_queue_put(key_event{key, 0, ++answer_time, 1});
    }

    std::filesystem::path dir;
    uint32_t answer_time = 0;
};
