// The whole program on the terminal: console, screen layer, the run, and the reports printed
// after the terminal has been given back.
#include <cstdio>

#include "app/startup.h"
#include "app/trap.h"
#include "edit/view.h"
#include "platform/console.h"
#include "screen/screen.h"

int tov_main(int argc, char **argv) {
    if (!con_open_terminal()) {
        std::fputs("Unknown video mode.  Cannot initialize.\n", stderr);
        return APP_EXIT_FAILED;
    }
    screen_init();
    int status = app_run(argc, argv);
    // After a trap the windows of the frames it jumped over are gone: the screen layer is left
    // alone and only the terminal is given back. Otherwise the views and their windows go
    // first, then the screen layer they are drawn on.
    if (status == APP_EXIT_OK) {
        views_reset();
        screen_done();
    }
    con_close();
    critical_flush();
    return status;
}
