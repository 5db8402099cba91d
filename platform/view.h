// The Qt view of the user-interface model: every panel becomes a window
// with one widget per control at the resource's position, kept in step
// with the model, and what a person does with the widgets becomes model
// events (values set, commits, closes, menu choices).
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "platform/popups.h"

class QMenuBar;
class QWidget;

namespace view {

// Mirrors the model from now on, building windows for the panels that are
// already loaded, shows the busy cursor and answers popups with dialogs.
// Needs a QApplication: the program hands it to events::setViewFactory.
void start();
// Closes every window, stops mirroring and leaves popups to their defaults.
void stop();
bool started();

// Changes of the model reach the widgets once the event loop runs, many
// changes of one control as one. This brings every widget up to date now.
void settle();

// The widgets standing for the model, or null (tests, printing a panel),
// brought up to date first.
QWidget* panelWindow(int panel);
QWidget* controlWidget(int panel, int control);
QMenuBar* menuBarWidget(int menuBar);

// Dialogs that ask a person.
std::shared_ptr<popups::Answerer> makeDialogAnswerer();
// A path chosen on this system as the program names it: c:\morvetin\...
// below the root, otherwise the same path with backslashes.
std::string programPath(const QString& systemPath);

}  // namespace view
