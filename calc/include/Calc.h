// The expression calculator: scripts of ";"-separated assignments and expressions over
// variables, operators, parentheses and built-in functions, with numbered errors.
// Texts are 8-bit strings (Windows-1250). Every computed number is rounded to 15 significant
// digits, exactly as a trip through CALC_VAR::NumberToText and TextToNumber rounds it.
#pragma once

#include "CalcVar.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Message of each error code 0..16 (Windows-1250); codes 0 and 2 have the empty text.
extern const char *const CalcMessages[17];

// The calculator's own pseudo-random sequence, never seeded: 0 for n <= 0, else 0..n-1.
int RandomBelow(int n);

struct CALC_OPERATION; // an operator or function of the calculator's table

// A compiled script: each statement as the steps of an operator-precedence stack machine that
// works on numbered operand slots. Made by CALC::Compile, run any number of times.
struct CALC_PROGRAM {
  // One action; a Fail step, or a step whose operation fails, ends the run with its error.
  struct STEP {
    enum KIND : unsigned char { Number, Variable, Apply, Fail };
    KIND Kind;
    unsigned char Slot;    // Number, Variable: the slot stored; Apply: its left operand's slot
    unsigned char Error;   // Fail: the error code
    bool KeepText = false; // Variable: the statement's result, whose text is kept as read
    int Position;          // where an error of this step is reported
    const CALC_OPERATION *Operation = nullptr; // Apply
    double Value = 0.0;                        // Number: the value of its text
    std::string Text = {};                     // Number: its text; Variable: its name
  };
  struct STATEMENT {
    bool Assignment;
    int FirstStep, StepCount;
    int Slots;          // slots its steps touch, the result's slot at least
    std::string Target; // the assigned variable
  };
  std::vector<STEP> Steps;
  std::vector<STATEMENT> Statements;
};

class CALC
{
public:
  static constexpr int MaxLevels = 32;  // nesting depth of host functions
  static constexpr int MaxEntries = 80; // pending operators and functions of one expression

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

  // A ";"-separated script compiled with the current FunctionPriority. An error in its text
  // becomes a step that fails when a run reaches it, so a compiled script runs as its text would.
  CALC_PROGRAM Compile(std::string_view script) const;
  // Runs a compiled script: the result text of its last statement, or "" on error.
  std::string Execute(const CALC_PROGRAM &program);
  std::string Execute(std::string_view script) { return Execute(Compile(script)); }
  // Evaluates one expression (up to a ';'); the result text, or "" on error.
  std::string Evaluate(std::string_view expression);

private:
  struct SLOT; // an operand while the steps run

  // Runs a statement's steps on `slots`, its result text into `result` when that is given;
  // false with ErrorCode and ErrorPosition.
  bool Run(const CALC_PROGRAM &program, int statement, SLOT *slots, std::string *result);
  // Applies an operation to two operands, the result in `left`.
  bool Apply(const CALC_OPERATION &operation, SLOT &left, const SLOT &right);
  double CallHost(int index, double argument);
};
