#pragma once

#include <QtGlobal>

// Asks the system to back a large buffer, not yet written to, with large pages where it can:
// filling a buffer of many megabytes a page at a time costs more than the filling itself on
// some machines. A hint only; small buffers are left alone.
void preferLargePages(void* data, qsizetype bytes);
