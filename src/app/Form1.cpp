/*
 * Builds the main window: after the designed controls exist, one Parts object creates every piece
 * the window works with, and the connect functions then wire buttons, option boxes, text boxes and
 * tray clicks to those pieces. Start-up, close and storing the lists go through Lifetime. Once
 * Form_Load succeeds, every model change of either list goes to the ListSaver, which stores both
 * lists after a short gathering delay. An application-wide filter turns key presses inside the
 * window into Switcher key calls. The window's own filter selects interval-box text on focus and
 * sets the pointer shape, and carryOut answers one-word requests with a one-word or one-line
 * reply.
 */
#include "app/Form1.h"

#include "app/Form1Controls.h"
#include "app/Lifetime.h"
#include "app/ListEvents.h"
#include "app/WindowPointer.h"
#include "collection/Collection.h"
#include "collection/FolderWalk.h"
#include "core/ErrorReport.h"
#include "core/ListSaver.h"
#include "core/Playlist.h"
#include "core/Services.h"
#include "core/SettingsStore.h"
#include "desktop/cSysTray.h"
#include "desktop/Help.h"
#include "desktop/ScreenFit.h"
#include "desktop/StartWithSession.h"
#include "desktop/TrayMinimise.h"
#include "platform/EventPump.h"
#include "platform/ListControl.h"
#include "platform/WaitUntil.h"
#include "platform/widgets/NamedComboBox.h"
#include "platform/widgets/ReportListControl.h"
#include "switching/Schedule.h"
#include "switching/Switcher.h"
#include "ui_Form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QWindow>

namespace {
// The title that the collection and the help screen are given.
const QString kAppTitle = QStringLiteral("Pictavo");
// How long list edits are gathered before they are stored.
constexpr std::chrono::milliseconds kListSaveDelay{2000};

// Sees key presses before whichever control has the focus, so the window's shortcuts work
// everywhere in it; every other event passes untouched.
class ShortcutPreview final : public QObject
{
public:
    // The callback gets the object the key went to. Returning true stops the key there, before the
    // focused control sees it. The parent owns this filter.
    explicit ShortcutPreview(std::function<bool(QObject*, QKeyEvent*)> onKey, QObject* parent)
        : QObject(parent), m_onKey(std::move(onKey))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The && limits the callback to key presses; every other event returns false and goes on
        // to its target.
        return event->type() == QEvent::KeyPress &&
               m_onKey(watched, static_cast<QKeyEvent*>(event));
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> m_onKey;
};
} // namespace

// Everything the window works with, each part built from the ones above it.
struct Form1::Parts
{
    // Members are built in the order they are declared below, not the order of this list, so each
    // may take only parts declared above it. The listSaver callbacks use lifetime, which is
    // declared after listSaver, so they may run only once construction has finished.
    Parts(Form1& form, Ui::Form1& ui, Services& services_)
        : services(services_), errors(services.dialogs), store(services.settings, errors),
          ListView1(ui.ListView1), ListView5(ui.ListView5), pointer(form, services.programFolder),
          controls(form, ui, pointer), pump([] { QCoreApplication::processEvents(); }),
          walk(services.fileSystem, errors, pump),
          collection({ListView1, ListView5, playlist},
                     {walk, services.dialogs, services.shell, store, errors, pointer, pump,
                      services.programFolder, kAppTitle}),
          fileListDrag(ListView1, pointer),
          switcher({controls, playlist, services.clock, errors, store, pump, services.makeWallpaper,
                    services.programFolder}),
          trayMinimise(controls, cSysTray1, &cSysTray::available),
          startWithSession({store, errors, services.autostart, services.programFile},
                           [&ui](bool offered) {
                               // When starting with the session is not offered, the tray box is
                               // cleared before it is hidden, so a hidden box never stays ticked.
                               if (!offered)
                                   ui.Check8->setChecked(false);
                               ui.Check8->setVisible(offered);
                           }),
          listSaver(
              services.clock, [this] { return lifetime.listsToStore(); },
              [&settings = services.settings](const ListSaver::Values& values) {
                  // Both lists are written in one call, and the call's status goes back to the
                  // saver.
                  return settings.writeMany(values);
              },
              [this](Settings::Status status) { store.reportStatus(status, "Form1.saveLists"); },
              kListSaveDelay),
          lifetime({services, errors, store, pump, walk, collection, switcher, cSysTray1,
                    trayMinimise, controls, controls, ListView1, ListView5, playlist, listSaver})
    {
    }

    // A reference, so the Services object must outlive the window.
    Services& services;
    ErrorReport errors;
    SettingsStore store;
    ReportListControl ListView1;
    ReportListControl ListView5;
    StringListControl ListView3;
    // This default initializer runs in declaration order, after ListView3 exists.
    Playlist playlist{ListView3};
    WindowPointer pointer;
    Form1Controls controls;
    EventPump pump;
    FolderWalk walk;
    Collection collection;
    FileListDrag fileListDrag;
    Switcher switcher;
    cSysTray cSysTray1;
    TrayMinimise trayMinimise;
    StartWithSession startWithSession;
    ListSaver listSaver;
    // Declared last because it takes references to almost every part above; it is therefore built
    // last and destroyed first.
    Lifetime lifetime;
};

Form1::Form1(Services& services, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::Form1>())
{
    // Parts takes references to the designed widgets, so setupUi must run before it.
    m_ui->setupUi(this);
    m_parts = std::make_unique<Parts>(*this, *m_ui, services);
    // The size that setupUi gave becomes fixed, so the window cannot be resized.
    setFixedSize(size());
    new ScreenFit(*this, services.windowFraming);
    m_parts->ListView1.addColumn(QStringLiteral("Image File(s)"), 6500);
    // The folder list's design has a second column one twip wide: nothing to see, but to a
    // screen reader a blank cell on every row, so it is left out.
    m_parts->ListView5.addColumn(QStringLiteral("Image Folder(s)"), 6800);
    // What a screen reader says of the lists and the schedule's boxes: each interval box is
    // named by the unit written after it, the time and the day by the choice they belong to.
    m_ui->ListView1->setAccessibleName(QStringLiteral("Image files"));
    m_ui->ListView5->setAccessibleName(QStringLiteral("Image folders"));
    m_ui->dtpWeekly->setAccessibleName(QStringLiteral("Daily"));
    nameComboBox(*m_ui->cboWeekly, QStringLiteral("Weekly day"));
    m_ui->Label1->setBuddy(m_ui->Text1);
    m_ui->Label2->setBuddy(m_ui->Text2);
    m_ui->Label3->setBuddy(m_ui->Text3);
    // Every handler captures members of Parts, so the connections are made only after Parts
    // exists.
    connectCollection();
    connectSwitching();
    connectDesktop();
}

// Defined here, where Parts and Ui::Form1 are complete types, as unique_ptr needs. m_parts is
// declared after m_ui, so the parts are destroyed before the widget table they point into.
Form1::~Form1() = default;

bool Form1::Form_Load()
{
    // When Lifetime refuses, no list signal is connected. Because the signals are connected only
    // after loading, restoring the lists does not itself schedule a store.
    if (!m_parts->lifetime.Form_Load())
        return false;
    // From now on every edit of either list reaches the disk within moments.
    for (const ReportListControl* list : {&m_parts->ListView1, &m_parts->ListView5}) {
        const QAbstractItemModel* model = list->model();
        // The saver, not the window, is the receiver: it goes before the lists do.
        ListSaver* saver = &m_parts->listSaver;
        // Inserts, removals, moves, edits, resets and layout changes all call the same changed
        // slot, so any kind of list edit is gathered for storing.
        connect(model, &QAbstractItemModel::rowsInserted, saver, &ListSaver::changed);
        connect(model, &QAbstractItemModel::rowsRemoved, saver, &ListSaver::changed);
        connect(model, &QAbstractItemModel::rowsMoved, saver, &ListSaver::changed);
        connect(model, &QAbstractItemModel::dataChanged, saver, &ListSaver::changed);
        connect(model, &QAbstractItemModel::modelReset, saver, &ListSaver::changed);
        connect(model, &QAbstractItemModel::layoutChanged, saver, &ListSaver::changed);
    }
    return true;
}

void Form1::Form_QueryUnload()
{
    m_parts->lifetime.Form_QueryUnload();
}

void Form1::saveLists()
{
    m_parts->lifetime.saveLists();
}

void Form1::showAtStart()
{
    // A window minimised here passes through changeEvent, which hands it to the tray.
    if (m_parts->lifetime.startMinimised())
        showMinimized();
    else
        show();
}

void Form1::startupShown()
{
    m_parts->lifetime.storeRestoredSettings();
}

// answer turns a failure into one line. For example, a "next" that fails with "disk full", a line
// break and then "try later" becomes "failed the background was not changed: disk full try later".
// This works because simplified folds line breaks and repeated spaces into single spaces.
QByteArray Form1::carryOut(const QByteArray& request)
{
    // A request that did not do what it asks for says so, and why, on one line.
    const auto answer = [](const std::optional<QString>& failure, const char* what,
                           const QByteArray& done = QByteArrayLiteral("done")) -> QByteArray {
        if (!failure)
            return done;
        const QString why = QLatin1String(what) + QStringLiteral(": ") + *failure;
        return "failed " + why.simplified().toUtf8();
    };
    Switcher& switcher = m_parts->switcher;
    // Requests are compared byte for byte, so "Next" or "next " falls through to "refused".
    if (request == "next")
        return answer(switcher.changeNow(), "the background was not changed");
    if (request == "blank")
        return answer(switcher.setBlank(), "the desktop was not set to the blank image");
    if (request == "toggle") {
        // The reply reports the state after the click, not whether the click succeeded.
        switcher.PushButton4_Click();
        return switcher.isOn() ? QByteArrayLiteral("on") : QByteArrayLiteral("off");
    }
    if (request == "show") {
        // bringBack only asks for the window. The reply waits for waitUntilShown, so "shown" means
        // the window is on the screen.
        m_parts->trayMinimise.bringBack();
        return answer(waitUntilShown(), "the window was not shown", QByteArrayLiteral("shown"));
    }
    return QByteArrayLiteral("refused");
}

std::optional<QString> Form1::waitUntilShown()
{
    // The window manager maps the window in its own time.
    constexpr int kWaitMs = 2000;
    // Shown means visible, not minimised, and exposed by the window system. windowHandle is
    // checked for null before isExposed is called on it. On timeout, a still-minimised window is
    // told apart from one the desktop never exposed.
    if (waitUntil(
            [this] {
                return isVisible() && !isMinimized() && windowHandle() &&
                       windowHandle()->isExposed();
            },
            kWaitMs))
        return std::nullopt;
    return isMinimized() ? QStringLiteral("it is still minimised")
                         : QStringLiteral("the desktop did not put it on the screen");
}

// These accessors return references into Parts that stay valid while the window lives.
ListControl& Form1::ListView1()
{
    return m_parts->ListView1;
}

ListControl& Form1::ListView5()
{
    return m_parts->ListView5;
}

const ListControl& Form1::ListView3() const
{
    return m_parts->ListView3;
}

int Form1::PlaylistPosition() const
{
    return m_parts->playlist.position();
}

const ClockTimer& Form1::Timer1() const
{
    return m_parts->switcher.Timer1();
}

cSysTray& Form1::cSysTray1()
{
    return m_parts->cSysTray1;
}

const Switcher& Form1::switcher() const
{
    return m_parts->switcher;
}

Pointer& Form1::pointer()
{
    return m_parts->pointer;
}

bool Form1::LoadingFlag() const
{
    return m_parts->lifetime.loading();
}

// Each handler has the window as its context, so the connection ends with the window. The lambdas
// hold the collection by reference.
void Form1::connectCollection()
{
    Collection& collection = m_parts->collection;
    connect(m_ui->PushButton9, &QPushButton::clicked, this,
            [&collection] { collection.addImageFiles(); });
    connect(m_ui->PushButton7, &QPushButton::clicked, this,
            [&collection] { collection.addAllImageFilesInFolder(); });
    connect(m_ui->PushButton15, &QPushButton::clicked, this,
            [&collection] { collection.addFolder(); });
    connect(m_ui->PushButton21, &QPushButton::clicked, this,
            [&collection] { collection.addAllSubfolders(); });
    connect(m_ui->PushButton1, &QPushButton::clicked, this, [&collection] { collection.moveUp(); });
    connect(m_ui->PushButton5, &QPushButton::clicked, this,
            [&collection] { collection.moveDown(); });
    connect(m_ui->PushButton3, &QPushButton::clicked, this,
            [&collection] { collection.clearList(); });
    connect(m_ui->PushButton8, &QPushButton::clicked, this,
            [&collection] { collection.loadSamples(); });

    // The filters are children of the lists they watch.
    new FileListEvents(m_parts->ListView1, collection, m_parts->fileListDrag, m_parts->pointer);
    new FolderListEvents(m_parts->ListView5, collection, m_parts->pointer);
}

void Form1::connectSwitching()
{
    Switcher& switcher = m_parts->switcher;
    SettingsStore& store = m_parts->store;
    // Nobody sees the countdown: the tick rests until something can happen.
    CountdownDisplay& countdown = m_parts->controls.countdown();
    // The switcher asks whether the countdown is out of sight so its tick can rest. The countdown
    // calls backInSight when it can be seen again.
    switcher.watchSight([&countdown] { return countdown.outOfSight(); });
    countdown.setOnBackInSight([&switcher] { switcher.backInSight(); });
    connect(m_ui->PushButton2, &QPushButton::clicked, this, [&switcher] { switcher.changeNow(); });
    connect(m_ui->PushButton10, &QPushButton::clicked, this, [&switcher] { switcher.setBlank(); });
    connect(m_ui->PushButton4, &QPushButton::clicked, this,
            [&switcher] { switcher.PushButton4_Click(); });

    // Each option saves all three, the one chosen as "True".
    auto saveOptions = [&store](int chosen) {
        // Example: chosen 2 stores Option1 "False", Option2 "True" and Option3 "False". A number
        // outside 1 to 3 would store all three as "False".
        const QString keys[] = {Key::Option1, Key::Option2, Key::Option3};
        for (int i = 0; i < 3; ++i)
            store.SaveSetting(keys[i],
                              i + 1 == chosen ? QStringLiteral("True") : QStringLiteral("False"));
    };
    // Choosing a mode: the counters, which of the day and time apply, and the three keys.
    auto onChosen = [this, &switcher, saveOptions](QRadioButton* option, int number, bool time,
                                                   bool day) {
        // toggled also fires for the button that loses the check. Only the button turned on acts,
        // so each choice runs once.
        connect(option, &QRadioButton::toggled, this, [=, this, &switcher](bool on) {
            if (!on)
                return;
            // Option3 is the interval mode; Option1 and Option2 are weekly and daily, as
            // Form1Controls::mode maps them.
            if (number == 3)
                switcher.intervalChosen();
            else
                switcher.weeklyOrDailyChosen();
            m_ui->dtpWeekly->setEnabled(time);
            m_ui->cboWeekly->setEnabled(day);
            saveOptions(number);
        });
    };
    // Weekly uses both the time and the day, daily uses only the time, and interval uses neither.
    onChosen(m_ui->Option1, 1, true, true);
    onChosen(m_ui->Option2, 2, true, false);
    onChosen(m_ui->Option3, 3, false, false);

    const std::pair<QLineEdit*, QString> boxes[] = {
        {m_ui->Text1, Key::Text1}, {m_ui->Text2, Key::Text2}, {m_ui->Text3, Key::Text3}};
    for (const auto& [box, key] : boxes) {
        // textChanged also fires for setText, so a box filled by code is stored just like one
        // typed into.
        connect(box, &QLineEdit::textChanged, this,
                [&store, key = key](const QString& text) { store.SaveSetting(key, text); });
        box->installEventFilter(this); // typing replaces the whole text on entry
    }
    // The day is stored by its text, not by its index.
    connect(m_ui->cboWeekly, &QComboBox::currentIndexChanged, this,
            [this, &store] { store.SaveSetting(Key::Weekly, m_ui->cboWeekly->currentText()); });
    connect(m_ui->dtpWeekly, &QTimeEdit::timeChanged, this, [&store, &switcher](QTime time) {
        // The time is stored as text through Schedule, in the form that start-up reads back with
        // timeFromText.
        store.SaveSetting(Key::WeeklyTime, Schedule::timeToText(time));
        switcher.chosenTimeChanged();
    });
    connect(m_ui->Check1, &QCheckBox::toggled, this, [&store](bool on) {
        // Start-up accepts only 0 or 1 when it reads this back.
        store.SaveSetting(Key::Check1, on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    // Installed on the application, the filter sees every key press in the program first. It is
    // owned by the window, so it is removed when the window is deleted.
    qApp->installEventFilter(new ShortcutPreview(
        [this](QObject* watched, QKeyEvent* key) { return keyPreview(watched, key); }, this));
}

bool Form1::keyPreview(QObject* watched, QKeyEvent* key)
{
    // Objects that are not widgets, such as a native window handle, pass untouched.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf stops at window boundaries, so keys in other windows, dialogs included, reach
    // those windows unchanged.
    if (widget != this && !isAncestorOf(widget))
        return false;
    // The modifiers become Switcher's bit mask; for example, Shift with Ctrl gives kShift | kCtrl.
    // A true result from Form_KeyDown stops the key before the focused control gets it.
    int shift = 0;
    if (key->modifiers() & Qt::ShiftModifier)
        shift |= Switcher::kShift;
    if (key->modifiers() & Qt::ControlModifier)
        shift |= Switcher::kCtrl;
    if (key->modifiers() & Qt::AltModifier)
        shift |= Switcher::kAlt;
    return m_parts->switcher.Form_KeyDown(key->key(), shift);
}

void Form1::connectDesktop()
{
    // Only the button of the tray click is passed on; the other argument is dropped.
    connect(&m_parts->cSysTray1, &cSysTray::MouseUp, this,
            [this](int button, int) { m_parts->trayMinimise.trayMouseUp(button); });
    connect(m_ui->PushButton6, &QPushButton::clicked, this, [this] {
        // Help runs inside an error step recorded under this location and number 1.
        m_parts->errors.step(locationIn("Form1.PushButton6_Click"), 1,
                             [&] { Help::show(m_parts->services.dialogs, kAppTitle); });
    });
    connect(m_ui->Check8, &QCheckBox::toggled, this, [this](bool on) {
        m_parts->store.SaveSetting(Key::Minimized,
                                   on ? QStringLiteral("On") : QStringLiteral("Off"));
    });
    connect(m_ui->Check3, &QCheckBox::toggled, this, [this](bool on) {
        // Passing the loading flag lets StartWithSession tell start-up's restoring of the box
        // apart from a user's click.
        m_parts->startWithSession.toggled(on, m_parts->lifetime.loading());
    });

    // The hand over the push buttons, the arrow over the background and the passive areas.
    setMouseTracking(true);
    for (QWidget* area : std::initializer_list<QWidget*>{
             m_ui->PushButton1, m_ui->PushButton2, m_ui->PushButton3, m_ui->PushButton4,
             m_ui->PushButton5, m_ui->PushButton6, m_ui->PushButton7, m_ui->PushButton8,
             m_ui->PushButton9, m_ui->PushButton10, m_ui->PushButton15, m_ui->PushButton21,
             m_ui->Frame1, m_ui->Frame2, m_ui->Frame3, m_ui->Frame4, m_ui->Text2}) {
        area->setMouseTracking(true);
        area->installEventFilter(this);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // The selection is queued so that it runs after the click that gave the focus has placed the
    // cursor, which would otherwise clear the selection. Returning false lets the box still take
    // its focus.
    if (event->type() == QEvent::FocusIn &&
        (watched == m_ui->Text1 || watched == m_ui->Text2 || watched == m_ui->Text3)) {
        // Typing into an interval box replaces its whole text.
        QMetaObject::invokeMethod(static_cast<QLineEdit*>(watched), &QLineEdit::selectAll,
                                  Qt::QueuedConnection);
        return false;
    }
    // The pointer handling never swallows an event, since the base eventFilter returns false.
    pointerEvent(watched, event);
    return QWidget::eventFilter(watched, event);
}

void Form1::pointerEvent(QObject* watched, QEvent* event)
{
    // Only moves and entries change the pointer.
    if (event->type() != QEvent::MouseMove && event->type() != QEvent::Enter)
        return;
    WindowPointer& pointer = m_parts->pointer;
    if (pointer.busy())
        return; // the hourglass is never overwritten
    // Push buttons get the custom pointer, and the window, group boxes and Text2 get the default
    // one. Any other watched widget keeps its current pointer.
    if (qobject_cast<QPushButton*>(watched))
        pointer.set(Pointer::Custom);
    else if (watched == this || qobject_cast<QGroupBox*>(watched) || watched == m_ui->Text2)
        pointer.set(Pointer::Default);
}

void Form1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only a change that leaves the window minimised hands it to the tray; restoring or maximising
    // does nothing here.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        m_parts->trayMinimise.minimised();
}

void Form1::closeEvent(QCloseEvent* event)
{
    Form_QueryUnload();
    event->accept();
}
