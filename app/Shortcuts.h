// Keyboard shortcuts that click a button, named in the button's tooltip.
#pragma once

#include <QKeySequence>

class QPushButton;

// `keys`, anywhere in the button's window, clicks `button` while it is enabled; the tooltip
// (or, without one, the caption) gets the keys in parentheses.
void AddShortcut(QPushButton *button, const QKeySequence &keys);
