// Operator-precedence evaluation on per-level stacks, and ";"-separated scripts.
#include "Calc.h"

#include <algorithm>
#include <cstring>

namespace
{
// Operator symbols that are no single typed character: bytes that are no operator characters.
constexpr unsigned char SymbolGreaterEqual = 187;
constexpr unsigned char SymbolLessEqual = 171;
constexpr unsigned char SymbolNotEqual = 215;
// EndExpression feeds this symbol to ProcessOperator; its priority 0 is below every pending entry,
// so it applies whatever is still waiting.
constexpr unsigned char SymbolEnd = 172;
constexpr unsigned char SymbolRound = 164;

// Marks a '(' on the entry stack. ProcessOperator stops applying entries once it has applied this
// one.
constexpr int CodeParenthesis = 246;
} // namespace

// Operands and entries share one numbering: with k entries pending, the next operand belongs in
// slot k, and entry k works on slots k and k + 1. The operand count is therefore never stored
// separately, and a second operand without an operator between would land in the same slot.
CALC_OPERAND *CALC::OperandSlot()
{
  ErrorCode = 0;
  const int k = OperatorCount[Level];
  if (k >= MaxEntries) {
    ErrorCode = 6;
    return nullptr;
  }
  CALC_OPERAND *slots = Operand[Level];
  // Entries without a left operand (unary minus, functions, '(') leave their own slot unwritten,
  // so the slots above must not keep old values. At k = 79 this reaches index 81, so a level's row
  // needs at least 82 slots.
  slots[k + 1].Clear();
  slots[k + 2].Clear();
  // The high-water mark tells BeginExpression how many slots to clear for the next expression.
  OperandsUsed[Level] = std::max(OperandsUsed[Level], k + 1);
  AfterOperator[Level] = 0;
  return &slots[k];
}

void CALC::PushOperand(std::string_view text)
{
  if (CALC_OPERAND *slot = OperandSlot())
    slot->Assign(text);
}

// Only stacks the entry and applies nothing. Prefix entries (functions and '(') come here
// directly, since no pending operator has its right operand yet; other operators come through
// ProcessOperator. Both values are kept as bytes, so a priority must lie in 0..255.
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
  // Keeps the largest number of entries the recorded statement ever had, because OperatorCount has
  // shrunk again by its end.
  if (Recording && Level == RecordingLevel && k >= RecordingEntries)
    RecordingEntries = k + 1;
}

// Notes one stack action in the order it happens. The level test keeps out the expressions that a
// host function evaluates a level higher while the outer script is still being recorded.
void CALC::RecordStep(TOKEN::KIND kind, int code, int slot, int textStart, int textSize)
{
  if (Recording && Level == RecordingLevel)
    Recording->Steps.push_back({kind, static_cast<unsigned char>(code),
                                static_cast<unsigned char>(slot), textStart, textSize});
}

// Translates a symbol into its entry code and priority; a higher priority binds more strongly. It
// depends on ExpectOperand for '-' and changes OpenParens for ')', so it must be called once per
// operator read.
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
    // Priority 254 lies above the 253 of '^', so in -2^2 the minus is applied first and '^' gets
    // -2 as its left operand.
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
    // More ')' than '(' is an error here, and ProcessOperator returns on it before it touches the
    // stacks.
    if (--OpenParens[Level] < 0)
      ErrorCode = 10;
    break;
  default:
    code = 0, priority = 0, ErrorCode = 1;
  }
}

// Applies the waiting entries that the new operator allows, then stacks the operator. In 2+3*4 the
// '*' (252) leaves '+' (251) waiting; in 8-3-2 the second '-' meets an equal 251, so 8-3 is
// applied first and 5 stands in slot 0.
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
    // The count drops before the operation, so that OperandSlot below addresses slot k, where the
    // result now stands.
    const int k = --count;
    const int entry = EntryCode[level][k];
    RecordStep(TOKEN::Operator, entry, k);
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

// Resets the state of the current level only, so an expression evaluated by a host function leaves
// the outer one's pending operands and entries alone.
void CALC::BeginExpression()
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
}

// Cuts one token from p and moves p past it without touching the stacks. A number's text is
// written to the caller's `number` buffer, while a variable is described by its place in the text.
bool CALC::ScanToken(std::string_view text, int &p, TOKEN &token, char *number)
{
  const int length = static_cast<int>(text.size());
  auto operandEnds = [&](int at) {
    // '(' is not an operator character, so an operand directly before it, as in 2(3), counts as
    // unended.
    return at >= length || text[at] == ';' || IsOperatorChar(text[at]);
  };
  // An operand directly after ')' would silently replace the parenthesis' value.
  auto afterCloseParen = [&](int at) { return at >= 1 && text[at - 1] == ')'; };

  const char c = p < length ? text[p] : '\0';
  token.Start = p;
  token.Unended = false;
  if (p < length && IsNumberStart(c)) {
    if (afterCloseParen(p)) {
      ErrorCode = 1;
      return false;
    }
    token.Kind = TOKEN::Number;
    token.TextSize = ScanNumberTo(text, p, number);
    if (ErrorCode)
      return false;
    // Only noted here and raised by RunToken after the operand has been looked up: an unknown
    // variable in a(2) gives error 11, a known one error 1.
    token.Unended = !operandEnds(p);
  } else if (p < length && IsLetter(c)) {
    if (afterCloseParen(p)) {
      ErrorCode = 1;
      return false;
    }
    std::string_view name = ScanNameView(text, p);
    if (int function = FindFunction(name)) {
      token.Kind = TOKEN::Function;
      token.Code = static_cast<unsigned char>(function);
    } else {
      token.Kind = TOKEN::Variable;
      token.TextStart = token.Start;
      token.TextSize = static_cast<int>(name.size());
      token.Unended = !operandEnds(p);
    }
  } else if (p < length && IsOpenParen(c)) {
    token.Kind = TOKEN::OpenParen;
    ++p;
  } else {
    if (p >= length || !IsOperatorChar(c)) {
      ErrorCode = 1;
      return false;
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
    // A changed symbol means that two characters were read, so the second one is consumed too.
    if (symbol != static_cast<unsigned char>(c))
      ++p;
    token.Kind = TOKEN::Operator;
    token.Code = symbol;
  }
  token.End = p;
  return true;
}

// Carries out one token on the stacks, for a fresh scan as well as for a recorded one. On false,
// ErrorCode is set and `position` is where to report it.
bool CALC::RunToken(const TOKEN &token, std::string_view operand, int &position)
{
  const int level = Level;
  // An operation fails only when a later operator applies it, so its error is reported behind that
  // operator: 1/0+2 gives position 4, just after the '+'.
  position = token.End;
  switch (token.Kind) {
  case TOKEN::Number:
    // The step is recorded before the push, with the count that PushOperand is about to use as its
    // slot.
    RecordStep(token.Kind, 0, OperatorCount[level], token.TextStart, token.TextSize);
    PushOperand(operand);
    if (ErrorCode)
      return false;
    if (token.Unended) {
      ErrorCode = 1;
      return false;
    }
    ExpectOperand[level] = 0;
    AfterFunction[level] = 0;
    return true;
  case TOKEN::Function:
    AfterFunction[level] = 0;
    // The function waits like a prefix operator until its argument is complete. With priority 255,
    // sin(x)^2 applies sin before '^'; a FunctionPriority below 253 would let '^' take the
    // parenthesis first.
    PushOperator(token.Code, FunctionPriority);
    if (ErrorCode)
      return false;
    // Lets the '(' that follows pass the check in the OpenParen case.
    AfterFunction[level] = 1;
    return true;
  case TOKEN::Variable: {
    AfterFunction[level] = 0;
    int index = Vars.IndexOf(operand);
    if (index < 0) {
      ErrorCode = 11;
      return false;
    }
    // Leaves the store's error as GetValue does for a name it finds.
    Vars.Error = 0;
    RecordStep(token.Kind, 0, OperatorCount[level], token.TextStart, token.TextSize);
    PushOperand(Vars.ValueList[index]); // exactly as stored
    if (ErrorCode)
      return false;
    ExpectOperand[level] = 0;
    if (token.Unended) {
      ErrorCode = 1;
      return false;
    }
    return true;
  }
  case TOKEN::OpenParen:
    // '(' only at the start, after an operator, a function name or another '('.
    if (!AfterOperator[level] && !AfterFunction[level] && token.Start >= 1) {
      position = token.Start;
      ErrorCode = 1;
      return false;
    }
    // Counted first, so the outermost '(' gets priority 1. Depths cannot exceed the 80 entries and
    // so stay below every operator's priority (200 and up): operators inside never apply the '('
    // itself, while a ')' of the same depth does.
    ++OpenParens[level];
    PushOperator(CodeParenthesis, static_cast<unsigned char>(OpenParens[level]));
    if (ErrorCode)
      return false;
    AfterOperator[level] = 0;
    // Makes a '-' right after '(' unary, as in 2*(-5).
    ExpectOperand[level] = 1;
    AfterFunction[level] = 1;
    return true;
  case TOKEN::Operator:
    // AfterOperator also rejects a ')' after an operator, as in (2+), and a sign after one, as in
    // 2*-5, which needs parentheses.
    if (AfterOperator[level]) {
      position = token.Start;
      ErrorCode = 14;
      return false;
    }
    ProcessOperator(token.Code);
    if (ErrorCode)
      return false;
    // Set after ProcessOperator, because OperandSlot clears the flag there. A ')' completes an
    // operand, so another operator may follow it.
    if (token.Code != ')')
      AfterOperator[level] = 1;
    AfterFunction[level] = 0;
    return true;
  }
  return false;
}

// Applies what is still pending and returns the text of slot 0. The view must be used or copied
// before the next expression on this level clears that slot.
std::string_view CALC::EndExpression(int position)
{
  if (!ErrorCode)
    ProcessOperator(SymbolEnd);
  // The end symbol also stops at the first '(' it applies, so an unclosed one shows up only in
  // this count.
  if (!ErrorCode && OpenParens[Level] > 0)
    ErrorCode = 13;
  if (ErrorCode) {
    ErrorPosition = position;
    return {};
  }
  return Operand[Level][0].Text();
}

// Scans and runs token by token up to a ';' or the end. With `record`, the caller must already
// have appended the STATEMENT that is completed here.
std::string_view CALC::EvaluateView(std::string_view text, SCRIPT *record)
{
  BeginExpression();
  if (record)
    RecordingEntries = 0;
  const int length = static_cast<int>(text.size());
  int p = 0;
  // The body runs at least once, so an empty text reaches ScanToken and gives error 1, whereas a
  // text that starts with ';' ends without a token or an error.
  do {
    if (p < length && text[p] == ';')
      break;
    TOKEN token;
    char number[CALC_VAR::NumberTextCapacity];
    if (!ScanToken(text, p, token, number))
      break;
    std::string_view operand;
    if (token.Kind == TOKEN::Number)
      operand = std::string_view(number, token.TextSize);
    else if (token.Kind == TOKEN::Variable)
      operand = text.substr(token.TextStart, token.TextSize);
    if (record) {
      if (token.Kind == TOKEN::Number) {
        // The number's text lives in a buffer of this loop pass, so the record takes a copy and
        // the token points into that.
        token.TextStart = static_cast<int>(record->Numbers.size());
        record->Numbers.append(operand);
      }
      record->Tokens.push_back(token);
    }
    if (!RunToken(token, operand, p))
      break;
  } while (p < length);
  std::string_view result = EndExpression(p);
  if (record && !ErrorCode) {
    STATEMENT &statement = record->Statements.back();
    statement.TokenCount = static_cast<int>(record->Tokens.size()) - statement.FirstToken;
    statement.EndPosition = p;
    statement.StepCount = static_cast<int>(record->Steps.size()) - statement.FirstStep;
    const int level = Level;
    statement.OperatorCount = OperatorCount[level];
    statement.AfterOperator = AfterOperator[level];
    statement.ExpectOperand = ExpectOperand[level];
    statement.OpenParens = OpenParens[level];
    statement.AfterFunction = AfterFunction[level];
    statement.FirstEntry = static_cast<int>(record->Entries.size());
    statement.EntryCount = RecordingEntries;
    // All codes come first, then all priorities. After 2+3*4 two entries were used and the bytes
    // are 245, 242, 0, 252: the end symbol has replaced the '+', and the '*' is still there above
    // it.
    record->Entries.append(reinterpret_cast<const char *>(EntryCode[level]), RecordingEntries);
    record->Entries.append(reinterpret_cast<const char *>(EntryPriority[level]), RecordingEntries);
  }
  return result;
}

std::string CALC::Evaluate(std::string_view expression)
{
  if (expression.find(' ') == std::string_view::npos)
    return std::string(EvaluateView(expression));
  // Must outlive the evaluation, which reads variable names straight from this text.
  std::string spaceless = RemoveSpaces(expression);
  return std::string(EvaluateView(spaceless));
}

const std::string &CALC::NoResult()
{
  ExecuteResult.clear(); // a host function's own Execute may have left its result here
  return ExecuteResult;
}

std::string_view CALC::RecordedText(const SCRIPT &script, const STATEMENT &statement,
                                    TOKEN::KIND kind, int start, int size)
{
  if (kind == TOKEN::Number)
    return std::string_view(script.Numbers).substr(start, size);
  // Token positions count from the start of the expression: in y=a*2 the '=' is at 1, so the name
  // at 0 is read from index 2 of the script.
  const int expressionStart = statement.Equals >= 0 ? statement.Equals + 1 : statement.Start;
  return std::string_view(script.Text).substr(expressionStart + start, size); // a variable
}

// Repeats a statement from its recorded tokens with all the checks of RunToken, so errors get the
// same code and position as on a fresh run.
std::string_view CALC::RunTokens(const SCRIPT &script, const STATEMENT &statement)
{
  BeginExpression();
  int p = statement.EndPosition;
  const TOKEN *token = script.Tokens.data() + statement.FirstToken;
  for (int i = 0; i < statement.TokenCount; ++i, ++token) {
    std::string_view operand;
    if (token->Kind == TOKEN::Number || token->Kind == TOKEN::Variable)
      operand = RecordedText(script, statement, token->Kind, token->TextStart, token->TextSize);
    if (!RunToken(*token, operand, p))
      break;
  }
  if (!ErrorCode)
    p = statement.EndPosition;
  return EndExpression(p);
}

// The short way through a statement: operands and operations go directly to their recorded slots,
// without priorities or syntax checks. For 2+3*4 the steps fill slots 0, 1 and 2, then apply '*'
// at slot 1 and '+' at slot 0. False means that the caller has to run the tokens instead.
bool CALC::RunSteps(const SCRIPT &script, const STATEMENT &statement, std::string_view &result)
{
  const int level = Level;
  BeginExpression();
  const STEP *step = script.Steps.data() + statement.FirstStep;
  for (int i = 0; i < statement.StepCount; ++i, ++step) {
    OperatorCount[level] = step->Slot; // where the stacks stood at this step
    if (step->Kind == TOKEN::Operator) {
      CALC_OPERAND *slots = Operand[level];
      ApplyTo(step->Code, slots[step->Slot], slots[step->Slot + 1], slots[step->Slot]);
      if (ErrorCode)
        return false;
      OperandSlot();
      continue;
    }
    std::string_view operand =
        RecordedText(script, statement, step->Kind, step->TextStart, step->TextSize);
    if (step->Kind == TOKEN::Variable) {
      // Looked up on each run, since only the name is recorded and the value may have changed.
      const int variable = Vars.IndexOf(operand);
      if (variable < 0)
        return false;
      Vars.Error = 0;
      operand = Vars.ValueList[variable];
    }
    // Never null: steps are used only from a run without errors, where this same slot was
    // accepted.
    OperandSlot()->Assign(operand);
  }
  // The counters and entries as the stack operations would have left them.
  OperatorCount[level] = statement.OperatorCount;
  AfterOperator[level] = statement.AfterOperator;
  ExpectOperand[level] = statement.ExpectOperand;
  OpenParens[level] = statement.OpenParens;
  AfterFunction[level] = statement.AfterFunction;
  const char *entries = script.Entries.data() + statement.FirstEntry;
  for (int i = 0; i < statement.EntryCount; ++i) { // a few bytes: no library call
    EntryCode[level][i] = static_cast<unsigned char>(entries[i]);
    EntryPriority[level][i] = static_cast<unsigned char>(entries[statement.EntryCount + i]);
  }
  result = Operand[level][0].Text();
  return true;
}

// Runs a script from its record, with the same assignments, result and errors as ExecuteText.
const std::string &CALC::ExecuteScanned(SCRIPT &script)
{
  ErrorCode = 0;
  ErrorPosition = 0;
  Assigned = 0;
  std::string_view result;
  for (const STATEMENT &statement : script.Statements) {
    const bool assignment = statement.Equals >= 0;
    if (assignment)
      Assigned = 1;
    // At an error on the steps the tokens repeat the statement (nothing it did is seen yet:
    // its steps have no side effects) and tell where.
    if (!(script.StepsOnly && RunSteps(script, statement, result)))
      result = RunTokens(script, statement);
    if (ErrorCode) {
      // The position counted from the expression; this makes it count from the start of the whole
      // script.
      if (assignment)
        ErrorPosition += statement.Equals + 1;
      return NoResult();
    }
    // Stored before the next statement runs, so that a=2;a*3 sees the new value.
    if (assignment)
      Vars.SetValue(std::string_view(script.Text).substr(statement.Start, statement.TargetSize),
                    result);
  }
  ExecuteResult.assign(result);
  return ExecuteResult;
}

// Returns a reference to ExecuteResult, which the next Execute overwrites; a caller that needs the
// text longer must copy it.
const std::string &CALC::Execute(const std::string &script)
{
  if (&script == &ExecuteResult) // the last result run as a script: host functions overwrite it
    return Execute(std::string(script));
  // A script run again (a sweep runs one script for every point) skips the scanning. A host
  // function's own Execute runs a level higher, on its own record.
  SCRIPT &scanned = Scripts[Level];
  // The priority of functions decides the order of the recorded steps, so a record made with
  // another one cannot be used.
  const bool again = !scanned.Busy && scanned.Valid && scanned.Source == script &&
                     scanned.FunctionPriority == FunctionPriority;
  if (again) {
    scanned.Busy = true;
    const std::string &result = ExecuteScanned(scanned);
    scanned.Busy = false; // errors of values leave the scan valid
    return result;
  }
  // While this level's record is in use, a nested run must not replace what is being read or
  // written, so it goes unrecorded.
  SCRIPT *record = scanned.Busy ? nullptr : &scanned;
  if (record) {
    record->Busy = true;
    record->Valid = record->StepsOnly = false;
    record->Source = script;
    record->FunctionPriority = FunctionPriority;
    record->Numbers.clear();
    record->Entries.clear();
    record->Tokens.clear();
    record->Steps.clear();
    record->Statements.clear();
  }
  // A host function may call Execute in the middle of this recording; saving and restoring these
  // three lets the outer one continue where it was.
  SCRIPT *outerRecording = Recording;
  const int outerLevel = RecordingLevel, outerEntries = RecordingEntries;
  Recording = record;
  RecordingLevel = Level;
  const std::string &result = ExecuteText(script, record);
  Recording = outerRecording;
  RecordingLevel = outerLevel;
  RecordingEntries = outerEntries;
  if (record) {
    // After any error the record covers only part of the script, so the next run scans it again.
    record->Valid = !ErrorCode;
    // Random numbers and host functions are side effects: a statement that fails part way
    // can only be repeated without them.
    record->StepsOnly =
        record->Valid &&
        std::none_of(record->Steps.begin(), record->Steps.end(), [](const STEP &step) {
          return step.Kind == TOKEN::Operator && step.Code >= 19 && step.Code <= 22;
        });
    record->Busy = false;
  }
  return result;
}

// Splits the script at ';' and runs each statement as it is found. The first error ends the
// script, but assignments already made remain.
const std::string &CALC::ExecuteText(const std::string &script, SCRIPT *record)
{
  std::string spaceless;
  std::string_view text = script;
  if (std::find(script.begin(), script.end(), ' ') != script.end()) {
    spaceless = RemoveSpaces(script);
    text = spaceless;
  }
  if (record)
    record->Text.assign(text);
  ErrorCode = 0;
  ErrorPosition = 0;
  Assigned = 0;
  const int length = static_cast<int>(text.size());
  std::string_view result;
  int start = 0;
  for (;;) {
    // The first '=' of a statement makes it an assignment.
    int i = start;
    // Later '=' characters in the statement reach the scanner as operators, so y=a=b assigns the
    // outcome of a=b to y.
    while (i < length && text[i] != '=' && text[i] != ';')
      ++i;
    const bool assignment = i < length && text[i] == '=';
    if (assignment && i == start) {
      Assigned = 1;
      ErrorCode = 1;
      return NoResult();
    }
    if (record) {
      STATEMENT statement{};
      statement.Start = start;
      // -1 marks a plain expression for ExecuteScanned and RecordedText.
      statement.Equals = assignment ? i : -1;
      statement.FirstToken = static_cast<int>(record->Tokens.size());
      statement.FirstStep = static_cast<int>(record->Steps.size());
      record->Statements.push_back(statement);
    }
    if (assignment) {
      Assigned = 1;
      result = EvaluateView(text.substr(i + 1), record);
      if (ErrorCode) {
        ErrorPosition += i + 1;
        return NoResult();
      }
      // The target is checked only after the value, so an error in the expression is reported
      // ahead of one in the name, and a bad name stores nothing.
      int position = start;
      std::string_view target = ScanNameView(text, position);
      if (ErrorCode)
        return NoResult();
      if (record)
        record->Statements.back().TargetSize = static_cast<int>(target.size());
      Vars.SetValue(target, result);
    } else {
      result = EvaluateView(text.substr(start), record);
      if (ErrorCode)
        return NoResult();
    }
    // No ';' lies before i, where the search for '=' stopped.
    int separator = i;
    while (separator < length && text[separator] != ';')
      ++separator;
    // A ';' at the very end starts no further statement: a=2; still gives the value of a=2.
    if (separator + 1 >= length)
      break;
    start = separator + 1;
  }
  ExecuteResult.assign(result);
  return ExecuteResult;
}
