// Writes the manual page pictavo(1) to the file named, at build time.
#include "app/CommandLine.h"

#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pictavo_manpage OUTPUT\n");
        return 2;
    }
    QFile out(QFile::decodeName(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(manualPage().toUtf8()) < 0 || !out.flush()) {
        std::fprintf(stderr, "pictavo_manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
