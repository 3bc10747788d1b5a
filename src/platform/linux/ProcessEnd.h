#pragma once

// Ends the process at once: no destructors, no further events. Whatever must survive has to
// be on disk before this is called.
[[noreturn]] void endProcessNow();
