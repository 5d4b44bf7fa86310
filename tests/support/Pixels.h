// Pixel checks as a table: each row names what the pixel shows, so that a
// failure says which part of the picture is wrong rather than a bare point.
#pragma once

#include "platform/Paint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <concepts>
#include <cstdint>
#include <initializer_list>

struct PixelCase {
    const char* what;
    int x;
    int y;
    std::uint32_t color;  // as pixelAt gives it (0x00BBGGRR for an image)
};

// pixelAt(x, y) gives a pixel at a fixture's own coordinates, in the form of
// the table's colours.
template <typename PixelAt>
    requires std::invocable<PixelAt, int, int>
void ExpectPixels(PixelAt&& pixelAt, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& c : cases)
        EXPECT_EQ(pixelAt(c.x, c.y), c.color) << c.what << " at (" << c.x << ", " << c.y << ")";
}

inline void ExpectPixels(const QImage& image, std::initializer_list<PixelCase> cases) {
    ExpectPixels([&image](int x, int y) { return ColorToRef(image.pixelColor(x, y)); }, cases);
}
