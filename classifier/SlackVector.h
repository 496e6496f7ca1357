// A contiguous array of plain values with spare room at both ends, so that an insertion or
// an erasure moves the shorter side: the kept cuts take a new value somewhere in the middle
// of thousands at almost every added instance. The values lie in a std::vector and are
// reached by their offsets in it, so an empty array is never an address plus a count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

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
            m_last = m_first;
            if (m_first + other.size() > m_store.size()) Respace(other.size());
            std::copy(other.begin(), other.end(), begin());
            m_last = m_first + other.size();
        }
        return *this;
    }
    Slack_Vector& operator=(Slack_Vector&& other) noexcept
    {
        m_store = std::exchange(other.m_store, {});
        m_first = std::exchange(other.m_first, 0);
        m_last = std::exchange(other.m_last, 0);
        return *this;
    }

    size_t size() const { return m_last - m_first; }
    bool empty() const { return m_last == m_first; }
    // Without a store both offsets are 0, and the store's address is offset by nothing.
    T* data() { return m_store.data() + m_first; }
    const T* data() const { return m_store.data() + m_first; }
    T* begin() { return data(); }
    T* end() { return m_store.data() + m_last; }
    const T* begin() const { return data(); }
    const T* end() const { return m_store.data() + m_last; }
    T& operator[](size_t i) { return m_store[m_first + i]; }
    const T& operator[](size_t i) const { return m_store[m_first + i]; }
    T& front() { return m_store[m_first]; }
    const T& front() const { return m_store[m_first]; }
    T& back() { return m_store[m_last - 1]; }
    const T& back() const { return m_store[m_last - 1]; }

    // Room for count values, with spare room at both ends.
    void reserve(size_t count)
    {
        if (m_first + count > m_store.size()) Respace(count);
    }

    void assign(size_t count, T value)
    {
        m_last = m_first;
        resize(count, value);
    }

    void resize(size_t count, T value = T())
    {
        if (m_first + count > m_store.size()) Respace(count);
        if (m_first + count > m_last)
            std::fill(m_store.begin() + std::ptrdiff_t(m_last), m_store.begin() + std::ptrdiff_t(m_first + count), value);
        m_last = m_first + count;
    }

    void push_back(T value)
    {
        if (m_last == m_store.size()) Respace(2 * size() + 1);
        m_store[m_last++] = value;
    }

    // The value is taken before anything moves: it may lie in this array.
    T* insert(const T* at, T value)
    {
        const size_t i = Offset(at), n = size();
        const bool headShorter = i < n - i;
        if ((headShorter && m_first == 0) || (!headShorter && m_last == m_store.size())) Respace(n + 1);
        T* const store = m_store.data();
        if (headShorter && m_first != 0) {
            std::memmove(store + m_first - 1, store + m_first, i * sizeof(T));
            --m_first;
        } else {
            std::memmove(store + m_first + i + 1, store + m_first + i, (n - i) * sizeof(T));
            ++m_last;
        }
        m_store[m_first + i] = value;
        return store + m_first + i;
    }

    T* erase(const T* at)
    {
        const size_t i = Offset(at), n = size();
        T* const store = m_store.data();
        if (i < n - 1 - i) {
            std::memmove(store + m_first + 1, store + m_first, i * sizeof(T));
            ++m_first;
        } else {
            std::memmove(store + m_first + i, store + m_first + i + 1, (n - 1 - i) * sizeof(T));
            --m_last;
        }
        return store + m_first + i;
    }

    friend bool operator==(const Slack_Vector& a, const Slack_Vector& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator!=(const Slack_Vector& a, const Slack_Vector& b) { return !(a == b); }

private:
    size_t Offset(const T* at) const { return static_cast<size_t>(at - begin()); }

    // A new store for count values with an eighth more room at each end; the values stay.
    void Respace(size_t count)
    {
        const size_t room = count / 8 + 8, n = size();
        std::vector<T> store(count + 2 * room);
        if (n) std::copy(begin(), end(), store.data() + room);
        m_store = std::move(store);
        m_first = room;
        m_last = room + n;
    }

    std::vector<T> m_store;
    size_t m_first = 0;
    size_t m_last = 0;
};
