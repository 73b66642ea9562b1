// The calculator: its tables and character classes, a compiler that turns each statement into
// the steps an operator-precedence stack machine takes, and the runner of those steps.
#include "Calc.h"
#include "Numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

const char *const CalcMessages[17] = {
    "",
    "Syntax error.",
    "",
    "Chyba v z\xE1pisu \xE8\xEDsla.",
    "Slovo neza\xE8\xEDn\xE1 p\xEDsmenem.",
    "\xC8\xEDslo neza\xE8\xEDn\xE1 \xE8\xEDslic\xED nebo '.'.",
    "P\xF8"
    "ete\xE8"
    "en\xED numerick\xE9ho z\xE1sobn\xEDku.",
    "P\xF8"
    "ete\xE8"
    "en\xED oper\xE1torov\xE9ho z\xE1sobn\xEDku.",
    "D\xEClen\xED nulou.",
    "Numerick\xE1 chyba.",
    "M\xE1lo otev\xEDrac\xED"
    "ch z\xE1vorek.",
    "Nezn\xE1m\xFD identifik\xE1tor.",
    "Prom\xECnn\xE1 nenalezena.",
    "Chyb\xED uzav\xEDrac\xED z\xE1vorky.",
    "Dvojit\xFD oper\xE1tor.",
    "Funkce use# nen\xED definovan\xE1.",
    "P\xF8\xEDli\x9A mnoho vno\xF8"
    "en\xED.",
};

namespace
{
// A function's code is its place in this list, counted from 1.
constexpr std::string_view FunctionNames[CALC::FunctionCount] = {
    "sin", "cos", "tan",  "cotg", "exp",  "ln",    "asin", "acos", "atan", "acotg", "log", "sqr",
    "abs", "int", "sinh", "cosh", "tanh", "cotgh", "rnd",  "use1", "use2", "use3",  "pi"};

constexpr int CodeRandom = 19, CodeFirstHost = 20;
constexpr int CodeRound = 227;
constexpr int CodeParenthesis = 246;
constexpr int CodeNegate = 247;

// Operator symbols that are no single typed character: bytes that are no operator characters.
constexpr unsigned char SymbolGreaterEqual = 187;
constexpr unsigned char SymbolLessEqual = 171;
constexpr unsigned char SymbolNotEqual = 215;
constexpr unsigned char SymbolEnd = 172;

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Operation code and priority of each operator symbol, but for '-' and ')', whose codes depend
// on the state of the expression.
struct OPERATOR {
  unsigned char Symbol, Code, Priority;
};
constexpr OPERATOR Operators[] = {{SymbolNotEqual, 226, 249},
                                  {164, CodeRound, 200},
                                  {'\\', 228, 252},
                                  {'@', 229, 252},
                                  {'%', 230, 252},
                                  {'|', 231, 248},
                                  {'&', 232, 248},
                                  {SymbolGreaterEqual, 233, 249},
                                  {SymbolLessEqual, 234, 249},
                                  {'>', 235, 249},
                                  {'<', 236, 249},
                                  {'=', 237, 249},
                                  {'}', 238, 250},
                                  {'{', 239, 250},
                                  {'+', 241, 251},
                                  {'*', 242, 252},
                                  {'/', 243, 252},
                                  {'^', 244, 253},
                                  {SymbolEnd, 245, 0}};

// A number token: digits, an optional point and digits, an optional exponent of 1..3 digits
// up to 307. Valid is false for a malformed exponent and for a value beyond the double range.
struct NUMBER {
  int End;
  bool Valid;
  double Value; // the value of Text
  std::string Text;
};

NUMBER ReadNumber(std::string_view text, int start)
{
  const int length = static_cast<int>(text.size());
  int p = start;
  while (p < length && IsDigit(text[p]))
    ++p;
  if (p < length && text[p] == '.')
    for (++p; p < length && IsDigit(text[p]);)
      ++p;
  if (p < length && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    if (p < length && (text[p] == '+' || text[p] == '-'))
      ++p;
    int count = 0, exponent = 0;
    for (; p < length && IsDigit(text[p]); ++p, ++count)
      if (count < 4)
        exponent = exponent * 10 + (text[p] - '0');
    if (count == 0 || count > 3 || exponent > 307)
      return {p, false, 0.0, {}};
  }
  const double value = CALC_VAR::TextToNumber(text.substr(start, p - start));
  if (!std::isfinite(value)) // many mantissa digits can still pass the exponent's limit
    return {p, false, 0.0, {}};
  std::string normal = CALC_VAR::NumberToText(value);
  return {p, true, CALC_VAR::TextToNumber(normal), std::move(normal)};
}

int NameEnd(std::string_view text, int start)
{
  int p = start + 1;
  while (p < static_cast<int>(text.size()) && (CALC::IsLetter(text[p]) || IsDigit(text[p])))
    ++p;
  return p;
}

// `value` in fixed notation with `decimals` decimals, as "%.<decimals>lf" writes it.
std::string FixedText(double value, int decimals)
{
  char text[48];
  return std::string(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

double Power(double x, double y, int &error)
{
  if (x == 0) {
    if (y < 0)
      error = 9;
    return y == 0 ? 1.0 : 0.0;
  }
  if (x > 0)
    return std::exp(y * std::log(x));
  if (std::floor(y) != y) {
    error = 9;
    return 0.0;
  }
  const double magnitude = Power(-x, y, error);
  return std::fmod(std::floor(y), 2.0) == 0 ? magnitude : -magnitude;
}
} // namespace

// One action of the stack machine on the operand slots; it fails with Code at Position.
struct STEP {
  enum KIND : unsigned char { Number, Variable, Apply, Fail };
  KIND Kind;
  unsigned char Code; // Apply: the operation; Fail: the error code
  unsigned char Slot; // Number, Variable: the slot stored; Apply: its left operand's slot
  int Position;
  double Value = 0.0;    // a number's value
  std::string Text;      // a number's text, or a variable's name
  bool ValueRead = true; // Apply: false for an expression's result, which is only seen as text
  bool KeepText = false; // Variable: the result, whose text a host function may change later

  bool CallsHost() const { return Kind == Apply && Code >= CodeFirstHost && Code <= 22; }
};

struct CALC::PROGRAM {
  struct STATEMENT {
    bool Assignment;
    int FirstStep, StepCount;
    int Slots;          // slots its steps touch, the result's slot at least
    std::string Target; // the assigned variable
  };
  std::string Source; // the script as given: with FunctionPriority, what decides the steps
  int FunctionPriority;
  std::vector<STEP> Steps;
  std::vector<STATEMENT> Statements;
  bool CallsHost = false; // whether a host function, which may run another script, is called
};

// An operand. Its text is made only when a caller sees it; Value is always the number in it.
// SLOT{} is the empty operand, which reads as 0.
struct CALC::SLOT {
  enum KIND : unsigned char { Empty, Number, Variable, Kept, Computed, Fixed };
  KIND Kind;
  double Value;
  double Raw; // Computed: the result before rounding; Fixed: the number rounded
  int Index;  // Number: its step; Variable: its place in Vars; Fixed: the decimals (Kept: none)
};

// Follows the stack machine through the text: which entries are pending, and so in which order
// operands are stored and entries applied, depends on the text alone.
class CALC::COMPILER
{
public:
  COMPILER(PROGRAM &program) : Program(program) {}

  // The script's statements, up to the first that cannot run to its end.
  void Script(std::string_view text)
  {
    const int length = static_cast<int>(text.size());
    int start = 0;
    for (;;) {
      // The first '=' of a statement makes it an assignment.
      int i = start;
      while (i < length && text[i] != '=' && text[i] != ';')
        ++i;
      const bool assignment = i < length && text[i] == '=';
      Begin(assignment);
      bool complete;
      if (assignment && i == start) {
        complete = Fail(1, 0);
      } else if (assignment) {
        complete = Expression(text.substr(i + 1), i + 1);
        // The target is scanned after its expression ran.
        Origin = 0;
        if (complete && !IsLetter(text[start]))
          complete = Fail(4, start);
        else if (complete)
          Program.Statements.back().Target = text.substr(start, NameEnd(text, start) - start);
      } else {
        complete = Expression(text.substr(start), 0);
      }
      End();
      int separator = i; // no ';' lies before i
      while (separator < length && text[separator] != ';')
        ++separator;
      if (!complete || separator + 1 >= length)
        return;
      start = separator + 1;
    }
  }

  // One expression, up to a ';', as the only statement.
  void Expression(std::string_view text)
  {
    Begin(false);
    Expression(text, 0);
    End();
  }

private:
  PROGRAM &Program;
  int Origin = 0; // added to the positions of the expression's steps
  int Count = 0;  // pending entries
  unsigned char Codes[MaxEntries], Priorities[MaxEntries];
  int Source[MaxEntries + 3]; // the variable's step that a slot holds, or -1
  int OpenParens = 0;
  bool AfterOperator = false; // the last token was an operator character other than ')'
  bool ExpectOperand = true;  // a '-' read now is the unary minus
  bool AfterFunction = false; // the last token was a function name or '('

  void Begin(bool assignment)
  {
    Origin = 0;
    const int first = static_cast<int>(Program.Steps.size());
    Program.Statements.push_back({assignment, first, 0, 1, {}});
  }
  void End()
  {
    PROGRAM::STATEMENT &statement = Program.Statements.back();
    statement.StepCount = static_cast<int>(Program.Steps.size()) - statement.FirstStep;
    if (statement.StepCount == 0 || Program.Steps.back().Kind == STEP::Fail)
      return;
    // An expression's result is only seen as text; an assignment's number goes to the store.
    if (Program.Steps.back().Kind == STEP::Apply && !statement.Assignment)
      Program.Steps.back().ValueRead = false;
    // A variable read as the result is seen as it was read, even when a host function that
    // runs later (this happens with low function priorities) stores another value.
    if (const int read = Source[0]; read >= 0)
      Program.Steps[read].KeepText = std::any_of(Program.Steps.begin() + read, Program.Steps.end(),
                                                 [](const STEP &step) { return step.CallsHost(); });
  }
  void Emit(STEP::KIND kind, int code, int slot, int position, std::string_view text = {},
            double value = 0.0)
  {
    Program.Steps.push_back({kind, static_cast<unsigned char>(code),
                             static_cast<unsigned char>(slot), Origin + position, value,
                             std::string(text)});
    Program.CallsHost |= Program.Steps.back().CallsHost();
    // Storing or applying at a slot empties the two above it.
    int &slots = Program.Statements.back().Slots;
    slots = std::max(slots, slot + 3);
    if (kind != STEP::Fail) {
      Source[slot] = kind == STEP::Variable ? static_cast<int>(Program.Steps.size()) - 1 : -1;
      Source[slot + 1] = Source[slot + 2] = -1;
    }
  }
  bool Fail(int code, int position)
  {
    Emit(STEP::Fail, code, 0, position);
    return false;
  }
  bool Push(int code, int priority, int position)
  {
    if (Count >= MaxEntries)
      return Fail(7, position);
    Codes[Count] = static_cast<unsigned char>(code);
    Priorities[Count++] = static_cast<unsigned char>(priority);
    return true;
  }

  // Applies the pending entries that bind at least as strongly (ties: the left one first), but
  // never past the '(' that a ')' closes; then the symbol's own entry waits.
  bool Operator(unsigned char symbol, int position)
  {
    int code, priority;
    if (symbol == '-') {
      code = ExpectOperand ? CodeNegate : 240;
      priority = ExpectOperand ? 254 : 251;
    } else if (symbol == ')') { // down to the matching '(' entry, whose priority is this depth
      code = CodeParenthesis;
      priority = static_cast<unsigned char>(OpenParens);
      if (--OpenParens < 0)
        return Fail(10, position);
    } else {
      const OPERATOR &entry = *std::find_if(std::begin(Operators), std::end(Operators),
                                            [&](const OPERATOR &o) { return o.Symbol == symbol; });
      code = entry.Code;
      priority = entry.Priority;
    }
    bool parenthesisApplied = false;
    while (Count > 0 && !parenthesisApplied && Priorities[Count - 1] >= priority) {
      --Count;
      Emit(STEP::Apply, Codes[Count], Count, position);
      AfterOperator = false;
      parenthesisApplied = Codes[Count] == CodeParenthesis;
    }
    return parenthesisApplied || Push(code, priority, position);
  }

  bool Expression(std::string_view text, int origin)
  {
    Origin = origin;
    Count = OpenParens = 0;
    std::fill(std::begin(Source), std::end(Source), -1);
    ExpectOperand = true;
    AfterFunction = AfterOperator = false;
    const int length = static_cast<int>(text.size());
    auto operandEnds = [&](int at) {
      return at >= length || text[at] == ';' || IsOperatorChar(text[at]);
    };
    // An operand right after ')' would silently replace the parenthesis' value.
    auto afterCloseParen = [&](int at) { return at >= 1 && text[at - 1] == ')'; };
    int p = 0;
    do {
      const char c = p < length ? text[p] : '\0';
      if (p < length && c == ';')
        break;
      if (p < length && IsNumberStart(c)) {
        if (afterCloseParen(p))
          return Fail(1, p);
        NUMBER number = ReadNumber(text, p);
        p = number.End;
        if (!number.Valid)
          return Fail(3, p);
        if (Count >= MaxEntries)
          return Fail(6, p);
        Emit(STEP::Number, 0, Count, p, number.Text, number.Value);
        AfterOperator = false;
        if (!operandEnds(p))
          return Fail(1, p);
        ExpectOperand = AfterFunction = false;
      } else if (p < length && IsLetter(c)) {
        if (afterCloseParen(p))
          return Fail(1, p);
        const int start = p;
        p = NameEnd(text, p);
        const std::string_view name = text.substr(start, p - start);
        AfterFunction = false;
        if (const int function = FindFunction(name)) {
          if (!Push(function, Program.FunctionPriority, p))
            return false;
          AfterFunction = true;
        } else {
          Emit(STEP::Variable, 0, Count, p, name); // an unknown name fails before a full stack
          if (Count >= MaxEntries)
            return Fail(6, p);
          AfterOperator = ExpectOperand = false;
          if (!operandEnds(p))
            return Fail(1, p);
        }
      } else if (p < length && IsOpenParen(c)) {
        // '(' only at the start, after an operator, a function name or another '('.
        if (!AfterOperator && !AfterFunction && p >= 1)
          return Fail(1, p);
        ++p;
        if (!Push(CodeParenthesis, static_cast<unsigned char>(++OpenParens), p))
          return false;
        AfterOperator = false;
        ExpectOperand = AfterFunction = true;
      } else {
        if (p >= length || !IsOperatorChar(c))
          return Fail(1, p);
        if (AfterOperator)
          return Fail(14, p);
        unsigned char symbol = static_cast<unsigned char>(text[p++]);
        const char next = p < length ? text[p] : '\0';
        if (c == '>' && next == '=')
          symbol = SymbolGreaterEqual;
        else if (c == '<' && next == '=')
          symbol = SymbolLessEqual;
        else if (c == '<' && next == '>')
          symbol = SymbolNotEqual;
        if (symbol != static_cast<unsigned char>(c))
          ++p;
        if (!Operator(symbol, p))
          return false;
        if (symbol != ')')
          AfterOperator = true;
        AfterFunction = false;
      }
    } while (p < length);
    if (!Operator(SymbolEnd, p))
      return false;
    return OpenParens > 0 ? Fail(13, p) : true;
  }
};

int RandomBelow(int n)
{
  // Its own sequence, apart from the network's weights; the same in every run.
  static std::minstd_rand generator;
  if (n <= 0)
    return 0;
  return static_cast<int>(generator() % static_cast<unsigned>(n));
}

std::string CALC::RemoveSpaces(std::string_view text)
{
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (c != ' ')
      result += c;
  return result;
}

bool CALC::IsOperatorChar(char c)
{
  static constexpr std::string_view Operators = "%&)*+-/<=>@\\^{|}\xA4";
  return c != '\0' && Operators.find(c) != std::string_view::npos;
}

int CALC::FindFunction(std::string_view name)
{
  const auto *found = std::find(std::begin(FunctionNames), std::end(FunctionNames), name);
  return found == std::end(FunctionNames) ? 0 : static_cast<int>(found - FunctionNames) + 1;
}

std::string CALC::ScanNumber(std::string_view text, int &position)
{
  ErrorCode = ErrorPosition = 0;
  const int start = position;
  if (start >= static_cast<int>(text.size()) || !IsNumberStart(text[start])) {
    ErrorPosition = start;
    ErrorCode = 5;
    return {};
  }
  NUMBER number = ReadNumber(text, start);
  position = number.End;
  if (!number.Valid) {
    ErrorPosition = start;
    ErrorCode = 3;
  }
  return std::move(number.Text);
}

std::string CALC::ScanName(std::string_view text, int &position)
{
  ErrorCode = ErrorPosition = 0;
  const int start = position;
  if (start >= static_cast<int>(text.size()) || !IsLetter(text[start])) {
    ErrorPosition = start;
    ErrorCode = 4;
    return {};
  }
  position = NameEnd(text, start);
  return std::string(text.substr(start, position - start));
}

double CALC::CallHost(int index, double argument)
{
  // The host may evaluate on this calculator, a level up; an exception leaves the level as it was.
  struct LEVEL {
    int &Level;
    ~LEVEL() { --Level; }
  } raised{++Level};
  return UserFunction[index](argument);
}

bool CALC::Apply(int code, SLOT &left, const SLOT &right, bool valueRead)
{
  // A computed value in parentheses stays as it is, its text included.
  if (code == CodeParenthesis && right.Kind == SLOT::Computed) {
    left = right;
    return true;
  }
  const double l = left.Value, r = right.Value, a = r; // a: a function's argument
  double result = 0.0;
  // One line an operation where it fits.
  // clang-format off
  switch (code) {
  case 1: result = std::sin(a); break;
  case 2: result = std::cos(a); break;
  case 3:
    if (std::cos(a) == 0)
      ErrorCode = 9;
    result = std::tan(a);
    break;
  case 4:
    if (std::sin(a) == 0)
      ErrorCode = 9;
    result = 1.0 / std::tan(a);
    break;
  case 5: result = std::exp(a); break;
  case 6:
  case 11:
    if (a <= 0)
      ErrorCode = 9;
    result = code == 6 ? std::log(a) : std::log10(a);
    break;
  case 7:
  case 8:
    if (a < -1 || a > 1)
      ErrorCode = 9;
    result = code == 7 ? std::asin(a) : std::acos(a);
    break;
  case 9: result = std::atan(a); break;
  case 10: result = 1.0 / std::atan(a); break;
  case 12:
    if (a < 0)
      ErrorCode = 9;
    result = std::sqrt(a);
    break;
  case 13: result = std::fabs(a); break;
  case 14: result = std::floor(a); break;
  case 15: result = std::sinh(a); break;
  case 16: result = std::cosh(a); break;
  case 17: result = std::tanh(a); break;
  case 18: result = 1.0 / std::tanh(a); break;
  case CodeRandom: {
    const double limit = std::trunc(std::fabs(a)); // beyond 32 bits: the largest int
    result = RandomBelow(limit >= INT_MAX ? INT_MAX : static_cast<int>(limit));
    break;
  }
  case 20:
  case 21:
  case 22:
    if (!UserFunction[code - CodeFirstHost])
      ErrorCode = 15;
    else if (Level + 1 >= MaxLevels)
      ErrorCode = 16;
    else
      result = CallHost(code - CodeFirstHost, a); // it may leave an error of its own
    break;
  case 23: result = a * 3.141592653589793; break;
  case 226: result = l != r; break;
  case CodeRound: {
    if (r < 0 || r >= 16) {
      ErrorCode = 9;
      break;
    }
    if (l <= -1e15 || l >= 1e15 || (l != 0 && l >= -1e-15 && l <= 1e-15)) {
      result = l;
      break;
    }
    const int decimals = static_cast<int>(r);
    left = {SLOT::Fixed, CALC_VAR::TextToNumber(FixedText(l, decimals)), l, decimals};
    return true;
  }
  case 228:
  case 229:
  case 243:
    if (r == 0)
      ErrorCode = 8;
    else if (code == 228)
      result = l - std::floor(l / r) * r;
    else if (code == 229)
      result = std::floor(l / r + 0.5) * r;
    else
      result = l / r;
    break;
  case 230: result = l * r * 0.01; break;
  case 231: result = l != 0 || r != 0; break;
  case 232: result = l != 0 && r != 0; break;
  case 233: result = l >= r; break;
  case 234: result = l <= r; break;
  case 235: result = l > r; break;
  case 236: result = l < r; break;
  case 237: result = l == r; break;
  case 238: result = l >= r ? l : r; break;
  case 239: result = l <= r ? l : r; break;
  case 240: result = l - r; break;
  case 241: result = l + r; break;
  case 242: result = l * r; break;
  case 244: result = Power(l, r, ErrorCode); break;
  case CodeParenthesis: result = r; break;
  case CodeNegate: result = -r; break;
  }
  // clang-format on
  if (ErrorCode)
    return false;
  // Overflow, 0 * infinity and the unguarded divisions by zero: no such text leaves here.
  if (!std::isfinite(result)) {
    ErrorCode = 9;
    return false;
  }
  left = {SLOT::Computed, valueRead ? CALC_VAR::Rounded(result) : result, result, 0};
  return true;
}

bool CALC::Run(const PROGRAM &program, int index, SLOT *slots, std::string *result)
{
  std::string kept; // the text of a Kept slot
  const PROGRAM::STATEMENT &statement = program.Statements[index];
  ErrorCode = ErrorPosition = 0;
  std::fill(slots, slots + statement.Slots, SLOT{});
  const STEP *step = program.Steps.data() + statement.FirstStep;
  for (int i = 0; i < statement.StepCount; ++i, ++step) {
    SLOT &slot = slots[step->Slot];
    switch (step->Kind) {
    case STEP::Number:
      slot = {SLOT::Number, step->Value, 0.0, statement.FirstStep + i};
      break;
    case STEP::Variable: {
      const int variable = Vars.IndexOf(step->Text);
      if (variable < 0)
        ErrorCode = 11;
      else {
        Vars.Error = 0;
        slot = {SLOT::Variable, Vars.Number(variable), 0.0, variable};
        if (step->KeepText) {
          kept = Vars.ValueList[variable];
          slot.Kind = SLOT::Kept;
        }
      }
      break;
    }
    case STEP::Apply:
      Apply(step->Code, slot, slots[step->Slot + 1], step->ValueRead);
      break;
    case STEP::Fail:
      ErrorCode = step->Code;
      break;
    }
    if (ErrorCode) {
      ErrorPosition = step->Position;
      return false;
    }
    slots[step->Slot + 1] = SLOT{};
    slots[step->Slot + 2] = SLOT{};
  }
  if (result && slots[0].Kind == SLOT::Kept)
    *result = kept;
  else if (result)
    Text(program, slots[0], *result);
  return true;
}

void CALC::Text(const PROGRAM &program, const SLOT &slot, std::string &text) const
{
  char number[NumberTextCapacity];
  switch (slot.Kind) {
  case SLOT::Number:
    text = program.Steps[slot.Index].Text;
    break;
  case SLOT::Variable:
    text = Vars.ValueList[slot.Index]; // exactly as stored
    break;
  case SLOT::Computed:
    text.assign(number, WriteNumber(slot.Raw, CalculatorNumbers, number));
    break;
  case SLOT::Fixed:
    text = FixedText(slot.Raw, slot.Index);
    break;
  default:
    text.clear();
  }
}

const std::string &CALC::Execute(const std::string &script)
{
  if (&script == &ExecuteResult) // the last result run as a script: host functions overwrite it
    return Execute(std::string(script));
  if (!Compiled || Compiled->Source != script || Compiled->FunctionPriority != FunctionPriority) {
    auto program = std::make_shared<PROGRAM>();
    program->Source = script;
    program->FunctionPriority = FunctionPriority;
    COMPILER(*program).Script(RemoveSpaces(script));
    Compiled = std::move(program);
  }
  const PROGRAM *program = Compiled.get();
  // A host function may compile another script in its place: then a copy keeps this one.
  const std::shared_ptr<const PROGRAM> kept = program->CallsHost ? Compiled : nullptr;
  ErrorCode = ErrorPosition = Assigned = 0;
  SLOT slots[MaxEntries + 3]; // Run empties those a statement uses
  const int count = static_cast<int>(program->Statements.size());
  for (int i = 0; i < count; ++i) {
    const PROGRAM::STATEMENT &statement = program->Statements[i];
    if (statement.Assignment)
      Assigned = 1;
    // Texts are made only where they are seen, into strings that keep their room.
    std::string &result = i == count - 1 ? ExecuteResult : StatementResult;
    const bool seen = statement.Assignment || i == count - 1;
    if (!Run(*program, i, slots, seen ? &result : nullptr)) {
      ExecuteResult.clear();
      return ExecuteResult;
    }
    if (statement.Assignment)
      Vars.SetValue(statement.Target, result, slots[0].Value);
  }
  return ExecuteResult;
}

std::string CALC::Evaluate(std::string_view expression)
{
  PROGRAM program;
  program.FunctionPriority = FunctionPriority;
  COMPILER(program).Expression(RemoveSpaces(expression));
  SLOT slots[MaxEntries + 3];
  std::string result;
  Run(program, 0, slots, &result);
  return result;
}
