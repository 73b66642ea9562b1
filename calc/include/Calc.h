// The expression calculator: scripts of ";"-separated assignments and expressions over
// variables, operators, parentheses and built-in functions, with numbered errors.
// Texts are 8-bit strings (Windows-1250). Every computed number is rounded to 15 significant
// digits, exactly as a trip through CALC_VAR::NumberToText and TextToNumber rounds it.
#pragma once

#include "CalcVar.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Message of each error code 0..16 (Windows-1250); codes 0 and 2 have the empty text.
extern const char *const CalcMessages[17];

// The calculator's own pseudo-random sequence, never seeded: 0 for n <= 0, else 0..n-1.
int RandomBelow(int n);

class CALC
{
public:
  static constexpr int MaxLevels = 32;  // nesting depth of host functions
  static constexpr int MaxEntries = 80; // pending operators and functions of one expression
  static constexpr int FunctionCount = 23;

  int Level = 0;                                 // host functions running around this evaluation
  int FunctionPriority = 255;                    // priority of function entries
  int Assigned = 0;                              // 1 when the last Execute reached an assignment
  std::function<double(double)> UserFunction[3]; // behind "use1", "use2", "use3"
  int ErrorCode = 0;                             // 0, or 1..16 (see CalcMessages)
  int ErrorPosition = 0; // index into the text without spaces where the error was found
  CALC_VAR Vars;

  CALC() = default;
  CALC(const CALC &) = delete;
  CALC &operator=(const CALC &) = delete;

  // Character classes (bytes 128..255 belong to none, except 164, the rounding operator).
  static std::string RemoveSpaces(std::string_view text);
  static bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '.'; }
  static constexpr bool IsLetter(char c)
  {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }
  static bool IsOpenParen(char c) { return c == '('; }
  static bool IsOperatorChar(char c); // % & ) * + - / < = > @ \ ^ { | } and the byte 164
  static int FindFunction(std::string_view name); // 1..23, or 0

  // Token scanners: advance `position` past the token; on error "" with ErrorCode 3, 4 or 5.
  std::string ScanNumber(std::string_view text, int &position);
  std::string ScanName(std::string_view text, int &position);

  // Runs a ";"-separated script; the result text of its last statement, or "" on error.
  // A reference to the calculator's copy, valid until the next Execute: most callers drop it.
  const std::string &Execute(const std::string &script);
  // Evaluates one expression (up to a ';'); the result text, or "" on error.
  std::string Evaluate(std::string_view expression);

private:
  struct PROGRAM; // a compiled script: its statements as steps of the stack machine
  struct SLOT;    // an operand while the steps run
  class COMPILER; // turns a text into a PROGRAM

  // The last script Execute compiled; a nested run may replace it while the caller runs its copy.
  std::shared_ptr<const PROGRAM> Compiled;
  std::string ExecuteResult;   // what Execute returned last
  std::string StatementResult; // an assignment's text before the last statement

  // Runs a compiled statement's steps on `slots`, its result text into `result` when that is
  // given; false with ErrorCode and ErrorPosition.
  bool Run(const PROGRAM &program, int statement, SLOT *slots, std::string *result);
  // Applies an operation to two operands, the result in `left`: rounded unless !valueRead.
  bool Apply(int code, SLOT &left, const SLOT &right, bool valueRead);
  double CallHost(int index, double argument);
  void Text(const PROGRAM &program, const SLOT &slot, std::string &text) const;
};
