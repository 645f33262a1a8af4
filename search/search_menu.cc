// The Search menu's items: their texts with the current option values written in, and what
// choosing each one does. The menu system shows them and calls search_menu_item.
#include <cstring>

#include "dialogs/prompt.h"
#include "search/search.h"
#include "base/settings.h"

namespace {

// The order of the texts is the index order search_menu_item switches on; each run of x's is a
// slot that search_menu_texts overwrites with a current value.
const char *const item_texts[SEARCH_MENU_ITEMS] = {
    "Search",
    "Replace",
    "Next",
    "Previous",
    "Direction    xxxxxxxx",
    "Case sensitive    xxx",
    "Match words only  xxx",
    "Query replace     xxx",
    "Use regex         xxx",
};
// The columns of those slots: 13 is the eight x's after "Direction" in item 4, 18 the three x's in
// items 5 to 8, so changing a text means moving these.
constexpr int DIRECTION_AT = 13;
constexpr int VALUE_AT = 18;

void flip_option(int bit) {
    settings.search_options = static_cast<int16_t>(settings.search_options ^ bit);
}

}  // namespace

void search_menu_texts(char items[SEARCH_MENU_ITEMS][SEARCH_MENU_ITEM_LEN]) {
    for (int i = 0; i < SEARCH_MENU_ITEMS; i++) {
        // strncpy leaves no terminator when the source fills the buffer, hence the explicit one on
        // the next line.
        std::strncpy(items[i], item_texts[i], SEARCH_MENU_ITEM_LEN - 1);
        items[i][SEARCH_MENU_ITEM_LEN - 1] = '\0';
    }
    // Both words are exactly eight bytes, covering every x, and memcpy adds no terminator that
    // would cut the item short.
    std::memcpy(items[4] + DIRECTION_AT, settings.search_direction < 0 ? "BACKWARD" : " FORWARD",
                8);
    const int options = settings.search_options;
    // Inverted: the item reads yes when the ignore-case bit is clear.
    set_yes_no(items[5], VALUE_AT, !(options & SEARCH_IGNORE_CASE));
    set_yes_no(items[6], VALUE_AT, options & SEARCH_WHOLE_WORDS);
    set_yes_no(items[7], VALUE_AT, options & SEARCH_QUERY);
    set_on_off(items[8], VALUE_AT, options & SEARCH_REGEX);
}

// Answers 1 after changing a setting, 0 after starting a command or for an unknown index.
int search_menu_item(int index) {
    switch (index) {
        case 0:
            search_start();
            return 0;
        case 1:
            search_replace();
            return 0;
        case 2:
            search_next();
            return 0;
        case 3:
            search_prev();
            return 0;
        case 4:
            settings.search_direction = settings.search_direction < 0 ? 1 : -1;
            return 1;
        case 5:
            flip_option(SEARCH_IGNORE_CASE);
            return 1;
        case 6:
            flip_option(SEARCH_WHOLE_WORDS);
            return 1;
        case 7:
            flip_option(SEARCH_QUERY);
            return 1;
        case 8:
            flip_option(SEARCH_REGEX);
            return 1;
        default:
            return 0;
    }
}
