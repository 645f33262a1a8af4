// The list of open views: a pick list of their names, the chosen one brought to the front.
#pragma once

int show_files();
