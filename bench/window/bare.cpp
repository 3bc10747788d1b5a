// What a Qt Widgets window costs with nothing of ours in it, the reference bench/window.sh sets
// the program's memory against: a QMainWindow holding an empty QTreeView, titled
// "Bare Qt window", at the size given (the program's window's).
// With --ticking, a label above the view counts an hour down once a second, as plainly as Qt
// does it (QLabel::setText from a QTimer): what showing a countdown costs in Qt at all. With
// --waking, a timer wakes it once a second and does nothing: what a wake-up costs.
//   bench_bare_window [--ticking | --waking] [WIDTH HEIGHT]
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTime>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const bool ticking = args.removeAll(QStringLiteral("--ticking")) > 0;
    const bool waking = args.removeAll(QStringLiteral("--waking")) > 0;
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
        std::fprintf(stderr, "usage: bench_bare_window [--ticking | --waking] [WIDTH HEIGHT]\n");
        return 2;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    QTimer tick;
    if (ticking) {
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        auto* label = new QLabel(central);
        layout->addWidget(label);
        layout->addWidget(new QTreeView(central));
        window.setCentralWidget(central);
        // The count lives in the lambda the timer keeps, not in this block.
        auto show = [label, left = 3600]() mutable {
            const int seconds = left > 0 ? left-- : 0;
            label->setText(QStringLiteral("On. Next desktop change will occur in: ") +
                           QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss")));
        };
        show();
        QObject::connect(&tick, &QTimer::timeout, label, show);
    } else {
        window.setCentralWidget(new QTreeView(&window));
    }
    if (ticking || waking) {
        tick.setTimerType(Qt::PreciseTimer);
        tick.start(1000);
    }
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
