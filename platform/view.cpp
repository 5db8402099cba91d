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
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <qcustomplot.h>

#include "platform/cp1252.h"
#include "platform/events.h"
#include "platform/ui.h"
#include "platform/widgets.h"

namespace view {
namespace {

constexpr int kDefaultPanelWidth = 400;
constexpr int kDefaultPanelHeight = 300;
// Beyond this a spin box cannot show a number sensibly.
constexpr double kLargestEntry = 1e15;
const QColor kPanelFace(0xD4, 0xD0, 0xC8);

QString unicode(std::string_view bytes) { return cp1252::toUnicode(bytes); }

// What a person does runs as a callback of its own, once the callback that
// runs has ended (or inside it, where its wait takes it).
void commitByPerson(int panel, int control) {
    events::deliverInput({events::InputKind::commit, panel, control},
                         [](const events::Input& target) { ui::commit(target.panel, target.control); });
}

QColor colour(ui::Colour rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF)); }

// Captions of buttons, check boxes and menu items: '&' is a plain character.
QString caption(std::string_view bytes) { return unicode(bytes).replace(QLatin1Char('&'), QLatin1String("&&")); }

// ---- panels ----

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
    // after closing a panel would end the program.
    void keyPressEvent(QKeyEvent* event) override {
        const bool mainWindow = layout()->menuBar() != nullptr;
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !mainWindow) {
            askToClose();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    void askToClose() {
        if (!detached_) {
            events::deliverInput({events::InputKind::close, panel_}, [](const events::Input& target) {
                if (ui::panelExists(target.panel)) {
                    ui::close(target.panel);
                }
            });
        }
    }

    int panel_;
    QWidget* content_;
    bool detached_ = false;
};

// ---- controls ----

// One control's widget and its caption. Qt owns it (it is a child of the
// panel's content), so it lives exactly as long as its widget; once the
// panel is discarded it is detached and ignores the widget's signals.
class ControlView : public QObject {
public:
    ControlView(int panel, int control, QWidget* widget, QWidget* content)
        : QObject(content), panel_(panel), control_(control), widget_(widget) {
        widget_->setParent(content);
    }

    QWidget* widget() const { return widget_; }
    void detach() { detached_ = true; }

    void refresh() {
        const ui::Geometry at = ui::controlGeometry(panel_, control_);
        const bool sized = at.width > 0 && at.height > 0;
        widget_->move(at.left, at.top);
        if (sized) {
            widget_->resize(at.width, at.height);
        }
        {
            const QSignalBlocker quiet(widget_);
            mirror();
        }
        if (!sized) {
            widget_->adjustSize();  // as large as what it shows
        }
        const bool shown = ui::visible(panel_, control_);
        widget_->setVisible(shown);
        widget_->setEnabled(!ui::dimmed(panel_, control_));
        if (hasCaption()) {
            refreshCaption(shown);
        }
    }

protected:
    // Sets the widget from the model's kind-specific state.
    virtual void mirror() = 0;
    // Kinds that show their label beside the widget rather than on it.
    virtual bool hasCaption() const { return true; }

public:
    // Finishes at once what the widget leaves for later (a graph's
    // replot), for a caller that looks at the widget now.
    virtual void settle() {}

protected:
    // False once the panel is gone: late signals must not reach the model.
    bool live() const { return !detached_ && ui::controlExists(panel_, control_); }

    void applyColours() {
        const QColor face = colour(ui::background(panel_, control_));
        const QColor ink = colour(ui::textColour(panel_, control_));
        // A new palette restyles the widget: only a change is worth it.
        if (face == face_ && ink == ink_) {
            return;
        }
        face_ = face;
        ink_ = ink;
        // A dimmed control keeps the style's greyed colours.
        QPalette palette = widget_->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
                palette.setColor(group, role, face);
            }
            for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
                palette.setColor(group, role, ink);
            }
        }
        widget_->setPalette(palette);
    }

    const int panel_;
    const int control_;
    QWidget* const widget_;

private:
    // The label stands above the control.
    void refreshCaption(bool shown) {
        const QString text = unicode(ui::label(panel_, control_));
        if (caption_ == nullptr) {
            caption_ = new QLabel(widget_->parentWidget());
        }
        if (caption_->text() != text) {
            caption_->setText(text);
            caption_->adjustSize();
        }
        const QRect body = widget_->geometry();
        caption_->move(body.left(), body.top() - caption_->height() - 1);
        caption_->setVisible(shown && !text.isEmpty());
        caption_->setEnabled(widget_->isEnabled());
    }

    QLabel* caption_ = nullptr;
    QColor face_;
    QColor ink_;
    bool detached_ = false;
};

// A control view that keeps its widget with its own type.
template <typename Widget>
class KindView : public ControlView {
protected:
    KindView(int panel, int control, QWidget* content, Widget* widget = new Widget)
        : ControlView(panel, control, widget, content), w_(widget) {}

    Widget* const w_;
};

class NumericView : public KindView<QDoubleSpinBox> {
public:
    NumericView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        // Without tracking, a change arrives once: on Enter, on leaving
        // the field or on an arrow step.
        w_->setKeyboardTracking(false);
        connect(w_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
            if (live()) {
                ui::setValue(panel_, control_, value);
                commitByPerson(panel_, control_);
            }
        });
    }

protected:
    void mirror() override {
        const double value = ui::numericValue(panel_, control_);
        const double low = std::max(ui::minimum(panel_, control_), -kLargestEntry);
        const double high = std::min(ui::maximum(panel_, control_), kLargestEntry);
        // Each setter lays the text out anew: only a change is passed on.
        const int decimals = std::clamp(ui::precision(panel_, control_), 0, 15);
        if (w_->decimals() != decimals) {
            w_->setDecimals(decimals);
        }
        // The model may hold a value outside the range; show it as it is.
        const double shownLow = std::min(low, value);
        const double shownHigh = std::max(high, value);
        if (w_->minimum() != shownLow || w_->maximum() != shownHigh) {
            w_->setRange(shownLow, shownHigh);
        }
        w_->setValue(value);
        const bool locked = ui::indicator(panel_, control_);
        if (w_->isReadOnly() != locked) {
            w_->setReadOnly(locked);
            w_->setButtonSymbols(locked ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
        }
        applyColours();
    }
};

// A one-line entry; a password control is the same entry, masked.
class EntryView : public KindView<QLineEdit> {
public:
    EntryView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        connect(w_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (live()) {
                ui::setText(panel_, control_, cp1252::fromUnicode(text));
            }
        });
        connect(w_, &QLineEdit::returnPressed, this, [this] {
            if (live() && !w_->isReadOnly()) {
                commitByPerson(panel_, control_);
            }
        });
    }

protected:
    // Each setter lays the text out anew: only a change is passed on.
    void mirror() override {
        const bool masked = ui::controlKind(panel_, control_) == ui::Kind::Password;
        const QLineEdit::EchoMode echo = masked ? QLineEdit::Password : QLineEdit::Normal;
        if (w_->echoMode() != echo) {
            w_->setEchoMode(echo);
        }
        const bool locked = !masked && ui::indicator(panel_, control_);
        if (w_->isReadOnly() != locked) {
            w_->setReadOnly(locked);
        }
        const int length = ui::maxLength(panel_, control_);
        const int longest = length > 0 ? length : 32767;
        if (w_->maxLength() != longest) {
            w_->setMaxLength(longest);
        }
        const QString text = unicode(ui::textValue(panel_, control_));
        if (w_->text() != text) {
            w_->setText(text);
        }
        applyColours();
    }
};

// Fixed text. Its label and its value are the same thing to the program,
// so whichever was set last is shown.
class TextMessageView : public KindView<QLabel> {
public:
    TextMessageView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        w_->setAutoFillBackground(true);
    }

protected:
    bool hasCaption() const override { return false; }

    void mirror() override {
        const std::string label = ui::label(panel_, control_);
        const std::string value = ui::textValue(panel_, control_);
        if (!started_) {
            w_->setText(unicode(value.empty() ? label : value));
        } else if (value != value_) {
            w_->setText(unicode(value));
        } else if (label != label_) {
            w_->setText(unicode(label));
        }
        started_ = true;
        label_ = label;
        value_ = value;
        applyColours();
        // A text wider than its place widens it rather than being cut.
        w_->resize(std::max(w_->width(), w_->sizeHint().width()), w_->height());
    }

    bool started_ = false;
    std::string label_;
    std::string value_;
};

class TextBoxView : public KindView<QPlainTextEdit> {
public:
    TextBoxView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        connect(w_, &QPlainTextEdit::textChanged, this, [this] {
            if (live()) {
                ui::setText(panel_, control_, cp1252::fromUnicode(w_->toPlainText()));
            }
        });
    }

protected:
    void mirror() override {
        const QString text = unicode(ui::textValue(panel_, control_));
        const QString before = w_->toPlainText();
        if (before != text) {
            w_->setPlainText(text);
            // Lines appended at the end stay in sight.
            if (text.startsWith(before)) {
                w_->verticalScrollBar()->setValue(w_->verticalScrollBar()->maximum());
            }
        }
        showSelection(ui::selection(panel_, control_));
        w_->setReadOnly(ui::indicator(panel_, control_));
        applyColours();
    }

private:
    // Drawn as a highlight of its own, so it shows without the focus and
    // never moves what a person is typing.
    void showSelection(const ui::Selection& selection) {
        QList<QTextEdit::ExtraSelection> marks;
        if (selection.length > 0) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(w_->document());
            const int end = static_cast<int>(w_->document()->characterCount()) - 1;
            mark.cursor.setPosition(std::clamp(selection.start, 0, end));
            mark.cursor.setPosition(std::clamp(selection.start + selection.length, 0, end), QTextCursor::KeepAnchor);
            mark.format.setBackground(w_->palette().color(QPalette::Highlight));
            mark.format.setForeground(w_->palette().color(QPalette::HighlightedText));
            marks.append(mark);
        }
        w_->setExtraSelections(marks);
    }

};

// A control the toolkit cannot make read-only: as an indicator it ignores
// the mouse and keys and takes no focus, yet keeps its colours (a dimmed
// control greys out).
template <typename Widget>
class LockableView : public KindView<Widget> {
protected:
    LockableView(int panel, int control, QWidget* content)
        : KindView<Widget>(panel, control, content), focusPolicy_(this->w_->focusPolicy()) {
        this->w_->installEventFilter(this);
    }

    void lock() {
        locked_ = ui::indicator(this->panel_, this->control_);
        this->w_->setFocusPolicy(locked_ ? Qt::NoFocus : focusPolicy_);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        return locked_ && watched == this->w_ && isPersonInput(event->type());
    }

private:
    static bool isPersonInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

    const Qt::FocusPolicy focusPolicy_;
    bool locked_ = false;
};

class RingView : public LockableView<QComboBox> {
public:
    RingView(int panel, int control, QWidget* content) : LockableView(panel, control, content) {
        connect(w_, &QComboBox::activated, this, [this](int index) {
            if (live()) {
                ui::setRingIndex(panel_, control_, index);
                commitByPerson(panel_, control_);
            }
        });
    }

protected:
    void mirror() override {
        QStringList labels;
        for (const ui::RingItem& item : ui::ringItems(panel_, control_)) {
            labels.append(unicode(item.label));
        }
        QStringList shown;
        for (int i = 0; i < w_->count(); ++i) {
            shown.append(w_->itemText(i));
        }
        if (shown != labels) {
            w_->clear();
            w_->addItems(labels);
        }
        w_->setCurrentIndex(ui::ringIndex(panel_, control_));
        lock();
        applyColours();
    }
};

class CheckBoxView : public LockableView<QCheckBox> {
public:
    CheckBoxView(int panel, int control, QWidget* content) : LockableView(panel, control, content) {
        connect(w_, &QCheckBox::clicked, this, [this](bool checked) {
            if (live()) {
                ui::setValue(panel_, control_, checked ? 1 : 0);
                commitByPerson(panel_, control_);
            }
        });
    }

protected:
    bool hasCaption() const override { return false; }

    void mirror() override {
        w_->setText(caption(ui::label(panel_, control_)));
        w_->setChecked(ui::numericValue(panel_, control_) != 0);
        lock();
        applyColours();
    }
};

class ButtonView : public KindView<QPushButton> {
public:
    ButtonView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        w_->setAutoDefault(false);
        connect(w_, &QPushButton::clicked, this, [this] {
            if (live()) {
                commitByPerson(panel_, control_);
            }
        });
    }

protected:
    bool hasCaption() const override { return false; }

    void mirror() override {
        w_->setText(caption(ui::label(panel_, control_)));
        applyColours();
    }
};

class LedView : public KindView<Led> {
public:
    LedView(int panel, int control, QWidget* content) : KindView(panel, control, content) {}

protected:
    void mirror() override { w_->setOn(ui::numericValue(panel_, control_) != 0); }

};

// A gauge or a meter: the same state, drawn differently. The scale is
// marked with round numbers whatever the precision of the value.
class ScaleView : public KindView<ScaleWidget> {
public:
    ScaleView(int panel, int control, QWidget* content, ScaleWidget* scale)
        : KindView(panel, control, content, scale) {}

protected:
    void mirror() override {
        w_->setScale(ui::minimum(panel_, control_), ui::maximum(panel_, control_));
        w_->setValue(ui::numericValue(panel_, control_));
        w_->setColours(colour(ui::background(panel_, control_)), colour(ui::textColour(panel_, control_)));
    }
};

class TableView : public KindView<QTableWidget> {
public:
    TableView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        w_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        w_->setSelectionBehavior(QAbstractItemView::SelectRows);
        w_->verticalHeader()->setVisible(false);
        connect(w_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
            if (live() && row >= 0 && column >= 0) {
                ui::setActiveCell(panel_, control_, ui::TableCell{row + 1, column + 1});
            }
        });
    }

protected:
    void mirror() override {
        const int rows = ui::tableRows(panel_, control_);
        const int columns = ui::tableColumns(panel_, control_);
        w_->setRowCount(rows);
        w_->setColumnCount(columns);
        const auto texts = ui::cells(panel_, control_);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                auto* item = w_->item(row, column);
                if (item == nullptr) {
                    item = new QTableWidgetItem;
                    w_->setItem(row, column, item);
                }
                item->setText(unicode(texts[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]));
                item->setBackground(colour(ui::cellBackground(panel_, control_, row + 1, column + 1)));
            }
        }
        const ui::TableCell active = ui::activeCell(panel_, control_);
        if (active.row <= rows && active.column <= columns) {
            w_->setCurrentCell(active.row - 1, active.column - 1);
        }
        applyColours();
    }
};

// X axis labels that show x times a gain with a fixed number of decimals.
class GainTicker : public QCPAxisTicker {
public:
    GainTicker(double gain, int precision) : gain_(gain), precision_(precision) {}

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        const double shown = tick * gain_;
        return precision_ >= 0 ? QString::number(shown, 'f', precision_) : QString::number(shown);
    }

private:
    double gain_;
    int precision_;
};

// One plot of the model drawn in a graph: as a QCPGraph while its x values
// never fall (drawn fast, thinned to the pixels), else as a QCPCurve that
// keeps the points in the order the program gave them. It follows a
// growing series point by point without copying it.
class PlotDrawing {
public:
    PlotDrawing(QCustomPlot* plot, const ui::PlotSeries& series) : plot_(plot) { rebuild(series); }

    void remove() { plot_->removePlottable(drawn_); }

    void follow(const ui::PlotSeries& series) {
        const std::size_t newPoints = series.appended - appended_;
        if (newPoints == 0) {
            return;
        }
        if (newPoints > series.points.size() || !addTail(series, newPoints)) {
            remove();
            rebuild(series);
            return;
        }
        appended_ = series.appended;
    }

private:
    static bool rising(const std::vector<ui::Point>& points) {
        return std::is_sorted(points.begin(), points.end(),
                              [](const ui::Point& a, const ui::Point& b) { return a.x < b.x; });
    }

    // The data is made at its full size in one go and handed over shared.
    void rebuild(const ui::PlotSeries& series) {
        if (rising(series.points)) {
            graph_ = new QCPGraph(plot_->xAxis, plot_->yAxis);
            QVector<QCPGraphData> data;
            data.reserve(static_cast<qsizetype>(series.points.size()));
            for (const ui::Point& p : series.points) {
                data.append(QCPGraphData(p.x, p.y));
            }
            graph_->data()->set(data, true);
            curve_ = nullptr;
            drawn_ = graph_;
        } else {
            // A curve's points are ordered by their number in the series.
            curve_ = new QCPCurve(plot_->xAxis, plot_->yAxis);
            QVector<QCPCurveData> data;
            data.reserve(static_cast<qsizetype>(series.points.size()));
            double t = 0;
            for (const ui::Point& p : series.points) {
                data.append(QCPCurveData(t++, p.x, p.y));
            }
            curve_->data()->set(data, true);
            graph_ = nullptr;
            drawn_ = curve_;
        }
        drawn_->setPen(series.colour == ui::kTransparent ? QPen(Qt::NoPen) : QPen(colour(series.colour)));
        appended_ = series.appended;
    }

    // False when a QCPGraph would have to take a point behind its last one.
    bool addTail(const ui::PlotSeries& series, std::size_t newPoints) {
        const auto first = series.points.end() - static_cast<std::ptrdiff_t>(newPoints);
        if (curve_ != nullptr) {
            double t = static_cast<double>(series.points.size() - newPoints);
            for (auto it = first; it != series.points.end(); ++it) {
                curve_->data()->add(QCPCurveData(t++, it->x, it->y));
            }
            return true;
        }
        double last = graph_->data()->isEmpty() ? -std::numeric_limits<double>::infinity()
                                                : (graph_->data()->constEnd() - 1)->key;
        for (auto it = first; it != series.points.end(); ++it) {
            if (it->x < last) {
                return false;
            }
            last = it->x;
            graph_->data()->add(QCPGraphData(it->x, it->y));
        }
        return true;
    }

    QCustomPlot* plot_;
    QCPAbstractPlottable* drawn_ = nullptr;
    QCPGraph* graph_ = nullptr;
    QCPCurve* curve_ = nullptr;
    std::size_t appended_ = 0;
};

// A person moves a cursor by dragging it with the mouse, or point by point
// with the arrow keys while the graph has the focus; letting go of it, and
// each key step, commits the graph.
class GraphView : public KindView<QCustomPlot> {
public:
    GraphView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        w_->setFocusPolicy(Qt::StrongFocus);
        w_->installEventFilter(this);
        connect(w_, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
            if (event->button() == Qt::LeftButton && live()) {
                dragging_ = cursorNearest(event->position().x());
                dragTo(event->position().x());
            }
        });
        connect(w_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) { dragTo(event->position().x()); });
        connect(w_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent*) {
            const int released = std::exchange(dragging_, 0);
            if (released != 0 && live()) {
                commitByPerson(panel_, control_);
            }
        });
        // Nothing is drawn on the overlay: one paint buffer serves.
        w_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
        replot_.setSingleShot(true);
        connect(&replot_, &QTimer::timeout, this, [this] { replotNow(); });
        sinceReplot_.start();
    }

    void settle() override {
        if (replot_.isActive()) {
            replot_.stop();
            replotNow();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != w_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key != Qt::Key_Left && key != Qt::Key_Right) || !live() || activeCursor_ == 0) {
            return false;
        }
        ui::stepCursor(panel_, control_, activeCursor_, key == Qt::Key_Right ? 1 : -1);
        commitByPerson(panel_, control_);
        return true;
    }

    void mirror() override {
        drawPlots();
        drawCursors();
        const ui::Axes axes = ui::axes(panel_, control_);
        w_->xAxis->setLabel(unicode(axes.xLabel));
        w_->yAxis->setLabel(unicode(axes.yLabel));
        if (axes.xGain != shownGain_ || axes.xPrecision != shownPrecision_) {
            const bool plainX = axes.xGain == 1 && axes.xPrecision < 0;
            w_->xAxis->setTicker(plainX ? QSharedPointer<QCPAxisTicker>(new QCPAxisTicker)
                                        : QSharedPointer<QCPAxisTicker>(new GainTicker(axes.xGain, axes.xPrecision)));
            shownGain_ = axes.xGain;
            shownPrecision_ = axes.xPrecision;
        }
        setPrecision(w_->yAxis, axes.yPrecision);
        // Fixed ranges take effect at once, so a press on the graph finds
        // its points where they are drawn.
        scaleAxis(w_->xAxis, false, axes.xAuto, axes.xMin, axes.xMax);
        scaleAxis(w_->yAxis, false, axes.yAuto, axes.yMin, axes.yMax);
        w_->setBackground(colour(ui::background(panel_, control_)));
        const QColor ink = colour(ui::textColour(panel_, control_));
        for (QCPAxis* axis : {w_->xAxis, w_->yAxis}) {
            axis->setLabelColor(ink);
            axis->setTickLabelColor(ink);
        }
        scheduleReplot();
    }

private:
    // A graph fed reading by reading is drawn again at most this often.
    static constexpr qint64 kReplotIntervalMs = 40;

    // Plots added since the last time are drawn, deleted ones dropped, and
    // the others follow what was appended to them or dropped from them.
    void drawPlots() {
        std::map<int, PlotDrawing> kept;
        ui::visitPlots(panel_, control_, [&](const ui::PlotSeries& series) {
            auto drawn = drawings_.find(series.handle);
            if (drawn == drawings_.end()) {
                kept.emplace(series.handle, PlotDrawing(w_, series));
                return;
            }
            drawn->second.follow(series);
            kept.emplace(series.handle, drawn->second);
            drawings_.erase(drawn);
        });
        for (auto& [handle, drawing] : drawings_) {
            drawing.remove();
        }
        drawings_ = std::move(kept);
    }

    // Fixed decimals, or as the toolkit chooses.
    static void setPrecision(QCPAxis* axis, int digits) {
        axis->setNumberFormat(digits >= 0 ? QStringLiteral("f") : QStringLiteral("gb"));
        axis->setNumberPrecision(digits >= 0 ? digits : kToolkitPrecision);
    }

    // The cursor a press at pixel column `pixelX` takes hold of: the
    // nearest one (0: the graph has none).
    int cursorNearest(double pixelX) {
        int nearest = 0;
        double distance = 0;
        for (const ui::CursorInfo& cursor : ui::cursors(panel_, control_)) {
            const double away = std::abs(w_->xAxis->coordToPixel(cursor.at.x) - pixelX);
            if (nearest == 0 || away < distance) {
                nearest = cursor.cursor;
                distance = away;
            }
        }
        if (nearest != 0) {
            activeCursor_ = nearest;
        }
        return nearest;
    }

    void dragTo(double pixelX) {
        if (dragging_ != 0 && live()) {
            ui::dragCursor(panel_, control_, dragging_, w_->xAxis->pixelToCoord(pixelX));
        }
    }

    // A cursor is a cross of two dashed lines through its point.
    void drawCursors() {
        std::vector<ui::CursorInfo> cursors = ui::cursors(panel_, control_);
        if (sameCursors(cursors)) {
            return;
        }
        w_->clearItems();
        if (activeCursor_ == 0 && !cursors.empty()) {
            activeCursor_ = cursors.front().cursor;
        }
        for (const ui::CursorInfo& cursor : cursors) {
            const QPointF at(cursor.at.x, cursor.at.y);
            for (const QPointF& direction : {QPointF(0, 1), QPointF(1, 0)}) {
                auto* line = new QCPItemStraightLine(w_);
                line->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
                line->point1->setCoords(at);
                line->point2->setCoords(at + direction);
            }
        }
        cursors_ = std::move(cursors);
    }

    bool sameCursors(const std::vector<ui::CursorInfo>& cursors) const {
        return std::equal(cursors.begin(), cursors.end(), cursors_.begin(), cursors_.end(),
                          [](const ui::CursorInfo& a, const ui::CursorInfo& b) {
                              return a.cursor == b.cursor && a.at == b.at;
                          });
    }

    // A graph is drawn again at most every kReplotIntervalMs.
    void scheduleReplot() {
        if (!replot_.isActive()) {
            replot_.start(static_cast<int>(std::max<qint64>(0, kReplotIntervalMs - sinceReplot_.elapsed())));
        }
    }

    void replotNow() {
        if (!live()) {
            return;
        }
        const ui::Axes axes = ui::axes(panel_, control_);
        scaleAxis(w_->xAxis, true, axes.xAuto, axes.xMin, axes.xMax);
        scaleAxis(w_->yAxis, true, axes.yAuto, axes.yMin, axes.yMax);
        // Drawn now, painted with the rest of the window in one go.
        w_->replot(QCustomPlot::rpQueuedRefresh);
        sinceReplot_.restart();
    }

    // An automatic axis fits every point, so it is scaled only when drawn.
    static void scaleAxis(QCPAxis* axis, bool drawing, bool automatic, double min, double max) {
        if (automatic && drawing) {
            axis->rescale();
        } else if (!automatic) {
            axis->setRange(min, max);
        }
    }

    static constexpr int kToolkitPrecision = 6;

    int dragging_ = 0;      // the cursor held by the mouse
    int activeCursor_ = 0;  // the cursor the arrow keys move
    std::map<int, PlotDrawing> drawings_;  // by plot handle
    std::vector<ui::CursorInfo> cursors_;
    double shownGain_ = 1;
    int shownPrecision_ = -1;
    QTimer replot_;
    QElapsedTimer sinceReplot_;
};

// An image from the program's bitmaps; its name stands in when there is
// no such file.
class PictureView : public KindView<QLabel> {
public:
    PictureView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        w_->setAlignment(Qt::AlignCenter);
    }

protected:
    bool hasCaption() const override { return false; }

    void mirror() override {
        const std::string name = ui::image(panel_, control_);
        if (name == shown_ && !name.empty()) {
            return;
        }
        shown_ = name;
        const QPixmap image(imageFile(unicode(name)));
        if (image.isNull()) {
            w_->setText(unicode(name));
            return;
        }
        const QSize room = w_->size().isEmpty() ? image.size() : w_->size();
        w_->setPixmap(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

private:
    // "blank.bmp" or "c:\...\blank.bmp" is drawn from bitmaps/blank.bmp.png
    // or bitmaps/blank.png beside the resource file.
    static QString imageFile(const QString& name) {
        const QString base = name.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
        const QString folder = QString::fromStdString(ui::resourceFolder()) + QStringLiteral("/bitmaps/");
        const QString stem = base.section(QLatin1Char('.'), 0, -2);
        for (const QString& candidate : {base + QStringLiteral(".png"), stem + QStringLiteral(".png")}) {
            if (!base.isEmpty() && QFile::exists(folder + candidate)) {
                return folder + candidate;
            }
        }
        return {};
    }

    std::string shown_;
};

// Null for controls that show nothing (timers).
ControlView* makeControlView(int panel, int control, QWidget* content) {
    switch (ui::controlKind(panel, control)) {
    case ui::Kind::Numeric:
        return new NumericView(panel, control, content);
    case ui::Kind::String:
    case ui::Kind::Password:
        return new EntryView(panel, control, content);
    case ui::Kind::TextMsg:
        return new TextMessageView(panel, control, content);
    case ui::Kind::TextBox:
        return new TextBoxView(panel, control, content);
    case ui::Kind::Ring:
        return new RingView(panel, control, content);
    case ui::Kind::CheckBox:
        return new CheckBoxView(panel, control, content);
    case ui::Kind::Led:
        return new LedView(panel, control, content);
    case ui::Kind::Button:
        return new ButtonView(panel, control, content);
    case ui::Kind::Gauge:
        return new ScaleView(panel, control, content, new Gauge);
    case ui::Kind::Meter:
        return new ScaleView(panel, control, content, new Meter);
    case ui::Kind::Table:
        return new TableView(panel, control, content);
    case ui::Kind::Graph:
        return new GraphView(panel, control, content);
    case ui::Kind::Picture:
        return new PictureView(panel, control, content);
    case ui::Kind::Timer:
        return nullptr;
    }
    return nullptr;
}

// ---- the observer ----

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
            }
        }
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
        if (shown && !window->isVisible()) {
            window->show();
            window->raise();
            window->activateWindow();
            record->focused = 0;  // focus given while hidden is lost
        } else if (!shown && window->isVisible()) {
            window->hide();
        }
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
        events::deliverInput({events::InputKind::menu, menuBar, item}, [this](const events::Input& target) {
            if (!ui::menuBarExists(target.panel)) {
                return;
            }
            ui::selectMenu(target.panel, target.control);
            if (ui::menuBarExists(target.panel)) {
                refreshMenuBar(target.panel);
            }
        });
    }

    void refreshMenuBar(int menuBar) {
        auto record = menus_.find(menuBar);
        if (record == menus_.end()) {
            return;
        }
        for (const ui::MenuItemInfo& entry : ui::menuItems(menuBar)) {
            QAction* action = record->second.actions[entry.item];
            if (action == nullptr) {
                continue;
            }
            action->setText(caption(entry.name));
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

QMenuBar* menuBarWidget(int menuBar) { return theView != nullptr ? theView->menuBar(menuBar) : nullptr; }

}  // namespace view
