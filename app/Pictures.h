// The program's own pictures, drawn by code.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The application picture, `size` x `size` pixels: a small 1-3-1 network over a sine wave,
// drawn for a 32-pixel grid and scaled, so that every size is sharp. Needs no application object.
QImage NiloImage(int size);
// The 32 x 32 picture of ImageIkona, at the pixel density of the screen.
QPixmap NiloPicture();
// The window's icon in the usual sizes of desktop icons.
QIcon NiloIcon();
// The icon of "Exportovat síť jako kód...": a pair of braces, as code is written.
QIcon CodeIcon();

// The sizes of the desktop icons that are installed with the program.
inline constexpr int NiloIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
