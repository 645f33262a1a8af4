// The trap path's rescue of unsaved work: every changed named sheet goes to "<name>.save" with
// its own line ends, once however many views show it, and the user is told each name; sheets
// without changes or without a name are left alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/files.h"
#include "app/trap.h"
#include "base/file_names.h"
#include "tests/screen/view_fixture.h"
#include "text/file_io.h"

namespace {

namespace fs = std::filesystem;

class Rescue : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        dir = fs::temp_directory_path() / ("tov_rescue_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        ViewFixture::TearDown();
        fs::remove_all(dir);
    }
    std::string path(const char *name) const { return (dir / name).string(); }
    std::string get(const char *name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // A view on a new sheet of `lines` named `name`, marked changed.
    view *changed_view(const std::vector<std::string> &lines, const std::string &name) {
        view *v = open_view(lines, name.c_str());
        sheet_at(v->sheet_h)->changed = 1;
        return v;
    }
    fs::path dir;
};

TEST_F(Rescue, EveryChangedSheetOnceWithItsLineEnds) {
    // An unnamed sheet goes to the working directory.
    std::snprintf(names().work_dir, sizeof names().work_dir, "%s/", dir.c_str());
    view *a = changed_view({"one", "two"}, path("a.txt"));
    sheet_at(a->sheet_h)->flags |= SHEET_CRLF;  // as loaded from a CR LF file
    view_open(0);                               // a second view of a's sheet
    changed_view({"bee", ""}, path("b.txt"));
    open_view({"sea"}, path("c.txt").c_str());  // unchanged
    changed_view({"nameless"}, "");
    changed_view({"last"}, path("d.txt"));  // in front

    EXPECT_EQ(emergency_save(), 4);
    EXPECT_EQ(get("a.txt.save"), "one\r\ntwo");
    EXPECT_EQ(get("b.txt.save"), "bee\n");
    EXPECT_EQ(get("d.txt.save"), "last");
    EXPECT_EQ(get("tov-unnamed-1.save"), "nameless");
    EXPECT_FALSE(fs::exists(path("c.txt.save")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 4);
    // The names wait for the terminal to be given back, each told once.
    const std::string &told = trap_path().kept;
    for (const char *name : {"a.txt.save", "b.txt.save", "d.txt.save", "tov-unnamed-1.save"}) {
        std::string line = "Unsaved changes written to " + path(name) + "\n";
        size_t at = told.find(line);
        EXPECT_NE(at, std::string::npos) << told;
        EXPECT_EQ(told.find(line, at + 1), std::string::npos) << told;
    }
}

}  // namespace
