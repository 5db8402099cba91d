// The views of the plain controls: numbers, entries, texts, rings, check
// boxes, buttons and pictures.
#include "platform/view_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <string>

namespace view {
namespace {

// Beyond this a spin box cannot show a number sensibly.
constexpr double kLargestEntry = 1e15;

// A person's change goes out as a value followed by a commit; mirror brings the model's number,
// limits and precision back into the spin box.
class NumericView : public KindView<QDoubleSpinBox> {
public:
    NumericView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        // Without tracking, a change arrives once: on Enter, on leaving
        // the field or on an arrow step.
        w_->setKeyboardTracking(false);
        connect(w_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
            if (live()) {
                // The value is handed over ahead of the commit, so that the commit finds the new
                // number in the model. The inner lambda holds only the number and gets panel and
                // control as arguments, so it does not lean on this view when it runs.
                setByPerson(panel_, control_, [value](int panel, int control) { ui::setValue(panel, control, value); });
                commitByPerson(panel_, control_);
            }
        });
    }

protected:
    void mirror() override {
        const double value = ui::numericValue(panel_, control_);
        // Limits beyond what the box can show are pulled in: a maximum of 1e300 becomes 1e15 and a
        // minimum of -1e300 becomes -1e15.
        const double low = std::max(ui::minimum(panel_, control_), -kLargestEntry);
        const double high = std::min(ui::maximum(panel_, control_), kLargestEntry);
        // Each setter lays the text out anew: only a change is passed on.
        const int decimals = std::clamp(ui::precision(panel_, control_), 0, 15);
        // The decimals come before range and value because the box rounds both to the decimals it
        // has at that moment: with 0 still set, 2.75 would be kept as 3.
        if (w_->decimals() != decimals) {
            w_->setDecimals(decimals);
        }
        // The model may hold a value outside the range; show it as it is.
        const double shownLow = std::min(low, value);
        // With limits 0 to 10 and a value of 12 the box gets the range 0 to 12; once the value is
        // back at 5, the next mirror narrows it to 0 to 10 again.
        const double shownHigh = std::max(high, value);
        if (w_->minimum() != shownLow || w_->maximum() != shownHigh) {
            w_->setRange(shownLow, shownHigh);
        }
        // This has to follow setRange, as the box cuts a value to the range it holds.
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
        // Each edit goes into the model at once but commits nothing; only Enter does that.
        // textEdited is silent for setText, so text coming from the model is not reported as
        // typed.
        connect(w_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (live()) {
                setByPerson(panel_, control_, [bytes = cp1252::fromUnicode(text)](int panel, int control) {
                    ui::setText(panel, control, bytes);
                });
            }
        });
        connect(w_, &QLineEdit::returnPressed, this, [this] {
            // Enter in a locked entry must not count as a commit, since nothing could have been
            // entered.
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
        // A masked entry is never locked here: the indicator state is looked at for plain entries
        // only.
        const bool locked = !masked && ui::indicator(panel_, control_);
        if (w_->isReadOnly() != locked) {
            w_->setReadOnly(locked);
        }
        // A length of 0 or less means no limit of the program's own, and the entry gets 32767,
        // Qt's usual one. The limit is set before the text because QLineEdit cuts text to it:
        // going from 5 to 10 letters, an 8-letter text set first would lose 3.
        const int length = ui::maxLength(panel_, control_);
        const int longest = length > 0 ? length : 32767;
        if (w_->maxLength() != longest) {
            w_->setMaxLength(longest);
        }
        const QString text = unicode(ui::textValue(panel_, control_));
        // setText also moves the cursor to the end and drops the undo history. A person's own
        // typing comes back from the model as the same text, so skipping it leaves the cursor
        // where they are working.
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
    // The label is already shown as the widget's own text.
    bool hasCaption() const override { return false; }

    // Compares label and value with those of the last pass to tell which one was set. With label
    // "Ready" and no value it shows "Ready"; a value "Done" then replaces it, and a later label
    // "Idle" replaces that, though the value is still "Done". If both changed between two passes,
    // the value wins. A value that becomes empty later shows as empty and does not bring the label
    // back. The width only grows here, so a shorter text keeps the wider place.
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

// Every change of the text goes to the model as the whole text, and no commit follows, since Enter
// is just a new line here.
class TextBoxView : public KindView<QPlainTextEdit> {
public:
    TextBoxView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        w_->setTabChangesFocus(true);  // Tab leaves the box, as it leaves every control
        // Unlike a line entry's textEdited, this signal also fires for setPlainText, so mirroring
        // depends on the box's signals being blocked to keep the model's text from returning as a
        // person's.
        connect(w_, &QPlainTextEdit::textChanged, this, [this] {
            if (live()) {
                setByPerson(panel_, control_, [bytes = cp1252::fromUnicode(w_->toPlainText())](int panel, int control) {
                    ui::setText(panel, control, bytes);
                });
            }
        });
    }

protected:
    void mirror() override {
        const QString text = unicode(ui::textValue(panel_, control_));
        const QString before = w_->toPlainText();
        // setPlainText resets the cursor, the undo history and the scroll position, so text that
        // is already there is left alone.
        if (before != text) {
            w_->setPlainText(text);
            // Lines appended at the end stay in sight.
            if (text.startsWith(before)) {
                // An empty box counts as well, because every text starts with the empty one: the
                // first fill scrolls to its end.
                w_->verticalScrollBar()->setValue(w_->verticalScrollBar()->maximum());
            }
        }
        // The selection follows the text because its positions are clamped to the document as it
        // is now.
        showSelection(ui::selection(panel_, control_));
        w_->setReadOnly(ui::indicator(panel_, control_));
        applyColours();
    }

private:
    // Drawn as a highlight of its own, so it shows without the focus and
    // never moves what a person is typing.
    void showSelection(const ui::Selection& selection) {
        // The list replaces the earlier one, so a selection of length 0 leaves it empty and takes
        // the old highlight away.
        QList<QTextEdit::ExtraSelection> marks;
        if (selection.length > 0) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(w_->document());
            // The count includes the paragraph end every document has: "hello" counts 6, so the
            // last position is 5. A start of 3 with length 10 then marks 3 to 5, and a start past
            // the end marks nothing.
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
    // The widget's own focus policy is saved here, before lock can change it, so that unlocking
    // can put it back. The filter is installed once and looks at locked_ for each event.
    LockableView(int panel, int control, QWidget* content)
        : KindView<Widget>(panel, control, content), focusPolicy_(this->w_->focusPolicy()) {
        this->w_->installEventFilter(this);
    }

    // Derived views call this from mirror, so the lock follows the model each time the control is
    // brought up to date.
    void lock() {
        locked_ = ui::indicator(this->panel_, this->control_);
        this->w_->setFocusPolicy(locked_ ? Qt::NoFocus : focusPolicy_);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // True swallows the event before the widget sees it; painting, resizing and the rest still
        // get through.
        return locked_ && watched == this->w_ && isPersonInput(event->type());
    }

private:
    // Releases are listed along with presses because a check box toggles on release, and the wheel
    // because a closed combo box steps through its items with it.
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
        // activated reports only a person's choice, and does so even when the same item is picked
        // again, so that choice commits too.
        connect(w_, &QComboBox::activated, this, [this](int index) {
            if (live()) {
                setByPerson(panel_, control_, [index](int panel, int control) { ui::setRingIndex(panel, control, index); });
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
        // Refilling resets the current item, so the list is rebuilt only when a label, their
        // number or their order differs.
        if (shown != labels) {
            w_->clear();
            w_->addItems(labels);
        }
        // This comes after the refill: clear leaves no current item, and adding to an empty box
        // selects the first.
        w_->setCurrentIndex(ui::ringIndex(panel_, control_));
        lock();
        applyColours();
    }
};

class CheckBoxView : public LockableView<QCheckBox> {
public:
    CheckBoxView(int panel, int control, QWidget* content) : LockableView(panel, control, content) {
        // clicked is silent for setChecked, which toggled would not be.
        connect(w_, &QCheckBox::clicked, this, [this](bool checked) {
            if (live()) {
                setByPerson(panel_, control_, [checked](int panel, int control) {
                    ui::setValue(panel, control, checked ? 1 : 0);
                });
                commitByPerson(panel_, control_);
            }
        });
    }

protected:
    bool hasCaption() const override { return false; }

    void mirror() override {
        w_->setText(caption(ui::label(panel_, control_)));
        // Any value other than 0 shows as checked. A value of 2 therefore looks like 1, and a
        // person's click turns it into 0.
        w_->setChecked(ui::numericValue(panel_, control_) != 0);
        lock();
        applyColours();
    }
};

class ButtonView : public KindView<QPushButton> {
public:
    ButtonView(int panel, int control, QWidget* content) : KindView(panel, control, content) {
        // Enter is left to the event filter, which presses only the button that has the focus.
        w_->setAutoDefault(false);
        w_->installEventFilter(this);
        connect(w_, &QPushButton::clicked, this, [this] {
            if (live()) {
                commitByPerson(panel_, control_);
            }
        });
    }

protected:
    bool hasCaption() const override { return false; }

    // Enter and the keypad's Enter press the focused button, as Space does;
    // a key held down presses it once.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != w_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that one is masked out; Ctrl, Shift or Alt
        // with Enter is passed on untouched.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        // click emits clicked, so Enter takes the same path to the commit as the mouse. Repeats of
        // a held key are swallowed without a click, which also keeps them from reaching the
        // window.
        if (!key->isAutoRepeat() && w_->isEnabled()) {
            w_->click();
        }
        return true;
    }

    void mirror() override {
        w_->setText(caption(ui::label(panel_, control_)));
        applyColours();
    }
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
        // An unchanged name skips loading and scaling, so a file that changes on disk under the
        // same name is not read again. The empty name is let through because shown_ starts out
        // empty.
        if (name == shown_ && !name.empty()) {
            return;
        }
        // Noted before loading, so a name without a file is not searched for again at each
        // refresh.
        shown_ = name;
        const QPixmap image(imageFile(unicode(name)));
        if (image.isNull()) {
            w_->setText(unicode(name));
            return;
        }
        // A widget without a size takes the image at its own size. Otherwise the proportions stay:
        // an image of 200 by 100 in a place of 100 by 100 is drawn 100 by 50, centred.
        const QSize room = w_->size().isEmpty() ? image.size() : w_->size();
        w_->setPixmap(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

private:
    // "blank.bmp" or "c:\...\blank.bmp" is drawn from bitmaps/blank.bmp.png
    // or bitmaps/blank.png beside the resource file.
    static QString imageFile(const QString& name) {
        // Both kinds of slash separate folders, since the program's paths use backslashes whatever
        // the system does.
        const QString base = name.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
        const QString folder = QString::fromStdString(ui::resourceFolder()) + QStringLiteral("/bitmaps/");
        const QString stem = base.section(QLatin1Char('.'), 0, -2);
        // The full name is tried first, so "logo.bmp" finds logo.bmp.png before logo.png, and
        // pictures that differ only in their ending can be kept apart.
        for (const QString& candidate : {base + QStringLiteral(".png"), stem + QStringLiteral(".png")}) {
            if (!base.isEmpty() && QFile::exists(folder + candidate)) {
                return folder + candidate;
            }
        }
        // An empty path loads as a null pixmap, which makes mirror show the name.
        return {};
    }

    std::string shown_;
};

}  // namespace

// The new view does not show the model yet: the caller has to refresh it once, as panelLoaded
// does. The window owns it, so the caller keeps the pointer but does not delete it.
ControlView* makeNumericView(int panel, int control, QWidget* content) {
    return new NumericView(panel, control, content);
}

// Serves both String and Password controls; mirror asks for the kind and sets the masking.
ControlView* makeEntryView(int panel, int control, QWidget* content) {
    return new EntryView(panel, control, content);
}

ControlView* makeTextMessageView(int panel, int control, QWidget* content) {
    return new TextMessageView(panel, control, content);
}

ControlView* makeTextBoxView(int panel, int control, QWidget* content) {
    return new TextBoxView(panel, control, content);
}

ControlView* makeRingView(int panel, int control, QWidget* content) {
    return new RingView(panel, control, content);
}

ControlView* makeCheckBoxView(int panel, int control, QWidget* content) {
    return new CheckBoxView(panel, control, content);
}

ControlView* makeButtonView(int panel, int control, QWidget* content) {
    return new ButtonView(panel, control, content);
}

ControlView* makePictureView(int panel, int control, QWidget* content) {
    return new PictureView(panel, control, content);
}

}  // namespace view
