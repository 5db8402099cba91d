// The y-axis labels of two graphs drawn one above the other (the upper
// graph of the top-line values, the lower one of the bottom-line values):
// both columns of labels take the same width.
#pragma once

// Both graphs' y labels get 3 decimals; the graph whose maximum, written
// with 3 decimals, is the shorter text gets as many more as it is shorter.
void alignYLabels(int panel, int upperGraph, int lowerGraph, double upperMaximum, double lowerMaximum);
