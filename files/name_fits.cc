// The check that keeps over-long names whole: a name that cannot be held without cutting it is
// refused with the system's message, never shortened into the name of some other file.
#include <cerrno>
#include <cstring>

#include "files/files.h"
#include "base/fs.h"
#include "base/msg.h"

int name_fits(const char *name, const char *directory) {
    size_t len = std::strlen(name);
    if (name[0] != '/') len += std::strlen(directory);
    // A completed name may still gain a dot and a three-letter extension.
    if (len + 4 <= LOAD_TYPED_MAX) return 1;
    fs_st.last_rc = ENAMETOOLONG;
    show_file_error(ERRLOCUS_DISK, fs_err_class(ENAMETOOLONG), ENAMETOOLONG, MSG_ESC_ABORT, name);
    return 0;
}
