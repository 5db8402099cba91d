// The KRT581 main panel as the live scan shows each reading: value and
// percent texts, maximum and minimum, the status pictures, the tare mark
// on the bar graph and the alarm pictures.
#pragma once

// Shows the reading the KRT581 reader has just taken (text view).
void showKrt581Reading();
