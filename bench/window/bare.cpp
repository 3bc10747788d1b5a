// What a Qt Widgets window costs with nothing of ours in it, the reference bench/window.sh sets
// the program's memory against: a QMainWindow holding an empty QTreeView, titled
// "Bare Qt window", at the size given (the program's window's).
//   bench_bare_window [WIDTH HEIGHT]
#include <QApplication>
#include <QMainWindow>
#include <QTreeView>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    int width = 640;
    int height = 480;
    bool understood = args.isEmpty();
    if (args.size() == 2) {
        bool wide = false;
        bool high = false;
        width = args.at(0).toInt(&wide);
        height = args.at(1).toInt(&high);
        understood = wide && high && width > 0 && height > 0;
    }
    if (!understood) {
        std::fprintf(stderr, "usage: bench_bare_window [WIDTH HEIGHT]\n");
        return 2;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.setCentralWidget(new QTreeView(&window));
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
