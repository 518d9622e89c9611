// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "productsum_p.h"

#include <cfloat>
#include <cmath>

namespace Easel {

namespace {

// Sums products as separate mantissas and exponents. add() stores each finite, non-zero product as
// a term, scaledSum() aligns the terms to the largest exponent, and value() and dividedBy() apply
// the power of two last. The plain sum answers instead once a factor is not finite or while no
// term is held.
constexpr int kTopExponent = 1000;

double heldInRange(double value)
{
    return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

} // namespace

ProductSum &ProductSum::add(double a, double b, double c)
{
    m_plain += a * b * c;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
        m_finite = false;
        return *this;
    }
    if (a == 0.0 || b == 0.0 || c == 0.0)
        return *this;
    // A full array is first folded into one term, which frees the other slots at the cost of one
    // rounding.
    if (m_count == kCapacity)
        collapse();

    int ea = 0, eb = 0, ec = 0;
    const double ma = std::frexp(a, &ea);
    const double mb = std::frexp(b, &eb);
    const double mc = std::frexp(c, &ec);
    // Each mantissa is 0 or at least 0.5 and below 1 in magnitude, so the product cannot
    // underflow.
    m_mantissas[m_count] = ma * mb * mc;
    m_exponents[m_count] = ea + eb + ec;
    ++m_count;
    return *this;
}

double ProductSum::scaledSum(int &shift) const
{
    int top = m_exponents[0];
    for (int i = 1; i < m_count; ++i)
        top = m_exponents[i] > top ? m_exponents[i] : top;
    // A largest exponent of 1031 gives a shift of 31, which the caller must add back.
    shift = top - kTopExponent;
    double sum = 0.0;
    for (int i = 0; i < m_count; ++i)
        sum += std::ldexp(m_mantissas[i], m_exponents[i] - shift);
    return sum;
}

void ProductSum::collapse()
{
    int shift = 0;
    const double sum = scaledSum(shift);
    m_count = 0;
    if (sum == 0.0)
        return;
    int exponent = 0;
    m_mantissas[0] = std::frexp(sum, &exponent);
    m_exponents[0] = exponent + shift;
    m_count = 1;
}

double ProductSum::unheldValue() const
{
    if (!m_finite || m_count == 0)
        return m_plain;
    int shift = 0;
    const double sum = scaledSum(shift);
    return std::ldexp(sum, shift);
}

double ProductSum::value() const
{
    if (!m_finite || m_count == 0)
        return m_plain;
    return heldInRange(unheldValue());
}

double ProductSum::dividedBy(double divisor) const
{
    if (!m_finite || !std::isfinite(divisor) || divisor == 0.0)
        return unheldValue() / divisor;
    if (m_count == 0)
        return m_plain / divisor;
    int shift = 0;
    const double sum = scaledSum(shift);
    int exponent = 0;
    const double mantissa = std::frexp(divisor, &exponent);
    // Scaling comes last, so 2^1030 / 2^10 gives 2^1020 although the sum alone would overflow.
    return heldInRange(std::ldexp(sum / mantissa, shift - exponent));
}

} // namespace Easel
