// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#include "exactquotient_p.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Easel {

namespace {

// A term multiplies at most five doubles: the three of a Product, and while rounding the
// candidate quotient, or half its step as a power of two and a half.
constexpr int kMaxFactors = 5;
constexpr int kMantissaBits = 53;
// A finite double is an integer below 2^53 times 2^e, with e from -1126 (the smallest
// subnormal, normalised) to 971.
constexpr int kLowestBit = kMaxFactors * -1126;
constexpr int kHighestBit = kMaxFactors * (971 + kMantissaBits);
constexpr int kLimbBits = 32;
// Room above the highest product for the carries of a few dozen terms and for the sign.
constexpr int kLimbs = (kHighestBit - kLowestBit) / kLimbBits + 4;
constexpr std::uint64_t kLimbMask = 0xffffffffu;
constexpr std::int64_t kLimbBase = std::int64_t(1) << kLimbBits;
constexpr int kMaxProductLimbs = 2 * kMaxFactors + 1;

/*
 * A sum of products of doubles held as one fixed-point integer that spans every product that
 * such doubles can form, in 32-bit limbs. A limb holds a signed 64-bit value between
 * normalisations, so that adding a term never carries; normalising brings each limb below 2^32
 * and leaves the sign in the top one.
 */
class ExactSum
{
public:
    // Adds the product of \a count finite factors.
    void add(const double *factors, int count);
    // -1, 0 or 1.
    int sign();
    // The magnitude of the sum, to some 60 bits, as a double between 0.5 and 1 times two to the
    // power of \a exponent; zero for a zero sum.
    double magnitude(int &exponent) const;

private:
    void normalise();

    std::int64_t m_limbs[kLimbs] = {};
    int m_lowest = kLimbs;
};

void ExactSum::add(const double *factors, int count)
{
    std::uint32_t product[kMaxProductLimbs] = {1};
    int length = 1;
    int exponent = 0;
    bool negative = false;
    for (int f = 0; f < count; ++f) {
        const double factor = factors[f];
        if (factor == 0.0)
            return;
        negative = negative != (factor < 0.0);
        int factorExponent = 0;
        const double fraction = std::frexp(std::abs(factor), &factorExponent);
        const auto mantissa = std::uint64_t(std::ldexp(fraction, kMantissaBits));
        exponent += factorExponent - kMantissaBits;
        const std::uint32_t digits[2]
            = {std::uint32_t(mantissa & kLimbMask), std::uint32_t(mantissa >> kLimbBits)};

        std::uint32_t result[kMaxProductLimbs] = {};
        for (int i = 0; i < length; ++i) {
            std::uint64_t carry = 0;
            for (int j = 0; j < 2; ++j) {
                const std::uint64_t t
                    = std::uint64_t(product[i]) * digits[j] + result[i + j] + carry;
                result[i + j] = std::uint32_t(t & kLimbMask);
                carry = t >> kLimbBits;
            }
            result[i + 2] = std::uint32_t(carry);
        }
        length += 2;
        while (length > 1 && result[length - 1] == 0)
            --length;
        std::memcpy(product, result, sizeof product);
    }

    const int position = exponent - kLowestBit;
    const int word = position / kLimbBits;
    const int shift = position % kLimbBits;
    const std::int64_t direction = negative ? -1 : 1;
    for (int i = 0; i < length; ++i) {
        const std::uint64_t piece = std::uint64_t(product[i]) << shift;
        m_limbs[word + i] += direction * std::int64_t(piece & kLimbMask);
        m_limbs[word + i + 1] += direction * std::int64_t(piece >> kLimbBits);
    }
    m_lowest = word < m_lowest ? word : m_lowest;
}

void ExactSum::normalise()
{
    std::int64_t carry = 0;
    for (int i = m_lowest; i < kLimbs - 1; ++i) {
        const std::int64_t value = m_limbs[i] + carry;
        const auto low = std::int64_t(std::uint64_t(value) & kLimbMask);
        carry = (value - low) / kLimbBase;
        m_limbs[i] = low;
    }
    m_limbs[kLimbs - 1] += carry;
}

int ExactSum::sign()
{
    normalise();
    if (m_limbs[kLimbs - 1] != 0)
        return m_limbs[kLimbs - 1] < 0 ? -1 : 1;
    for (int i = m_lowest; i < kLimbs - 1; ++i) {
        if (m_limbs[i] != 0)
            return 1;
    }
    return 0;
}

double ExactSum::magnitude(int &exponent) const
{
    ExactSum positive = *this;
    if (positive.sign() < 0) {
        for (int i = positive.m_lowest; i < kLimbs; ++i)
            positive.m_limbs[i] = -positive.m_limbs[i];
        positive.normalise();
    }
    int top = kLimbs - 1;
    while (top >= positive.m_lowest && positive.m_limbs[top] == 0)
        --top;
    exponent = 0;
    if (top < positive.m_lowest)
        return 0.0;
    double value = 0.0;
    const int bottom = top - 2 > positive.m_lowest ? top - 2 : positive.m_lowest;
    for (int i = top; i >= bottom; --i)
        value = value * double(kLimbBase) + double(positive.m_limbs[i]);
    int valueExponent = 0;
    const double fraction = std::frexp(value, &valueExponent);
    exponent = valueExponent + bottom * kLimbBits + kLowestBit;
    return fraction;
}

ExactSum sumOf(std::initializer_list<Product> terms)
{
    ExactSum sum;
    for (const Product &term : terms) {
        const double factors[] = {term.a, term.b, term.c};
        sum.add(factors, 3);
    }
    return sum;
}

bool allFinite(std::initializer_list<Product> terms)
{
    for (const Product &term : terms) {
        if (!std::isfinite(term.a) || !std::isfinite(term.b) || !std::isfinite(term.c))
            return false;
    }
    return true;
}

double plainSum(std::initializer_list<Product> terms)
{
    double sum = 0.0;
    for (const Product &term : terms)
        sum += term.a * term.b * term.c;
    return sum;
}

/*
 * Where the exact quotient N / D lies against the point q + offset · step / 2, as the sign of
 * (N − (q + offset · step / 2) · D) · sign(D): the difference is a sum of products too, taken
 * as exactly as N itself.
 */
int sideOfPoint(const ExactSum &numerator, std::initializer_list<Product> denominator,
    int denominatorSign, double q, double offset, double step)
{
    ExactSum difference = numerator;
    for (const Product &term : denominator) {
        const double candidate[] = {-q, term.a, term.b, term.c};
        difference.add(candidate, 4);
        const double halfStep[] = {-offset * 0.5, step, term.a, term.b, term.c};
        difference.add(halfStep, 5);
    }
    return difference.sign() * denominatorSign;
}

bool hasOddSignificand(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & 1u) != 0;
}

// The distance from \a value to the next double away from zero in \a direction, also from
// the largest finite double, where the next one would be 2^1024.
double stepFrom(double value, double direction)
{
    if (std::abs(value) == DBL_MAX)
        return std::ldexp(1.0, DBL_MAX_EXP - DBL_MANT_DIG);
    return std::abs(
        std::nextafter(value, direction * std::numeric_limits<double>::infinity()) - value);
}

} // namespace

double exactQuotient(
    std::initializer_list<Product> numerator, std::initializer_list<Product> denominator)
{
    if (!allFinite(numerator) || !allFinite(denominator))
        return plainSum(numerator) / plainSum(denominator);

    ExactSum exactNumerator = sumOf(numerator);
    ExactSum exactDenominator = sumOf(denominator);
    const int numeratorSign = exactNumerator.sign();
    const int denominatorSign = exactDenominator.sign();
    if (denominatorSign == 0) {
        return numeratorSign == 0 ? std::numeric_limits<double>::quiet_NaN()
                                  : numeratorSign * std::numeric_limits<double>::infinity();
    }
    const int resultSign = numeratorSign * denominatorSign;
    if (resultSign == 0)
        return 0.0;

    // A first guess within a few steps of the exact quotient, then the steps to the double
    // nearest to it, each decided on the exact sums.
    int numeratorExponent = 0, denominatorExponent = 0;
    const double numeratorFraction = exactNumerator.magnitude(numeratorExponent);
    const double denominatorFraction = exactDenominator.magnitude(denominatorExponent);
    double q = resultSign
        * std::ldexp(
            numeratorFraction / denominatorFraction, numeratorExponent - denominatorExponent);
    if (std::isinf(q))
        q = std::copysign(DBL_MAX, q);

    const double infinity = std::numeric_limits<double>::infinity();
    for (;;) {
        const double upStep = stepFrom(q, 1.0);
        const int aboveUpper
            = sideOfPoint(exactNumerator, denominator, denominatorSign, q, 1.0, upStep);
        if (aboveUpper > 0 || (aboveUpper == 0 && hasOddSignificand(q))) {
            if (q == DBL_MAX)
                return infinity;
            q = std::nextafter(q, infinity);
            continue;
        }
        const double downStep = stepFrom(q, -1.0);
        const int aboveLower
            = sideOfPoint(exactNumerator, denominator, denominatorSign, q, -1.0, downStep);
        if (aboveLower < 0 || (aboveLower == 0 && hasOddSignificand(q))) {
            if (q == -DBL_MAX)
                return -infinity;
            q = std::nextafter(q, -infinity);
            continue;
        }
        break;
    }
    return q == 0.0 ? std::copysign(0.0, resultSign) : q;
}

} // namespace Easel
