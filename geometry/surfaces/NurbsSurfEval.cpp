// Evaluation of NURBS surfaces: points, partial and directional
// derivatives, normals, tangent frames and second derivatives. Everything
// works on fixed buffers on the stack. The derivatives of a rational surface
// follow the quotient rule (Piegl and Tiller, RatSurfaceDerivs), so every
// derivative slot gives the derivative of the surface itself.
#include "CNurbsSurf.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMax = CNurbsSurf::MAX_ORDER;
constexpr int kRow = CKnotenvektor::DERIV_ROW;
// Derivative tables of the slots go up to the second order.
constexpr int kSecond = 2;
// Normals shorter than this are returned unnormalised.
constexpr double NORMAL_TOL = 1e-20;
// A tangent frame whose normal is shorter than this is degenerate (a pole).
constexpr double EVAL_FRAME_TOL = 1e-10;
// How far a degenerate frame is taken again towards the span middles.
constexpr double POLE_SHIFT = 0.9;
// Rational sums below this are not divided.
constexpr double WEIGHT_SUM_TOL = 1e-20;

CVektor AsVektor(const CVertex& p) { return CVektor(p.x, p.y, p.z); }

void AddScaled(CVertex& acc, const CVertex& p, double s)
{
    acc.x += s * p.x;
    acc.y += s * p.y;
    acc.z += s * p.z;
}

CVektor NormalOf(const CVektor& a, const CVektor& b)
{
    const CVektor n = CrossProduct(a, b);
    const double len = VectorLength(n);
    return len > NORMAL_TOL ? n * (1.0 / len) : n;
}

} // namespace

int CNurbsSurf::EvalSpan(const CKnotenvektor& knots, double x)
{
    int span = knots.FindSpan(x);
    while (span > 0 && !(knots.GetSpanLength(span) > 0.0))
        --span;
    return span;
}

// ------------------------------------------------------------------ points

CVertex CNurbsSurf::PolynomialPointAt(double u, double v) const
{
    if (!m_ppPoints || m_OrderU < 1 || m_OrderV < 1)
        return CVertex();
    const int iu = EvalSpan(m_KnotsU, u);
    const int iv = EvalSpan(m_KnotsV, v);
    double nu[kMax];
    double nv[kMax];
    m_KnotsU.BasisFunctions(u, iu, nu);
    m_KnotsV.BasisFunctions(v, iv, nv);
    CVertex rows[kMax + 1];
    for (int r = 0; r < m_OrderV; ++r)
        rows[r] = WeightedPointSum(&m_ppPoints.get()[iv + r][iu], nu, m_OrderU);
    return WeightedPointSum(rows, nv, m_OrderV);
}

CVertex CNurbsSurf::RationalPointAt(double u, double v) const
{
    if (!m_ppWeights)
        return PolynomialPointAt(u, v);
    if (!m_ppPoints || m_OrderU < 1 || m_OrderV < 1)
        return CVertex();
    const int iu = EvalSpan(m_KnotsU, u);
    const int iv = EvalSpan(m_KnotsV, v);
    double nu[kMax];
    double nv[kMax];
    m_KnotsU.BasisFunctions(u, iu, nu);
    m_KnotsV.BasisFunctions(v, iv, nv);
    CVertex sum;
    double weight = 0.0;
    for (int r = 0; r < m_OrderV; ++r) {
        const CVertex* p = &m_ppPoints.get()[iv + r][iu];
        const double* w = &m_ppWeights.get()[iv + r][iu];
        for (int k = 0; k < m_OrderU; ++k) {
            const double a = nu[k] * w[k] * nv[r];
            AddScaled(sum, p[k], a);
            weight += a;
        }
    }
    if (std::fabs(weight) <= WEIGHT_SUM_TOL)
        return sum;
    return CVertex(AsVektor(sum) * (1.0 / weight));
}

CVertex CNurbsSurf::PointAt(double u, double v) const
{
    return m_Rational ? RationalPointAt(u, v) : PolynomialPointAt(u, v);
}

// ------------------------------------------------------------- derivatives

namespace {

// Room on the stack for tables up to the second derivatives; larger ones
// (PartialDerivative of a higher order) take the heap. The tables hold only
// the (du + 1) x (dv + 1) entries asked for: a table of MAX_ORDER^2 entries
// cleared on every evaluation cost more than the evaluation itself.
constexpr int kSmallTable = (kSecond + 1) * (kSecond + 1);

template <class T, int N>
class Scratch {
public:
    explicit Scratch(int n)
    {
        if (n > N) {
            m_heap.resize(size_t(n));
            m_data = m_heap.data();
        }
    }
    T* get() { return m_data; }

private:
    T m_local[N];
    std::vector<T> m_heap;
    T* m_data = m_local;
};

} // namespace

void CNurbsSurf::HomogeneousDerivatives(double u, double v, int iu, int iv, int du, int dv, CVertex* A,
                                        double* W) const
{
    const int row = dv + 1;
    for (int k = 0; k <= du; ++k)
        for (int l = 0; l <= dv; ++l) {
            A[k * row + l] = CVertex();
            W[k * row + l] = 0.0;
        }
    if (!m_ppPoints || m_OrderU < 1 || m_OrderV < 1)
        return;
    // Derivatives beyond the degree vanish.
    const int pu = std::min(du, m_OrderU - 1);
    const int pv = std::min(dv, m_OrderV - 1);
    // Basis function derivatives: rows of DERIV_ROW entries, one per order.
    Scratch<double, (kSecond + 1) * kRow> nuTable((pu + 1) * kRow);
    Scratch<double, (kSecond + 1) * kRow> nvTable((pv + 1) * kRow);
    double* nu = nuTable.get();
    double* nv = nvTable.get();
    m_KnotsU.BasisFunctionDerivatives(u, iu, pu, nu);
    m_KnotsV.BasisFunctionDerivatives(v, iv, pv, nv);
    CVertex temp[kMax];
    double tw[kMax];
    for (int k = 0; k <= pu; ++k) {
        for (int s = 0; s < m_OrderV; ++s) {
            const CVertex* points = &m_ppPoints.get()[iv + s][iu];
            const double* weights = m_ppWeights ? &m_ppWeights.get()[iv + s][iu] : nullptr;
            CVertex sum;
            double wsum = 0.0;
            for (int r = 0; r < m_OrderU; ++r) {
                const double c = nu[k * kRow + r] * (weights ? weights[r] : 1.0);
                AddScaled(sum, points[r], c);
                wsum += c;
            }
            temp[s] = sum;
            tw[s] = wsum;
        }
        for (int l = 0; l <= pv; ++l) {
            CVertex sum;
            double wsum = 0.0;
            for (int s = 0; s < m_OrderV; ++s) {
                AddScaled(sum, temp[s], nv[l * kRow + s]);
                wsum += nv[l * kRow + s] * tw[s];
            }
            A[k * row + l] = sum;
            W[k * row + l] = wsum;
        }
    }
}

void CNurbsSurf::DerivativeTable(double u, double v, int iu, int iv, int du, int dv, CVektor* S) const
{
    iu = std::clamp(iu, 0, std::max(m_nU - 1, 0));
    iv = std::clamp(iv, 0, std::max(m_nV - 1, 0));
    const int row = dv + 1;
    const int size = (du + 1) * row;
    Scratch<CVertex, kSmallTable> aTable(size);
    Scratch<double, kSmallTable> wTable(size);
    CVertex* A = aTable.get();
    double* W = wTable.get();
    HomogeneousDerivatives(u, v, iu, iv, du, dv, A, W);
    if (!m_ppWeights) {
        for (int k = 0; k < size; ++k)
            S[k] = AsVektor(A[k]);
        return;
    }
    // Piegl and Tiller, RatSurfaceDerivs (A4.4).
    const double w0 = W[0];
    for (int k = 0; k <= du; ++k)
        for (int l = 0; l <= dv; ++l) {
            CVektor s = AsVektor(A[k * row + l]);
            for (int j = 1; j <= l; ++j)
                s -= S[k * row + l - j] * (g_Binomial.Binomial(l, j) * W[j]);
            for (int i = 1; i <= k; ++i) {
                s -= S[(k - i) * row + l] * (g_Binomial.Binomial(k, i) * W[i * row]);
                CVektor s2;
                for (int j = 1; j <= l; ++j)
                    s2 += S[(k - i) * row + l - j] * (g_Binomial.Binomial(l, j) * W[i * row + j]);
                s -= s2 * double(g_Binomial.Binomial(k, i));
            }
            S[k * row + l] = std::fabs(w0) > WEIGHT_SUM_TOL ? s * (1.0 / w0) : s;
        }
}

CVektor CNurbsSurf::PartialDerivative(double u, double v, int iu, int iv, int ku, int kv) const
{
    if (ku < 0 || kv < 0 || ku >= kMax || kv >= kMax)
        return CVektor();
    if (!m_ppWeights && (ku > m_OrderU - 1 || kv > m_OrderV - 1))
        return CVektor();
    Scratch<CVektor, kSmallTable> table((ku + 1) * (kv + 1));
    DerivativeTable(u, v, iu, iv, ku, kv, table.get());
    return table.get()[ku * (kv + 1) + kv];
}

CVektor CNurbsSurf::PartialDerivativeAt(double u, double v, int ku, int kv) const
{
    return PartialDerivative(u, v, EvalSpan(m_KnotsU, u), EvalSpan(m_KnotsV, v), ku, kv);
}

CVektor CNurbsSurf::DerivativeUInSpan(double u, double v, int iu, int iv) const
{
    return PartialDerivative(u, v, iu, iv, 1, 0);
}

CVektor CNurbsSurf::DerivativeU(double u, double v) const { return PartialDerivativeAt(u, v, 1, 0); }

CVektor CNurbsSurf::DerivativeVInSpan(double u, double v, int iu, int iv) const
{
    return PartialDerivative(u, v, iu, iv, 0, 1);
}

CVektor CNurbsSurf::DerivativeV(double u, double v) const { return PartialDerivativeAt(u, v, 0, 1); }

void CNurbsSurf::FirstDerivatives(double u, double v, CVektor out[2]) const
{
    // The table of (1, 1) holds S_u and S_v as the tables of (1, 0) and
    // (0, 1) do: the same sums in the same order (the mixed entry comes on
    // top).
    CVektor S[4];
    DerivativeTable(u, v, EvalSpan(m_KnotsU, u), EvalSpan(m_KnotsV, v), 1, 1, S);
    out[0] = S[1 * 2 + 0];
    out[1] = S[0 * 2 + 1];
}

CVektor CNurbsSurf::DirectionalDerivativeInSpan(double u, double v, int iu, int iv, const double* d) const
{
    return DerivativeUInSpan(u, v, iu, iv) * d[0] + DerivativeVInSpan(u, v, iu, iv) * d[1];
}

CVektor CNurbsSurf::DirectionalDerivative(double u, double v, const double* d) const
{
    int iu = EvalSpan(m_KnotsU, u);
    int iv = EvalSpan(m_KnotsV, v);
    // A step backwards from a breakpoint uses the span behind it.
    if (d[0] < 0.0 && m_KnotsU.IsExactBreakpoint(u))
        iu = m_KnotsU.FindSpan(m_KnotsU.PrevBreakpointFrom(u, iu));
    if (d[1] < 0.0 && m_KnotsV.IsExactBreakpoint(v))
        iv = m_KnotsV.FindSpan(m_KnotsV.PrevBreakpointFrom(v, iv));
    const double lu = m_KnotsU.GetSpanLength(iu);
    const double lv = m_KnotsV.GetSpanLength(iv);
    return DerivativeUInSpan(u, v, iu, iv) * (d[0] * lv) + DerivativeVInSpan(u, v, iu, iv) * (d[1] * lu);
}

CVektor CNurbsSurf::NormalInSpan(double u, double v, int iu, int iv) const
{
    return NormalOf(DerivativeUInSpan(u, v, iu, iv), DerivativeVInSpan(u, v, iu, iv));
}

CVektor CNurbsSurf::Normal(double u, double v) const { return NormalOf(DerivativeU(u, v), DerivativeV(u, v)); }

void CNurbsSurf::TangentFrame(double u, double v, CVektor out[3]) const
{
    out[0] = DerivativeU(u, v);
    out[1] = DerivativeV(u, v);
    out[2] = CrossProduct(out[0], out[1]);
    double len = VectorLength(out[2]);
    if (len < EVAL_FRAME_TOL) {
        // A pole: the frame of a point a little towards the span middles.
        const double gu = m_KnotsU.GetSpanMid(EvalSpan(m_KnotsU, u));
        const double gv = m_KnotsV.GetSpanMid(EvalSpan(m_KnotsV, v));
        const double u2 = gu + POLE_SHIFT * (u - gu);
        const double v2 = gv + POLE_SHIFT * (v - gv);
        out[0] = DerivativeU(u2, v2);
        out[1] = DerivativeV(u2, v2);
        out[2] = CrossProduct(out[0], out[1]);
        len = std::max(VectorLength(out[2]), NORMAL_TOL);
    }
    out[2] = out[2] * (1.0 / len);
}

void CNurbsSurf::SecondDerivatives(double u, double v, CVektor out[5]) const
{
    constexpr int row = kSecond + 1;
    CVektor S[row * row];
    DerivativeTable(u, v, EvalSpan(m_KnotsU, u), EvalSpan(m_KnotsV, v), kSecond, kSecond, S);
    out[0] = S[1 * row + 0];
    out[1] = S[0 * row + 1];
    out[2] = S[2 * row + 0];
    out[3] = S[1 * row + 1];
    out[4] = S[0 * row + 2];
}

void CNurbsSurf::DerivativesU(double u, double v, CVektor out[2]) const
{
    CVektor S[kSecond + 1];
    DerivativeTable(u, v, EvalSpan(m_KnotsU, u), EvalSpan(m_KnotsV, v), kSecond, 0, S);
    out[0] = S[1];
    out[1] = S[2];
}

void CNurbsSurf::DerivativesV(double u, double v, CVektor out[2]) const
{
    CVektor S[kSecond + 1];
    DerivativeTable(u, v, EvalSpan(m_KnotsU, u), EvalSpan(m_KnotsV, v), 0, kSecond, S);
    out[0] = S[1];
    out[1] = S[2];
}
