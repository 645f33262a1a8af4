// The Print menu's commands: the printer file is opened (the spooler through a pipe, a file or a
// device directly), the setup string and the text are written, and the sheet is left exactly as
// it was, its changed flag included.
#include "tools/print.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/file_names.h"
#include "base/fs.h"
#include "base/key_queue.h"
#include "base/key_words.h"
#include "base/msg.h"
#include "base/settings.h"
#include "block/block.h"
#include "dialogs/message.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/trap.h"
#include "text/file_io.h"
#include "text/sheet.h"

namespace {

constexpr char PRINTER_SPOOLER[] = "PRN";
constexpr unsigned char LINE_FEED = 0x0A, FORM_FEED = 0x0C;
// How long a printer may make no progress before keys typed meanwhile are looked at: a printer
// that keeps up never takes the keys typed ahead of the next command.
constexpr long PRINT_PATIENCE_MS = 300;
constexpr char PRINT_STOPPED[] = "Printing stopped";

// Asked while the printer makes no progress: 1 when the print is to stop, as Esc or Ctrl-C was
// typed or a signal waits for the trap path (which takes it once the print has been given up).
// Any other key meanwhile gets the bell: until the print ends or stops, the editor is busy.
int print_stalled(long waited_ms) {
    if (trap_pending()) return 1;
    if (waited_ms < PRINT_PATIENCE_MS) return 0;
    while (uint16_t key = key_take_now()) {
        if (key == KEY_ESC || key == KEY_CTRL_C) return 1;
        con_beep();
    }
    return 0;
}

// The name the error box shows: for the spooler, also the programs that were looked for, since
// "PRN" alone does not tell the user what is missing.
const char *printer_shown_name() {
    return printer_is_spooler(settings.printer_file) ? "PRN (lp or lpr)" : settings.printer_file;
}

// The file error box for the printer file: the system's own explanation and the printer's name
// (or the spooler's own words), never a save's wording, as nothing was being saved. 1 when the
// user asked to try again.
int printer_error(int err, int keys, const char *name = nullptr) {
    if (!name || !*name) name = printer_shown_name();
    return show_file_error(ERRLOCUS_DISK, fs_err_class(err), err, keys, name) == MSG_RETURN_RETRY;
}

// An existing printer file or device, written from its end; a missing one is made.
int printer_file_open(const char *name, uint32_t *fd) {
    int e = pfile_open(name, 2, fd);
    if (e == ENOENT) e = pfile_create_new(name, fd);
    return e;
}

// Opens the printer file: the spooler's pipe, or the file or device, always from its end, so
// that every print command adds to what was printed before and never cuts it. A failure is
// shown with the choice to try again (a spooler installed, a permission mended); 0, or the
// errno once the user gave up.
int printer_open(uint32_t *fd) {
    const char *name = settings.printer_file;
    if (!printer_is_spooler(name) && has_wildcard(name_part(name))) {
        show_msg(MSG_WILDCARD_NAME, MSG_ESC_CANCEL, name);
        return EINVAL;
    }
    for (;;) {
        int e = printer_is_spooler(name) ? proc_spooler_open(fd) : printer_file_open(name, fd);
        fs_st.last_rc = e;
        if (!e) break;
        if (!printer_error(e, MSG_ESC_ABORT | MSG_RETURN_RETRY)) return e;
    }
    int64_t end;
    if (!printer_is_spooler(name)) pfile_seek(*fd, 0, 2, &end);  // devices: no-op
    // A printer that stops taking the text must not hold the editor: its writes wait in steps
    // during which the user can stop the print.
    pfile_set_nonblocking(*fd);
    pfile_set_stall_check(print_stalled);
    return 0;
}

// Closes the printer file; a failed write, close or spooler is shown once (part of the text may
// have gone out already, so trying again could print it twice). The spooler's first line is
// its job number after a success and its reason after a failure; *spoke tells whether it said
// anything.
// A print the user stopped (ECANCELED) ends the spooler and says so, with no error box.
int printer_close(uint32_t fd, int e, bool *spoke = nullptr) {
    char said[80] = "";
    int spooler = printer_is_spooler(settings.printer_file);
    int c = 0;
    if (e == ECANCELED && spooler)
        proc_spooler_stop(fd);
    else if (e == ECANCELED)
        pfile_close(fd);
    else
        c = spooler ? proc_spooler_close(fd, said, sizeof said, print_stalled) : pfile_close(fd);
    pfile_set_stall_check(nullptr);
    // The print command shares the editor's terminal and may have changed its modes.
    if (spooler) con_take_back();
    if (!e) e = c;
    fs_st.last_rc = e;
    if (e == ECANCELED)
        status_message(PRINT_STOPPED);
    else if (e)
        printer_error(e, MSG_ESC_ABORT, said);
    else if (said[0])
        status_message(said);
    if (spoke) *spoke = said[0] != 0;
    return e;
}

int print_byte(unsigned char byte) {
    uint32_t fd;
    if (printer_open(&fd)) return 0;
    int32_t put = 0;
    int e = pfile_write(fd, &byte, 1, &put);
    return printer_close(fd, e) ? 0 : 1;
}

}  // namespace

int printer_is_spooler(const char *name) {
    const char *p = PRINTER_SPOOLER;
    for (; *p && *name; ++p, ++name)
        if ((*name & ~0x20) != *p) return 0;
    return *p == *name;
}

int print_sheet(sheet *s) {
    if (!s) return 0;
    uint16_t changed = s->changed;
    uint32_t fd;
    if (printer_open(&fd)) return 0;
    // A slow printer or spooler keeps the editor busy: the user sees what it is waiting for and
    // how to stop it.
    std::string busy = std::string("Printing to ") + printer_shown_name() + " ... Esc stops";
    status_message(busy.c_str());
    con_flush();
    int32_t put = 0;
    int len = static_cast<int>(std::strlen(settings.printer_setup));
    int e = len ? pfile_write(fd, settings.printer_setup, len, &put) : 0;
    if (!e) e = sheet_put_text(s, fd);
    bool spoke = false;
    e = printer_close(fd, e, &spoke);
    // The spooler's own words (its job number) are on show already; otherwise the busy note
    // gives way to where the text went.
    if (!e && !spoke) status_message((std::string("Printed to ") + printer_shown_name()).c_str());
    s->changed = changed;
    return e ? 0 : 1;
}

int print_file() {
    print_sheet(cur_sheet());
    return 0;
}

int block_print() {
    if (!block_is_active() || !scrap_push()) return 0;
    if (block_to_scrap(0) && scrap_top()) print_sheet(sheet_at(scrap_top()->sheet));
    scrap_pop();
    return 0;
}

int scrap_print() {
    if (!scrap_top()) {
        show_msg(4, 201, MSG_ESC_ABORT, nullptr);
        return 0;
    }
    print_sheet(sheet_at(scrap_top()->sheet));
    return 0;
}

int print_linefeed() {
    print_byte(LINE_FEED);
    return 0;
}

int print_formfeed() {
    print_byte(FORM_FEED);
    return 0;
}
