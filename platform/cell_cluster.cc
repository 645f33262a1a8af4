// The cluster table: the UTF-8 texts of characters shown with their combining marks, each
// under a number that cells carry. Texts live in a deque, which never moves what it holds, so
// the index can key on views of them and a lookup allocates nothing.
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/cell.h"

namespace {

struct cluster_table {
    std::deque<std::string> texts;  // by number - CELL_CLUSTER_FIRST
    std::unordered_map<std::string_view, uint32_t> numbers;
};

cluster_table clusters;

}  // namespace

uint32_t cell_cluster(const unsigned char *text, int len) {
    if (!text || len < 1 || len > CELL_CLUSTER_BYTES) return 0;
    std::string_view key(reinterpret_cast<const char *>(text), static_cast<size_t>(len));
    auto it = clusters.numbers.find(key);
    if (it != clusters.numbers.end()) return it->second;
    if (static_cast<int>(clusters.texts.size()) >= CELL_CLUSTER_MAX) return 0;
    uint32_t number = CELL_CLUSTER_FIRST + static_cast<uint32_t>(clusters.texts.size());
    const std::string &kept = clusters.texts.emplace_back(key);
    clusters.numbers.emplace(std::string_view(kept), number);
    return number;
}

const char *cell_cluster_text(uint32_t code, int *len) {
    if (code < CELL_CLUSTER_FIRST || code - CELL_CLUSTER_FIRST >= clusters.texts.size())
        return nullptr;
    const std::string &t = clusters.texts[code - CELL_CLUSTER_FIRST];
    if (len) *len = static_cast<int>(t.size());
    return t.data();
}

int cell_clusters_count() {
    return static_cast<int>(clusters.texts.size());
}

void cell_clusters_reset() {
    clusters.numbers.clear();
    clusters.texts.clear();
}
