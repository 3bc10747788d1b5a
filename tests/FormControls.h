/*
 * Looks up the main window's designed widgets by object name once, at construction, and keeps
 * typed pointers to them so a test can click, type into and read them as a user would. Every
 * lookup goes through find(), which ends the run with a fatal message when a name is missing or
 * the widget under it has another type, so none of the pointers held is null.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>

// The main window's designed controls, found by their names as a user finds them by sight.
struct FormControls
{
    explicit FormControls(QWidget& form)
        : PushButton2(find<QPushButton>(form, "PushButton2")),
          PushButton4(find<QPushButton>(form, "PushButton4")),
          PushButton6(find<QPushButton>(form, "PushButton6")),
          PushButton9(find<QPushButton>(form, "PushButton9")),
          Frame2(find<QGroupBox>(form, "Frame2")), Frame4(find<QGroupBox>(form, "Frame4")),
          Check1(find<QCheckBox>(form, "Check1")), Check3(find<QCheckBox>(form, "Check3")),
          Check8(find<QCheckBox>(form, "Check8")), Option1(find<QRadioButton>(form, "Option1")),
          Option2(find<QRadioButton>(form, "Option2")),
          Option3(find<QRadioButton>(form, "Option3")), Text1(find<QLineEdit>(form, "Text1")),
          Text2(find<QLineEdit>(form, "Text2")), Text3(find<QLineEdit>(form, "Text3")),
          cboWeekly(find<QComboBox>(form, "cboWeekly")),
          dtpWeekly(find<QTimeEdit>(form, "dtpWeekly")),
          ListView1(find<QTableView>(form, "ListView1")),
          ListView5(find<QTableView>(form, "ListView5"))
    {
    }

    // The pointers are not owned: they stay valid only while the form they were found in lives.
    QPushButton* PushButton2;
    QPushButton* PushButton4;
    QPushButton* PushButton6;
    QPushButton* PushButton9;
    QGroupBox* Frame2;
    QGroupBox* Frame4;
    QCheckBox* Check1;
    QCheckBox* Check3;
    QCheckBox* Check8;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QComboBox* cboWeekly;
    QTimeEdit* dtpWeekly;
    QTableView* ListView1;
    QTableView* ListView5;

private:
    // A missing control is a broken design: stop the test there rather than crash later.
    template<class Control>
    static Control* find(QWidget& form, const char* name)
    {
        // findChild searches all descendants, not only direct children, and matches only an object
        // of Control's type; the first match by name is taken.
        auto* control = form.findChild<Control*>(QString::fromLatin1(name));
        if (!control)
            qFatal("The main window has no %s", name);
        return control;
    }
};
