// The one font of the window: its controls, the bold edits and the charts' titles.
#pragma once

#include <QFont>

// Liberation Sans at 11 pixels, the same on every desktop, so that the form's layout fits its
// texts; bold when asked.
QFont WindowFont(bool bold = false);
