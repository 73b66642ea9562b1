// The calculator: its table of operations, the scanner, a compiler that turns each statement
// into the steps an operator-precedence stack machine takes, and the runner of those steps.
#include "Calc.h"
#include "CalcScanner.h"
#include "Numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <random>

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

int RandomBelow(int n)
{
  // Its own sequence, apart from the network's weights; the same in every run.
  static std::minstd_rand generator;
  if (n <= 0)
    return 0;
  return static_cast<int>(generator() % static_cast<unsigned>(n));
}

namespace
{

// x to the power y: exp(y ln x) for a positive base; a negative base takes whole exponents.
bool Power(double x, double y, double &result)
{
  if (x == 0) {
    result = y == 0 ? 1.0 : 0.0;
    return !(y < 0);
  }
  if (x > 0) {
    result = std::exp(y * std::log(x));
    return true;
  }
  if (std::floor(y) != y)
    return false;
  Power(-x, y, result);
  if (std::fmod(std::floor(y), 2.0) != 0)
    result = -result;
  return true;
}

// The square root, under both of its names.
bool SquareRoot(double, double r, double &result)
{
  result = std::sqrt(r);
  return !(r < 0);
}

double Random(double bound)
{
  const double limit = std::trunc(std::fabs(bound)); // beyond 32 bits: the largest int
  return RandomBelow(limit >= INT_MAX ? INT_MAX : static_cast<int>(limit));
}

// An operation's Compute: the value from l and r, false where `defined` does not hold.
#define COMPUTE(defined, value)                                                                    \
  [](double l, double r, double &result) {                                                         \
    (void)l, (void)r;                                                                              \
    result = (value);                                                                              \
    return static_cast<bool>(defined);                                                             \
  }

// clang-format off
const CALC_OPERATION Operations[] = {
    // Functions take r, the operand after their name; angles in radians.
    {"sin", 1, 255, 1, COMPUTE(true, std::sin(r)), NumericError},
    {"cos", 2, 255, 1, COMPUTE(true, std::cos(r)), NumericError},
    {"tan", 3, 255, 1, COMPUTE(std::cos(r) != 0, std::tan(r)), NumericError},
    {"cotg", 4, 255, 1, COMPUTE(std::sin(r) != 0, 1.0 / std::tan(r)), NumericError},
    {"exp", 5, 255, 1, COMPUTE(true, std::exp(r)), NumericError},
    {"ln", 6, 255, 1, COMPUTE(!(r <= 0), std::log(r)), NumericError},
    {"asin", 7, 255, 1, COMPUTE(!(r < -1 || r > 1), std::asin(r)), NumericError},
    {"acos", 8, 255, 1, COMPUTE(!(r < -1 || r > 1), std::acos(r)), NumericError},
    {"atan", 9, 255, 1, COMPUTE(true, std::atan(r)), NumericError},
    {"acotg", 10, 255, 1, COMPUTE(true, 1.0 / std::atan(r)), NumericError},
    {"log", 11, 255, 1, COMPUTE(!(r <= 0), std::log10(r)), NumericError},
    {"sqr", 12, 255, 1, SquareRoot, NumericError},
    {"abs", 13, 255, 1, COMPUTE(true, std::fabs(r)), NumericError},
    {"int", 14, 255, 1, COMPUTE(true, std::floor(r)), NumericError},
    {"sinh", 15, 255, 1, COMPUTE(true, std::sinh(r)), NumericError},
    {"cosh", 16, 255, 1, COMPUTE(true, std::cosh(r)), NumericError},
    {"tanh", 17, 255, 1, COMPUTE(true, std::tanh(r)), NumericError},
    {"cotgh", 18, 255, 1, COMPUTE(true, 1.0 / std::tanh(r)), NumericError},
    {"rnd", 19, 255, 1, COMPUTE(true, Random(r)), NumericError},
    {"use1", 20, 255, 1, nullptr, NoHostFunction}, // CALC::UserFunction[0]
    {"use2", 21, 255, 1, nullptr, NoHostFunction},
    {"use3", 22, 255, 1, nullptr, NoHostFunction},
    {"pi", 23, 255, 1, COMPUTE(true, r * 3.141592653589793), NumericError},
    // The name most languages give the square root, which the window offers as an example.
    {"sqrt", 12, 255, 1, SquareRoot, NumericError},
    // Operators. Code 245, the end of an expression, only applies every pending entry.
    {"<>", 226, 249, 2, COMPUTE(true, l != r), NumericError},
    {"\xA4", 227, 200, 2, COMPUTE(!(r < 0 || r >= 16), l), NumericError}, // l to r decimals
    {"\\", 228, 252, 2, COMPUTE(r != 0, l - std::floor(l / r) * r), DivisionByZero},
    {"@", 229, 252, 2, COMPUTE(r != 0, std::floor(l / r + 0.5) * r), DivisionByZero},
    {"%", 230, 252, 2, COMPUTE(true, l * r * 0.01), NumericError},
    {"|", 231, 248, 2, COMPUTE(true, l != 0 || r != 0), NumericError},
    {"&", 232, 248, 2, COMPUTE(true, l != 0 && r != 0), NumericError},
    {">=", 233, 249, 2, COMPUTE(true, l >= r), NumericError},
    {"<=", 234, 249, 2, COMPUTE(true, l <= r), NumericError},
    {">", 235, 249, 2, COMPUTE(true, l > r), NumericError},
    {"<", 236, 249, 2, COMPUTE(true, l < r), NumericError},
    {"=", 237, 249, 2, COMPUTE(true, l == r), NumericError},
    {"}", 238, 250, 2, COMPUTE(true, l >= r ? l : r), NumericError},
    {"{", 239, 250, 2, COMPUTE(true, l <= r ? l : r), NumericError},
    {"-", 240, 251, 2, COMPUTE(true, l - r), NumericError},
    {"+", 241, 251, 2, COMPUTE(true, l + r), NumericError},
    {"*", 242, 252, 2, COMPUTE(true, l * r), NumericError},
    {"/", 243, 252, 2, COMPUTE(r != 0, l / r), DivisionByZero},
    {"^", 244, 253, 2, Power, NumericError},
    {"(", 246, 0, 1, COMPUTE(true, r), NumericError}, // closed by ')'; binds by its depth
    {"-", 247, 254, 1, COMPUTE(true, -r), NumericError},
};
// clang-format on
#undef COMPUTE

constexpr int FirstHostCode = 20;

bool IsHost(const CALC_OPERATION &operation)
{
  return operation.Compute == nullptr;
}

// `value` in fixed notation with `decimals` decimals, as "%.<decimals>lf" writes it.
std::string FixedText(double value, int decimals)
{
  char text[48];
  return std::string(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

} // namespace

const CALC_OPERATION *FindOperation(std::string_view symbol, int arity)
{
  for (const CALC_OPERATION &operation : Operations)
    if (operation.Symbol == symbol && operation.Arity == arity)
      return &operation;
  return nullptr;
}

namespace
{
const CALC_OPERATION &Parenthesis = *FindOperation("(", 1);
const CALC_OPERATION &RoundingOperator = *FindOperation("\xA4", 2);
} // namespace

bool IsOperatorChar(char c)
{
  static constexpr std::string_view Operators = "%&)*+-/<=>@\\^{|}\xA4";
  return c != '\0' && Operators.find(c) != std::string_view::npos;
}

std::string RemoveSpaces(std::string_view text)
{
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (c != ' ')
      result += c;
  return result;
}

CALC_TOKEN CALC_SCANNER::Next()
{
  const int length = static_cast<int>(Text.size());
  CALC_TOKEN token{CALC_TOKEN::Other, Position, Position + 1};
  const char c = Position < length ? Text[Position] : ';';
  int &p = token.To;
  if (c == ';') {
    token.Kind = CALC_TOKEN::End;
    p = Position;
  } else if (IsDigit(c) || c == '.') {
    token.Kind = CALC_TOKEN::Number;
    for (p = Position; p < length && IsDigit(Text[p]);)
      ++p;
    if (p < length && Text[p] == '.')
      for (++p; p < length && IsDigit(Text[p]);)
        ++p;
    if (p < length && (Text[p] == 'E' || Text[p] == 'e')) {
      ++p;
      if (p < length && (Text[p] == '+' || Text[p] == '-'))
        ++p;
      int count = 0, exponent = 0;
      for (; p < length && IsDigit(Text[p]); ++p, ++count)
        if (count < 4)
          exponent = exponent * 10 + (Text[p] - '0');
      token.Valid = count > 0 && count <= 3 && exponent <= 307;
    }
    // Many mantissa digits can still pass the exponent's limit.
    const double value = CALC_VAR::TextToNumber(Text.substr(Position, p - Position));
    token.Valid = token.Valid && std::isfinite(value);
    if (token.Valid) {
      token.Normal = CALC_VAR::NumberToText(value);
      token.Value = CALC_VAR::TextToNumber(token.Normal);
    }
  } else if (IsLetter(c)) {
    token.Kind = CALC_TOKEN::Name;
    while (p < length && (IsLetter(Text[p]) || IsDigit(Text[p])))
      ++p;
  } else if (c == '(' || c == ')') {
    token.Kind = c == '(' ? CALC_TOKEN::Open : CALC_TOKEN::Close;
  } else if (IsOperatorChar(c)) {
    token.Kind = CALC_TOKEN::Operator;
    const char next = p < length ? Text[p] : '\0';
    if ((c == '>' && next == '=') || (c == '<' && (next == '=' || next == '>')))
      ++p;
  }
  token.Symbol = Text.substr(token.From, p - token.From);
  Position = p;
  return token;
}

// An operand. Its number is read when an operation takes it; its text is made only when it is
// the result. SLOT{} is the empty operand, which reads as 0.
struct CALC::SLOT {
  enum KIND : unsigned char { Empty, Number, Variable, Kept, Computed, Fixed };
  KIND Kind;
  int Index;    // Number: its step; Fixed: the decimals
  double Value; // Computed: the result before rounding; Fixed: the number before rounding
};

namespace
{

using STEP = CALC_PROGRAM::STEP;

// Follows the stack machine through the text: which entries are pending, and so in which order
// operands are stored and entries applied, depends on the text alone.
class COMPILER
{
public:
  COMPILER(CALC_PROGRAM &program, int functionPriority)
      : Program(program), FunctionPriority(functionPriority)
  {
  }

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
        complete = Fail(SyntaxError, 0);
      } else if (assignment) {
        complete = Expression(text.substr(i + 1), i + 1);
        // The target is scanned after its expression ran.
        Origin = 0;
        const CALC_TOKEN target = CALC_SCANNER(text, start).Next();
        if (complete && target.Kind != CALC_TOKEN::Name)
          complete = Fail(NotAName, start);
        else if (complete)
          Program.Statements.back().Target = target.Symbol;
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
  CALC_PROGRAM &Program;
  const int FunctionPriority;
  int Origin = 0; // added to the positions of the expression's steps
  int Count = 0;  // pending entries
  const CALC_OPERATION *Entries[CALC::MaxEntries];
  unsigned char Priorities[CALC::MaxEntries];
  int Source[CALC::MaxEntries + 3]; // the variable's step that a slot holds, or -1
  int OpenParens = 0;

  void Begin(bool assignment)
  {
    Origin = 0;
    const int first = static_cast<int>(Program.Steps.size());
    Program.Statements.push_back({assignment, first, 0, 1, {}});
  }
  void End()
  {
    CALC_PROGRAM::STATEMENT &statement = Program.Statements.back();
    statement.StepCount = static_cast<int>(Program.Steps.size()) - statement.FirstStep;
    // A variable read as the result is seen as it was read, even when a host function that
    // runs later (this happens with low function priorities) stores another value.
    if (statement.StepCount > 0 && Program.Steps.back().Kind != STEP::Fail && Source[0] >= 0)
      Program.Steps[Source[0]].KeepText = true;
  }
  void Emit(STEP::KIND kind, int slot, int position, const CALC_OPERATION *operation = nullptr,
            CALC_TOKEN *token = nullptr)
  {
    STEP step{kind, static_cast<unsigned char>(slot), 0, false, Origin + position, operation};
    if (token) {
      step.Value = token->Value;
      step.Text = kind == STEP::Number ? std::move(token->Normal) : std::string(token->Symbol);
    }
    Program.Steps.push_back(std::move(step));
    // Storing or applying at a slot empties the two above it.
    int &slots = Program.Statements.back().Slots;
    slots = std::max(slots, slot + 3);
    Source[slot] = kind == STEP::Variable ? static_cast<int>(Program.Steps.size()) - 1 : -1;
    Source[slot + 1] = Source[slot + 2] = -1;
  }
  bool Fail(CALC_ERROR error, int position)
  {
    Program.Steps.push_back({STEP::Fail, 0, error, false, Origin + position});
    return false;
  }
  bool Push(const CALC_OPERATION &operation, int priority, int position)
  {
    if (Count >= CALC::MaxEntries)
      return Fail(EntryStackFull, position);
    Entries[Count] = &operation;
    Priorities[Count++] = static_cast<unsigned char>(priority);
    return true;
  }

  // Applies the pending entries that bind at least as strongly (ties: the left one first), but
  // never past the '(' that a ')' closes; then `operation` waits (the end, null, never does).
  bool ProcessOperator(const CALC_OPERATION *operation, int priority, int position)
  {
    bool parenthesisApplied = false;
    while (Count > 0 && !parenthesisApplied && Priorities[Count - 1] >= priority) {
      --Count;
      Emit(STEP::Apply, Count, position, Entries[Count]);
      parenthesisApplied = Entries[Count] == &Parenthesis;
    }
    return parenthesisApplied || !operation || Push(*operation, priority, position);
  }

  bool Expression(std::string_view text, int origin)
  {
    Origin = origin;
    Count = OpenParens = 0;
    std::fill(std::begin(Source), std::end(Source), -1);
    if (text.empty())
      return Fail(SyntaxError, 0);
    // What the last token was: a '(' may follow only an operator, a function or another '(';
    // an operand may follow no ')', and only an operator, a ')' or the end may follow an operand.
    enum { Start, Operand, Function, Open, Operator, Close } last = Start;
    bool afterOperator = false; // an operator other than ')' came last, or before a function
    bool expectOperand = true;  // a '-' read now is the unary minus
    CALC_SCANNER scanner(text);
    CALC_TOKEN token;
    for (token = scanner.Next(); token.Kind != CALC_TOKEN::End; token = scanner.Next()) {
      const bool isOperator = token.Kind == CALC_TOKEN::Operator || token.Kind == CALC_TOKEN::Close;
      const bool isOperand = token.Kind == CALC_TOKEN::Number || token.Kind == CALC_TOKEN::Name;
      if ((last == Operand && !isOperator) || (last == Close && isOperand))
        return Fail(SyntaxError, token.From);
      switch (token.Kind) {
      case CALC_TOKEN::Number:
        if (!token.Valid)
          return Fail(BadNumber, token.To);
        if (Count >= CALC::MaxEntries)
          return Fail(OperandStackFull, token.To);
        Emit(STEP::Number, Count, token.To, nullptr, &token);
        afterOperator = expectOperand = false;
        last = Operand;
        break;
      case CALC_TOKEN::Name:
        if (const CALC_OPERATION *function = FindOperation(token.Symbol, 1)) {
          if (!Push(*function, FunctionPriority, token.To))
            return false;
          last = Function;
          break;
        }
        // An unknown name fails before a full stack.
        Emit(STEP::Variable, Count, token.To, nullptr, &token);
        if (Count >= CALC::MaxEntries)
          return Fail(OperandStackFull, token.To);
        afterOperator = expectOperand = false;
        last = Operand;
        break;
      case CALC_TOKEN::Open:
        if (last == Operand || last == Close)
          return Fail(SyntaxError, token.From);
        if (!Push(Parenthesis, static_cast<unsigned char>(++OpenParens), token.To))
          return false;
        afterOperator = false;
        expectOperand = true;
        last = Open;
        break;
      case CALC_TOKEN::Close: { // applies down to its '(' entry, whose priority is this depth
        if (afterOperator)
          return Fail(DoubleOperator, token.From);
        const int depth = OpenParens--;
        if (OpenParens < 0)
          return Fail(MissingOpenParen, token.To);
        if (!ProcessOperator(&Parenthesis, static_cast<unsigned char>(depth), token.To))
          return false;
        last = Close;
        break;
      }
      case CALC_TOKEN::Operator: {
        if (afterOperator)
          return Fail(DoubleOperator, token.From);
        const CALC_OPERATION &operation =
            *FindOperation(token.Symbol, token.Symbol == "-" && expectOperand ? 1 : 2);
        if (!ProcessOperator(&operation, operation.Priority, token.To))
          return false;
        afterOperator = true;
        last = Operator;
        break;
      }
      default:
        return Fail(SyntaxError, token.From);
      }
    }
    if (!ProcessOperator(nullptr, 0, token.From))
      return false;
    return OpenParens > 0 ? Fail(MissingCloseParen, token.From) : true;
  }
};

} // namespace

CALC_PROGRAM CALC::Compile(std::string_view script) const
{
  CALC_PROGRAM program;
  COMPILER(program, FunctionPriority).Script(RemoveSpaces(script));
  return program;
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

bool CALC::Apply(const CALC_OPERATION &operation, SLOT &left, const SLOT &right)
{
  // A computed value in parentheses stays as it is, its text included.
  if (&operation == &Parenthesis && right.Kind == SLOT::Computed) {
    left = right;
    return true;
  }
  // The number an operation reads, rounded as its text would be read.
  auto number = [](const SLOT &slot) {
    if (slot.Kind == SLOT::Computed)
      return CALC_VAR::Rounded(slot.Value);
    if (slot.Kind == SLOT::Fixed)
      return CALC_VAR::TextToNumber(FixedText(slot.Value, slot.Index));
    return slot.Value;
  };
  const double l = operation.Arity == 2 ? number(left) : 0.0, r = number(right);
  double result = 0.0;
  if (!IsHost(operation)) {
    if (!operation.Compute(l, r, result))
      ErrorCode = operation.Error;
  } else if (!UserFunction[operation.Code - FirstHostCode]) {
    ErrorCode = operation.Error;
  } else if (Level + 1 >= MaxLevels) {
    ErrorCode = TooDeep;
  } else {
    result = CallHost(operation.Code - FirstHostCode, r); // it may leave an error of its own
  }
  if (ErrorCode)
    return false;
  // Overflow, 0 * infinity and the unguarded divisions by zero: no such text leaves here.
  if (!std::isfinite(result)) {
    ErrorCode = NumericError;
    return false;
  }
  // The rounding operator keeps its decimals in the text, but for values that fixed notation
  // would show wrongly.
  const bool fixed = !(l <= -1e15 || l >= 1e15 || (l != 0 && l >= -1e-15 && l <= 1e-15));
  if (&operation == &RoundingOperator && fixed)
    left = {SLOT::Fixed, static_cast<int>(r), l};
  else
    left = {SLOT::Computed, 0, result};
  return true;
}

bool CALC::Run(const CALC_PROGRAM &program, int index, SLOT *slots, std::string *result)
{
  std::string kept; // the text of a Kept slot
  const CALC_PROGRAM::STATEMENT &statement = program.Statements[index];
  ErrorCode = ErrorPosition = 0;
  std::fill(slots, slots + statement.Slots, SLOT{});
  const STEP *step = program.Steps.data() + statement.FirstStep;
  for (int i = 0; i < statement.StepCount; ++i, ++step) {
    SLOT &slot = slots[step->Slot];
    switch (step->Kind) {
    case STEP::Number:
      slot = {SLOT::Number, statement.FirstStep + i, step->Value};
      break;
    case STEP::Variable: {
      const int variable = Vars.IndexOf(step->Text);
      if (variable < 0) {
        ErrorCode = UnknownName;
        break;
      }
      Vars.Error = 0;
      const std::string &text = Vars.ValueList[variable];
      slot = {SLOT::Variable, variable, CALC_VAR::TextToNumber(text)};
      if (step->KeepText) {
        kept = text;
        slot.Kind = SLOT::Kept;
      }
      break;
    }
    case STEP::Apply:
      Apply(*step->Operation, slot, slots[step->Slot + 1]);
      break;
    case STEP::Fail:
      ErrorCode = step->Error;
      break;
    }
    if (ErrorCode) {
      ErrorPosition = step->Position;
      return false;
    }
    slots[step->Slot + 1] = SLOT{};
    slots[step->Slot + 2] = SLOT{};
  }
  if (!result)
    return true;
  const SLOT &slot = slots[0];
  char number[NumberTextCapacity];
  if (slot.Kind == SLOT::Number)
    *result = program.Steps[slot.Index].Text;
  else if (slot.Kind == SLOT::Kept)
    *result = std::move(kept); // a variable's text exactly as stored
  else if (slot.Kind == SLOT::Computed)
    result->assign(number, WriteNumber(slot.Value, CalculatorNumbers, number));
  else if (slot.Kind == SLOT::Fixed)
    *result = FixedText(slot.Value, slot.Index);
  else
    result->clear();
  return true;
}

std::string CALC::Execute(const CALC_PROGRAM &program)
{
  ErrorCode = ErrorPosition = Assigned = 0;
  SLOT slots[MaxEntries + 3]; // Run empties those a statement uses
  std::string result;
  const int count = static_cast<int>(program.Statements.size());
  for (int i = 0; i < count; ++i) {
    const CALC_PROGRAM::STATEMENT &statement = program.Statements[i];
    if (statement.Assignment)
      Assigned = 1;
    // Texts are made only where they are seen.
    const bool seen = statement.Assignment || i == count - 1;
    if (!Run(program, i, slots, seen ? &result : nullptr))
      return {};
    if (statement.Assignment)
      Vars.SetValue(statement.Target, result);
  }
  return result;
}

std::string CALC::Evaluate(std::string_view expression)
{
  CALC_PROGRAM program;
  COMPILER(program, FunctionPriority).Expression(RemoveSpaces(expression));
  SLOT slots[MaxEntries + 3];
  std::string result;
  Run(program, 0, slots, &result);
  return result;
}
