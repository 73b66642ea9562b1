// The program's own pictures, drawn by code.
#pragma once

#include <QPixmap>

// The 32 x 32 application picture: a small 1-3-1 network over a sine wave.
QPixmap NiloPicture();
