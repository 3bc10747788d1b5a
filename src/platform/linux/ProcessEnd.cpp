/*
 * Returns freed heap to the system, or ends the process after flushing stdio.
 */
#include "platform/System.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

void giveBackFreedMemory()
{
    ::malloc_trim(0);
}

void endProcessNow(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}
