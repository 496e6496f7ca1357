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
            end_ = begin_;
            if (begin_ + other.size() > room_end_) Respace(other.size());
            end_ = std::copy(other.begin(), other.end(), begin_);
        }
        return *this;
    }
    Slack_Vector& operator=(Slack_Vector&& other) noexcept
    {
        store_ = std::move(other.store_);
        begin_ = std::exchange(other.begin_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        room_end_ = std::exchange(other.room_end_, nullptr);
        return *this;
    }

    size_t size() const { return static_cast<size_t>(end_ - begin_); }
    bool empty() const { return end_ == begin_; }
    T* data() { return begin_; }
    const T* data() const { return begin_; }
    T* begin() { return begin_; }
    T* end() { return end_; }
    const T* begin() const { return begin_; }
    const T* end() const { return end_; }
    T& operator[](size_t i) { return begin_[i]; }
    const T& operator[](size_t i) const { return begin_[i]; }
    T& front() { return *begin_; }
    const T& front() const { return *begin_; }
    T& back() { return end_[-1]; }
    const T& back() const { return end_[-1]; }

    // Room for count values, with spare room at both ends.
    void reserve(size_t count)
    {
        if (begin_ + count > room_end_) Respace(count);
    }

    void assign(size_t count, T value)
    {
        end_ = begin_;
        resize(count, value);
    }

    void resize(size_t count, T value = T())
    {
        if (begin_ + count > room_end_) Respace(count);
        if (begin_ + count > end_) std::fill(end_, begin_ + count, value);
        end_ = begin_ + count;
    }

    void push_back(T value)
    {
        if (end_ == room_end_) Respace(2 * size() + 1);
        *end_++ = value;
    }

    // The value is taken before anything moves: it may lie in this array.
    T* insert(const T* at, T value)
    {
        const size_t i = static_cast<size_t>(at - begin_), n = size();
        const bool headShorter = i < n - i;
        if ((headShorter && begin_ == store_.get()) || (!headShorter && end_ == room_end_)) Respace(n + 1);
        if (headShorter && begin_ != store_.get()) {
            std::memmove(begin_ - 1, begin_, i * sizeof(T));
            --begin_;
        } else {
            std::memmove(begin_ + i + 1, begin_ + i, (n - i) * sizeof(T));
            ++end_;
        }
        begin_[i] = value;
        return begin_ + i;
    }

    T* erase(const T* at)
    {
        const size_t i = static_cast<size_t>(at - begin_), n = size();
        if (i < n - 1 - i) {
            std::memmove(begin_ + 1, begin_, i * sizeof(T));
            ++begin_;
        } else {
            std::memmove(begin_ + i, begin_ + i + 1, (n - 1 - i) * sizeof(T));
            --end_;
        }
        return begin_ + i;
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
        if (n) std::copy(begin_, end_, store.get() + room);
        store_ = std::move(store);
        begin_ = store_.get() + room;
        end_ = begin_ + n;
        room_end_ = store_.get() + count + 2 * room;
    }

    std::unique_ptr<T[]> store_;
    T* begin_ = nullptr;
    T* end_ = nullptr;
    T* room_end_ = nullptr;
};
