// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GEOMETRY_PRODUCTSUM_P_H
#define EASEL_GEOMETRY_PRODUCTSUM_P_H

namespace Easel {

/*
 * A sum of a few products of doubles that neither overflows nor underflows on the way: each
 * product keeps a power of two of its own, and only the result is brought back into the range
 * of double. Within that range it is the sum that plain double arithmetic gives. A NaN or
 * infinite factor makes the whole sum plain IEEE arithmetic.
 */
class ProductSum
{
public:
    // Adds a · b · c.
    ProductSum &add(double a, double b = 1.0, double c = 1.0);

    // The sum, rounded to double. A finite sum beyond the range of double is held at the
    // largest finite double of its sign.
    double value() const;

    // The sum divided by \a divisor, held within range in the same way. A zero or non-finite
    // divisor gives the IEEE quotient: a zero divisor an infinity, or NaN for a zero sum.
    double dividedBy(double divisor) const;

private:
    static constexpr int kCapacity = 8;

    // The sum of the terms scaled by 2^-shift, with the largest term near 2^1000: far from
    // both ends of the range of double, so that the few additions can neither overflow nor
    // lose a term that plain arithmetic would keep.
    double scaledSum(int &shift) const;
    double unheldValue() const;
    void collapse();

    // Each finite, non-zero product as a mantissa times two to the power of its exponent.
    double m_mantissas[kCapacity] = {};
    int m_exponents[kCapacity] = {};
    int m_count = 0;
    // The plain sum, which stands for the result while all factors are finite only if every
    // product is zero.
    double m_plain = 0.0;
    bool m_finite = true;
};

} // namespace Easel

#endif // EASEL_GEOMETRY_PRODUCTSUM_P_H
