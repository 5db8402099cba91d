// The views of a running leak test: the leak text view (panel 33) and the
// leak graph view (panel 32). The acquisition step calls the open view once
// per record; each view decodes the record, shows it and keeps the leak
// results that the leak result panel and the leak certificate read.
#pragma once

void displayLeakText();
void displayLeakGraphical();
