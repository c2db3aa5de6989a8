#pragma once
// Reads typed values from a fuzzer's bytes; past the end every read yields zero.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool empty() const { return mPos >= mSize; }
    uint8_t byte() { return mPos < mSize ? mData[mPos++] : 0; }
    uint16_t u16() { return uint16_t(byte() | (byte() << 8)); }
    uint32_t u32() { return uint32_t(u16()) | (uint32_t(u16()) << 16); }
    float f32() {
        uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    /// A float from a small table of interesting values, or a raw one.
    float distance() {
        // clang-format off
        static const float table[] = {0.0f, 1.0f, 9.99f, 10.0f, 50.0f, 100.0f, 1000.0f, 1e6f,
                                      -5.0f, 1e30f, -1e30f, __builtin_nanf(""), __builtin_inff(),
                                      0.5f, 2000.0f, 20.0f};
        // clang-format on
        uint8_t b = byte();
        return b < 240 ? table[b % 16] : f32();
    }
    /// A float from a table of the values that break arithmetic (NaN, infinities, the largest
    /// and the denormal, zeros) and ordinary ones, or a raw one.
    float real() {
        static const float table[] = {0.0f,
                                      -0.0f,
                                      1.0f,
                                      -1.0f,
                                      100.0f,
                                      -100.0f,
                                      3e38f,
                                      -3e38f,
                                      1e-45f,
                                      -1e-40f,
                                      1e-38f,
                                      __builtin_nanf(""),
                                      __builtin_inff(),
                                      -__builtin_inff(),
                                      0.1f,
                                      1e6f};
        uint8_t b = byte();
        return b < 224 ? table[b % 16] : f32();
    }
    /// Up to `max` bytes (a length read as one byte, so at most 255) as a string.
    std::string bytes(size_t max) {
        size_t n = byte() % (max + 1);
        n = std::min(n, mSize - std::min(mPos, mSize));
        std::string s(reinterpret_cast<const char*>(mData + mPos), n);
        mPos += n;
        return s;
    }

    /// Up to `max` bytes, the length read as two bytes, as a string.
    std::string longBytes(size_t max) {
        size_t n = u16() % (max + 1);
        n = std::min(n, mSize - std::min(mPos, mSize));
        std::string s(reinterpret_cast<const char*>(mData + mPos), n);
        mPos += n;
        return s;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};
