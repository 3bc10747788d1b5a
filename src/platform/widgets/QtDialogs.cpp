#include "QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// "*.jpg" as "*.[jJ][pP][gG]", so IMG_001.JPG is offered too.
QString anyCase(const QString& pattern)
{
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}
// The program's texts break lines the old way, with a carriage return (alone or before a
// line feed); Qt's labels break them at line feeds.
QString forDisplay(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}
} // namespace

QString QtDialogs::toQtFilter(const QString& windowsFilter)
{
    const qsizetype bar = windowsFilter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return windowsFilter;
    QStringList patterns;
    const QStringList raw = windowsFilter.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& pattern : raw)
        patterns.append(anyCase(pattern.trimmed()));
    // The description keeps its own parenthesised list; the last group is what Qt matches with.
    return windowsFilter.left(bar) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QLatin1Char(')');
}

void QtDialogs::message(const QString& title, const QString& text, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    forDisplay(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtDialogs::askYesNo(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title, forDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::askText(const QString& title, const QString& prompt,
                                          const QString& proposed)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, title, forDisplay(prompt),
                                                 QLineEdit::Normal, proposed, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

QStringList QtDialogs::openFiles(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileNames(m_parent, title, QString(), toQtFilter(filter), nullptr,
                                         QFileDialog::HideNameFilterDetails);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(m_parent, title, startFolder);
}
