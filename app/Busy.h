// Work that keeps the window from answering: generation, normalisation and evaluation of the
// table. While it lasts, the busy cursor shows; when it ends, the mouse and key input that
// arrived meanwhile is thrown away, so that a click made while the window could not answer
// (on "Auto", say) is never carried out afterwards. Work shorter than 50 ms keeps its input.
#pragma once

#include <QElapsedTimer>

class BusyScope
{
public:
  BusyScope();
  ~BusyScope();
  BusyScope(const BusyScope &) = delete;
  BusyScope &operator=(const BusyScope &) = delete;

  // Such work is in progress, or its input is being thrown away.
  static bool Active() { return Depth > 0; }

private:
  static inline int Depth = 0; // scopes nest: the outermost one does the work
  static inline QElapsedTimer Started;
  static constexpr int ShortWork = 50; // milliseconds
};
