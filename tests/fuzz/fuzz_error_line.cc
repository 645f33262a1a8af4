// Fuzz target for Alt-E's reading of a build log line: any bytes as the line. A line taken as a
// reference must name a non-empty file that is a piece of the line, with a line number of at
// least 1 and a column that is never negative. Only a name Python quotes may hold a colon; in
// the other forms the colon ends the name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 16) return 0;
    // The line is read where it lies in the sheet: no terminating NUL after it.
    std::string line(reinterpret_cast<const char *>(data), size);
    error_ref ref;
    if (!parse_error_line(line.data(), static_cast<int>(size), &ref)) return 0;
    if (ref.file.empty() || line.find(ref.file) == std::string::npos) std::abort();
    bool quoted = line.find("File \"" + ref.file + "\"") != std::string::npos;
    if (!quoted && ref.file.find(':') != std::string::npos) std::abort();
    if (ref.line < 1 || ref.column < 0) std::abort();
    return 0;
}
