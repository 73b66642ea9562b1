/*
 * Builds a new font on each call.
 */
#include "WindowFont.h"

QFont WindowFont(bool bold)
{
  QFont font(QStringLiteral("Liberation Sans"));
  // Steers Qt's substitute when the family is missing.
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setBold(bold);
  return font;
}
