// The full-screen credits image: 80 x 25 cells of character and attribute, 4000 bytes.
#pragma once
#include <array>

constexpr int creditsImageSize = 4000;
extern const std::array<unsigned char, creditsImageSize> creditsImage;

// Copies the image onto the whole screen.
void showCreditsImage();
