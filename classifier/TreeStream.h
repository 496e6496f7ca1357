// Binary streams of the decision tree file: fixed-width little-endian fields written and
// read byte by byte, in memory, so a file is written whole or not at all and a reader can
// check every field against the bytes it has.
#pragma once

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

// A tree file that is short or whose fields contradict each other.
class CTreeFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CTreeOutStream {
public:
    void Int16(int16_t v) { Bytes(static_cast<uint16_t>(v), 2); }
    void Int32(int32_t v) { Bytes(static_cast<uint32_t>(v), 4); }
    void Int64(int64_t v) { Bytes(static_cast<uint64_t>(v), 8); }
    void Raw(const QByteArray& bytes)
    {
        if (bytes.isEmpty()) return;
        std::memcpy(Room(static_cast<size_t>(bytes.size())), bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    void Float(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Bytes(bits, 4);
    }
    void Double(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        Bytes(bits, 8);
    }
    // The text and its terminating zero byte.
    void String(std::string_view text)
    {
        char* at = Room(text.size() + 1);
        std::memcpy(at, text.data(), text.size());
        at[text.size()] = '\0';
    }
    // The bytes written so far.
    QByteArray data()
    {
        m_data.resize(static_cast<qsizetype>(m_used));
        return m_data;
    }

private:
    void Bytes(uint64_t v, int n)
    {
        char* at = Room(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // Room for n more bytes at the end: a large tree's file is millions of small fields, and
    // the array grows in place where the system can, without clearing what it adds.
    char* Room(size_t n)
    {
        if (static_cast<size_t>(m_data.size()) - m_used < n)
            m_data.resize(static_cast<qsizetype>(std::max(2 * static_cast<size_t>(m_data.size()), m_used + n + 4096)));
        char* at = m_data.data() + m_used;
        m_used += n;
        return at;
    }
    QByteArray m_data;
    size_t m_used = 0;
};

class CTreeInStream {
public:
    explicit CTreeInStream(QByteArray data) : m_data(std::move(data)) {}

    int16_t Int16() { return static_cast<int16_t>(Bytes(2)); }
    int32_t Int32() { return static_cast<int32_t>(static_cast<uint32_t>(Bytes(4))); }
    int64_t Int64() { return static_cast<int64_t>(Bytes(8)); }
    // The next n bytes.
    QByteArray Raw(qsizetype n)
    {
        if (n < 0 || remaining() < n) throw CTreeFileError("short file");
        const QByteArray bytes = m_data.mid(m_pos, n);
        m_pos += n;
        return bytes;
    }
    float Float()
    {
        uint32_t bits = static_cast<uint32_t>(Bytes(4));
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double Double()
    {
        uint64_t bits = Bytes(8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // Bytes up to the next zero byte, which is consumed.
    std::string_view String()
    {
        const char* begin = m_data.constData() + m_pos;
        const void* zero = std::memchr(begin, 0, static_cast<size_t>(remaining()));
        if (!zero) throw CTreeFileError("unterminated string");
        size_t len = static_cast<const char*>(zero) - begin;
        m_pos += static_cast<qsizetype>(len) + 1;
        return {begin, len};
    }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    // Refuses a count of records that could not fit in the bytes left.
    void Need(qint64 records, qint64 minBytesEach) const
    {
        if (records < 0 || records * minBytesEach > remaining()) throw CTreeFileError("count beyond the data");
    }

private:
    uint64_t Bytes(int n)
    {
        if (remaining() < n) throw CTreeFileError("short file");
        // Through the const pointer: the array is shared with the caller, and a non-const
        // index would copy it.
        const auto* p = reinterpret_cast<const uint8_t*>(m_data.constData()) + m_pos;
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
        m_pos += n;
        return v;
    }
    QByteArray m_data;
    qsizetype m_pos = 0;
};
