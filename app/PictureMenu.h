// The context menu of the window's pictures (the Data chart, the learning curve, the "Síť" tab):
// "Uložit graf jako..." writes the picture as PNG or PDF, "Kopírovat graf" puts it on the
// clipboard.
#pragma once

#include "Dialogs.h"

#include <functional>

class QCPPainter;
class QMenu;
class QWidget;

// Draws the picture to keep on a painter of the widget's size.
using PICTURE_PAINT = std::function<void(QCPPainter &painter)>;

// Gives `widget` the menu, shown where the user asks for a context menu, and returns it for more
// commands. The saved file is what `paint` draws: PDF (vectors, a page of the widget's size in
// points) when the name ends in .pdf, PNG otherwise; a name without either gets the extension of
// the filter chosen. `dialog` keeps the save dialog's settings.
QMenu *AddPictureMenu(QWidget *widget, FileDialog &dialog, PICTURE_PAINT paint);
