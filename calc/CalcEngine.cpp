// Operator-precedence evaluation on per-level stacks, and ";"-separated scripts.
#include "Calc.h"

#include <algorithm>

namespace
{
// Operator symbols that are no single typed character: bytes that are no operator characters.
constexpr unsigned char SymbolGreaterEqual = 187;
constexpr unsigned char SymbolLessEqual = 171;
constexpr unsigned char SymbolNotEqual = 215;
constexpr unsigned char SymbolEnd = 172;
constexpr unsigned char SymbolRound = 164;

constexpr int CodeParenthesis = 246;
} // namespace

CALC_OPERAND *CALC::OperandSlot()
{
  ErrorCode = 0;
  const int k = OperatorCount[Level];
  if (k >= MaxEntries) {
    ErrorCode = 6;
    return nullptr;
  }
  CALC_OPERAND *slots = Operand[Level];
  slots[k + 1].Clear();
  slots[k + 2].Clear();
  OperandsUsed[Level] = std::max(OperandsUsed[Level], k + 1);
  AfterOperator[Level] = 0;
  return &slots[k];
}

void CALC::PushOperand(std::string_view text)
{
  if (CALC_OPERAND *slot = OperandSlot())
    slot->Assign(text);
}

void CALC::PushOperator(int code, int priority)
{
  ErrorCode = 0;
  const int k = OperatorCount[Level];
  if (k >= MaxEntries) {
    ErrorCode = 7;
    return;
  }
  EntryCode[Level][k] = static_cast<unsigned char>(code);
  EntryPriority[Level][k] = static_cast<unsigned char>(priority);
  OperatorCount[Level] = k + 1;
}

void CALC::OperatorCode(unsigned char symbol, int &code, int &priority)
{
  ErrorCode = 0;
  switch (symbol) {
  case SymbolNotEqual:
    code = 226, priority = 249;
    break;
  case SymbolRound:
    code = 227, priority = 200;
    break;
  case '\\':
    code = 228, priority = 252;
    break;
  case '@':
    code = 229, priority = 252;
    break;
  case '%':
    code = 230, priority = 252;
    break;
  case '|':
    code = 231, priority = 248;
    break;
  case '&':
    code = 232, priority = 248;
    break;
  case SymbolGreaterEqual:
    code = 233, priority = 249;
    break;
  case SymbolLessEqual:
    code = 234, priority = 249;
    break;
  case '>':
    code = 235, priority = 249;
    break;
  case '<':
    code = 236, priority = 249;
    break;
  case '=':
    code = 237, priority = 249;
    break;
  case '}':
    code = 238, priority = 250;
    break;
  case '{':
    code = 239, priority = 250;
    break;
  case '-':
    if (ExpectOperand[Level])
      code = 247, priority = 254; // unary minus
    else
      code = 240, priority = 251;
    break;
  case '+':
    code = 241, priority = 251;
    break;
  case '*':
    code = 242, priority = 252;
    break;
  case '/':
    code = 243, priority = 252;
    break;
  case '^':
    code = 244, priority = 253;
    break;
  case SymbolEnd:
    code = 245, priority = 0;
    break;
  case ')':
    // Down to the matching '(' entry, whose priority is this depth.
    code = CodeParenthesis;
    priority = static_cast<unsigned char>(OpenParens[Level]);
    if (--OpenParens[Level] < 0)
      ErrorCode = 10;
    break;
  default:
    code = 0, priority = 0, ErrorCode = 1;
  }
}

void CALC::ProcessOperator(unsigned char symbol)
{
  int code, priority;
  OperatorCode(symbol, code, priority);
  if (ErrorCode)
    return;
  const int level = Level;
  int &count = OperatorCount[level];
  // Apply the pending entries that bind at least as strongly (ties: the left one first),
  // but never past the '(' that a ')' closes.
  bool parenthesisApplied = false;
  while (count > 0 && !parenthesisApplied && EntryPriority[level][count - 1] >= priority) {
    const int k = --count;
    const int entry = EntryCode[level][k];
    // The result goes straight into slot k, where storing it would put it: no copy.
    ApplyTo(entry, Operand[level][k], Operand[level][k + 1], Operand[level][k]);
    if (ErrorCode)
      return;
    OperandSlot(); // empties the slots above, as storing an operand does; k < 80 always fits
    parenthesisApplied = entry == CodeParenthesis;
  }
  if (!parenthesisApplied)
    PushOperator(code, priority);
}

std::string_view CALC::EvaluateView(std::string_view text)
{
  ErrorCode = 0;
  ErrorPosition = 0;
  const int level = Level;
  OpenParens[level] = 0;
  OperatorCount[level] = 0;
  ExpectOperand[level] = 1;
  AfterFunction[level] = 0;
  AfterOperator[level] = 0;
  for (int slot = 0; slot < OperandsUsed[level]; ++slot)
    Operand[level][slot].Clear();
  OperandsUsed[level] = 0;

  const int length = static_cast<int>(text.size());
  auto operandEnds = [&](int at) {
    return at >= length || text[at] == ';' || IsOperatorChar(text[at]);
  };
  // An operand directly after ')' would silently replace the parenthesis' value.
  auto afterCloseParen = [&](int at) { return at >= 1 && text[at - 1] == ')'; };

  int p = 0;
  do {
    const char c = p < length ? text[p] : '\0';
    if (p < length && c == ';')
      break;
    if (p < length && IsNumberStart(c)) {
      if (afterCloseParen(p)) {
        ErrorCode = 1;
        break;
      }
      char number[CALC_VAR::NumberTextCapacity];
      int numberLength = ScanNumberTo(text, p, number);
      if (ErrorCode)
        break;
      PushOperand(std::string_view(number, numberLength));
      if (ErrorCode)
        break;
      if (!operandEnds(p)) {
        ErrorCode = 1;
        break;
      }
      ExpectOperand[level] = 0;
      AfterFunction[level] = 0;
    } else if (p < length && IsLetter(c)) {
      if (afterCloseParen(p)) {
        ErrorCode = 1;
        break;
      }
      std::string_view name = ScanNameView(text, p);
      if (ErrorCode)
        break;
      AfterFunction[level] = 0;
      if (int function = FindFunction(name)) {
        PushOperator(function, FunctionPriority);
        if (ErrorCode)
          break;
        AfterFunction[level] = 1;
        continue;
      }
      int index = Vars.IndexOf(name);
      if (index < 0) {
        ErrorCode = 11;
        break;
      }
      Vars.Error = 0;
      PushOperand(Vars.ValueList[index]); // exactly as stored
      if (ErrorCode)
        break;
      ExpectOperand[level] = 0;
      if (!operandEnds(p)) {
        ErrorCode = 1;
        break;
      }
    } else if (p < length && IsOpenParen(c)) {
      // '(' only at the start, after an operator, a function name or another '('.
      if (!AfterOperator[level] && !AfterFunction[level] && p >= 1) {
        ErrorCode = 1;
        break;
      }
      ++p;
      ++OpenParens[level];
      PushOperator(CodeParenthesis, static_cast<unsigned char>(OpenParens[level]));
      if (ErrorCode)
        break;
      AfterOperator[level] = 0;
      ExpectOperand[level] = 1;
      AfterFunction[level] = 1;
    } else {
      if (p >= length || !IsOperatorChar(c)) {
        ErrorCode = 1;
        break;
      }
      if (AfterOperator[level]) {
        ErrorCode = 14;
        break;
      }
      ++p;
      unsigned char symbol = static_cast<unsigned char>(c);
      const char next = p < length ? text[p] : '\0';
      if (c == '>' && next == '=')
        symbol = SymbolGreaterEqual;
      else if (c == '<' && next == '=')
        symbol = SymbolLessEqual;
      else if (c == '<' && next == '>')
        symbol = SymbolNotEqual;
      if (symbol != static_cast<unsigned char>(c))
        ++p;
      ProcessOperator(symbol);
      if (ErrorCode)
        break;
      if (symbol != ')')
        AfterOperator[level] = 1;
      AfterFunction[level] = 0;
    }
  } while (p < length);

  if (ErrorCode) {
    ErrorPosition = p;
    return {};
  }
  ProcessOperator(SymbolEnd);
  if (ErrorCode) {
    ErrorPosition = p;
    return {};
  }
  if (OpenParens[level] > 0) {
    ErrorPosition = p;
    ErrorCode = 13;
    return {};
  }
  return Operand[level][0].Text();
}

std::string CALC::Evaluate(std::string_view expression)
{
  if (expression.find(' ') == std::string_view::npos)
    return std::string(EvaluateView(expression));
  std::string spaceless = RemoveSpaces(expression);
  return std::string(EvaluateView(spaceless));
}

const std::string &CALC::NoResult()
{
  ExecuteResult.clear(); // a host function's own Execute may have left its result here
  return ExecuteResult;
}

const std::string &CALC::Execute(const std::string &script)
{
  if (&script == &ExecuteResult) // the last result run as a script: host functions overwrite it
    return Execute(std::string(script));
  std::string spaceless;
  std::string_view text = script;
  if (std::find(script.begin(), script.end(), ' ') != script.end()) {
    spaceless = RemoveSpaces(script);
    text = spaceless;
  }
  ErrorCode = 0;
  ErrorPosition = 0;
  Assigned = 0;
  const int length = static_cast<int>(text.size());
  std::string_view result;
  int start = 0;
  for (;;) {
    // The first '=' of a statement makes it an assignment.
    int i = start;
    while (i < length && text[i] != '=' && text[i] != ';')
      ++i;
    if (i < length && text[i] == '=') {
      Assigned = 1;
      if (i == start) {
        ErrorCode = 1;
        return NoResult();
      }
      result = EvaluateView(text.substr(i + 1));
      if (ErrorCode) {
        ErrorPosition += i + 1;
        return NoResult();
      }
      int position = start;
      std::string_view target = ScanNameView(text, position);
      if (ErrorCode)
        return NoResult();
      Vars.SetValue(target, result);
    } else {
      result = EvaluateView(text.substr(start));
      if (ErrorCode)
        return NoResult();
    }
    // No ';' lies before i, where the search for '=' stopped.
    int separator = i;
    while (separator < length && text[separator] != ';')
      ++separator;
    if (separator + 1 >= length)
      break;
    start = separator + 1;
  }
  ExecuteResult.assign(result);
  return ExecuteResult;
}
