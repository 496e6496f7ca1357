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
            size_ = 0;
            if (front_ + other.size_ > capacity_) Respace(other.size_);
            std::copy(other.begin(), other.end(), data());
            size_ = other.size_;
        }
        return *this;
    }
    Slack_Vector& operator=(Slack_Vector&& other) noexcept
    {
        store_ = std::move(other.store_);
        capacity_ = std::exchange(other.capacity_, 0);
        front_ = std::exchange(other.front_, 0);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return store_.get() + front_; }
    const T* data() const { return store_.get() + front_; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void clear() { size_ = 0; }

    // Room for count values, with spare room at both ends.
    void reserve(size_t count)
    {
        if (front_ + count <= capacity_) return;
        Respace(count);
    }

    void assign(size_t count, T value)
    {
        size_ = 0;
        resize(count, value);
    }

    void resize(size_t count, T value = T())
    {
        if (count > size_) {
            if (front_ + count > capacity_) Respace(count);
            std::fill(data() + size_, data() + count, value);
        }
        size_ = count;
    }

    void push_back(T value)
    {
        if (front_ + size_ == capacity_) Respace(2 * size_ + 1);
        data()[size_++] = value;
    }

    // The value is taken before anything moves: it may lie in this array.
    T* insert(const T* at, T value)
    {
        size_t i = static_cast<size_t>(at - data());
        const bool headShorter = i < size_ - i;
        if ((headShorter && front_ == 0) || (!headShorter && front_ + size_ == capacity_)) Respace(size_ + 1);
        if (headShorter && front_ > 0) {
            std::memmove(data() - 1, data(), i * sizeof(T));
            --front_;
        } else {
            std::memmove(data() + i + 1, data() + i, (size_ - i) * sizeof(T));
        }
        ++size_;
        data()[i] = value;
        return data() + i;
    }

    T* erase(const T* at)
    {
        const size_t i = static_cast<size_t>(at - data());
        if (i < size_ - 1 - i) {
            std::memmove(data() + 1, data(), i * sizeof(T));
            ++front_;
        } else {
            std::memmove(data() + i, data() + i + 1, (size_ - 1 - i) * sizeof(T));
        }
        --size_;
        return data() + i;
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
        const size_t room = count / 8 + 8;
        std::unique_ptr<T[]> store(new T[count + 2 * room]);
        if (size_) std::copy(data(), data() + size_, store.get() + room);
        store_ = std::move(store);
        capacity_ = count + 2 * room;
        front_ = room;
    }

    std::unique_ptr<T[]> store_;
    size_t capacity_ = 0, front_ = 0, size_ = 0;
};
