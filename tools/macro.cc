// Recording and playback of the one keystroke macro. Recording never swallows a key: each event
// still goes to its reader. Played events pass neither the key hook nor the recorder.
#include "tools/macro.h"

#include "base/key_words.h"
#include "base/msg.h"
#include "edit/status.h"

namespace {

macro_state ms;

int built_in_role(const key_event *ev) {
    if (ev->key == KEY_ALT_F7) return MACRO_KEY_STOP;
    return ev->key == KEY_CTRL_F7 ? MACRO_KEY_PLAY : MACRO_KEY_OTHER;
}

void recording_end() {
    ms.recording = 0;
    status_recording(0);
}

}  // namespace

macro_state &macro() {
    return ms;
}

void macro_reset() {
    ms = macro_state{};
}

void macro_set_key_role(macro_key_role role) {
    ms.key_role = role;
}

int macro_begin() {
    if (ms.recording) {
        show_msg(9, 200, MSG_ESC_CANCEL, nullptr);
        return 0;
    }
    ms.recording = 1;
    status_recording(1);
    ms.count = 0;
    ms.capacity = MACRO_EVENTS;
    return 1;
}

int macro_end() {
    if (ms.recording) recording_end();
    return 1;
}

int macro_play() {
    if (ms.count == 0 || ms.playing) return 0;
    ms.playing = 1;
    ms.position = 0;
    return 1;
}

int macro_is_playing() {
    return ms.playing;
}

int macro_is_recording() {
    return ms.recording;
}

void macro_next_key(key_event *out) {
    *out = ms.buffer[ms.position++];
    if (ms.position >= ms.count) {
        ms.playing = 0;
        ms.position = 0;
    }
}

void macro_record_key(const key_event *ev) {
    int role = ms.key_role ? ms.key_role(ev) : built_in_role(ev);
    if (role == MACRO_KEY_STOP) {
        recording_end();
        return;
    }
    // A macro holding its own play key would start itself again each time it reached it and
    // never end: the play key is acted on while recording but not stored.
    if (role == MACRO_KEY_PLAY) return;
    if (ms.count < ms.capacity) {
        ms.buffer[ms.count++] = *ev;
        return;
    }
    recording_end();
}
