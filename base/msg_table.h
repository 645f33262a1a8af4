// The table of every user message by (group, code) and the rules around it that need no
// screen: look-up, the severity word, and which key answers a key set.
#pragma once
#include <cstdint>

// One message: a group (the subsystem), a code whose hundreds give the severity, and up to two
// lines of text (null when absent).
struct msg_row {
    int16_t group;
    int16_t code;
    const char *line1;
    const char *line2;
};

// Ended by a row whose group is -1.
extern const msg_row msg_table[];

// The first row with that group and code, or the end row (both lines null).
const msg_row *find_msg(int group, int code);
// "Notice:" below 100, "Warning:" from 100 to 199, "Error:" from 200 on.
const char *msg_severity(int code);
// The answer that key word `key` gives in key set `keys`, or 0 when it does not answer.
int msg_answer(int keys, uint16_t key);
