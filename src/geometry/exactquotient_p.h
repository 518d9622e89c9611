// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_GEOMETRY_EXACTQUOTIENT_P_H
#define EASEL_GEOMETRY_EXACTQUOTIENT_P_H

#include <initializer_list>

namespace Easel {

// One term of an exact sum: the product a · b · c of three doubles.
struct Product
{
    double a;
    double b = 1.0;
    double c = 1.0;
};

/*
 * The quotient of two sums of products, each sum taken exactly, rounded once to the nearest
 * double, ties to even. Nothing is rounded on the way, so terms that cancel leave exactly what
 * is left of them, and no term can overflow or underflow: a quotient beyond the range of double
 * is an infinity of its sign. A zero denominator gives NaN, or an infinity of the numerator's
 * sign; a NaN or infinite factor makes the result the plain double arithmetic of the sums.
 */
double exactQuotient(
    std::initializer_list<Product> numerator, std::initializer_list<Product> denominator);

} // namespace Easel

#endif // EASEL_GEOMETRY_EXACTQUOTIENT_P_H
