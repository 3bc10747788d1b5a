#include "Form1.h"

#include "ui_Form1.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {
// The local paths of a file manager's URI list, in the order dropped.
QStringList droppedPaths(const QMimeData* data)
{
    QStringList paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}
} // namespace

Form1::Form1(Services& services_, QWidget* parent)
    : QWidget(parent),
      services(services_),
      errors(services_.dialogs),
      store(services_.settings, errors),
      ui(std::make_unique<Ui::Form1>()),
      ListView1((ui->setupUi(this), ui->ListView1)),
      ListView5(ui->ListView5),
      pump([] { QCoreApplication::processEvents(); }),
      walk(services_.fileSystem, errors, pump),
      collection({ListView1, ListView5, ListView3},
                 {walk, services_.dialogs, services_.shell, store, errors, *this, pump,
                  services_.programFolder, appTitle()},
                 PlaylistPosition),
      fileListDrag(ListView1, *this),
      switcher({*this, Timer1, ListView3, services_.clock, errors, store, pump,
                services_.makeWallpaper, services_.programFolder},
               PlaylistPosition)
{
    setFixedSize(size());
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(0);
    ListView1.addColumn(QStringLiteral("Image File(s)"), 6500);
    ListView5.addColumn(QStringLiteral("Image Folder(s)"), 6800);
    ListView5.addColumn(QString(), 1);
    connectCollection();
    connectSwitching();
    connectDesktop();
}

QString Form1::appTitle() const
{
    // The product name has no space to cut the title at, so it is the title itself.
    return QStringLiteral("Pictavo");
}

void Form1::connectCollection()
{
    connect(ui->PushButton9, &QPushButton::clicked, this, [this] { collection.addImageFiles(); });
    connect(ui->PushButton7, &QPushButton::clicked, this,
            [this] { collection.addAllImageFilesInFolder(); });
    connect(ui->PushButton15, &QPushButton::clicked, this, [this] { collection.addFolder(); });
    connect(ui->PushButton21, &QPushButton::clicked, this, [this] { collection.addAllSubfolders(); });
    connect(ui->PushButton1, &QPushButton::clicked, this, [this] { collection.moveUp(); });
    connect(ui->PushButton5, &QPushButton::clicked, this, [this] { collection.moveDown(); });
    connect(ui->PushButton3, &QPushButton::clicked, this, [this] { collection.clearList(); });
    connect(ui->PushButton8, &QPushButton::clicked, this, [this] { collection.loadSamples(); });

    for (QTreeWidget* tree : {ui->ListView1, ui->ListView5}) {
        tree->setAcceptDrops(true);
        tree->viewport()->setAcceptDrops(true);
        tree->viewport()->setMouseTracking(true);
        tree->viewport()->installEventFilter(this);
        tree->installEventFilter(this);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn &&
        (watched == ui->Text1 || watched == ui->Text2 || watched == ui->Text3)) {
        // Typing into an interval box replaces its whole text.
        QMetaObject::invokeMethod(static_cast<QLineEdit*>(watched), &QLineEdit::selectAll,
                                  Qt::QueuedConnection);
        return false;
    }
    if (pointerEvent(watched, event))
        return false;
    if (watched == ui->ListView1->viewport() || watched == ui->ListView1)
        return listEvent(ListView1, event);
    if (watched == ui->ListView5->viewport() || watched == ui->ListView5)
        return listEvent(ListView5, event);
    return QWidget::eventFilter(watched, event);
}

bool Form1::listEvent(TreeListControl& list, QEvent* event)
{
    const bool isFileList = &list == &ListView1;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only a file manager's list of files may be dropped here.
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = droppedPaths(drop->mimeData());
        if (isFileList)
            collection.dropOnFileList(paths);
        else
            collection.dropOnFolderList(paths);
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (isFileList)
            collection.removeFile();
        else
            collection.removeFolder();
        return true;
    case QEvent::KeyPress:
        if (!isFileList && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            collection.removeFolder();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
        if (isFileList) {
            auto* press = static_cast<QMouseEvent*>(event);
            fileListDrag.press();
            if (const int index = list.itemAt(press->position().toPoint())) {
                const QString icon = services.programFolder + QStringLiteral("/drag.ico");
                const QPixmap picture(icon);
                list.widget()->viewport()->setCursor(picture.isNull() ? QCursor(Qt::ClosedHandCursor)
                                                                      : QCursor(picture, 0, 0));
                fileListDrag.itemClick(index);
            }
        }
        return false;
    case QEvent::MouseMove:
        if (isFileList)
            fileListDrag.move(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (!busy())
            set(Pointer::Default);
        return false;
    case QEvent::MouseButtonRelease:
        if (isFileList) {
            fileListDrag.release();
            list.widget()->viewport()->setCursor(Qt::ArrowCursor);
        }
        return false;
    default:
        return false;
    }
}

Form1::~Form1() = default;

void Form1::set(int value)
{
    m_pointer = value;
    switch (value) {
    case Pointer::Hourglass:
        setCursor(Qt::WaitCursor);
        break;
    case Pointer::Custom:
        setCursor(m_handLoaded ? m_handCursor : QCursor(Qt::PointingHandCursor));
        break;
    default:
        unsetCursor();
        break;
    }
}
