#include "platform/System.h"

#include <cstdio>
#include <unistd.h>

void endProcessNow()
{
    std::fflush(nullptr);
    ::_exit(0);
}
