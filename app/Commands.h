// Buttons that stand for commands (QAction), so that a command's every way in follows its text,
// tooltip and enabled state.
#pragma once

class QAction;
class QPushButton;

// `button` stands for `command`: it shows the command's text (or icon), tooltip and enabled
// state, and a click triggers it. A button stands for one command at a time.
void ShowCommand(QPushButton *button, QAction *command);
