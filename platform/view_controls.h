// What every control's view shares: the base that places a widget and its
// caption and keeps them in step with the model, and the makers of the
// plain controls' views (entries, texts, rings, check boxes, buttons,
// pictures). Internal to the view.
#pragma once

#include <QColor>
#include <QLabel>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/cp1252.h"
#include "platform/events.h"
#include "platform/ui.h"

namespace view {

inline QString unicode(std::string_view bytes) { return cp1252::toUnicode(bytes); }

// When the press being handled was made, on the clock (`events::pressTime`),
// from the time stamp of the person's input event.
double pressedNow();

// What a person does runs as a callback of its own, once the callback that
// runs has ended (or inside it, where its wait takes it).
inline void commitByPerson(int panel, int control) {
    events::deliverInput(
        {events::InputKind::commit, panel, control},
        [](const events::Input& target) {
            if (ui::controlExists(target.panel, target.control)) {
                ui::commit(target.panel, target.control);
            }
        },
        pressedNow());
}

// A value a person types or chooses reaches the model as the automation
// channel's `set` does: at once, or once the exchange that runs has ended.
inline void setByPerson(int panel, int control, std::function<void(int panel, int control)> set) {
    events::deliverInput({events::InputKind::value, panel, control}, [set = std::move(set)](const events::Input& target) {
        if (ui::controlExists(target.panel, target.control)) {
            set(target.panel, target.control);
        }
    });
}

inline QColor colour(ui::Colour rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF)); }

// Captions of buttons, check boxes and menu items: '&' is a plain character.
inline QString asWritten(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }
inline QString caption(std::string_view bytes) { return asWritten(unicode(bytes)); }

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
        const bool dimmed = ui::dimmed(panel_, control_);
        if (!shown || dimmed) {
            keepFocusOffTheNextControl();
        }
        widget_->setVisible(shown);
        widget_->setEnabled(!dimmed);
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
    // A control that goes or is dimmed while it has its window's focus
    // gives the focus to its panel, not (as Qt would) to the next control:
    // a button dimmed by its own press (START, SAVE) would otherwise leave
    // Enter on a button the person never aimed at (EXIT, Cancel).
    void keepFocusOffTheNextControl() {
        QWidget* panelContent = widget_->parentWidget();
        const QWidget* focused = widget_->window()->focusWidget();
        if (panelContent != nullptr && focused != nullptr && (focused == widget_ || widget_->isAncestorOf(focused))) {
            panelContent->setFocus();
        }
    }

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

// The plain controls.
ControlView* makeNumericView(int panel, int control, QWidget* content);
// A string entry or a password entry.
ControlView* makeEntryView(int panel, int control, QWidget* content);
ControlView* makeTextMessageView(int panel, int control, QWidget* content);
ControlView* makeTextBoxView(int panel, int control, QWidget* content);
ControlView* makeRingView(int panel, int control, QWidget* content);
ControlView* makeCheckBoxView(int panel, int control, QWidget* content);
ControlView* makeButtonView(int panel, int control, QWidget* content);
ControlView* makePictureView(int panel, int control, QWidget* content);

}  // namespace view
