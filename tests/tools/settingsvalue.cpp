// Prints one value of the [Pictavo] section of a settings file exactly as the program reads
// it, or exits 1 when the key is absent. With VALUE, stores it the way the program does
// (- reads the value from standard input, for values longer than one argument may be).
//   settingsvalue FILE KEY [VALUE|-]
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "usage: settingsvalue FILE KEY [VALUE]\n";
        return 2;
    }
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    const QString key = QStringLiteral("Pictavo/") + QString::fromUtf8(argv[2]);
    if (argc > 3) {
        QString value = QString::fromUtf8(argv[3]);
        if (value == QStringLiteral("-"))
            value = QTextStream(stdin).readAll();
        settings.setValue(key, value);
        settings.sync();
        return settings.status() == QSettings::NoError ? 0 : 1;
    }
    if (!settings.contains(key))
        return 1;
    QTextStream(stdout) << settings.value(key).toString();
    return 0;
}
