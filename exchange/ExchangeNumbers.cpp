#include "exchange/ExchangeNumbers.h"

#include "platform/NumberFormat.h"

#include <climits>
#include <cmath>

namespace {

bool IsWrittenAsInteger(double value, double nearest, const ExchangeNumberStyle& style)
{
    if (!(std::fabs(nearest) < double(INT_MAX)))
        return false;
    if (style.nearZeroKeepsDigits && nearest == 0.0 && value != 0.0)
        return false;
    if (style.exactIntegersOnly)
        return value == nearest;
    return std::fabs(value - nearest) < style.integralTolerance;
}

} // namespace

std::string FormatExchangeNumber(double value, const ExchangeNumberStyle& style)
{
    const double nearest = std::round(value);
    std::string token;
    if (IsWrittenAsInteger(value, nearest, style))
        token = NumFormat("%d", int(nearest));
    else if (style.decimals > 0)
        token = NumFormat("%.*G", style.decimals, value);
    else
        token = NumFormat("%G", value);
    if (style.forcePoint && token.find('.') == std::string::npos) {
        const size_t e = token.find('E');
        if (e != std::string::npos)
            token.insert(e, 1, '.');
        else
            token += '.';
    }
    return token;
}
