// The message calls every layer makes, passed on to the boxes the dialogs layer installed; the
// layers below the dialogs never see a window.
#include "base/msg.h"

#include "base/key_queue.h"

namespace {

const msg_box_fns *boxes = nullptr;

// No box: the next key that answers the set is the answer.
int answer_by_key(int keys) {
    for (;;) {
        int answer = msg_answer(keys, get_key());
        if (answer) return answer;
    }
}

}  // namespace

void msg_set_boxes(const msg_box_fns *fns) {
    boxes = fns;
}

int show_msg(int group, int code, int keys, const char *text) {
    if (boxes && boxes->show) return boxes->show(group, code, keys, text);
    return answer_by_key(keys);
}

int show_msg0(int group, int code, int keys) {
    return show_msg(group, code, keys, "");
}

int show_msg(msg_id id, int keys, const char *text) {
    return show_msg(id.group, id.code, keys, text);
}

int show_msg0(msg_id id, int keys) {
    return show_msg(id.group, id.code, keys, "");
}

int show_file_error(int locus, int err_class, int code, int keys, const char *name) {
    if (boxes && boxes->file_error) return boxes->file_error(locus, err_class, code, keys, name);
    return answer_by_key(keys);
}

void assert_check(int cond, const char *text, const char *source, int line) {
    if (cond) return;
    if (boxes && boxes->assert_box) boxes->assert_box(text, source, line);
}
