// The whole program on the terminal: console, screen layer, the run, and the reports printed
// after the terminal has been given back.
#include <cstdio>
#include <cstdlib>

#include "app/reset.h"
#include "app/startup.h"
#include "app/trap.h"
#include "base/key_queue.h"
#include "edit/view.h"
#include "files/journal.h"
#include "platform/console.h"
#include "platform/console_encode.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "text/cells.h"

int tov_main(int argc, char **argv) {
    tov_reset_all();
    journal_arm();
    if (!con_open_terminal()) {
        std::fputs("Unknown video mode.  Cannot initialize.\n", stderr);
        return APP_EXIT_FAILED;
    }
    // Text is read as UTF-8 where the terminal shows UTF-8; elsewhere every byte is one glyph of
    // code page 437, as the terminal's keys are.
    cells_set_utf8(
        con_locale_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
    screen_init();
    int status = app_run(argc, argv);
    // The keyboard thread reads the keyboard's and the key queue's state: it has ended before
    // anything it uses is taken down, here or by the program's static destructors.
    stop_keyboard();
    // After a trap the windows of the frames it jumped over are gone: the screen layer is left
    // alone and only the terminal is given back. Otherwise the views and their windows go
    // first, then the screen layer they are drawn on.
    if (status == APP_EXIT_OK) {
        views_reset();
        screen_done();
    }
    // The run is over: keys typed from now on belong to the shell, and one of them (Ctrl-C on
    // the terminal given back) must not end the process while it finishes ending.
    proc_ignore_terminal_signals();
    con_close();
    critical_flush();
    // The frames a trap jumped over still hold memory and windows that nothing may run or
    // free: with the changes rescued, the terminal given back and the report out, the process
    // ends here.
    if (status != APP_EXIT_OK) proc_abort(status);
    return status;
}
