#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <climits>
#include <cstdio>
#include <unistd.h>
#include <vector>

// Tests that change the wallpaper run on a private X server, never on the desktop of whoever
// runs them. CTest names the runner (tests/with-xvfb.sh) in PICTAVO_XVFB_RUN; the test program
// then starts over through it. Returns only when this program may go on, or an exit code.
inline int rerunUnderXvfb(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("PICTAVO_XVFB_DISPLAY"))
        return -1; // already there
    const QByteArray runner = qgetenv("PICTAVO_XVFB_RUN");
    if (runner.isEmpty()) {
        std::fprintf(stderr,
                     "This test sets the wallpaper; run it on a private X server:\n"
                     "  tests/with-xvfb.sh %s\n",
                     argv[0]);
        return 2;
    }
    char self[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        std::perror("readlink /proc/self/exe");
        return 2;
    }
    std::vector<char*> args{const_cast<char*>(runner.constData()), self};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(runner.constData(), args.data());
    std::perror(runner.constData());
    return 2;
}
