// Draws the desktop icons of the program into <folder>/<N>x<N>/apps/nilofce.png, the layout of
// the hicolor icon theme, for the installation.
#include "Pictures.h"

#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: nilo_icons folder\n");
    return 2;
  }
  for (int size : NiloIconSizes) {
    const QString folder =
        QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(folder) || !NiloImage(size).save(folder + QStringLiteral("/nilofce.png"))) {
      std::fprintf(stderr, "nilo_icons: cannot write into %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
