// A contiguous array of plain values with spare room at both ends, so that an insertion or
// an erasure moves the shorter side: the kept cuts take a new value somewhere in the middle
// of thousands at almost every added instance.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

template <class T> class Slack_Vector {
    static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Slack_Vector() = default;
    explicit Slack_Vector(size_t count, T value = T()) { assign(count, value); }
    Slack_Vector(const Slack_Vector& other) { *this = other; }
    Slack_Vector(Slack_Vector&& other) noexcept { *this = std::move(other); }
    Slack_Vector& operator=(const Slack_Vector& other)
    {
        if (this != &other) {
            m_end = m_begin;
            if (m_begin + other.size() > m_roomEnd) Respace(other.size());
            m_end = std::copy(other.begin(), other.end(), m_begin);
        }
        return *this;
    }
    Slack_Vector& operator=(Slack_Vector&& other) noexcept
    {
        m_store = std::move(other.m_store);
        m_begin = std::exchange(other.m_begin, nullptr);
        m_end = std::exchange(other.m_end, nullptr);
        m_roomEnd = std::exchange(other.m_roomEnd, nullptr);
        return *this;
    }

    size_t size() const { return static_cast<size_t>(m_end - m_begin); }
    bool empty() const { return m_end == m_begin; }
    T* data() { return m_begin; }
    const T* data() const { return m_begin; }
    T* begin() { return m_begin; }
    T* end() { return m_end; }
    const T* begin() const { return m_begin; }
    const T* end() const { return m_end; }
    T& operator[](size_t i) { return m_begin[i]; }
    const T& operator[](size_t i) const { return m_begin[i]; }
    T& front() { return *m_begin; }
    const T& front() const { return *m_begin; }
    T& back() { return m_end[-1]; }
    const T& back() const { return m_end[-1]; }

    // Room for count values, with spare room at both ends.
    void reserve(size_t count)
    {
        if (m_begin + count > m_roomEnd) Respace(count);
    }

    void assign(size_t count, T value)
    {
        m_end = m_begin;
        resize(count, value);
    }

    void resize(size_t count, T value = T())
    {
        if (m_begin + count > m_roomEnd) Respace(count);
        if (m_begin + count > m_end) std::fill(m_end, m_begin + count, value);
        m_end = m_begin + count;
    }

    void push_back(T value)
    {
        if (m_end == m_roomEnd) Respace(2 * size() + 1);
        *m_end++ = value;
    }

    // The value is taken before anything moves: it may lie in this array.
    T* insert(const T* at, T value)
    {
        const size_t i = static_cast<size_t>(at - m_begin), n = size();
        const bool headShorter = i < n - i;
        if ((headShorter && m_begin == m_store.get()) || (!headShorter && m_end == m_roomEnd)) Respace(n + 1);
        if (headShorter && m_begin != m_store.get()) {
            std::memmove(m_begin - 1, m_begin, i * sizeof(T));
            --m_begin;
        } else {
            std::memmove(m_begin + i + 1, m_begin + i, (n - i) * sizeof(T));
            ++m_end;
        }
        m_begin[i] = value;
        return m_begin + i;
    }

    T* erase(const T* at)
    {
        const size_t i = static_cast<size_t>(at - m_begin), n = size();
        if (i < n - 1 - i) {
            std::memmove(m_begin + 1, m_begin, i * sizeof(T));
            ++m_begin;
        } else {
            std::memmove(m_begin + i, m_begin + i + 1, (n - 1 - i) * sizeof(T));
            --m_end;
        }
        return m_begin + i;
    }

    friend bool operator==(const Slack_Vector& a, const Slack_Vector& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator!=(const Slack_Vector& a, const Slack_Vector& b) { return !(a == b); }

private:
    // A new store for count values with an eighth more room at each end; the values stay.
    // The room is left unset: whatever comes into it is written first.
    void Respace(size_t count)
    {
        const size_t room = count / 8 + 8, n = size();
        std::unique_ptr<T[]> store(new T[count + 2 * room]);
        if (n) std::copy(m_begin, m_end, store.get() + room);
        m_store = std::move(store);
        m_begin = m_store.get() + room;
        m_end = m_begin + n;
        m_roomEnd = m_store.get() + count + 2 * room;
    }

    std::unique_ptr<T[]> m_store;
    T* m_begin = nullptr;
    T* m_end = nullptr;
    T* m_roomEnd = nullptr;
};
