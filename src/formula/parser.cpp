#include "formula/parser.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <muParser.h>

#include "fortio/text.hpp"

namespace formula {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The status of the evaluation under way. muParser calls plain functions
// and turns an exception thrown by one into a generic error, so a function
// that meets a domain failure notes its status here (the first one counts)
// and returns NaN; the parser reads it after the evaluation (muParser's at
// the parse, our program loop's for a record).
thread_local std::int32_t tl_status = kStatusOk;

double fail(std::int32_t status) {
    if (tl_status == kStatusOk) tl_status = status;
    return kNaN;
}

double truth(bool b) { return b ? 1.0 : 0.0; }
bool either_nan(double a, double b) { return std::isnan(a) || std::isnan(b); }

double add(double a, double b) { return a + b; }
double sub(double a, double b) { return a - b; }
double mul(double a, double b) { return a * b; }
double divide(double a, double b) { return b == 0.0 ? fail(kStatusDivByZero) : a / b; }
// A square as a product: the exactly rounded value, and far cheaper.
double power(double a, double b) { return b == 2.0 ? a * a : std::pow(a, b); }
double negate(double a) { return -a; }

double lt(double a, double b) { return either_nan(a, b) ? kNaN : truth(a < b); }
double le(double a, double b) { return either_nan(a, b) ? kNaN : truth(a <= b); }
double gt(double a, double b) { return either_nan(a, b) ? kNaN : truth(a > b); }
double ge(double a, double b) { return either_nan(a, b) ? kNaN : truth(a >= b); }
double eq(double a, double b) { return either_nan(a, b) ? kNaN : truth(a == b); }
double ne(double a, double b) { return either_nan(a, b) ? kNaN : truth(a != b); }
double land(double a, double b) { return either_nan(a, b) ? kNaN : truth(a != 0.0 && b != 0.0); }
double lor(double a, double b) { return either_nan(a, b) ? kNaN : truth(a != 0.0 || b != 0.0); }

double f_sqrt(double x) { return x < 0.0 ? fail(kStatusSqrt) : std::sqrt(x); }
double f_exp(double x) { return std::exp(x); }
double f_ln(double x) { return x <= 0.0 ? fail(kStatusLn) : std::log(x); }
double f_log10(double x) { return x <= 0.0 ? fail(kStatusLog) : std::log10(x); }
double f_abs(double x) { return std::fabs(x); }
double f_sign(double x) { return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : x; }  // 0 and NaN as they are
double f_sin(double x) { return std::sin(x); }
double f_cos(double x) { return std::cos(x); }
double f_tan(double x) {
    if (std::isinf(x)) return fail(kStatusTan);
    const double t = std::tan(x);
    return std::isinf(t) ? fail(kStatusTan) : t;
}
double f_asin(double x) { return std::fabs(x) > 1.0 ? fail(kStatusAsin) : std::asin(x); }
double f_acos(double x) { return std::fabs(x) > 1.0 ? fail(kStatusAcos) : std::acos(x); }
double f_atan(double x) { return std::atan(x); }
double f_sinh(double x) { return std::sinh(x); }
double f_cosh(double x) { return std::cosh(x); }
double f_tanh(double x) { return std::isinf(x) ? fail(kStatusTanh) : std::tanh(x); }

// The functions of several arguments are muParser's variadic kind (one or
// more arguments); their user data marks which count rule the parse checks.
constexpr int kTwoOrMore = 0, kOneOrTwo = 1;
int rule_marks[2];

double f_min(void*, const double* a, int n) {
    if (n < 2) return fail(kStatusParamCount);
    double m = a[0];
    for (int i = 1; i < n; ++i) {
        if (std::isnan(a[i])) return kNaN;
        if (a[i] < m) m = a[i];
    }
    return m;
}
double f_max(void*, const double* a, int n) {
    if (n < 2) return fail(kStatusParamCount);
    double m = a[0];
    for (int i = 1; i < n; ++i) {
        if (std::isnan(a[i])) return kNaN;
        if (a[i] > m) m = a[i];
    }
    return m;
}
// LOG(x): base 10; LOG(x, base).
double f_log(void*, const double* a, int n) {
    if (n > 2) return fail(kStatusParamCount);
    const double x = a[0];
    if (x <= 0.0) return fail(kStatusLog);
    if (n == 1) return std::log10(x);
    const double base = a[1];
    if (base <= 0.0) return fail(kStatusLogBaseNegative);
    if (base == 1.0) return fail(kStatusLogBaseOne);
    return std::log(x) / std::log(base);
}

struct Fun {
    const char* name;
    mu::fun_type1 fun;
};
constexpr Fun kFuns[] = {
    {"SQRT", f_sqrt}, {"EXP", f_exp},   {"LN", f_ln},     {"LOG10", f_log10}, {"ABS", f_abs},
    {"SIGN", f_sign}, {"SIN", f_sin},   {"COS", f_cos},   {"TAN", f_tan},     {"ASIN", f_asin},
    {"ACOS", f_acos}, {"ATAN", f_atan}, {"SINH", f_sinh}, {"COSH", f_cosh},   {"TANH", f_tanh},
};

bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9'); }
bool valid_name(std::string_view s) {
    return !s.empty() && name_start(s.front()) && std::all_of(s.begin(), s.end(), name_char);
}

// The formula as muParser reads it: upper case, without trailing blanks,
// and with the blanks between a name and its "(" removed, so that
// "SQRT (A)" calls SQRT.
std::string normalised(std::string_view formula) {
    const std::string up = fortio::upper_az(fortio::rtrim(formula));
    std::string out;
    out.reserve(up.size());
    for (std::size_t i = 0; i < up.size(); ++i) {
        if (up[i] == ' ' && !out.empty() && name_char(out.back())) {
            std::size_t j = i;
            while (j < up.size() && up[j] == ' ') ++j;
            if (j < up.size() && up[j] == '(') {
                i = j - 1;
                continue;
            }
        }
        out += up[i];
    }
    return out;
}

std::int16_t code_of_status(std::int32_t status) {
    switch (status) {
        case kStatusDivByZero: return kParseDivByZero;
        case kStatusSqrt: return kParseSqrt;
        case kStatusLog: return kParseLog;
        case kStatusLn: return kParseLn;
        case kStatusLogBaseNegative: return kParseLogBaseNegative;
        case kStatusLogBaseOne: return kParseLogBaseOne;
        case kStatusAsin: return kParseAsin;
        case kStatusAcos: return kParseAcos;
        case kStatusTan: return kParseTan;
        case kStatusTanh: return kParseTanh;
        case kStatusParamCount: return kParseParamCount;
        default: return kParseSyntax;
    }
}

// An unknown token: a name before "(" is an unknown function, another name
// an unknown identifier, a malformed number (1E400) a syntax error, and
// anything else an unknown operator.
std::int16_t code_of_unknown_token(const std::string& expr, int pos) {
    if (pos < 0 || static_cast<std::size_t>(pos) >= expr.size()) return kParseSyntax;
    std::size_t i = static_cast<std::size_t>(pos);
    const char c = expr[i];
    if (name_start(c)) {
        while (i < expr.size() && name_char(expr[i])) ++i;
        while (i < expr.size() && expr[i] == ' ') ++i;
        return i < expr.size() && expr[i] == '(' ? kParseUnknownFunction : kParseUnknownName;
    }
    if ((c >= '0' && c <= '9') || c == '.') return kParseSyntax;
    return kParseUnknownOperator;
}

std::int16_t code_of_error(const mu::ParserError& e, const std::string& expr) {
    switch (e.GetCode()) {
        case mu::ecEMPTY_EXPRESSION: return kParseEmpty;
        case mu::ecUNEXPECTED_VAL:
        case mu::ecUNEXPECTED_VAR:
        case mu::ecUNEXPECTED_FUN: return kParseMissingOperator;
        case mu::ecMISSING_PARENS:
        case mu::ecUNEXPECTED_PARENS: return kParseParens;
        case mu::ecUNASSIGNABLE_TOKEN: return code_of_unknown_token(expr, e.GetPos());
        case mu::ecTOO_MANY_PARAMS:
        case mu::ecTOO_FEW_PARAMS: return kParseParamCount;
        case mu::ecMISPLACED_COLON: return kParseNoQuestionMark;
        case mu::ecMISSING_ELSE_CLAUSE: return kParseNoColon;
        default: return kParseSyntax;
    }
}

// A muParser parser that knows only our operators and functions.
void define_language(mu::Parser& p) {
    p.ClearFun();
    p.ClearConst();
    p.ClearInfixOprt();
    p.ClearPostfixOprt();
    p.ClearOprt();
    p.EnableBuiltInOprt(false);
    p.EnableOptimizer(true);

    // Constant parts are folded at the parse, so their domain failures
    // show there.
    constexpr bool fold = true;
    struct Binary {
        const char* name;
        mu::fun_type2 fun;
        unsigned prec;
        mu::EOprtAssociativity assoc;
    };
    static constexpr Binary ops[] = {
        {"OR", lor, mu::prLOR, mu::oaLEFT},   {"||", lor, mu::prLOR, mu::oaLEFT},
        {"AND", land, mu::prLAND, mu::oaLEFT}, {"&&", land, mu::prLAND, mu::oaLEFT},
        {"<", lt, mu::prCMP, mu::oaLEFT},     {"<=", le, mu::prCMP, mu::oaLEFT},
        {">", gt, mu::prCMP, mu::oaLEFT},     {">=", ge, mu::prCMP, mu::oaLEFT},
        {"=", eq, mu::prCMP, mu::oaLEFT},     {"==", eq, mu::prCMP, mu::oaLEFT},
        {"<>", ne, mu::prCMP, mu::oaLEFT},    {"!=", ne, mu::prCMP, mu::oaLEFT},
        {"+", add, mu::prADD_SUB, mu::oaLEFT}, {"-", sub, mu::prADD_SUB, mu::oaLEFT},
        {"*", mul, mu::prMUL_DIV, mu::oaLEFT}, {"/", divide, mu::prMUL_DIV, mu::oaLEFT},
        {"^", power, mu::prPOW, mu::oaRIGHT}, {"**", power, mu::prPOW, mu::oaRIGHT},
    };
    for (const Binary& op : ops) p.DefineOprt(op.name, op.fun, op.prec, op.assoc, fold);
    p.DefineInfixOprt("-", negate, mu::prINFIX, fold);

    for (const Fun& f : kFuns) p.DefineFun(f.name, f.fun, fold);
    p.DefineFunUserData("MIN", f_min, &rule_marks[kTwoOrMore], fold);
    p.DefineFunUserData("MAX", f_max, &rule_marks[kTwoOrMore], fold);
    p.DefineFunUserData("LOG", f_log, &rule_marks[kOneOrTwo], fold);
}

// The argument counts muParser leaves to us: its variadic functions take
// one or more, ours two or more (MIN, MAX) or one or two (LOG). A variadic
// call in the byte code carries minus its argument count.
bool counts_fit(const mu::ParserByteCode& code) {
    const mu::SToken* t = code.GetBase();
    for (std::size_t i = 0; i < code.GetSize(); ++i) {
        if (t[i].Cmd != mu::cmFUNC || t[i].Fun.argc >= 0) continue;
        const int n = -t[i].Fun.argc;
        const void* mark = t[i].Fun.cb._pUserData;
        if (mark == &rule_marks[kTwoOrMore] && n < 2) return false;
        if (mark == &rule_marks[kOneOrTwo] && n > 2) return false;
    }
    return true;
}

// muParser's byte code, run by our own loop: the stack program muParser
// compiled (operands, our operators and functions, the conditional's
// jumps), with the operators inline instead of one call each through
// muParser's generic callback, and an operand that a binary operator takes
// straight from a variable or a constant folded into the operator. The same
// functions compute the same values in the same order; a program holding
// anything else runs through muParser's Eval.
#define STRATIVA_FORMULA_BINARY(X) \
    X(Add, add) X(Sub, sub) X(Mul, mul) X(Div, divide) X(Pow, power) X(Lt, lt) X(Le, le) X(Gt, gt) X(Ge, ge) \
    X(Eq, eq) X(Ne, ne) X(And, land) X(Or, lor)

enum class Op : std::uint8_t {
    Val, Var, If, Else, End, Neg, Fun1, Min, Max, Log,
#define STRATIVA_OPS(name, fun) name, name##Ref,
    STRATIVA_FORMULA_BINARY(STRATIVA_OPS)
#undef STRATIVA_OPS
};

struct Ins {
    Op op;
    int n = 0;  // the jump of If and Else, the argument count of Min, Max, Log
    double value = 0.0;
    const double* ref = nullptr;  // Var: the variable; xxxRef: the right operand
    mu::fun_type1 fun = nullptr;
};

template <typename F>
mu::erased_fun_type erased(F f) {
    return reinterpret_cast<mu::erased_fun_type>(f);
}

bool op_of_callback(mu::erased_fun_type raw, Op& op, mu::fun_type1& fun) {
    struct Known {
        mu::erased_fun_type raw;
        Op op;
    };
    static const Known known[] = {
#define STRATIVA_KNOWN(name, f) {erased(f), Op::name},
        STRATIVA_FORMULA_BINARY(STRATIVA_KNOWN)
#undef STRATIVA_KNOWN
        {erased(negate), Op::Neg}, {erased(f_min), Op::Min}, {erased(f_max), Op::Max}, {erased(f_log), Op::Log},
    };
    for (const Known& k : known) {
        if (k.raw == raw) {
            op = k.op;
            return true;
        }
    }
    for (const Fun& f : kFuns) {
        if (erased(f.fun) == raw) {
            op = Op::Fun1;
            fun = f.fun;
            return true;
        }
    }
    return false;
}

bool binary(Op op) { return op >= Op::Add; }

// The program of a parsed formula; false when it holds a token our loop
// does not run.
bool compile(const mu::ParserByteCode& code, std::vector<Ins>& out) {
    out.clear();
    const mu::SToken* t = code.GetBase();
    const std::size_t size = code.GetSize();
    // The instruction each token became (the next one for a token that
    // became none): jumps land by it.
    std::vector<int> at(size + 1, 0);
    std::vector<bool> own_value;  // per instruction: a Ref operand that is its own constant
    for (std::size_t i = 0; i < size; ++i) {
        at[i] = static_cast<int>(out.size());
        Ins in{Op::End};
        switch (t[i].Cmd) {
            case mu::cmVAL: in.op = Op::Val, in.value = t[i].Val.data2; break;
            case mu::cmVAR: in.op = Op::Var, in.ref = t[i].Val.ptr; break;
            case mu::cmIF: in.op = Op::If; break;
            case mu::cmELSE: in.op = Op::Else; break;
            case mu::cmENDIF: continue;  // nothing to do: a jump lands behind it
            case mu::cmEND: in.op = Op::End; break;
            case mu::cmFUNC:
                if (!op_of_callback(t[i].Fun.cb._pRawFun, in.op, in.fun)) return false;
                in.n = std::abs(t[i].Fun.argc);
                break;
            default: return false;
        }
        // A binary operator right behind its operand token takes the
        // operand itself.
        bool own = false;
        if (binary(in.op) && i > 0 && (t[i - 1].Cmd == mu::cmVAL || t[i - 1].Cmd == mu::cmVAR)) {
            const Ins operand = out.back();
            out.pop_back();
            own_value.pop_back();
            at[i - 1] = at[i] = static_cast<int>(out.size());
            in.op = static_cast<Op>(static_cast<int>(in.op) + 1);
            own = operand.op == Op::Val;
            in.value = operand.value;
            in.ref = operand.ref;
        }
        out.push_back(in);
        own_value.push_back(own);
    }
    at[size] = static_cast<int>(out.size());
    // Jumps: If goes to its Else (the loop then steps past it), Else to
    // the last instruction before what follows its ENDIF.
    for (std::size_t i = 0; i < size; ++i) {
        const int target = static_cast<int>(i) + t[i].Oprt.offset;
        if (t[i].Cmd == mu::cmIF) out[static_cast<std::size_t>(at[i])].n = at[static_cast<std::size_t>(target)] - at[i];
        if (t[i].Cmd == mu::cmELSE)
            out[static_cast<std::size_t>(at[i])].n = at[static_cast<std::size_t>(target)] - 1 - at[i];
    }
    for (std::size_t k = 0; k < out.size(); ++k)
        if (own_value[k]) out[k].ref = &out[k].value;
    return !out.empty() && out.back().op == Op::End;
}

double run_program(const Ins* p, double* s) {
    int sp = 0;  // s[1] is the bottom of the stack
    for (;; ++p) {
        switch (p->op) {
            case Op::Val: s[++sp] = p->value; break;
            case Op::Var: s[++sp] = *p->ref; break;
            case Op::If:
                if (s[sp--] == 0.0) p += p->n;
                break;
            case Op::Else: p += p->n; break;
            case Op::End: return s[sp];
#define STRATIVA_RUN(name, f)                          \
    case Op::name: --sp, s[sp] = f(s[sp], s[sp + 1]); break; \
    case Op::name##Ref: s[sp] = f(s[sp], *p->ref); break;
            STRATIVA_FORMULA_BINARY(STRATIVA_RUN)
#undef STRATIVA_RUN
            case Op::Neg: s[sp] = negate(s[sp]); break;
            case Op::Fun1: s[sp] = p->fun(s[sp]); break;
            case Op::Min: sp -= p->n - 1, s[sp] = f_min(nullptr, s + sp, p->n); break;
            case Op::Max: sp -= p->n - 1, s[sp] = f_max(nullptr, s + sp, p->n); break;
            case Op::Log: sp -= p->n - 1, s[sp] = f_log(nullptr, s + sp, p->n); break;
        }
    }
}

}  // namespace

struct FormulaParser::Impl {
    mu::Parser parser;
    std::vector<double> own;    // the bound array unless a shared one was given
    std::span<double> bound;    // one per name; the parser's variables point here
    std::vector<Ins> program;   // empty: evaluated by muParser's Eval
    std::vector<double> stack;
};

FormulaParser::FormulaParser() = default;
FormulaParser::~FormulaParser() = default;

std::int16_t FormulaParser::parse(std::string_view formula, std::span<const std::string> names,
                                  std::span<double> shared) {
    parsed_ = false;
    impl_.reset();
    const std::string expr = normalised(formula);
    if (fortio::len_trim(expr) == 0) return kParseEmpty;

    std::vector<std::string> keys(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        keys[k] = fortio::upper_az(fortio::trim(names[k]));
        if (keys[k].empty()) continue;
        if (!valid_name(keys[k])) return kParseSyntax;
        for (std::size_t m = 0; m < k; ++m)
            if (keys[m] == keys[k]) return kParseNamesNotUnique;
    }

    try {
        auto impl = std::make_unique<Impl>();
        define_language(impl->parser);
        if (shared.size() >= names.size()) {
            impl->bound = shared.first(names.size());
        } else {
            impl->own.resize(names.size());
            impl->bound = impl->own;
        }
        std::fill(impl->bound.begin(), impl->bound.end(), kNaN);
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (!keys[k].empty()) impl->parser.DefineVar(keys[k], &impl->bound[k]);
        impl->parser.SetExpr(expr);
        // muParser parses at the first evaluation: make it now, every
        // variable NaN, so that only constant parts can fail.
        tl_status = kStatusOk;
        (void)impl->parser.Eval();
        if (tl_status != kStatusOk) return code_of_status(tl_status);
        if (impl->parser.GetNumResults() != 1) return kParseSyntax;
        if (!counts_fit(impl->parser.GetByteCode())) return kParseParamCount;
        if (compile(impl->parser.GetByteCode(), impl->program))
            impl->stack.assign(impl->parser.GetByteCode().GetMaxStackSize() + 2, 0.0);
        else
            impl->program.clear();
        impl_ = std::move(impl);
    } catch (const mu::ParserError& e) {
        return code_of_error(e, expr);
    } catch (const std::bad_alloc&) {
        return kParseOutOfMemory;
    } catch (const std::exception&) {
        return kParseSyntax;
    }
    parsed_ = true;
    return kAccepted;
}

std::int32_t FormulaParser::evaluate(std::span<const double> values, double& result) {
    if (!parsed_) return kStatusUnknown;
    const std::span<double> bound = impl_->bound;
    if (values.size() != bound.size()) return kStatusBadIndex;
    if (values.data() != bound.data()) std::copy(values.begin(), values.end(), bound.begin());
    tl_status = kStatusOk;
    if (!impl_->program.empty()) {
        result = run_program(impl_->program.data(), impl_->stack.data());
        return tl_status;
    }
    try {
        result = impl_->parser.Eval();
    } catch (const mu::ParserError&) {
        return kStatusUnknown;
    }
    return tl_status;
}

}  // namespace formula
