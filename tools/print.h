// Printing: a sheet, the block or the scrap to the printer file, and single line and form feeds.
// The printer file "PRN" is the system's print spooler; any other name is a file or a device.
#pragma once

struct sheet;

// 1 when `name` is the spooler's name "PRN" (in any letter case).
int printer_is_spooler(const char *name);
// Writes the printer setup string (when not empty) and the sheet's text to the printer file; the
// sheet's changed flag stays as it was. 1 when all was written, 0 after a reported failure.
int print_sheet(sheet *s);
// The commands of the Print menu.
int print_file();
int block_print();
int scrap_print();
int print_linefeed();
int print_formfeed();
