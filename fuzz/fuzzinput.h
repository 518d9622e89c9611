// SPDX-FileCopyrightText: 2026 The Easel authors
// SPDX-License-Identifier: MIT

#ifndef EASEL_FUZZ_FUZZINPUT_H
#define EASEL_FUZZ_FUZZINPUT_H

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A property that every input must keep; breaking it is a finding like a sanitizer report. The
// line of the broken check is printed, as a sanitizer's stack would show it.
inline void check(bool condition, int line = __builtin_LINE())
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}

// Reads values straight from the fuzzer's bytes. Doubles are taken bit for bit, so NaNs,
// infinities, denormals and negative zero all come up; once the input runs out every read
// gives zero bytes.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) { }

    bool empty() const { return m_offset >= m_size; }

    template<typename T> T read()
    {
        T value {};
        unsigned char bytes[sizeof(T)] = {};
        const size_t available = m_offset < m_size ? m_size - m_offset : 0;
        const size_t count = available < sizeof(T) ? available : sizeof(T);
        if (count > 0)
            std::memcpy(bytes, m_data + m_offset, count);
        m_offset += sizeof(T);
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    double real() { return read<double>(); }
    bool flag() { return (read<uint8_t>() & 1) != 0; }

    // A double from a short list of telling values or, one time in two, any bit pattern.
    double interestingReal()
    {
        static const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 100.0, 1e-300, 5e-324,
            1e308, -1e308, 1e300, 3.5e9, -2.5e9};
        const uint8_t selector = read<uint8_t>();
        if (selector & 0x80)
            return real();
        return values[selector % (sizeof(values) / sizeof(values[0]))];
    }

    QPointF point() { return QPointF(interestingReal(), interestingReal()); }
    QSizeF size() { return QSizeF(interestingReal(), interestingReal()); }
    QRectF rect() { return QRectF(point(), size()); }
    QTransform transform()
    {
        if (flag()) {
            return QTransform(interestingReal(), interestingReal(), interestingReal(),
                interestingReal(), interestingReal(), interestingReal());
        }
        return QTransform(interestingReal(), interestingReal(), interestingReal(),
            interestingReal(), interestingReal(), interestingReal(), interestingReal(),
            interestingReal(), interestingReal());
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_offset = 0;
};

#endif // EASEL_FUZZ_FUZZINPUT_H
