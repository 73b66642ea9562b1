// How the calculator reads its text: the character classes, the table of operators and
// functions, and the scanner that cuts an expression into tokens. The calculator's own; its
// tests and fuzzing look in here as well.
#pragma once

#include <string>
#include <string_view>

enum CALC_ERROR : unsigned char { // the codes of CalcMessages that the calculator raises
  SyntaxError = 1,
  BadNumber = 3,
  NotAName = 4,
  OperandStackFull = 6,
  EntryStackFull = 7,
  DivisionByZero = 8,
  NumericError = 9,
  MissingOpenParen = 10,
  UnknownName = 11,
  MissingCloseParen = 13,
  DoubleOperator = 14,
  NoHostFunction = 15,
  TooDeep = 16,
};

// One row of the table: how an operator or a function is written, how strongly it binds, and
// what it computes from its left operand l and right operand r (a function's argument is r). A
// function known by two names has a row for each, with one code.
struct CALC_OPERATION {
  std::string_view Symbol; // a function's name, or the operator's characters
  unsigned char Code;      // the documented operation code: 1..23 functions, 226..247 operators
  unsigned char Priority;  // functions: CALC::FunctionPriority instead; '(': its depth
  unsigned char Arity;     // 1: the right operand alone; 2: both
  // false when the operands lie outside its domain; null for the host functions
  bool (*Compute)(double l, double r, double &result);
  CALC_ERROR Error; // raised when Compute gives false
};

// The operation written `symbol` that takes `arity` operands (a function: its name and 1);
// null when there is none. '-' is the one symbol with both arities.
const CALC_OPERATION *FindOperation(std::string_view symbol, int arity);

// Character classes (bytes 128..255 belong to none, except 164, the rounding operator).
inline bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}
inline bool IsLetter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsOperatorChar(char c); // % & ) * + - / < = > @ \ ^ { | } and the byte 164
std::string RemoveSpaces(std::string_view text);

struct CALC_TOKEN {
  // End: the end of the text or a ';'; Other: a character that starts no token.
  enum KIND { Number, Name, Operator, Open, Close, End, Other };
  KIND Kind;
  int From, To;                 // the token is the text from From up to To
  std::string_view Symbol = {}; // Name: the name; Operator: its characters, ">=" etc. as one
  // Number: digits, an optional point and digits, an optional exponent of 1..3 digits up to
  // 307; invalid for a malformed exponent and for a value beyond the double range.
  bool Valid = true;
  double Value = 0.0;      // Number: the value of Normal
  std::string Normal = {}; // Number: its value as the calculator writes it
};

class CALC_SCANNER
{
public:
  explicit CALC_SCANNER(std::string_view text, int position = 0) : Text(text), Position(position) {}
  // The token at the position, which moves past it (not past an End).
  CALC_TOKEN Next();

private:
  std::string_view Text;
  int Position;
};
