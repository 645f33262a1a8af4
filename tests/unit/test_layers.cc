// The layering rule: a source file in one layer folder includes only headers of its own folder
// and of the layers below it. The order is the build's own list of layers, so it is written once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fsys = std::filesystem;

std::vector<std::string> layer_order() {
    std::istringstream in(TOV_LAYER_ORDER);
    std::vector<std::string> order;
    for (std::string word; in >> word;) order.push_back(word);
    return order;
}

int rank_of(const std::vector<std::string> &order, const std::string &folder) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == folder) return static_cast<int>(i);
    return -1;
}

// Every `#include "folder/..."` of a file whose folder is a layer above the file's own.
std::vector<std::string> upward_includes(const std::vector<std::string> &order,
                                         const fsys::path &file, int own_rank) {
    static const std::regex include_line(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include_line)) continue;
        if (rank_of(order, m[1]) > own_rank)
            found.push_back(file.string() + ":" + std::to_string(n) + ": " + line);
    }
    return found;
}

}  // namespace

TEST(Layers, OrderNamesTheLayersOnce) {
    std::vector<std::string> order = layer_order();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "platform");
    EXPECT_EQ(order.back(), "app");
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(rank_of(order, order[i]), (int)i);
}

TEST(Layers, NoSourceIncludesAHigherLayer) {
    std::vector<std::string> order = layer_order();
    std::vector<std::string> wrong;
    int files = 0;
    for (const std::string &folder : order) {
        fsys::path dir = fsys::path(TOV_SOURCE_DIR) / folder;
        if (!fsys::exists(dir)) continue;
        for (const auto &entry : fsys::recursive_directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            if (ext != ".cc" && ext != ".h") continue;
            ++files;
            for (std::string &w : upward_includes(order, entry.path(), rank_of(order, folder)))
                wrong.push_back(w);
        }
    }
    EXPECT_GT(files, 50);  // the walk really read the sources
    std::string report;
    for (const std::string &w : wrong) report += w + "\n";
    EXPECT_TRUE(wrong.empty()) << "includes of a higher layer:\n" << report;
}
