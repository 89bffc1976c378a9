// VdaFileDifference: two VDA-FS files compared token by token, numbers
// within the rounding of the conversions of a trip.
#include "exchange/vda/VdaFileCompare.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "exchange/vda/CVDAFile.h"

namespace {

constexpr char SINGLE_TOKENS[] = ",/=";
constexpr char BLANKS[] = " \t\r";

struct Token {
    std::string_view text;
    bool real = false; // a finite number with a decimal point or an exponent
    double value = 0.0;
};

bool IsOneOf(char c, const char* set)
{
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// A number the writer wrote as a real ("2.", "-0.5", "1.25E-07"); counts,
// orders and integers without a point are compared as text.
void ClassifyNumber(Token& token)
{
    const std::string_view t = token.text;
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '+' || t[0] == '-' || t[0] == '.'))
        return;
    if (t.find_first_of(".Ee") == std::string_view::npos ||
        t.find_first_of("0123456789") == std::string_view::npos)
        return;
    const std::string copy(t);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value))
        return;
    token.real = true;
    token.value = value;
}

// The tokens of the statement fields (columns 1 to 72 of every record).
std::vector<Token> Tokens(std::string_view file)
{
    std::vector<Token> tokens;
    size_t start = 0;
    while (start < file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string_view::npos)
            end = file.size();
        const std::string_view field = file.substr(start, std::min<size_t>(end - start, VDA_STATEMENT_COLUMNS));
        size_t i = 0;
        while (i < field.size()) {
            if (IsOneOf(field[i], BLANKS)) {
                ++i;
                continue;
            }
            size_t j = i + 1;
            if (!IsOneOf(field[i], SINGLE_TOKENS))
                while (j < field.size() && !IsOneOf(field[j], BLANKS) && !IsOneOf(field[j], SINGLE_TOKENS))
                    ++j;
            Token token;
            token.text = field.substr(i, j - i);
            ClassifyNumber(token);
            tokens.push_back(token);
            i = j;
        }
        start = end + 1;
    }
    return tokens;
}

bool StartsStatement(const std::vector<Token>& tokens, size_t i)
{
    return i + 1 < tokens.size() && tokens[i + 1].text == "=" && tokens[i].text != "=";
}

// A count or order of a statement; -1 when the token is none.
long long CountOf(const Token& token)
{
    const std::string_view t = token.text;
    if (token.real || t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    return std::stoll(std::string(t));
}

// The highest degree of the polynomials of a CURVE, CONS or SURF statement
// (of a patch the sum of its two degrees), from its values: those after
// "/" without the commas. 0 for every other statement.
int StatementDegree(std::string_view keyword, const std::vector<const Token*>& values)
{
    size_t at = 0;
    const auto next = [&]() -> long long { return at < values.size() ? CountOf(*values[at++]) : -1; };
    int degree = 0;
    if (keyword == "CURVE" || keyword == "CONS") {
        const long long dimensions = keyword == "CURVE" ? 3 : 2;
        if (keyword == "CONS")
            at += 4; // surface, curve, s1, s2
        const long long segments = next();
        if (segments < 0)
            return 0;
        at += size_t(segments) + 1; // the parameter values
        for (long long order = next(); order > 0; order = next()) {
            degree = std::max(degree, int(std::min<long long>(order, VDA_MAX_ORDER)) - 1);
            at += size_t(order * dimensions);
        }
    } else if (keyword == "SURF") {
        const long long nps = next();
        const long long npt = next();
        if (nps < 0 || npt < 0)
            return 0;
        at += size_t(nps + npt) + 2; // the parameter values
        for (long long iord = next(), jord = next(); iord > 0 && jord > 0; iord = next(), jord = next()) {
            degree = std::max(degree, int(std::min<long long>(iord, VDA_MAX_PATCH_ORDER) +
                                          std::min<long long>(jord, VDA_MAX_PATCH_ORDER)) - 2);
            at += size_t(3 * iord * jord);
        }
    }
    return degree;
}

struct Statement {
    size_t start = 0;
    double scale = 0.0;     // the largest real of the statement in either file
    double tolerance = 0.0; // relative to the scale
};

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

} // namespace

std::string VdaFileDifference(std::string_view first, std::string_view second, double ulps)
{
    const std::vector<Token> a = Tokens(first);
    const std::vector<Token> b = Tokens(second);
    const size_t common = std::min(a.size(), b.size());
    // Statements as the first file has them: up to the first difference of
    // a name, keyword, count or order both files share them.
    std::vector<Statement> statements(1);
    std::vector<size_t> statementOf(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (i > 0 && StartsStatement(a, i)) {
            statements.emplace_back();
            statements.back().start = i;
        }
        statementOf[i] = statements.size() - 1;
        if (i < common && a[i].real && b[i].real)
            statements.back().scale = std::max({statements.back().scale, std::fabs(a[i].value), std::fabs(b[i].value)});
    }
    for (size_t s = 0; s < statements.size(); ++s) {
        const size_t begin = statements[s].start;
        const size_t end = s + 1 < statements.size() ? statements[s + 1].start : a.size();
        std::vector<const Token*> values;
        std::string_view keyword;
        bool afterSlash = false;
        for (size_t i = begin; i < end; ++i) {
            if (i == begin + 2)
                keyword = a[i].text;
            if (afterSlash && a[i].text != ",")
                values.push_back(&a[i]);
            afterSlash = afterSlash || a[i].text == "/";
        }
        statements[s].tolerance =
            ulps * std::numeric_limits<double>::epsilon() * std::pow(VDA_TRIP_GROWTH, StatementDegree(keyword, values));
    }
    for (size_t i = 0; i < common; ++i) {
        const Statement& statement = statements[statementOf[i]];
        const bool same = a[i].real && b[i].real
                              ? std::fabs(a[i].value - b[i].value) <= statement.tolerance * statement.scale
                              : a[i].text == b[i].text;
        if (!same)
            return "statement " + Quoted(a[statement.start].text) + ": " + Quoted(a[i].text) + " against " +
                   Quoted(b[i].text);
    }
    if (a.size() != b.size()) {
        const bool firstLonger = a.size() > b.size();
        return std::string(firstLonger ? "the second" : "the first") + " file ends before " +
               Quoted((firstLonger ? a : b)[common].text);
    }
    return {};
}
