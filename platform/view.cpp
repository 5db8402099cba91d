// The Qt view: one window per panel, one widget per control, one menu bar
// per loaded bar, all rebuilt from the model whenever it says something
// changed. Widgets are set with their signals blocked, so only what a person
// does turns into model events.
#include "platform/view.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/events.h"
#include "platform/ui.h"
#include "platform/view_controls.h"
#include "platform/view_graphs.h"
#include "platform/view_meters.h"
#include "platform/view_tables.h"

namespace view {
namespace {

constexpr int kDefaultPanelWidth = 400;
constexpr int kDefaultPanelHeight = 300;
const QColor kPanelFace(0xD4, 0xD0, 0xC8);

// ---- menu bars ----

// Where the letters of a title stand that Alt may take, in the order a
// desktop tries them: the first letter of each word, then every other
// letter.
std::vector<qsizetype> keyCandidates(const QString& title) {
    std::vector<qsizetype> starts;
    std::vector<qsizetype> others;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i].isLetter()) {
            const bool wordStart = i == 0 || !title[i - 1].isLetterOrNumber();
            (wordStart ? starts : others).push_back(i);
        }
    }
    starts.insert(starts.end(), others.begin(), others.end());
    return starts;
}

// Where each title on the bar has the letter that Alt with it opens its
// menu (-1: none is left), keyed by item. Each title keeps its first letter
// where no title before it has that letter; the others take the first
// letter of theirs that no title has taken, so no two share one.
std::map<int, qsizetype> barKeys(const std::vector<ui::MenuItemInfo>& entries) {
    std::vector<std::pair<int, QString>> titles;
    for (const ui::MenuItemInfo& entry : entries) {
        if (entry.parentMenu == 0) {
            titles.emplace_back(entry.item, unicode(entry.name));
        }
    }
    std::set<QChar> taken;
    std::map<int, qsizetype> keys;
    const auto take = [&](int item, const QString& title, qsizetype at) {
        keys[item] = at;
        taken.insert(title[at].toLower());
    };
    for (const auto& [item, title] : titles) {
        const std::vector<qsizetype> candidates = keyCandidates(title);
        if (!candidates.empty() && !taken.contains(title[candidates.front()].toLower())) {
            take(item, title, candidates.front());
        }
    }
    for (const auto& [item, title] : titles) {
        if (keys.contains(item)) {
            continue;
        }
        keys[item] = -1;
        for (const qsizetype at : keyCandidates(title)) {
            if (!taken.contains(title[at].toLower())) {
                take(item, title, at);
                break;
            }
        }
    }
    return keys;
}

// A title on the bar as shown, with the letter Alt opens its menu with
// marked. The program's texts carry no marks of their own; an '&' in them
// is shown as it is.
QString barTitle(const std::string& name, qsizetype key) {
    const QString title = unicode(name);
    if (key < 0) {
        return asWritten(title);
    }
    return asWritten(title.left(key)) + QLatin1Char('&') + asWritten(title.mid(key));
}

// ---- panels ----

// The panel's controls as a person reads them: rows from top to bottom,
// each from left to right. A control whose top lies within half a height
// (the smaller of the two) of a row's first control stands in that row.
std::vector<int> readingOrder(int panel) {
    struct Placed {
        int control;
        ui::Geometry at;
    };
    std::vector<Placed> placed;
    for (const int control : ui::controlIds(panel)) {
        placed.push_back({control, ui::controlGeometry(panel, control)});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.at.top < b.at.top; });
    std::vector<int> order;
    for (auto row = placed.begin(); row != placed.end();) {
        const auto sameRow = [first = row->at](const Placed& p) {
            return p.at.top - first.top <= std::min(first.height, p.at.height) / 2;
        };
        const auto end = std::find_if_not(row, placed.end(), sameRow);
        std::stable_sort(row, end, [](const Placed& a, const Placed& b) { return a.at.left < b.at.left; });
        for (auto p = row; p != end; ++p) {
            order.push_back(p->control);
        }
        row = end;
    }
    return order;
}

// The window of one panel. Its close button asks the program, which decides
// whether the panel goes; the window itself never closes on its own.
class PanelWindow : public QWidget {
public:
    PanelWindow(int panel, QWidget* parent) : QWidget(parent, Qt::Window), panel_(panel), content_(new QWidget) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(content_);
        QPalette face = palette();
        face.setColor(QPalette::Window, kPanelFace);
        setPalette(face);
        setAutoFillBackground(true);
    }

    QWidget* content() const { return content_; }

    void setMenuBar(QMenuBar* bar) {
        if (QWidget* old = layout()->menuBar()) {
            old->hide();
        }
        layout()->setMenuBar(bar);
        if (firstMenuKey_ == nullptr) {
            firstMenuKey_ = new QShortcut(QKeySequence(Qt::Key_F10), this, [this] { openFirstMenu(); });
        }
    }

    void detach() { detached_ = true; }

protected:
    // The close box is a person's input like a click.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        askToClose();
    }

    // Escape that no control took does what the close box does, except in
    // the main window (the one with the menu bar), where a second Escape
    // after closing a panel would end the program, and except where the
    // program says the close would lose a person's work: asked when the
    // close would run, as what runs before it may start that work.
    void keyPressEvent(QKeyEvent* event) override {
        const bool mainWindow = layout()->menuBar() != nullptr;
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !mainWindow) {
            askToClose(ui::escapeCloses);
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // F10 opens the bar's first menu that can be chosen; Down then lights
    // its first item.
    void openFirstMenu() {
        auto* bar = qobject_cast<QMenuBar*>(layout()->menuBar());
        if (bar == nullptr) {
            return;
        }
        for (QAction* title : bar->actions()) {
            if (title->menu() != nullptr && title->isVisible() && title->isEnabled()) {
                bar->setActiveAction(title);
                return;
            }
        }
    }

    void askToClose(bool (*allowed)(int panel) = nullptr) {
        if (!detached_) {
            events::deliverInput(
                {events::InputKind::close, panel_},
                [allowed](const events::Input& target) {
                    if (ui::panelExists(target.panel) && (allowed == nullptr || allowed(target.panel))) {
                        ui::close(target.panel);
                    }
                },
                pressedNow());
        }
    }

    int panel_;
    QWidget* content_;
    QShortcut* firstMenuKey_ = nullptr;  // owned by the window
    bool detached_ = false;
};

// Null for controls that show nothing (timers).
ControlView* makeControlView(int panel, int control, QWidget* content) {
    switch (ui::controlKind(panel, control)) {
    case ui::Kind::Numeric:
        return makeNumericView(panel, control, content);
    case ui::Kind::String:
    case ui::Kind::Password:
        return makeEntryView(panel, control, content);
    case ui::Kind::TextMsg:
        return makeTextMessageView(panel, control, content);
    case ui::Kind::TextBox:
        return makeTextBoxView(panel, control, content);
    case ui::Kind::Ring:
        return makeRingView(panel, control, content);
    case ui::Kind::CheckBox:
        return makeCheckBoxView(panel, control, content);
    case ui::Kind::Led:
        return makeLedView(panel, control, content);
    case ui::Kind::Button:
        return makeButtonView(panel, control, content);
    case ui::Kind::Gauge:
        return makeGaugeView(panel, control, content);
    case ui::Kind::Meter:
        return makeMeterView(panel, control, content);
    case ui::Kind::Table:
        return makeTableView(panel, control, content);
    case ui::Kind::Graph:
        return makeGraphView(panel, control, content);
    case ui::Kind::Picture:
        return makePictureView(panel, control, content);
    case ui::Kind::Timer:
        return nullptr;
    }
    return nullptr;
}

// ---- the observer ----

// Keeps the time stamp of the last input event a person made (a button or
// key pressed or let go): the press a widget reports while the event is
// handled was made then.
class InputStamps : public QObject {
public:
    std::uint64_t last() const { return last_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: last_ = static_cast<const QInputEvent*>(event)->timestamp(); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::uint64_t last_ = 0;
};

class View : public ui::Observer {
public:
    void panelLoaded(int panel) override {
        QWidget* parent = windowOf(ui::panelParent(panel));
        auto* window = new PanelWindow(panel, parent);
        const ui::Geometry at = ui::panelGeometry(panel);
        window->content()->setFixedSize(at.width > 0 ? at.width : kDefaultPanelWidth,
                                        at.height > 0 ? at.height : kDefaultPanelHeight);
        PanelRecord& record = panels_[panel];
        record.window = window;
        for (int control : ui::controlIds(panel)) {
            if (ControlView* view = makeControlView(panel, control, window->content())) {
                record.controls[control] = view;
                view->refresh();
                watchChanges(panel, view->widget());
            }
        }
        orderTabs(panel, record);
        placeWindow(window, parent != nullptr ? parent : otherWindow(panel));
        panelChanged(panel);
    }

    void panelDiscarded(int panel) override {
        auto it = panels_.find(panel);
        if (it == panels_.end()) {
            return;
        }
        forget(it->second);
        panels_.erase(it);
    }

    void panelChanged(int panel) override {
        PanelRecord* record = find(panel);
        if (record == nullptr) {
            return;
        }
        PanelWindow* window = record->window;
        window->setWindowTitle(unicode(ui::panelTitle(panel)));
        const Qt::WindowModality modality = ui::panelIsPopup(panel) ? Qt::ApplicationModal : Qt::NonModal;
        if (window->windowModality() != modality) {
            window->hide();  // modality takes effect when the window is shown
            window->setWindowModality(modality);
        }
        const bool shown = ui::panelVisible(panel);
        const int displays = ui::panelDisplays(panel);
        if (shown && !window->isVisible()) {
            window->show();
            bringToTop(window);
            record->focused = 0;  // focus given while hidden is lost
        } else if (shown && displays != record->displays) {
            bringToTop(window);
        } else if (!shown && window->isVisible()) {
            window->hide();
        }
        record->displays = displays;
        focusActiveControl(panel, *record);
    }

    // Changes wait for the event loop: a control changed many times in a
    // row is brought up to date once.
    void controlChanged(int panel, int control) override {
        changed_.insert({panel, control});
        if (!flushQueued_) {
            flushQueued_ = true;
            QMetaObject::invokeMethod(&queue_, [this] { refreshChanged(); }, Qt::QueuedConnection);
        }
    }

    void refreshChanged() {
        flushQueued_ = false;
        const std::set<std::pair<int, int>> changed = std::move(changed_);
        changed_.clear();
        for (const auto& [panel, control] : changed) {
            if (ControlView* view = controlView(panel, control)) {
                view->refresh();
            }
        }
    }

    void menuBarChanged(int menuBar) override {
        if (!ui::menuBarExists(menuBar)) {
            removeMenuBar(menuBar);
            return;
        }
        if (!menus_.contains(menuBar)) {
            buildMenuBar(menuBar);
        }
        refreshMenuBar(menuBar);
    }

    // Everything up to date now, for a caller that looks at the widgets.
    void settle() {
        refreshChanged();
        for (auto& [panel, record] : panels_) {
            for (auto& [control, view] : record.controls) {
                view->settle();
            }
        }
    }

    void showExisting() {
        for (int panel : ui::panelHandles()) {
            panelLoaded(panel);
        }
        for (int menuBar : ui::menuBarHandles()) {
            menuBarChanged(menuBar);
        }
    }

    void forgetAll() {
        for (auto& [panel, record] : panels_) {
            forget(record);
        }
        panels_.clear();
        menus_.clear();
    }

    QWidget* windowOf(int panel) {
        PanelRecord* record = find(panel);
        return record != nullptr ? record->window.data() : nullptr;
    }

    ControlView* controlView(int panel, int control) {
        PanelRecord* record = find(panel);
        if (record == nullptr) {
            return nullptr;
        }
        auto it = record->controls.find(control);
        return it != record->controls.end() ? it->second : nullptr;
    }

    QMenuBar* menuBar(int menuBar) {
        auto it = menus_.find(menuBar);
        return it != menus_.end() ? it->second.bar.data() : nullptr;
    }

private:
    struct PanelRecord {
        QPointer<PanelWindow> window;
        std::map<int, ControlView*> controls;  // owned by the window
        int focused = 0;
        int displays = 0;  // the panel's displays the window has followed
    };

    struct MenuRecord {
        QPointer<QMenuBar> bar;
        std::map<int, QPointer<QAction>> actions;  // items and menus by number
    };

    PanelRecord* find(int panel) {
        auto it = panels_.find(panel);
        if (it == panels_.end() || it->second.window.isNull()) {
            return nullptr;
        }
        return &it->second;
    }

    static void bringToTop(QWidget* window) {
        window->raise();
        window->activateWindow();
    }

    // The window goes once control returns to the event loop: the signal
    // that led here may still be running in one of its widgets.
    static void forget(PanelRecord& record) {
        if (record.window.isNull()) {
            return;
        }
        record.window->detach();
        for (auto& [control, view] : record.controls) {
            view->detach();
        }
        record.window->hide();
        record.window->deleteLater();
    }

    // The oldest window of the program other than `panel`'s: the main
    // panel's while it is open.
    QWidget* otherWindow(int panel) {
        for (auto& [handle, record] : panels_) {
            if (handle != panel && !record.window.isNull()) {
                return record.window;
            }
        }
        return nullptr;
    }

    // A window is centred on `parent`, its parent panel's or the program's
    // first window, and kept wholly on the screen that shows that one. The
    // first window is left to the window manager.
    static void placeWindow(QWidget* window, QWidget* parent) {
        window->adjustSize();
        if (parent == nullptr) {
            return;
        }
        window->move(parent->geometry().center() - window->rect().center());
        keepOnScreen(window, parent);
    }

    // The window with its frame (as wide as the frame of `beside`, which is
    // shown) moved the least to lie inside the screen's free area, its
    // title bar first when it is larger.
    static void keepOnScreen(QWidget* window, QWidget* beside) {
        const QScreen* screen = beside->screen();
        if (screen == nullptr) {
            return;
        }
        const QRect area = screen->availableGeometry();
        const QRect outer = beside->frameGeometry();
        const QRect inner = beside->geometry();
        const QSize frame(outer.width() - inner.width(), outer.height() - inner.height());
        const QSize size = window->size() + frame;
        const QPoint at = window->pos();
        window->move(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())),
                     std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
    }

    // Tab visits the controls in reading order, from the first one, which
    // takes the keys when the window opens. The chain is a ring through the
    // window that starts after the content. Qt orders only widgets that take
    // the focus, so each one (the content, a label, an indicator) takes it
    // while the order is set: one that does not would leave the controls
    // after it in the order they were made. Tab passes over it afterwards.
    static void orderTabs(int panel, const PanelRecord& record) {
        std::vector<QWidget*> chain{record.window->content()};
        for (const int control : readingOrder(panel)) {
            auto it = record.controls.find(control);
            if (it != record.controls.end()) {
                chain.push_back(it->second->widget());
            }
        }
        std::vector<QWidget*> lent;  // widgets that take the focus only now
        for (QWidget* widget : chain) {
            if (widget->focusPolicy() == Qt::NoFocus) {
                widget->setFocusPolicy(Qt::TabFocus);
                lent.push_back(widget);
            }
        }
        for (std::size_t i = 1; i < chain.size(); ++i) {
            QWidget::setTabOrder(chain[i - 1], chain[i]);
        }
        for (QWidget* widget : lent) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }

    // A value a person changes marks its panel (the model sets widgets
    // with their signals blocked, so only a person's change gets here).
    static void watchChanges(int panel, QWidget* widget) {
        const auto mark = [panel] {
            if (ui::panelExists(panel)) {
                ui::noteChangedByPerson(panel);
            }
        };
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            QObject::connect(line, &QLineEdit::textEdited, line, mark);
        } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
            QObject::connect(box, &QPlainTextEdit::textChanged, box, mark);
        } else if (auto* number = qobject_cast<QDoubleSpinBox*>(widget)) {
            // A number counts from its first key, before it reaches the model.
            QObject::connect(number, &QDoubleSpinBox::valueChanged, number, mark);
            if (auto* digits = number->findChild<QLineEdit*>()) {
                QObject::connect(digits, &QLineEdit::textEdited, number, mark);
            }
        } else if (auto* ring = qobject_cast<QComboBox*>(widget)) {
            QObject::connect(ring, &QComboBox::activated, ring, mark);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            QObject::connect(check, &QCheckBox::clicked, check, mark);
        }
    }

    static void focusActiveControl(int panel, PanelRecord& record) {
        const int active = ui::activeControl(panel);
        if (active == record.focused) {
            return;
        }
        record.focused = active;
        auto it = record.controls.find(active);
        if (it != record.controls.end()) {
            it->second->widget()->setFocus();
        }
    }

    void buildMenuBar(int menuBar) {
        auto* window = dynamic_cast<PanelWindow*>(windowOf(ui::menuBarPanel(menuBar)));
        if (window == nullptr) {
            return;
        }
        MenuRecord& record = menus_[menuBar];
        record.bar = new QMenuBar(window);
        window->setMenuBar(record.bar);
        std::map<int, QMenu*> menus;
        for (const ui::MenuItemInfo& entry : ui::menuLayout(menuBar)) {
            auto parent = menus.find(entry.parentMenu);
            QWidget* holder = parent != menus.end() ? static_cast<QWidget*>(parent->second) : record.bar.data();
            if (entry.separator) {
                auto* line = new QAction(holder);
                line->setSeparator(true);
                holder->addAction(line);
            } else if (entry.isMenu) {
                auto* menu = new QMenu(holder);
                menus[entry.item] = menu;
                holder->addAction(menu->menuAction());
                record.actions[entry.item] = menu->menuAction();
            } else {
                auto* action = new QAction(holder);
                holder->addAction(action);
                record.actions[entry.item] = action;
                QObject::connect(action, &QAction::triggered, record.bar.data(),
                                 [this, menuBar, item = entry.item] { chooseMenuItem(menuBar, item); });
            }
        }
    }

    void chooseMenuItem(int menuBar, int item) {
        // Qt flips a checkable item by itself; the program decides.
        refreshMenuBar(menuBar);
        events::deliverInput(
            {events::InputKind::menu, menuBar, item},
            [this](const events::Input& target) {
                if (!ui::menuBarExists(target.panel)) {
                    return;
                }
                ui::selectMenu(target.panel, target.control);
                if (ui::menuBarExists(target.panel)) {
                    refreshMenuBar(target.panel);
                }
            },
            pressedNow());
    }

    void refreshMenuBar(int menuBar) {
        auto record = menus_.find(menuBar);
        if (record == menus_.end()) {
            return;
        }
        const std::vector<ui::MenuItemInfo> entries = ui::menuItems(menuBar);
        const std::map<int, qsizetype> keys = barKeys(entries);
        for (const ui::MenuItemInfo& entry : entries) {
            QAction* action = record->second.actions[entry.item];
            if (action == nullptr) {
                continue;
            }
            action->setText(entry.parentMenu == 0 ? barTitle(entry.name, keys.at(entry.item)) : caption(entry.name));
            action->setEnabled(!entry.dimmed);
            action->setCheckable(entry.checked);
            action->setChecked(entry.checked);
        }
    }

    void removeMenuBar(int menuBar) {
        auto it = menus_.find(menuBar);
        if (it == menus_.end()) {
            return;
        }
        if (!it->second.bar.isNull()) {
            it->second.bar->hide();
            it->second.bar->deleteLater();
        }
        menus_.erase(it);
    }

    std::map<int, PanelRecord> panels_;
    std::map<int, MenuRecord> menus_;
    std::set<std::pair<int, int>> changed_;  // panel and control
    bool flushQueued_ = false;
    QObject queue_;  // the queued refresh goes with the view

public:
    InputStamps stamps;  // watches the application while the view runs
};

View* theView = nullptr;
bool busyShown = false;

void showBusy(bool busy) {
    if (busy == busyShown) {
        return;
    }
    busyShown = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace

void start() {
    if (theView != nullptr) {
        return;
    }
    theView = new View;
    QCoreApplication::instance()->installEventFilter(&theView->stamps);
    ui::addObserver(theView);
    theView->showExisting();
    popups::setAnswerer(makeDialogAnswerer());
    events::setBusyHook(showBusy);
    showBusy(events::busy());
}

void stop() {
    if (theView == nullptr) {
        return;
    }
    popups::setAnswerer(nullptr);
    events::setBusyHook(nullptr);
    showBusy(false);
    ui::removeObserver(theView);
    theView->forgetAll();
    delete theView;
    theView = nullptr;
}

bool started() { return theView != nullptr; }

void settle() {
    if (theView != nullptr) {
        theView->settle();
    }
}

QWidget* panelWindow(int panel) {
    settle();
    return theView != nullptr ? theView->windowOf(panel) : nullptr;
}

QWidget* controlWidget(int panel, int control) {
    settle();
    ControlView* view = theView != nullptr ? theView->controlView(panel, control) : nullptr;
    return view != nullptr ? view->widget() : nullptr;
}

double pressedNow() { return events::pressTime(theView != nullptr ? theView->stamps.last() : 0); }

QMenuBar* menuBarWidget(int menuBar) { return theView != nullptr ? theView->menuBar(menuBar) : nullptr; }

}  // namespace view
