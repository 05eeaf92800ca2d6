#pragma once

// Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput; under libFuzzer it is
// driven by the fuzzer, in the normal and sanitizer builds by replaymain.cpp over the seed
// corpus and the kept regression inputs.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding: report it and abort, so that libFuzzer keeps the input and
// a replay fails.
#define FUZZ_CHECK(condition, ...) \
    do { \
        if (!(condition)) { \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
            fuzzDetail(__VA_ARGS__); \
            std::abort(); \
        } \
    } while (false)

inline void fuzzDetail() {}
inline void fuzzDetail(const QString &detail)
{
    std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
}

// Reads structured choices from the fuzzer's bytes; once they run out every read yields zero
// or empty, so any input is a valid program.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }

    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // Up to maxBytes bytes, ended early by a 0x00 byte (which is consumed, not returned).
    QByteArray bytes(int maxBytes)
    {
        QByteArray out;
        while (m_pos < m_size && out.size() < maxBytes) {
            const char c = char(m_data[m_pos++]);
            if (c == '\0')
                break;
            out += c;
        }
        return out;
    }

    // Everything not read yet, zero bytes included.
    QByteArray rest()
    {
        const size_t from = std::min(m_pos, m_size);
        m_pos = m_size;
        return QByteArray(reinterpret_cast<const char *>(m_data + from), qsizetype(m_size - from));
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};
