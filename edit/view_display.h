// Drawing views: dirty rows, the block highlight, and the per-key cycle that draws and reads.
#pragma once
#include <cstdint>

#include "text/cells.h"

struct view;
struct key_event;

// The matches of the current search, shown over every row drawn of the views of one sheet in
// the found-text colour (the view's block-cursor colour). `fn` answers up to `max` matches of a
// line as byte ranges [spans[2i], spans[2i + 1]). A null `fn` shows none and costs nothing.
using view_match_fn = int (*)(const unsigned char *text, int len, int *spans, int max);
void view_set_match_painter(view_match_fn fn, uint32_t sheet_h);

void view_draw_dirty(view *v);
void view_draw_rows(view *v, int first, int count);
// Block highlight; rows are text rows (first..last inclusive).
void view_show_block(view *v, int whole, int first, int last);
void view_hide_block(view *v);
// A column block covers the screen columns from its first mark's column to its second mark's
// (each read on its own line). On each line it takes whole characters: a wide character or a
// tab that an edge of those columns cuts belongs to the block whole, and the highlight shows it
// so. The line's part as bytes and the screen columns it covers; empty (from == to) when the
// second mark's column is not right of the first's.
cells_span view_column_span(const view *v, uint32_t line);
// The rows [*first, *end) a Lines block takes: from its first mark's row to the row before its
// second mark's, widened to whole lines, so that a long line the block reaches into is taken
// with every piece.
void view_line_block_rows(const view *v, uint32_t *first, uint32_t *end);
void views_refresh();
// Every view is drawn again at the next key (after the syntax colours or their switch changed).
void views_dirty_all();
// After a view's six colours changed: its window filled anew in the text colour, its frame and
// every text row drawn again at once.
void view_recolour(view *v);
// After the status line's colours changed: every view's strip takes them, its texts kept.
void views_recolour_status();
// Whether the cursor lies in the shown block of the view (the cursor colour rule).
int view_cursor_in_block(view *v);
// The per-key cycle: follow the cursor, status fields, redraw, read the next key.
const key_event &key_cycle();
// The next key_cycle brings the screen up to date even when keys are waiting.
void key_cycle_draw_next();
// Forgets the key cycle's pacing (views_reset calls it).
void key_cycle_reset();
