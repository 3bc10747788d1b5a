#include "Form1.h"

#include "ui_Form1.h"

Form1::Form1(Services& services_, QWidget* parent)
    : QWidget(parent),
      services(services_),
      errors(services_.dialogs),
      store(services_.settings, errors),
      ui(std::make_unique<Ui::Form1>()),
      ListView1((ui->setupUi(this), ui->ListView1)),
      ListView5(ui->ListView5)
{
    setFixedSize(size());
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(0);
    ListView1.addColumn(QStringLiteral("Image File(s)"), 6500);
    ListView5.addColumn(QStringLiteral("Image Folder(s)"), 6800);
    ListView5.addColumn(QString(), 1);
}

Form1::~Form1() = default;

void Form1::set(int value)
{
    m_pointer = value;
    switch (value) {
    case Pointer::Hourglass:
        setCursor(Qt::WaitCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}
