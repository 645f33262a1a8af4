// The modal red boxes behind show_msg, show_file_error and assert_check; start-up installs them
// with msg_set_boxes.
#pragma once

int msg_box_show(int group, int code, int keys, const char *text);
int msg_box_file_error(int locus, int err_class, int code, int keys, const char *name);
void msg_box_assert(const char *text, const char *source, int line);
