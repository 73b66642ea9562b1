// The expression calculator: scripts of ";"-separated assignments and expressions over
// variables, operators, parentheses and built-in functions, with numbered errors.
// Texts are 8-bit strings (Windows-1250); numbers travel between operations as texts with
// 15 significant digits, exactly as CALC_VAR::NumberToText writes them.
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

// An operand slot. Its text lies inline when it fits (every number text does), so storing it
// touches no heap; a longer variable text goes to Long. When Known, Value is
// TextToNumber(Text()), kept so that the next operation need not read the text again.
class CALC_OPERAND
{
public:
  static constexpr int InlineCapacity = 48;
  std::string_view Text() const
  {
    return Length >= 0 ? std::string_view(Inline, Length) : std::string_view(Long);
  }
  void Clear() { Length = 0, Known = false, Normal = false; }
  void Assign(std::string_view text); // the value unknown, the text not known to be normal
  void Assign(const CALC_OPERAND &other);
  void AssignNumber(double value); // NumberToText(value), its value known
  double Number() const { return Known ? Value : CALC_VAR::TextToNumber(Text()); }

  bool Known = false;
  bool Normal = false; // the text is exactly NumberToText(Number())
  double Value = 0.0;

private:
  int Length = 0;              // -1: the text is Long
  char Inline[InlineCapacity]; // at least CALC_VAR::NumberTextCapacity
  std::string Long;
};

class CALC
{
public:
  static constexpr int MaxLevels = 32;    // nesting levels for host functions
  static constexpr int MaxEntries = 80;   // pending entries per level
  static constexpr int OperandSlots = 82; // storing slot k also empties k+1 and k+2
  static constexpr int FunctionCount = 23;

  int Level = 0;              // the level the next evaluation uses; raised only in a host function
  int FunctionPriority = 255; // priority of function entries
  int Assigned = 0;           // 1 when the last Execute reached an assignment
  int OperatorCount[MaxLevels];
  int AfterOperator[MaxLevels]; // the last token was an operator character other than ')'
  int ExpectOperand[MaxLevels]; // a '-' read now is the unary minus
  int OpenParens[MaxLevels];
  int AfterFunction[MaxLevels]; // the last token was a function name or '('
  unsigned char EntryCode[MaxLevels][MaxEntries];
  unsigned char EntryPriority[MaxLevels][MaxEntries];
  CALC_OPERAND Operand[MaxLevels][OperandSlots]; // "" is a missing operand and reads as 0
  std::function<double(double)> UserFunction[3]; // behind "use1", "use2", "use3"
  int ErrorCode = 0;                             // 0, or 1..16 (see CalcMessages)
  int ErrorPosition = 0; // index into the text without spaces where the error was found
  CALC_VAR Vars;

  CALC();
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

  // The steps of Evaluate, on level Level.
  std::string Apply(int code, std::string_view left, std::string_view right);
  double Power(double x, double y);
  void OperatorCode(unsigned char symbol, int &code, int &priority);
  void ProcessOperator(unsigned char symbol);
  void PushOperand(std::string_view text);
  void PushOperator(int code, int priority);

private:
  // Longest result text: the rounding operator's 15 integer digits, '.', 15 decimals and a sign.
  static constexpr int ResultCapacity = 40;

  // One token of an expression, as the scanner found it.
  struct TOKEN {
    enum KIND : unsigned char { Number, Function, Variable, OpenParen, Operator };
    KIND Kind;
    unsigned char Code;      // the function's code, or the operator's symbol
    bool Unended = false;    // an operand not followed by an operator, ';' or the end
    int Start, End;          // where the scan stood before and after the token
    int TextStart, TextSize; // the number's text in SCRIPT::Numbers, the variable's name
  };
  // What a run without errors did to the operand slots: stored an operand in slot Slot (a
  // number's text in SCRIPT::Numbers, or a variable's value), or applied Code to slots Slot and
  // Slot + 1. The order of these steps depends on the text alone.
  struct STEP {
    TOKEN::KIND Kind; // Number, Variable, or Operator for an application
    unsigned char Code;
    unsigned char Slot;
    int TextStart, TextSize; // as in the number's or the variable's token
  };
  struct STATEMENT {
    int Start;      // where the statement starts in SCRIPT::Text
    int Equals;     // where its '=' is, or -1 when it is no assignment
    int TargetSize; // the assigned variable's name starts the statement
    int FirstToken, TokenCount;
    int EndPosition; // where the scan of its expression stopped (relative to the expression)
    int FirstStep, StepCount;
    // The level's state after the statement, which also depends on the text alone: the
    // counters, and the entries written (codes, then priorities, in SCRIPT::Entries).
    int OperatorCount, AfterOperator, ExpectOperand, OpenParens, AfterFunction;
    int FirstEntry, EntryCount;
  };
  // A script run without an error, kept in scanned form: running the same script again goes
  // through the same stack operations without scanning its text; when no step draws random
  // numbers or calls a host function, it goes through the steps alone.
  struct SCRIPT {
    std::string Source;  // the script as passed to Execute
    std::string Text;    // without spaces
    std::string Numbers; // the number tokens' texts, as ScanNumber wrote them
    std::string Entries; // the entries each statement leaves (STATEMENT::FirstEntry)
    std::vector<TOKEN> Tokens;
    std::vector<STEP> Steps;
    std::vector<STATEMENT> Statements;
    int FunctionPriority = 0; // CALC::FunctionPriority when it was scanned: it orders the steps
    bool Valid = false;       // Source ran through without an error
    bool StepsOnly = false;   // Valid, and its steps have no side effects
    bool Busy = false;        // being run or recorded: a nested run on this level leaves it alone
  };

  int OperandsUsed[MaxLevels]; // slots below this may be non-empty
  std::string ExecuteResult;   // what Execute returned last; keeps its capacity between runs
  SCRIPT Scripts[MaxLevels];   // the last script run on each level
  SCRIPT *Recording = nullptr; // the script whose steps the run on RecordingLevel records
  int RecordingLevel = 0;
  int RecordingEntries = 0; // entries written so far by the statement being recorded
  const std::string &NoResult();
  const std::string &ExecuteScanned(SCRIPT &script);
  // A statement of a scanned script through its tokens; the result, or "" and ErrorCode.
  std::string_view RunTokens(const SCRIPT &script, const STATEMENT &statement);
  // The same through its steps alone; false and ErrorCode at an error (no position).
  bool RunSteps(const SCRIPT &script, const STATEMENT &statement, std::string_view &result);
  // A number token's text, or a variable's name, of a statement.
  static std::string_view RecordedText(const SCRIPT &script, const STATEMENT &statement,
                                       TOKEN::KIND kind, int start, int size);
  void RecordStep(TOKEN::KIND kind, int code, int slot, int textStart = 0, int textSize = 0);
  // Scans and runs a script; `record`, when given, gets it in scanned form.
  const std::string &ExecuteText(const std::string &script, SCRIPT *record);
  int ScanNumberTo(std::string_view text, int &position, char *out);
  std::string_view ScanNameView(std::string_view text, int &position);
  // Reads both operands before it writes `out`, which may be `left` itself (not `right`).
  void ApplyTo(int code, const CALC_OPERAND &left, const CALC_OPERAND &right, CALC_OPERAND &out);
  CALC_OPERAND *OperandSlot(); // slot k for the next operand, the two above emptied; or code 6
  void BeginExpression();
  // Scans one token at `position`; false with ErrorCode on a lexical error.
  bool ScanToken(std::string_view text, int &position, TOKEN &token, char *number);
  // Does what the token asks of the stacks; false with ErrorCode and the error's position.
  bool RunToken(const TOKEN &token, std::string_view operand, int &position);
  std::string_view EndExpression(int position);
  std::string_view EvaluateView(std::string_view text, SCRIPT *record = nullptr);
};
