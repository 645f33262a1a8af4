// helpc: the build's help compiler. Reads the help source, writes the help file, and on source
// errors prints each as file:line and fails without writing anything.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "help/help_compile.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: helpc SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "helpc: cannot read %s\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    help_compile_result r = help_compile(text.str(), argv[1]);
    for (const std::string &e : r.errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!r.errors.empty()) return 1;
    std::string tmp = std::string(argv[2]) + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(r.bytes.data()),
              static_cast<std::streamsize>(r.bytes.size()));
    out.close();
    if (!out || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "helpc: cannot write %s\n", argv[2]);
        std::remove(tmp.c_str());
        return 2;
    }
    return 0;
}
